/*
 * Runs the registry helpers and the whole uninstall against FakeSystem, which plays both the
 * system and the user's answers: the registry is a set of strings and time is a counter. Files are
 * different, since UninstallerTest writes a small installation into a scratch folder and the fake
 * removes those files from disk. A test fills the fake with keys, values and holds, runs the
 * uninstaller, then compares what is left with the recorded calls, the messages and the clock.
 * Calls and messages are kept in order, so the comparisons check sequence as well as content.
 */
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

// Gives the short prefix under which the fake stores keys and values. The boxes spell the roots in
// full (HKEY_CLASSES_ROOT), so expected messages cannot be built with this function.
std::string rootName(RegistryRoot root) {
    switch (root) {
    case RegistryRoot::CurrentUser: return "HKCU";
    case RegistryRoot::ClassesRoot: return "HKCR";
    case RegistryRoot::LocalMachine: return "HKLM";
    }
    // Only a value outside the three enumerators gets here; without this return the function would
    // run off its end.
    return "?";
}

// Files are the real ones of the scratch folder, with slashes either way.
std::string unixPath(std::string path) {
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

// The path as the last box shows it.
std::string windowsPath(std::string path) {
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// How another program holds a file: with share mode 0 (no deletion at all), allowing deletion (the name stays
// until it lets go), or so that the deletion is refused.
enum class Hold { ShareNone, AllowsDeletion, Refused };

// A registry of key names ("HKCU\Software\...") kept sorted, as the system enumerates subkeys, with the calls
// made on it in order. Deleting a key that still has subkeys fails, as on the NT family. Files are real; some are
// held by another program until the clock, which only sleeping moves, reaches a time. It answers the questions to
// the user too, recording them with the system's calls.
class FakeSystem : public UninstallerSystem, public kw::UserDialogs {
public:
    // Both folders default to empty, which is enough for the tests that only touch the registry.
    // An empty applicationData also stands for a system that has no such folder.
    explicit FakeSystem(std::string windows = "", std::string appData = "")
        : windowsDirectory(std::move(windows)), applicationData(std::move(appData)) {}

    // The reply to every askYesNo, so a test that wants No must clear it before the run.
    bool answer = true;
    std::string windowsDirectory;
    std::string applicationData;
    // Full names including the root, such as "HKCU\A\B". The set's sorting gives the order in
    // which childrenOf, and so enumerateSubkey, lists the subkeys.
    std::set<std::string> keys;
    // The three fail sets hold full key names as in keys. A name listed here need not exist as a
    // key: openKey checks this set before it creates anything.
    std::set<std::string> failOpen;
    std::set<std::string> failEnumerate;
    std::set<std::string> failDelete;
    // Holds only the "open " and "delete " calls on keys. Enumerating, closing, and reading or
    // writing values leave no entry, so an empty list does not prove that those were not used.
    std::vector<std::string> calls;
    std::vector<std::string> messages;
    // Goes up with each successful openKey and down with each closeKey; a test expects 0 at the
    // end, which shows that no handle was left open, on failing paths as well.
    int openKeys = 0;
    // Values as "HKCU\Control Panel\Desktop|SCRNSAVE.EXE"; profile entries as "<file>|boot|SCRNSAVE.EXE".
    std::map<std::string, std::string> values;
    // Entries have the form of the keys of values, with the name after a bar. A listed value stays
    // in place and deleteValue reports failure.
    std::set<std::string> failValueDelete;
    std::map<std::string, std::string> profile;
    std::map<std::string, std::string> shortNames; // a path and its short form
    std::map<std::string, std::string> longNames;  // a short form and the long path
    int deactivations = 0;
    struct Held {
        Hold how;
        unsigned until;
    };
    // An entry lasts until sleep moves the clock to its time. The path must be in forward slashes,
    // since removeFile looks it up after unixPath; hold takes care of that.
    std::map<std::string, Held> held; // by unixPath
    unsigned clock = 0;

    void hold(const std::string& file, Hold how, unsigned until) { held[unixPath(file)] = Held{how, until}; }

    // Inserts the ancestors as well, since a real key cannot exist without its parents. For
    // "HKCU\A\B\C" the loop adds "HKCU", "HKCU\A" and "HKCU\A\B", and the last line adds the key
    // itself.
    void add(const std::string& key) {
        for (size_t slash = key.find('\\'); slash != std::string::npos; slash = key.find('\\', slash + 1)) {
            keys.insert(key.substr(0, slash));
        }
        keys.insert(key);
    }

    bool askYesNo(const String& text, const String& caption) override {
        messages.push_back(std::string("ask ") + caption.getText() + ": " + text.getText());
        return answer;
    }
    void showInformation(const String& text, const String& caption) override {
        messages.push_back(std::string("inform ") + caption.getText() + ": " + text.getText());
    }
    void showWarning(const String& text, const String& caption) override {
        messages.push_back(std::string("warn ") + caption.getText() + ": " + text.getText());
    }
    String getWindowsDirectory() override { return String(windowsDirectory.c_str()); }
    String getApplicationDataDirectory() override { return String(applicationData.c_str()); }
    bool keyExists(RegistryRoot root, const String& path) override {
        return keys.count(rootName(root) + "\\" + path.getText()) != 0;
    }

    // Creates a missing key along with its parents instead of failing, so code that opens a key in
    // order to delete it must also delete the one it has just made. The call is recorded before
    // the failure check, so refused attempts show up in calls too.
    Key openKey(RegistryRoot root, const String& path) override {
        std::string key = rootName(root) + "\\" + path.getText();
        calls.push_back("open " + key);
        if (failOpen.count(key) != 0) {
            return nullptr;
        }
        add(key);
        ++openKeys;
        _handles.push_back(key);
        // The handle is the position in _handles plus one: the first key gets 1, because 0 would
        // be the nullptr that means failure. Entries are never taken out, so a handle is not given
        // out twice.
        return reinterpret_cast<Key>(_handles.size());
    }

    // The index counts the children that exist at this moment, because the list is built anew on
    // every call. With children B and D, index 0 is B; once B is deleted, index 0 is D and index 1
    // gives NoMoreItems. A caller that deletes while enumerating must therefore not advance past a
    // deleted child.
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

    // Fails for a missing key, a key with subkeys and a key in failDelete. The attempt is recorded
    // first, so deletions() lists failed attempts as well as successful ones.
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

    bool readValue(RegistryRoot root, const String& key, const char* name, String& value) override {
        auto found = values.find(rootName(root) + "\\" + key.getText() + "|" + name);
        if (found == values.end()) {
            return false;
        }
        value.setText(found->second.c_str());
        return true;
    }
    // Succeeds for a value that does not exist too; only failValueDelete makes it fail.
    bool deleteValue(RegistryRoot root, const String& key, const char* name) override {
        std::string value = rootName(root) + "\\" + key.getText() + "|" + name;
        if (failValueDelete.count(value) != 0) {
            return false;
        }
        values.erase(value);
        return true;
    }
    bool writeValue(RegistryRoot root, const String& key, const char* name, const String& value) override {
        values[rootName(root) + "\\" + key.getText() + "|" + name] = value.getText();
        return true;
    }
    // An entry with empty text counts as absent, so a caller sees no difference between an empty
    // setting and none. readValue differs: it finds an empty registry value and returns true.
    bool readProfileString(const String& file, const char* section, const char* name, String& value) override {
        auto found = profile.find(std::string(file.getText()) + "|" + section + "|" + name);
        if (found == profile.end() || found->second.empty()) {
            return false;
        }
        value.setText(found->second.c_str());
        return true;
    }
    bool deleteProfileString(const String& file, const char* section, const char* name) override {
        profile.erase(std::string(file.getText()) + "|" + section + "|" + name);
        return true;
    }
    void deactivateScreensaver() override { ++deactivations; }
    String getShortPath(const String& path) override { return lookUp(shortNames, path); }
    String getLongPath(const String& path) override { return lookUp(longNames, path); }

    // The order of the checks matters: a file that is gone is Missing even if a hold is still
    // noted for it, and a hold is looked at before the disk is touched.
    FileRemoval removeFile(const String& path) override {
        std::string file = unixPath(path.getText());
        if (!fs::exists(file)) {
            return FileRemoval::Missing;
        }
        auto found = held.find(file);
        if (found != held.end()) {
            switch (found->second.how) {
            case Hold::ShareNone: return FileRemoval::InUse;
            case Hold::Refused: return FileRemoval::Denied;
            // Reports Removed although the file is still on disk; only sleep deletes it, once the
            // hold ends. Until then fileExists keeps returning true, which is how a caller can
            // tell that the name is still there.
            case Hold::AllowsDeletion: _deleteOnRelease.insert(file); return FileRemoval::Removed;
            }
        }
        return fs::remove(file) ? FileRemoval::Removed : FileRemoval::Failed;
    }
    // A directory does not count as a file, even though fs::exists finds it.
    bool fileExists(const String& path) override {
        std::string file = unixPath(path.getText());
        return fs::exists(file) && !fs::is_directory(file);
    }
    // Moves the clock without really waiting, then ends each hold whose time has come. A hold
    // until 600 is still there with the clock at 500 and gone at 750. It is released only here, so
    // code that never sleeps sees it for the whole run.
    void sleep(unsigned milliseconds) override {
        clock += milliseconds;
        for (auto it = held.begin(); it != held.end();) {
            if (it->second.until > clock) {
                ++it;
                continue;
            }
            // erase returns how many entries it took out, so the file goes only if removeFile
            // accepted its deletion earlier. A file that was merely locked stays on disk and has
            // to be removed by another call.
            if (_deleteOnRelease.erase(it->first) != 0) {
                fs::remove(it->first);
            }
            // Erasing invalidates the iterator, so the loop goes on from the one erase returns and
            // has no increment in its header.
            it = held.erase(it);
        }
    }

    // Picks the deletions out of calls in the order they were made. rfind with position 0 only
    // tests the beginning of the text, and 7 is the length of "delete ".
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
    // Returns the names of the direct subkeys only. The backslash in the prefix keeps "HKCU\AB"
    // from counting as a child of "HKCU\A", and the search for another backslash after the prefix
    // drops grandchildren such as "HKCU\A\B\C".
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

    // Gives an empty string for a path the map does not know. The match is exact, including case
    // and the direction of slashes.
    static String lookUp(const std::map<std::string, std::string>& names, const String& path) {
        auto found = names.find(path.getText());
        return String(found == names.end() ? "" : found->second.c_str());
    }

    std::vector<std::string> _handles;
    // Files whose deletion was accepted while another program held them, as forward-slash paths
    // like the keys of held, so that sleep can find them.
    std::set<std::string> _deleteOnRelease;
};

// The deepest keys of an installation; add supplies their parents, so
// "HKCU\Software\Orbenta\Zintaro" exists without being listed. Shared parents such as
// "HKCR\Applications" come into being this way too, and are not the product's to remove.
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

// Checks both the order and the limits of the deletion. B is emptied before it goes, D follows,
// and A comes last because deleteKey refuses a key that still has subkeys.
TEST(DeleteKeyTree, RemovesTheKeyAndEverythingBelowItChildrenFirst) {
    FakeSystem system;
    system.add("HKCU\\A\\B\\C");
    system.add("HKCU\\A\\D");
    system.add("HKCU\\AB");      // a name that merely begins like the key
    system.add("HKCR\\A\\B");    // the same path under another root
    EXPECT_TRUE(kw::wv::deleteKeyTree(system, RegistryRoot::CurrentUser, String("A")));
    EXPECT_EQ(system.deletions(),
              (std::vector<std::string>{"HKCU\\A\\B\\C", "HKCU\\A\\B", "HKCU\\A\\D", "HKCU\\A"}));
    // "HKCU\AB" would be lost if keys were matched by a bare prefix, and "HKCR\A\B" if the root
    // were ignored.
    EXPECT_EQ(system.keys, (std::set<std::string>{"HKCU", "HKCU\\AB", "HKCR", "HKCR\\A", "HKCR\\A\\B"}));
    EXPECT_EQ(system.openKeys, 0);
}

// openKey makes the missing key and the deletion takes it away again, so the result is true and
// the registry ends as it began.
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
    // D is gone although its sibling B failed first: one failure does not end the walk, it only
    // makes the result false and keeps the parents.
    EXPECT_EQ(system.keys, (std::set<std::string>{"HKCU", "HKCU\\A", "HKCU\\A\\B", "HKCU\\A\\B\\C"}));
    EXPECT_EQ(system.openKeys, 0);

    // Now the top key itself cannot be opened, so not a single deletion may be tried. The calls
    // are cleared because the first run's deletions would still be in the list.
    system.failOpen.insert("HKCU\\A");
    system.calls.clear();
    EXPECT_FALSE(kw::wv::deleteKeyTree(system, RegistryRoot::CurrentUser, String("A")));
    EXPECT_TRUE(system.deletions().empty());
}

// Each case starts from a fresh registry with a neighbour, "HKCU\Software\Other", that has to
// survive. When enumeration fails it is unknown whether there are subkeys, so the key must stay
// just as if it had one.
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
        // Compares the registry with the same flag as the return value, so a function that reports
        // success without deleting, or the reverse, fails here.
        EXPECT_EQ(system.keys.count("HKCU\\Software\\Orbenta") == 0, c.deleted);
        EXPECT_EQ(system.keys.count("HKCU\\Software\\Other"), 1u);
        EXPECT_EQ(system.openKeys, 0);
    }
    // A key that cannot be opened gives false, and no deletion is attempted without having looked
    // inside.
    FakeSystem refused;
    refused.failOpen.insert("HKCU\\Software\\Orbenta");
    EXPECT_FALSE(kw::wv::deleteKeyIfEmpty(refused, RegistryRoot::CurrentUser, String("Software\\Orbenta")));
    EXPECT_TRUE(refused.deletions().empty());
}

