#include "Uninstaller/Uninstaller.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

using kw::String;
using kw::wv::RegistryRoot;
using kw::wv::UninstallerSystem;
namespace fs = std::filesystem;

std::string rootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::CurrentUser: return "HKCU";
    case RegistryRoot::ClassesRoot: return "HKCR";
    case RegistryRoot::LocalMachine: return "HKLM";
    }
    return "?";
}

// A registry of key names ("HKCU\Software\...") kept sorted, as the system enumerates subkeys, with the calls
// made on it in order. Deleting a key that still has subkeys fails, as on the NT family.
class FakeSystem : public UninstallerSystem {
public:
    explicit FakeSystem(std::string windows = "", std::string appData = "")
        : windowsDirectory(std::move(windows)), applicationData(std::move(appData)) {}

    bool answer = true;
    std::string windowsDirectory;
    std::string applicationData;
    std::set<std::string> keys;
    std::set<std::string> failOpen;
    std::set<std::string> failEnumerate;
    std::set<std::string> failDelete;
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    int openKeys = 0;

    void add(const std::string& key) {
        for (size_t slash = key.find('\\'); slash != std::string::npos; slash = key.find('\\', slash + 1)) {
            keys.insert(key.substr(0, slash));
        }
        keys.insert(key);
    }

    bool askYesNo(const char* text, const char* caption) override {
        messages.push_back(std::string("ask ") + caption + ": " + text);
        return answer;
    }
    void inform(const char* text, const char* caption) override {
        messages.push_back(std::string("inform ") + caption + ": " + text);
    }
    String getWindowsDirectory() override { return String(windowsDirectory.c_str()); }
    String getApplicationDataDirectory() override { return String(applicationData.c_str()); }
    bool keyExists(RegistryRoot root, const String& path) override {
        return keys.count(rootName(root) + "\\" + path.getText()) != 0;
    }

    Key openKey(RegistryRoot root, const String& path) override {
        std::string key = rootName(root) + "\\" + path.getText();
        calls.push_back("open " + key);
        if (failOpen.count(key) != 0) {
            return nullptr;
        }
        add(key);
        ++openKeys;
        _handles.push_back(key);
        return reinterpret_cast<Key>(_handles.size());
    }

    Enumeration enumerateSubkey(Key handle, int index, String& name) override {
        const std::string& key = _handles.at(reinterpret_cast<size_t>(handle) - 1);
        if (failEnumerate.count(key) != 0) {
            return Enumeration::Failed;
        }
        std::vector<std::string> children = childrenOf(key);
        if (index >= static_cast<int>(children.size())) {
            return Enumeration::NoMoreItems;
        }
        name.setText(children[index].c_str());
        return Enumeration::Found;
    }

    bool deleteKey(RegistryRoot root, const String& path) override {
        std::string key = rootName(root) + "\\" + path.getText();
        calls.push_back("delete " + key);
        if (keys.count(key) == 0 || !childrenOf(key).empty() || failDelete.count(key) != 0) {
            return false;
        }
        keys.erase(key);
        return true;
    }

    void closeKey(Key) override { --openKeys; }

    std::vector<std::string> deletions() const {
        std::vector<std::string> out;
        for (const std::string& call : calls) {
            if (call.rfind("delete ", 0) == 0) {
                out.push_back(call.substr(7));
            }
        }
        return out;
    }

private:
    std::vector<std::string> childrenOf(const std::string& key) const {
        std::vector<std::string> children;
        std::string prefix = key + "\\";
        for (const std::string& k : keys) {
            if (k.rfind(prefix, 0) == 0 && k.find('\\', prefix.size()) == std::string::npos) {
                children.push_back(k.substr(prefix.size()));
            }
        }
        return children;
    }

    std::vector<std::string> _handles;
};

const char* const productKeys[] = {
    "HKCU\\Software\\Orbenta\\Zintaro\\Instances\\inst0000",
    "HKCR\\Applications\\Zintaro.scr\\shell\\open\\command",
    "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.pfa\\OpenWithList",
    "HKCR\\pfa_auto_file\\shell\\open\\command",
    "HKCR\\.pfa",
    "HKCR\\MIME\\Database\\Content Type\\application/x-ztr-pfa",
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintaro",
};

} // namespace

