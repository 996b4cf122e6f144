// The settings' effect on the library: read by instance name after loading, with their defaults, and written back.
#include "library/PictureFrameLibrary.h"
#include "library/Settings.h"
#include "tests/library/LibraryTestSupport.h"

#include <string>

using namespace kw;
using namespace kw::wv;
using kw::test::writeFile;

namespace {

// Each test starts from a loaded library of one class and two picture frames. Numbers and texts go
// to the maps of the recording system, so a test can plant a value before loading or inspect it
// after saving.
class SettingsTest : public kw::test::LibraryTest {
protected:
    void SetUp() override {
        LibraryTest::SetUp();
        writeFile("a.cfg", kw::test::classText("A"));
        // The names leave a gap: inst0001 is free for a test that stores settings for a picture
        // frame that isn't there.
        writeFile("instances.cfg", kw::test::instanceText("A", "inst0000") + kw::test::instanceText("A", "inst0003"));
        // A failed assertion here ends the set-up and GoogleTest skips the test body, so the tests
        // can use both instances without checking the load again.
        ASSERT_TRUE(loadPictureFrames(*library, system));
    }

    // Builds the map key through the same function the recording system uses, so planted and
    // expected entries match what the settings code reads and writes.
    std::string value(const char* key, const char* name) const {
        return kw::test::RecordingSystem::valueName(String(key), String(name));
    }
};

const char* const Main = "Software\\Orbenta\\Zintaro";
// The last part of the key is the instance's name, which ties stored values to a picture frame
// whatever its place in the list.
const char* const Third = "Software\\Orbenta\\Zintaro\\Instances\\inst0003";

TEST_F(SettingsTest, MissingValuesKeepTheDefaults) {
    // The values are moved off their defaults first; with nothing stored, the load itself must put
    // them back.
    library->showHelp = false;
    library->customColors[5] = 99;
    instance("inst0000")->setFrequency(7);
    loadSettings(*library, system);
    EXPECT_EQ(library->currentIndex, 0);
    EXPECT_TRUE(library->showHelp);
    EXPECT_EQ(library->customColors[5], 0u);
    for (const char* name : {"inst0000", "inst0003"}) {
        EXPECT_EQ(instance(name)->getFrequency(), 50) << name;
        EXPECT_EQ(instance(name)->getTime(), 50) << name;
    }
}

TEST_F(SettingsTest, StoredValuesAttachByInstanceName) {
    system.registry[value(Main, "index")] = 1;
    // Any number but zero reads as true, so 7 must turn the help on.
    system.registry[value(Main, "showHelp")] = 7;
    system.registry[value(Main, "color15")] = 0x00336699;
    system.registry[value(Third, "frequency")] = 100;
    // Zero is a stored value and must not be replaced by the default of 50.
    system.registry[value(Third, "time")] = 0;
    system.registry[value("Software\\Orbenta\\Zintaro\\Instances\\inst0001", "time")] = 80; // no such picture frame
    library->showHelp = false;

    loadSettings(*library, system);
    EXPECT_EQ(library->currentIndex, 1);
    EXPECT_TRUE(library->showHelp);
    EXPECT_EQ(library->customColors[15], 0x00336699u);
    EXPECT_EQ(instance("inst0003")->getFrequency(), 100);
    EXPECT_EQ(instance("inst0003")->getTime(), 0);
    EXPECT_EQ(instance("inst0000")->getFrequency(), 50);
    EXPECT_EQ(instance("inst0000")->getTime(), 50);

    // A stored zero turns the help off, whereas a missing value turns it on.
    system.registry[value(Main, "showHelp")] = 0;
    loadSettings(*library, system);
    EXPECT_FALSE(library->showHelp);
}

TEST_F(SettingsTest, SaveWritesIndexEveryInstanceAndTheColours) {
    library->currentIndex = 1;
    library->customColors[0] = 0x00ffffff;
    instance("inst0000")->setFrequency(12);
    instance("inst0003")->setTime(99);
    saveSettings(*library, system);

    // The whole map is compared, so a number saved beyond these fails the test too. The index is
    // expected under two names, and values never changed are written with their default, such as
    // the time 50 of inst0000.
    std::map<std::string, uint32_t> expected = {
        {value(Main, "index"), 1},
        {value(Main, "currentPictureFrameIndex"), 1},
        {value("Software\\Orbenta\\Zintaro\\Instances\\inst0000", "frequency"), 12},
        {value("Software\\Orbenta\\Zintaro\\Instances\\inst0000", "time"), 50},
        {value(Third, "frequency"), 50},
        {value(Third, "time"), 99},
    };
    for (int i = 0; i < 16; ++i) {
        expected[value(Main, ("color" + std::to_string(i)).c_str())] = i == 0 ? 0x00ffffff : 0;
    }
    EXPECT_EQ(system.registry, expected);
    EXPECT_EQ(system.texts.at(value(Main, "currentPictureFrame")), library->instanceList[1]->getName().getText());

    auto reloaded = std::make_unique<Library>();
    reloaded->workingDirectory = library->workingDirectory;
    // Only inst0003 remains, now first instead of one of two, so its time of 99 can come back only
    // by name.
    writeFile("instances.cfg", kw::test::instanceText("A", "inst0003"));
    ASSERT_TRUE(loadPictureFrames(*reloaded, system));
    loadSettings(*reloaded, system);
    PictureFrameDescription* third = nullptr;
    ASSERT_TRUE(reloaded->instances.get("inst0003", third));
    EXPECT_EQ(third->getTime(), 99);
    EXPECT_EQ(reloaded->customColors[0], 0x00ffffffu);
}

// The list follows the table's order, which every new picture frame may change: the current picture frame is kept
// by its name, so that the next start shows the one the user (or an installation) left current. An "index" alone,
// as older copies leave it, still counts.
TEST_F(SettingsTest, TheCurrentPictureFrameIsFoundByItsName) {
    const String name = library->instanceList[1]->getName();
    library->currentIndex = 1;
    saveSettings(*library, system);
    EXPECT_EQ(system.texts.at(value(Main, "currentPictureFrame")), name.getText());

    auto reloaded = std::make_unique<Library>();
    reloaded->workingDirectory = library->workingDirectory;
    // Two more instances and another order in the file can move the saved picture frame away from
    // position 1, so the check below compares names, not indexes.
    writeFile("instances.cfg", kw::test::instanceText("A", "inst0001") + kw::test::instanceText("A", "inst0000") +
                                   kw::test::instanceText("A", "inst0003") + kw::test::instanceText("A", "inst0002"));
    ASSERT_TRUE(loadPictureFrames(*reloaded, system));
    loadSettings(*reloaded, system);
    EXPECT_EQ(reloaded->instanceList[reloaded->currentIndex]->getName(), name);

    // An index that another copy of the program wrote after it wins over the name.
    system.registry[value(Main, "index")] = 2;
    // The save left 1 under both index names; now "index" says 2 while "currentPictureFrameIndex"
    // still says 1. With four picture frames, 2 is within the list.
    loadSettings(*reloaded, system);
    EXPECT_EQ(reloaded->currentIndex, 2);
    // Without the stored name and the second index, only "index" is left to choose the picture
    // frame.
    system.texts.clear();
    system.registry.erase(value(Main, "currentPictureFrameIndex"));
    loadSettings(*reloaded, system);
    EXPECT_EQ(reloaded->currentIndex, 2);
}

} // namespace