// Gives each test two real folders in the scratch directory: windows with the installed program
// and its library, and appData with the user's library. Both also hold files of others, which a
// run must leave alone. The tests pass the two paths to FakeSystem, so the uninstaller works on
// these files.
class UninstallerTest : public kw::test::ScratchTest {
protected:
    UninstallerTest() : ScratchTest("zt-uninstaller") {}

    // Also called directly by the test of held files, to lay the files out again for each of its
    // cases. It only adds files, so whoever calls it again must empty both folders first.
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

    // Creates the folders on the way and writes one byte of content. An empty folder argument
    // means windows, because a default argument cannot name a member.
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
        // Directories are listed as well as files, so an empty folder that should have been
        // removed shows up in a comparison.
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            out.insert(fs::relative(entry.path(), folder).generic_string());
        }
        return out;
    }

    // The expected text when an application data folder is known: it names the user's library,
    // because answering Yes deletes that too. The path is joined with backslashes, as the box
    // shows it.
    std::string question() const {
        return "ask Are you sure?: Are you sure you want to uninstall Zintaro?\n\nYour picture frames and their "
               "pictures in \"" + appData + "\\Orbenta\\pictureFrames\" are removed as well. To keep them, answer No "
               "and copy that folder elsewhere first.";
    }

    std::string windows;
    std::string appData;
};