TEST(DeleteKeyTree, RemovesTheKeyAndEverythingBelowItChildrenFirst) {
    FakeSystem system;
    system.add("HKCU\\A\\B\\C");
    system.add("HKCU\\A\\D");
    system.add("HKCU\\AB");      // a name that merely begins like the key
    system.add("HKCR\\A\\B");    // the same path under another root
    EXPECT_TRUE(kw::wv::deleteKeyTree(system, RegistryRoot::CurrentUser, String("A")));
    EXPECT_EQ(system.deletions(),
              (std::vector<std::string>{"HKCU\\A\\B\\C", "HKCU\\A\\B", "HKCU\\A\\D", "HKCU\\A"}));
    EXPECT_EQ(system.keys, (std::set<std::string>{"HKCU", "HKCU\\AB", "HKCR", "HKCR\\A", "HKCR\\A\\B"}));
    EXPECT_EQ(system.openKeys, 0);
}

TEST(DeleteKeyTree, AMissingKeyIsCreatedAndDeletedAgain) {
    FakeSystem system;
    system.add("HKCR\\Other");
    EXPECT_TRUE(kw::wv::deleteKeyTree(system, RegistryRoot::ClassesRoot, String("pfa_auto_file")));
    EXPECT_EQ(system.calls, (std::vector<std::string>{"open HKCR\\pfa_auto_file", "delete HKCR\\pfa_auto_file"}));
    EXPECT_EQ(system.keys, (std::set<std::string>{"HKCR", "HKCR\\Other"}));
}

TEST(DeleteKeyTree, FailuresLeaveWhatCouldNotBeOpened) {
    FakeSystem system;
    system.add("HKCU\\A\\B\\C");
    system.add("HKCU\\A\\D");
    system.failOpen.insert("HKCU\\A\\B");
    // B cannot be opened, so it and C stay, and A, still holding B, cannot go either.
    EXPECT_FALSE(kw::wv::deleteKeyTree(system, RegistryRoot::CurrentUser, String("A")));
    EXPECT_EQ(system.keys, (std::set<std::string>{"HKCU", "HKCU\\A", "HKCU\\A\\B", "HKCU\\A\\B\\C"}));
    EXPECT_EQ(system.openKeys, 0);

    system.failOpen.insert("HKCU\\A");
    system.calls.clear();
    EXPECT_FALSE(kw::wv::deleteKeyTree(system, RegistryRoot::CurrentUser, String("A")));
    EXPECT_TRUE(system.deletions().empty());
}

TEST(DeleteKeyIfEmpty, OnlyAKeyWithoutSubkeysGoes) {
    struct Case {
        const char* name;
        bool hasSubkey;
        bool enumerationFails;
        bool missing;
        bool deleted;
    };
    const Case cases[] = {
        {"without subkeys", false, false, false, true},
        {"with a subkey", true, false, false, false},
        {"enumeration fails", false, true, false, false},
        {"missing: created and deleted", false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem system;
        system.add("HKCU\\Software\\Other");
        if (!c.missing) {
            system.add("HKCU\\Software\\Orbenta");
        }
        if (c.hasSubkey) {
            system.add("HKCU\\Software\\Orbenta\\Other");
        }
        if (c.enumerationFails) {
            system.failEnumerate.insert("HKCU\\Software\\Orbenta");
        }
        EXPECT_EQ(kw::wv::deleteKeyIfEmpty(system, RegistryRoot::CurrentUser, String("Software\\Orbenta")),
                  c.deleted);
        EXPECT_EQ(system.keys.count("HKCU\\Software\\Orbenta") == 0, c.deleted);
        EXPECT_EQ(system.keys.count("HKCU\\Software\\Other"), 1u);
        EXPECT_EQ(system.openKeys, 0);
    }
    FakeSystem refused;
    refused.failOpen.insert("HKCU\\Software\\Orbenta");
    EXPECT_FALSE(kw::wv::deleteKeyIfEmpty(refused, RegistryRoot::CurrentUser, String("Software\\Orbenta")));
    EXPECT_TRUE(refused.deletions().empty());
}

class UninstallerTest : public kw::test::ScratchTest {
protected:
    UninstallerTest() : ScratchTest("zt-uninstaller") {}

    void SetUp() override {
        ScratchTest::SetUp();
        windows = path("windows");
        appData = path("AppData");
        for (const char* file : {"Zintaro.scr", "Other.scr", "Orbenta/Notes.txt", "Orbenta/pictureFrames/Jiglet.cfg",
                                 "Orbenta/pictureFrames/instances.cfg", "Orbenta/pictureFrames/tex0000",
                                 "Orbenta/pictureFrames/images/image000.jpg",
                                 "Orbenta/pictureFrames/images/image001.jpg",
                                 "Orbenta/pictureFrames/starter/instances.cfg",
                                 "Orbenta/pictureFrames/starter/images/image000.jpg"}) {
            write(file);
        }
        for (const char* file : {"Orbenta/pictureFrames/Jiglet.cfg", "Orbenta/pictureFrames/instances.cfg",
                                 "Orbenta/pictureFrames/images/image003.jpg",
                                 "Orbenta/pictureFrames.partial/images/image000.jpg", "Other/settings.ini"}) {
            write(file, appData);
        }
    }

    void write(const std::string& name, const std::string& folder = "") {
        fs::path file = fs::path(folder.empty() ? windows : folder) / name;
        fs::create_directories(file.parent_path());
        kw::test::writeFile(file.string(), "x");
    }

    // Every file and directory below the Windows directory (or another), relative and with forward slashes.
    std::set<std::string> tree(std::string folder = "") const {
        if (folder.empty()) {
            folder = windows;
        }
        std::set<std::string> out;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            out.insert(fs::relative(entry.path(), folder).generic_string());
        }
        return out;
    }

    std::string question() const {
        return "ask Are you sure?: Are you sure you want to uninstall Zintaro?\n\nYour picture frames and their "
               "pictures in \"" + appData + "\\Orbenta\\pictureFrames\" are removed as well. To keep them, answer No "
               "and copy that folder elsewhere first.";
    }

    std::string windows;
    std::string appData;
};

