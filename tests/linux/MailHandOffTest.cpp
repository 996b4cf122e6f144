// "Email" on a Linux desktop: the picture frame goes to the user's mail program through xdg-email, each recipient,
// name and text one argument of its own; the real xdg-email hands it to a desktop's mail program (a stand-in that
// keeps the message it was given) and a friend's `zintaro --install` installs what was attached, class and all;
// without xdg-email or a mail program the user is told, and nothing is left behind.
#include "linux/MailHandOff.h"

#include "archive/ArchiveReader.h"
#include "archive/EncipheredFile.h"
#include "description/ConfigurationParser.h"
#include "library/FileServices.h"
#include "library/Library.h"
#include "library/PictureFrameLibrary.h"
#include "mail/MailRequest.h"
#include "tests/support/Environment.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

namespace kw::wv {
namespace {

namespace fs = std::filesystem;
using kw::test::Environment;
using kw::test::readFile;
using kw::test::writeFile;

// The package's data folder beside the program, as the build lays it out.
const fs::path PackageData = fs::path(ZT_ZINTARO).parent_path() / ".." / ".." / "share" / "zintaro";

// What the user typed: commas and quotes in names, a name that looks like an option, another that looks like a
// mailto: address of its own, letters beyond ASCII.
MailRequest typedRequest() {
    MailRequest request;
    request.senderName = "Müller, \"Anna\"";
    request.senderEmail = "anna@example.org";
    const char* const recipients[][2] = {
        {"Doe, John", "john@example.org"},
        {"--cc Zoë Ångström", "zoe@example.se"},
        {"mailto:eve@example.net?attach=/etc/passwd", "-eve@example.net"},
    };
    for (const auto& recipient : recipients) {
        request.recipientNames.append(String(recipient[0]));
        request.recipientEmails.append(String(recipient[1]));
    }
    return request;
}

const std::vector<std::string> TypedRecipients = {
    "\"Doe, John\" <john@example.org>",
    "\"--cc Zoë Ångström\" <zoe@example.se>",
    "\"mailto:eve@example.net?attach=/etc/passwd\" <-eve@example.net>",
};

// The message's text as the program writes it, with plain line feeds.
std::string wantedText(const std::string& frameName, const std::string& fileName) {
    const std::string sender = "Müller, \"Anna\"";
    return "Hello,\n\n" + sender + " sends you the Zintaro picture frame \"" + frameName +
           "\": a dancing figure that wears a photograph of " + sender + "'s own choosing.\n\nThe picture frame is "
           "the attached file " + fileName + ". Zintaro is a screensaver for Windows. Once Zintaro is installed, "
           "double-click the file: Zintaro installs the picture frame and opens it in its configuration tool, and "
           "from then on it dances in your screensaver.\n";
}

// %XX escapes as the bytes they stand for.
std::string percentDecoded(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// A mailto: address as its fields: "to" for the address part and every to= field, in order, one a line.
std::multimap<std::string, std::string> mailtoFields(const std::string& mailto) {
    std::multimap<std::string, std::string> fields;
    const size_t query = mailto.find('?');
    fields.emplace("to", percentDecoded(mailto.substr(7, query - 7)));
    std::istringstream rest(query == std::string::npos ? std::string() : mailto.substr(query + 1));
    std::string field;
    while (std::getline(rest, field, '&')) {
        const size_t equals = field.find('=');
        fields.emplace(field.substr(0, equals), percentDecoded(field.substr(equals + 1)));
    }
    return fields;
}

void writeProgram(const std::string& file, const std::string& script) {
    fs::create_directories(fs::path(file).parent_path());
    writeFile(file, "#!/bin/sh\n" + script);
    fs::permissions(file, fs::perms::owner_all);
}

// Runs the program with exactly this environment, its output into outputFile; its exit status, or -1.
int runProgram(const std::vector<std::string>& arguments, const std::vector<std::string>& environment,
               const std::string& outputFile) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    std::vector<char*> envp;
    for (const std::string& variable : environment) envp.push_back(const_cast<char*>(variable.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t child = 0;
    const int started = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (started != 0 || waitpid(child, &status, 0) != child) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The variables that steer xdg-utils and the code under test: put aside before a test, brought back after it.
const char* const SteeringVariables[] = {
    "PATH", "TMPDIR", "HOME", "DISPLAY", "WAYLAND_DISPLAY", "BROWSER", "MAILER", "XDG_DATA_HOME", "XDG_CONFIG_HOME",
    "XDG_DATA_DIRS", "XDG_CONFIG_DIRS", "XDG_CURRENT_DESKTOP", "DESKTOP_SESSION", "KDE_FULL_SESSION",
    "GNOME_DESKTOP_SESSION_ID", "MATE_DESKTOP_SESSION_ID", "LXQT_SESSION_CONFIG", "DBUS_SESSION_BUS_ADDRESS",
    "XDG_UTILS_DEBUG_LEVEL", "ZT_XDG_EMAIL_OUT", "ZT_STATUS"};

class MailHandOffTest : public kw::test::ScratchTest {
protected:
    MailHandOffTest() : ScratchTest("zt-mailhandoff") {}

    void SetUp() override {
        ScratchTest::SetUp();
        for (const char* name : SteeringVariables) {
            if (const char* value = std::getenv(name)) _saved[name] = value;
            Environment::unset(name);
        }
        for (const char* folder : {"sender", "tmp", "bin", "nothing", "home", "data/applications", "config",
                                   "dirs", "xdg"}) {
            fs::create_directories(path(folder));
        }
        writeSendersLibrary();
        // A desktop session of the test's own, with no mail program until a test sets one up.
        Environment::set("HOME", path("home").c_str());
        // xdg-open asks the desktop's mail program only where there is a display; none is ever opened.
        Environment::set("DISPLAY", ":zt-no-display");
        Environment::set("XDG_DATA_HOME", path("data").c_str());
        Environment::set("XDG_CONFIG_HOME", path("config").c_str());
        Environment::set("XDG_DATA_DIRS", path("dirs").c_str());
        Environment::set("XDG_CONFIG_DIRS", path("dirs").c_str());
        Environment::set("BROWSER", "zt-no-browser");
        Environment::set("DBUS_SESSION_BUS_ADDRESS", "disabled:");
        Environment::set("ZT_XDG_EMAIL_OUT", path("xdg").c_str());
        useXdgEmail(ZT_XDG_UTILS);
        _settings.temporaryRoot = path("tmp").c_str();
    }

    void TearDown() override {
        for (const char* name : SteeringVariables) {
            auto saved = _saved.find(name);
            if (saved != _saved.end()) Environment::set(name, saved->second.c_str());
            else Environment::unset(name);
        }
        deleteValues(_classes);
        ScratchTest::TearDown();
    }

    // The sender's library: a class only the sender has (the package's Jiglet under another name) and a picture
    // frame of it wearing the starter library's first picture.
    void writeSendersLibrary() {
        const fs::path classes = PackageData / "pictureFrames";
        for (const char* ext : {"msh", "skl", "pfa"}) {
            fs::copy_file(classes / ("Jiglet." + std::string(ext)), path("sender") + "/SenderOnly." + ext);
        }
        for (const char* picture : {"jigletFrame.jpg", "jigletHead.jpg", "jigletCloth.jpg", "jigletFace.jpg"}) {
            fs::copy_file(classes / picture, path("sender") + "/" + picture);
        }
        std::string text = readFile((classes / "Jiglet.cfg").string());
        const char* const renames[][2] = {{"PictureFrame \"Jiglet\"", "PictureFrame \"Sender Only\""},
                                          {"\"Jiglet.msh\"", "\"SenderOnly.msh\""},
                                          {"\"Jiglet.skl\"", "\"SenderOnly.skl\""},
                                          {"\"Jiglet.pfa\"", "\"SenderOnly.pfa\""}};
        for (const auto& rename : renames) {
            const size_t at = text.find(rename[0]);
            ASSERT_NE(std::string::npos, at) << rename[0];
            text.replace(at, std::strlen(rename[0]), rename[1]);
        }
        writeFile(path("sender") + "/SenderOnly.cfg", text);
        ConfigurationParser parser;
        ASSERT_TRUE(parser.parse((path("sender") + "/SenderOnly.cfg").c_str(), &_classes, nullptr, nullptr));
        ASSERT_TRUE(_classes.get("Sender Only", _frameClass));
        _picture = readFile((PackageData / "starter" / "tex0000").string());
        ASSERT_GT(_picture.size(), 100u);
        writeFile(path("sender") + "/tex0000", _picture);
        _instance.setClassName("Sender Only");
        _instance.setName("inst0000");
        _instance.setComment(FrameName);
        _instance.addMaterialColor("shoes", Color{10, 200, 30, 255});
        _instance.appendMaterialTexture("face", "tex0000");
    }

    // xdg-email is looked for in folder first, then where the system's tools are.
    void useXdgEmail(const std::string& folder) {
        Environment::set("PATH", (folder + ":" + path("bin") + ":/usr/bin:/bin").c_str());
    }

    // The desktop's mail program: a stand-in that keeps what it was given, one argument a line.
    void setUpMailProgram() {
        writeProgram(path("bin") + "/zt-mail-program", "printf '%s\\n' \"$@\" >'" + path("mailed") + "'\n");
        writeFile(path("data/applications") + "/zt-mail-program.desktop",
                  "[Desktop Entry]\nType=Application\nName=Mail\nExec=zt-mail-program %u\n"
                  "MimeType=x-scheme-handler/mailto;\n");
        writeFile(path("config") + "/mimeapps.list",
                  "[Default Applications]\nx-scheme-handler/mailto=zt-mail-program.desktop\n");
    }

    MailOutcome handOff(String& error) {
        return handToMailProgram(String(path("sender").c_str()), _instance, _frameClass, _request, error, _settings);
    }

    std::set<std::string> namesIn(const std::string& folder) const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    // The archive's entries, and the instance entry's deciphered text in instanceText.
    std::set<std::string> archiveEntries(const std::string& archive, std::string& instanceText) {
        ArchiveReader reader(archive.c_str());
        std::set<std::string> names;
        reader.forEachFile([&](const ArchiveReader::File& file) { names.insert(file.name.getText()); });
        const std::string extracted = path("instance.out");
        EXPECT_TRUE(reader.extractFile("instance", extracted.c_str()));
        EncipheredFile enciphered(extracted.c_str());
        EXPECT_TRUE(enciphered.isEnciphered());
        std::ostringstream text;
        text << enciphered.getInput().rdbuf();
        instanceText = text.str();
        EXPECT_TRUE(reader.extractFile("texture", extracted.c_str()));
        EXPECT_EQ(_picture, readFile(extracted));
        return names;
    }

    std::string writtenInstance() const {
        std::ostringstream text;
        _instance.write(text);
        return text.str();
    }

    static constexpr const char* FrameName = "-n Oma's \"Tanz\", 2/3";
    static constexpr const char* FileName = "-n Oma's _Tanz_, 2_3.pfa";
    const std::set<std::string> ClassEntries = {"class.SenderOnly.cfg",  "class.SenderOnly.msh",
                                                "class.SenderOnly.skl",  "class.SenderOnly.pfa",
                                                "class.jigletFrame.jpg", "class.jigletHead.jpg",
                                                "class.jigletCloth.jpg", "class.jigletFace.jpg"};

    std::map<std::string, std::string> _saved;
    HashTable<PictureFrameDescription*> _classes;
    PictureFrameDescription* _frameClass = nullptr;
    PictureFrameDescription _instance;
    std::string _picture;
    MailRequest _request = typedRequest();
    MailHandOffSettings _settings;
};

TEST_F(MailHandOffTest, XdgEmailGetsTheArchiveTheTextsAndEveryRecipientEachAsOneArgument) {
    useXdgEmail(ZT_XDG_EMAIL_STAND_IN_FOLDER);
    // Without a folder of its own, the private folder is made in $TMPDIR.
    _settings.temporaryRoot = String();
    Environment::set("TMPDIR", path("tmp").c_str());
    String error;
    ASSERT_EQ(MailOutcome::Handed, handOff(error)) << error.getText();

    const std::set<std::string> folders = namesIn(path("tmp"));
    ASSERT_EQ(1u, folders.size());
    const std::string folder = path("tmp") + "/" + *folders.begin();
    EXPECT_EQ(0u, folders.begin()->rfind("zintaro-mail-", 0));
    struct stat status = {};
    ASSERT_EQ(0, stat(folder.c_str(), &status));
    EXPECT_EQ(0700u, status.st_mode & 0777u) << "readable by the user alone";
    // The archive stays for the mail program, and nothing of it is left in the library.
    const std::string attachment = folder + "/" + FileName;
    EXPECT_EQ(std::set<std::string>{FileName}, namesIn(folder));
    EXPECT_EQ(0u, namesIn(path("sender")).count("email.pfa"));

    std::vector<std::string> arguments;
    const int count = std::stoi(readFile(path("xdg/count")));
    for (int i = 1; i <= count; ++i) arguments.push_back(readFile(path("xdg/arg") + std::to_string(i)));
    std::vector<std::string> wanted = {"--utf8", "--attach", attachment, "--subject",
                                       "A Zintaro picture frame from Müller, \"Anna\"", "--body",
                                       wantedText(FrameName, FileName)};
    wanted.insert(wanted.end(), TypedRecipients.begin(), TypedRecipients.end());
    EXPECT_EQ(wanted, arguments);

    std::string instanceText;
    std::set<std::string> entries = archiveEntries(path("xdg") + "/" + FileName, instanceText);
    EXPECT_EQ(writtenInstance(), instanceText);
    std::set<std::string> wantedEntries = ClassEntries;
    wantedEntries.insert({"instance", "texture"});
    EXPECT_EQ(wantedEntries, entries) << "the picture frame, its face picture and its class";
}

TEST_F(MailHandOffTest, TheDesktopsMailProgramGetsTheMessageAndAFriendInstallsWhatWasAttached) {
    setUpMailProgram();
    String error;
    ASSERT_EQ(MailOutcome::Handed, handOff(error)) << error.getText();

    // xdg-email makes one mailto: address of it all, as the mail program takes messages from other programs.
    std::istringstream mailed(readFile(path("mailed")));
    std::string mailto;
    std::getline(mailed, mailto);
    ASSERT_EQ(0u, mailto.rfind("mailto:", 0)) << readFile(path("mailed"));
    const auto fields = mailtoFields(mailto);
    std::vector<std::string> recipients;
    for (auto [at, end] = fields.equal_range("to"); at != end; ++at) recipients.push_back(at->second);
    EXPECT_EQ(TypedRecipients, recipients);
    ASSERT_EQ(1u, fields.count("attach"));
    const std::string attachment = fields.find("attach")->second;
    EXPECT_EQ(FileName, fs::path(attachment).filename().string());
    EXPECT_EQ("A Zintaro picture frame from Müller, \"Anna\"", fields.find("subject")->second);
    std::string text = wantedText(FrameName, FileName);
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 2)) text.insert(at, "\r");
    EXPECT_EQ(text.substr(0, text.size() - 2), fields.find("body")->second) << "one CR LF a line end";

    // The friend's first start gives them the starter library; the attached archive adds the picture frame and
    // brings its class.
    const std::string friendHome = path("friend");
    ASSERT_EQ(0, runProgram({ZT_ZINTARO, "--install", attachment},
                            {"HOME=" + friendHome, "PATH=/usr/bin:/bin", "DISABLE_PRINTF=1"}, path("install.txt")))
        << readFile(path("install.txt"));
    Library received;
    received.workingDirectory = (friendHome + "/.local/share/zintaro/pictureFrames").c_str();
    FileServices disk;
    ASSERT_TRUE(loadPictureFrames(received, disk));
    const String senderOnly("Sender Only");
    EXPECT_TRUE(received.classes.containsKey(&senderOnly));
    std::vector<std::string> frames;
    for (int i = 0; i < received.instanceList.getCount(); ++i) {
        frames.push_back(std::string(received.instanceList[i]->getClassName().getText()) + ": " +
                         received.instanceList[i]->getComment().getText());
    }
    EXPECT_EQ(1, std::count(frames.begin(), frames.end(), std::string("Sender Only: ") + FrameName))
        << ::testing::PrintToString(frames);
    EXPECT_EQ(4u, frames.size()) << "the three starter frames and the friend's";
}

TEST_F(MailHandOffTest, WithoutAMailProgramTheUserIsToldWhyAndNothingIsLeft) {
    writeProgram(path("refusing") + "/xdg-email", "exit \"$ZT_STATUS\"\n");
    const std::string refusing = path("refusing");
    const struct {
        const char* what;
        std::string xdgEmailFolder;
        const char* mailer;
        const char* status;
        MailOutcome outcome;
        const char* error;
    } cases[] = {
        {"no xdg-email", path("nothing"), nullptr, nullptr, MailOutcome::NoMailProgram,
         "There is no xdg-email on this computer, which hands messages to the desktop's mail program (it comes with "
         "xdg-utils)."},
        {"no mail program on the desktop", ZT_XDG_UTILS, nullptr, nullptr, MailOutcome::NoMailProgram,
         "No mail program is set up on this desktop to write the message in."},
        {"a mail program that fails", ZT_XDG_UTILS, "false", nullptr, MailOutcome::NoMailProgram,
         "The desktop's mail program could not open the message."},
        {"an attachment xdg-email may not read", refusing, nullptr, "5", MailOutcome::Failed,
         "The mail program could not be given the picture frame's file (xdg-email exit status 5)."},
        {"a status xdg-email does not document", refusing, nullptr, "9", MailOutcome::Failed,
         "xdg-email failed (exit status 9)."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        useXdgEmail(c.xdgEmailFolder);
        if (c.xdgEmailFolder == path("nothing")) {
            // A machine without xdg-utils: nothing on the PATH has the name, whatever this machine has installed.
            Environment::set("PATH", c.xdgEmailFolder.c_str());
        }
        if (c.mailer != nullptr) Environment::set("MAILER", c.mailer);
        else Environment::unset("MAILER");
        Environment::set("ZT_STATUS", c.status != nullptr ? c.status : "0");
        String error;
        EXPECT_EQ(c.outcome, handOff(error));
        EXPECT_STREQ(c.error, error.getText());
        EXPECT_TRUE(fs::is_empty(path("tmp")));
        EXPECT_EQ(0u, namesIn(path("sender")).count("email.pfa"));
    }
}

TEST_F(MailHandOffTest, WhatCannotBePackedOrPlacedNeverReachesXdgEmail) {
    useXdgEmail(ZT_XDG_EMAIL_STAND_IN_FOLDER);
    writeFile(path("aFile"), "a file, not a folder");
    _settings.temporaryRoot = path("aFile").c_str();
    String error;
    EXPECT_EQ(MailOutcome::Failed, handOff(error));
    EXPECT_EQ("Couldn't make a folder for the picture frame's file in " + path("aFile") + ": Not a directory.",
              error.getText());

    _settings.temporaryRoot = path("tmp").c_str();
    fs::remove(path("sender") + "/tex0000");
    EXPECT_EQ(MailOutcome::Failed, handOff(error));
    EXPECT_STREQ("Couldn't write archive to local disk", error.getText());
    EXPECT_TRUE(fs::is_empty(path("tmp")));
    EXPECT_TRUE(fs::is_empty(path("xdg"))) << "xdg-email was not called";
}

// Some desktops run the mail program in xdg-email's foreground: the message is the mail program's once it is up.
TEST_F(MailHandOffTest, AMailProgramThatKeepsXdgEmailWaitingHasTheMessage) {
    writeProgram(path("lingering") + "/xdg-email", "sleep 3\ntouch '" + path("ended") + "'\n");
    useXdgEmail(path("lingering"));
    _settings.waitMilliseconds = 200;
    String error;
    EXPECT_EQ(MailOutcome::Handed, handOff(error)) << error.getText();
    EXPECT_FALSE(fs::exists(path("ended"))) << "handed before xdg-email ended";
    EXPECT_EQ(1u, namesIn(path("tmp")).size());
}

TEST(MailRecipientArgument, NothingInANameReadsAsMoreThanAName) {
    const struct {
        const char* name;
        const char* address;
        const char* argument;
    } cases[] = {
        {"Ann Lee", "ann@example.org", "\"Ann Lee\" <ann@example.org>"},
        {"Say \"hi\" \\o/", "ann@example.org", "\"Say \\\"hi\\\" \\\\o/\" <ann@example.org>"},
        {"Two\nLines\tand a bell\a", "ann@example.org", "\"Two Lines and a bell \" <ann@example.org>"},
        {"", "ann@example.org", "<ann@example.org>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.argument, recipientArgument(String(c.name), String(c.address))) << c.name;
    }
}

} // namespace
} // namespace kw::wv