// The keys and files are copied before the run and compared after it, so both an addition and a
// removal would show. The result is 0 for No as well as for Yes.
TEST_F(UninstallerTest, AnsweringNoTouchesNothing) {
    FakeSystem system(windows, appData);
    system.answer = false;
    for (const char* key : productKeys) {
        system.add(key);
    }
    std::set<std::string> filesBefore = tree();
    std::set<std::string> userFilesBefore = tree(appData);
    std::set<std::string> keysBefore = system.keys;

    EXPECT_EQ(kw::wv::uninstall(system, system), 0);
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
    // A subkey under the uninstall entry keeps that entry alive, just as "Other Program" keeps the
    // maker's key: both are expected to go only when they are empty.
    system.add("HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintaro\\Patch");
    system.add("HKCR\\.jpg");

    EXPECT_EQ(kw::wv::uninstall(system, system), 0);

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
    // Opening goes from parent to child while deletion goes from child to parent, which is why the
    // order here is the reverse of what deletions() would show within a tree. The repeated maker's
    // key and uninstall entry are the second look at keys that stayed.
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
    // Only keys related to the product and the foreign ".jpg" are compared. Parents that add
    // created, such as "HKCR\Applications", remain too, but are filtered out to keep the list
    // short.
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
    // The keys that stayed hold subkeys of others, so they do not count as left over and the run
    // still reports success.
    EXPECT_EQ(system.messages,
              (std::vector<std::string>{question(), "inform Removal complete: Zintaro has been uninstalled"}));

    // One trace line before each stage: screensaver, program, installed library, maker's folder, user's library,
    // folders, keys.
    std::regex traceLine(R"(Uninstaller\.cpp\((\d+)\))");
    std::string text = log();
    std::vector<int> lines;
    for (std::sregex_iterator it(text.begin(), text.end(), traceLine), end; it != end; ++it) {
        // Takes the source line number out of each trace entry. Rising numbers show that the
        // stages ran in the order in which they are written, without fixing the numbers themselves
        // in the test.
        lines.push_back(std::stoi((*it)[1]));
    }
    ASSERT_EQ(lines.size(), 7u) << text;
    EXPECT_TRUE(std::is_sorted(lines.begin(), lines.end()));
    // With the positions replaced by T, the log must consist of the seven trace lines and nothing
    // else, so a logged error would fail the test.
    EXPECT_EQ(std::regex_replace(text, traceLine, "T"), "T\nT\nT\nT\nT\nT\nT\n");
    EXPECT_EQ(system.clock, 0u); // nothing to wait for
}