TEST_F(UninstallerTest, AnsweringNoTouchesNothing) {
    FakeSystem system(windows, appData);
    system.answer = false;
    for (const char* key : productKeys) {
        system.add(key);
    }
    std::set<std::string> filesBefore = tree();
    std::set<std::string> userFilesBefore = tree(appData);
    std::set<std::string> keysBefore = system.keys;

    EXPECT_EQ(kw::wv::uninstall(system), 0);
    EXPECT_EQ(system.messages, (std::vector<std::string>{question()}));
    EXPECT_TRUE(system.calls.empty());
    EXPECT_EQ(system.keys, keysBefore);
    EXPECT_EQ(tree(), filesBefore);
    EXPECT_EQ(tree(appData), userFilesBefore);
    EXPECT_EQ(log(), "");
}

TEST_F(UninstallerTest, RemovesTheProductInStagesAndKeepsWhatOthersLeft) {
    write("Orbenta/pictureFrames/Backup/keep.jpg"); // someone else's folder inside the library
    write("Orbenta/pictureFrames/images/Old/keep.jpg");
    FakeSystem system(windows, appData);
    for (const char* key : productKeys) {
        system.add(key);
    }
    system.add("HKCU\\Software\\Orbenta\\Other Program");
    system.add("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintaro\\Patch");
    system.add("HKCR\\.jpg");

    EXPECT_EQ(kw::wv::uninstall(system), 0);

    // The program and every file of the library go; the folders holding someone else's files stay with them.
    EXPECT_EQ(tree(), (std::set<std::string>{"Other.scr", "Orbenta", "Orbenta/pictureFrames",
                                             "Orbenta/pictureFrames/Backup", "Orbenta/pictureFrames/Backup/keep.jpg",
                                             "Orbenta/pictureFrames/images", "Orbenta/pictureFrames/images/Old",
                                             "Orbenta/pictureFrames/images/Old/keep.jpg"}));
    // The user's own library goes whole, with what an interrupted first start left; other programs' folders stay.
    EXPECT_EQ(tree(appData), (std::set<std::string>{"Other", "Other/settings.ini"}));
    // Each key of the table is opened in the table's order, each subkey right after its parent; the maker's key and
    // the uninstall entry stay because they hold other keys, and are opened once more to tell that from a failure.
    std::vector<std::string> opened;
    for (const std::string& call : system.calls) {
        if (call.rfind("open ", 0) == 0) {
            opened.push_back(call.substr(5));
        }
    }
    EXPECT_EQ(opened, (std::vector<std::string>{
                            "HKCU\\Software\\Orbenta\\Zintaro",
                            "HKCU\\Software\\Orbenta\\Zintaro\\Instances",
                            "HKCU\\Software\\Orbenta\\Zintaro\\Instances\\inst0000",
                            "HKCU\\Software\\Orbenta",
                            "HKCU\\Software\\Orbenta",
                            "HKCR\\Applications\\Zintaro.scr",
                            "HKCR\\Applications\\Zintaro.scr\\shell",
                            "HKCR\\Applications\\Zintaro.scr\\shell\\open",
                            "HKCR\\Applications\\Zintaro.scr\\shell\\open\\command",
                            "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.pfa",
                            "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\FileExts\\.pfa\\OpenWithList",
                            "HKCR\\pfa_auto_file",
                            "HKCR\\pfa_auto_file\\shell",
                            "HKCR\\pfa_auto_file\\shell\\open",
                            "HKCR\\pfa_auto_file\\shell\\open\\command",
                            "HKCR\\.pfa",
                            "HKCR\\MIME\\Database\\Content Type\\application/x-ztr-pfa",
                            "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintaro",
                            "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintaro",
                        }));
    std::set<std::string> left;
    for (const std::string& key : system.keys) {
        if (key.find("Orbenta") != std::string::npos || key.find("pfa") != std::string::npos ||
            key.find("Zintaro") != std::string::npos || key == "HKCR\\.jpg") {
            left.insert(key);
        }
    }
    EXPECT_EQ(left, (std::set<std::string>{
                        "HKCU\\Software\\Orbenta", "HKCU\\Software\\Orbenta\\Other Program",
                        "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintaro",
                        "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintaro\\Patch", "HKCR\\.jpg"}));
    EXPECT_EQ(system.openKeys, 0);
    EXPECT_EQ(system.messages,
              (std::vector<std::string>{question(), "inform Removal complete: Zintaro has been uninstalled"}));

    // One trace line before each stage: program, installed library, maker's folder, user's library, folders, keys.
    std::regex traceLine(R"(Uninstaller\.cpp\((\d+)\))");
    std::string text = log();
    std::vector<int> lines;
    for (std::sregex_iterator it(text.begin(), text.end(), traceLine), end; it != end; ++it) {
        lines.push_back(std::stoi((*it)[1]));
    }
    ASSERT_EQ(lines.size(), 6u) << text;
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    EXPECT_EQ(std::regex_replace(text, traceLine, "T"), "T\nT\nT\nT\nT\nT\n");
}