TEST_F(UninstallerTest, ACleanInstallationGoesWholeAndASecondRunStillReports) {
    FakeSystem system(windows, appData);
    for (const char* key : productKeys) {
        system.add(key);
    }
    system.add("HKCU\\Software\\Other");
    EXPECT_EQ(kw::wv::uninstall(system, system), 0);
    EXPECT_EQ(tree(), (std::set<std::string>{"Other.scr"}));
    // Without another program's subkey the maker's key goes too, unlike in the test before.
    EXPECT_EQ(system.keys.count("HKCU\\Software\\Orbenta"), 0u);

    // Nothing is left to remove: the keys it opens are created and deleted again, so the registry ends as the
    // second run found it.
    std::set<std::string> keysBefore = system.keys;
    // Cleared so that the last message can only come from the second run.
    system.messages.clear();
    clearLog();
    EXPECT_EQ(kw::wv::uninstall(system, system), 0);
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
    EXPECT_EQ(kw::wv::uninstall(system, system), 0);
    // The question and one closing box: the warning takes the place of the success message, it is
    // not shown in addition to it.
    ASSERT_EQ(system.messages.size(), 2u);
    EXPECT_EQ(system.messages[1],
              "warn Removal incomplete: Zintaro could not be removed completely. These are left:\n\n"
              "HKEY_CLASSES_ROOT\\.pfa\n"
              "HKEY_LOCAL_MACHINE\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Zintaro\n\n"
              "Run the uninstaller again as an administrator to remove them.");
    // The files are gone all the same: keys that cannot be deleted do not hold back the removal of
    // files.
    EXPECT_EQ(tree(), (std::set<std::string>{"Other.scr"}));
}

TEST_F(UninstallerTest, FilesAnotherProgramHoldsAreTriedAgainForAMomentAndNamedWhenTheyStay) {
    // W: the Windows directory, A: the application data folder.
    struct HeldFile {
        const char* file;
        Hold how;
        unsigned until;
    };
    struct Case {
        const char* name;
        std::vector<HeldFile> held;
        // The fake clock after the run, in milliseconds. The expected times fit steps of 250: a
        // hold until 600 is seen to have ended at 750, one until 400 at 500. A hold until 60000
        // outlasts the waiting, which ends at 2000.
        unsigned waited;
        // Files in use come before refused ones, whatever the order of the holds: in the last case
        // Notes.txt is held first but listed second. Within the files in use, the program comes
        // before the pictures.
        std::vector<std::string> left; // as the last box lists them, in order; none: removal complete
        const char* advice;
    };
    const std::string inUse = " (in use by another program)";
    const char* const closeThem = "Close the programs that use them, then run the uninstaller again.";
    const Case cases[] = {
        {"a scanner's short lock", {{"W/Orbenta/pictureFrames/instances.cfg", Hold::ShareNone, 600}}, 750, {}, ""},
        {"a lock that lasts",
         {{"W/Orbenta/pictureFrames/instances.cfg", Hold::ShareNone, 60000}},
         2000,
         {"W/Orbenta/pictureFrames/instances.cfg" + inUse},
         closeThem},
        {"a holder that allows deletion lets go soon",
         {{"A/Orbenta/pictureFrames/instances.cfg", Hold::AllowsDeletion, 400}},
         500,
         {},
         ""},
        // The deletion is accepted, but the name stays as long as the other program holds the file.
        {"a holder that allows deletion keeps it",
         {{"A/Orbenta/pictureFrames/instances.cfg", Hold::AllowsDeletion, 60000}},
         2000,
         {"A/Orbenta/pictureFrames/instances.cfg" + inUse},
         closeThem},
        // Files held at once wait together: the time is that of one file, not the sum.
        {"the program and a picture held at once",
         {{"W/Zintaro.scr", Hold::ShareNone, 60000},
          {"W/Orbenta/pictureFrames/images/image001.jpg", Hold::ShareNone, 60000}},
         2000,
         {"W/Zintaro.scr" + inUse, "W/Orbenta/pictureFrames/images/image001.jpg" + inUse},
         closeThem},
        {"refused",
         {{"W/Orbenta/Notes.txt", Hold::Refused, 60000}},
         2000,
         {"W/Orbenta/Notes.txt (access denied)"},
         "Run the uninstaller again as an administrator to remove them."},
        {"in use and refused",
         {{"W/Orbenta/Notes.txt", Hold::Refused, 60000}, {"W/Orbenta/pictureFrames/tex0000", Hold::ShareNone, 60000}},
         2000,
         {"W/Orbenta/pictureFrames/tex0000" + inUse, "W/Orbenta/Notes.txt (access denied)"},
         "Close the programs that use the files in use, then run the uninstaller again as an administrator."},
    };
    // Replaces the leading letter by the real folder and keeps the rest: "W/Zintaro.scr" becomes
    // the windows path plus "/Zintaro.scr". A note such as " (access denied)" at the end passes
    // through unchanged.
    auto place = [&](std::string file) {
        return (file[0] == 'W' ? windows : appData) + file.substr(1);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied first because SetUp does not remove what the previous case left behind, and held
        // files do stay there.
        fs::remove_all(windows);
        fs::remove_all(appData);
        SetUp();
        FakeSystem system(windows, appData);
        for (const char* key : productKeys) {
            system.add(key);
        }
        std::set<std::string> heldFiles;
        for (const HeldFile& h : c.held) {
            system.hold(place(h.file), h.how, h.until);
            heldFiles.insert(place(h.file));
        }

        EXPECT_EQ(kw::wv::uninstall(system, system), 0);
        EXPECT_EQ(system.clock, c.waited);
        std::string last;
        if (c.left.empty()) {
            last = "inform Removal complete: Zintaro has been uninstalled";
        } else {
            // Ends with one line break and each item begins with another, so a blank line
            // separates the heading from the list, as in the box.
            last = "warn Removal incomplete: Zintaro could not be removed completely. These are left:\n";
            for (const std::string& item : c.left) {
                last += "\n" + windowsPath(place(item));
            }
            last += std::string("\n\n") + c.advice;
        }
        EXPECT_EQ(system.messages.back(), last);
        // Only what is still held stays, with the folders that hold it; the rest of the product is gone.
        std::set<std::string> remaining;
        for (const std::string& folder : {windows, appData}) {
            for (const auto& entry : fs::recursive_directory_iterator(folder)) {
                if (entry.is_regular_file()) {
                    remaining.insert(unixPath(entry.path().string()));
                }
            }
        }
        std::set<std::string> wanted = {unixPath(windows + "/Other.scr"), unixPath(appData + "/Other/settings.ini")};
        for (const std::string& item : c.left) {
            // Cuts the note off at the first blank: "W/Zintaro.scr (in use by another program)"
            // gives "W/Zintaro.scr". This relies on the file names in the cases having no blanks.
            wanted.insert(unixPath(place(item.substr(0, item.find(' ')))));
        }
        EXPECT_EQ(remaining, wanted);
        // The registry is cleaned even when files stay behind.
        EXPECT_EQ(system.keys.count("HKCU\\Software\\Orbenta\\Zintaro"), 0u);
    }
}