TEST_F(UninstallerTest, ACleanInstallationGoesWholeAndASecondRunStillReports) {
    FakeSystem system(windows, appData);
    for (const char* key : productKeys) {
        system.add(key);
    }
    system.add("HKCU\\Software\\Other");
    EXPECT_EQ(kw::wv::uninstall(system), 0);
    EXPECT_EQ(tree(), (std::set<std::string>{"Other.scr"}));
    EXPECT_EQ(system.keys.count("HKCU\\Software\\Orbenta"), 0u);

    // Nothing is left to remove: the keys it opens are created and deleted again, so the registry ends as the
    // second run found it.
    std::set<std::string> keysBefore = system.keys;
    system.messages.clear();
    clearLog();
    EXPECT_EQ(kw::wv::uninstall(system), 0);
    EXPECT_EQ(system.keys, keysBefore);
    EXPECT_EQ(tree(), (std::set<std::string>{"Other.scr"}));
    EXPECT_EQ(system.messages.back(), "inform Removal complete: Zintaro has been uninstalled");
}

TEST_F(UninstallerTest, TheLastBoxNamesTheKeysThatStayedInsteadOfReportingSuccess) {
    FakeSystem system(windows, appData);
    for (const char* key : productKeys) {
        system.add(key);
    }
    // What a user without the administrator's rights meets: the machine's keys cannot be deleted.
    system.failDelete = {"HKCR\\.pfa", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintaro"};
    EXPECT_EQ(kw::wv::uninstall(system), 0);
    ASSERT_EQ(system.messages.size(), 2u);
    EXPECT_EQ(system.messages[1],
              "inform Removal incomplete: Zintaro could not be removed completely. These are left:\n\n"
              "HKEY_CLASSES_ROOT\\.pfa\n"
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintaro\n\n"
              "Run the uninstaller again as an administrator to remove them.");
    EXPECT_EQ(tree(), (std::set<std::string>{"Other.scr"}));
}

TEST(Uninstaller, WithoutAnApplicationDataFolderOnlyTheInstalledProductIsAskedAbout) {
    FakeSystem system;
    system.answer = false;
    EXPECT_EQ(kw::wv::uninstall(system), 0);
    EXPECT_EQ(system.messages,
              (std::vector<std::string>{"ask Are you sure?: Are you sure you want to uninstall Zintaro?"}));
}