TEST_F(UninstallerTest, TheScreensaverSettingGoesOnlyWhenItNamesTheProgram) {
    // The names join key and value with a bar, as FakeSystem stores them; the entry of SYSTEM.INI
    // further down has the file, section and name joined the same way.
    const std::string desktop = "HKCU\\Control Panel\\Desktop|SCRNSAVE.EXE";
    const std::string active = "HKCU\\Control Panel\\Desktop|ScreenSaveActive";
    const std::string program = windows + "\\Zintaro.scr";
    const std::string systemIni = windows + "\\SYSTEM.INI|boot|SCRNSAVE.EXE";
    std::string upper = program;
    // The parameter is unsigned char because toupper is undefined for negative values, which a
    // plain char can have in a path with non-ASCII letters.
    std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
    std::string slashes = unixPath(program);

    // Each case puts a setting into the registry, into SYSTEM.INI or into neither. cleared tells
    // whether it counts as the program's own, in which case the saver is also switched off.
    struct Case {
        const char* name;
        std::string desktop; // "-": no value
        std::string systemIni;
        bool cleared;
        bool deleteRefused = false;
    };
    const Case cases[] = {
        {"the program as the product wrote it", program, "-", true},
        {"in other case", upper, "-", true},
        {"quoted, with blanks and forward slashes", "\" " + slashes + " \"", "-", true},
        {"its short name", "C:\\WINDOWS\\ZINTAR~1.SCR", "-", true},
        {"another short name of the same file", "C:\\WIN\\ZINTAR~1.SCR", "-", true},
        {"another screensaver", "C:\\WINDOWS\\system32\\Other.scr", "-", false},
        {"a name that only begins like it", program + ".old", "-", false},
        {"empty", "", "-", false},
        {"none", "-", "-", false},
        {"in SYSTEM.INI", "-", program, true},
        {"another screensaver in SYSTEM.INI", "-", "C:\\WINDOWS\\OTHER.SCR", false},
        {"the setting cannot be removed", program, "-", true, true},
    };
    // The files are not laid out again between cases, so the program is already gone after the
    // first one. The short and long names come from the fake's maps, not from the disk, and so
    // work without the file.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeSystem system(windows, appData);
        // The two maps cover two ways to recognise a short name: the program's own short form
        // equals the setting, or the setting's long form leads back to the program.
        system.shortNames[program] = "C:\\WINDOWS\\ZINTAR~1.SCR";
        system.longNames["C:\\WIN\\ZINTAR~1.SCR"] = program;
        system.values[active] = "1";
        if (c.desktop != "-") {
            system.values[desktop] = c.desktop;
        }
        if (c.systemIni != "-") {
            system.profile[systemIni] = c.systemIni;
        }
        if (c.deleteRefused) {
            system.failValueDelete.insert(desktop);
        }

        EXPECT_EQ(kw::wv::uninstall(system, system), 0);
        // A refused deletion is the one case where the setting is the program's own and yet stays;
        // the saver is still switched off there, as the checks on active and deactivations show.
        bool desktopStays = c.desktop != "-" && (!c.cleared || c.deleteRefused);
        EXPECT_EQ(system.values.count(desktop) == 1, desktopStays);
        EXPECT_EQ(system.profile.count(systemIni) == 1, c.systemIni != "-" && !c.cleared);
        EXPECT_EQ(system.values[active], c.cleared ? "0" : "1");
        EXPECT_EQ(system.deactivations, c.cleared ? 1 : 0);
        if (c.deleteRefused) {
            EXPECT_EQ(system.messages.back(),
                      "warn Removal incomplete: Zintaro could not be removed completely. These are left:\n\n"
                      "HKEY_CURRENT_USER\\Control Panel\\Desktop\\SCRNSAVE.EXE\n\n"
                      "Run the uninstaller again as an administrator to remove them.");
        } else {
            EXPECT_EQ(system.messages.back(), "inform Removal complete: Zintaro has been uninstalled");
        }
    }
}

TEST(Uninstaller, AnsweringNoLeavesTheScreensaverSetting) {
    FakeSystem system("C:\\WINDOWS", "");
    system.answer = false;
    system.values["HKCU\\Control Panel\\Desktop|SCRNSAVE.EXE"] = "C:\\WINDOWS\\Zintaro.scr";
    EXPECT_EQ(kw::wv::uninstall(system, system), 0);
    // A size of 1 means that the setting was not deleted and that no ScreenSaveActive value was
    // written beside it.
    EXPECT_EQ(system.values.size(), 1u);
    EXPECT_EQ(system.deactivations, 0);
}

// With applicationData empty there is no user's library to name, so the question ends after its
// first sentence and the paragraph about keeping the pictures is left out.
TEST(Uninstaller, WithoutAnApplicationDataFolderOnlyTheInstalledProductIsAskedAbout) {
    FakeSystem system;
    system.answer = false;
    EXPECT_EQ(kw::wv::uninstall(system, system), 0);
    EXPECT_EQ(system.messages,
              (std::vector<std::string>{"ask Are you sure?: Are you sure you want to uninstall Zintaro?"}));
}
