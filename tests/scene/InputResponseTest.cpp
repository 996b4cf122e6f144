// What each input action does to the run, for every front end.
#include "scene/InputResponse.h"

#include "library/Library.h"
#include "library/Settings.h"
#include "library/SettingsStore.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace kw;
using namespace kw::wv;

namespace {

// The settings as numbers in a map, to see what the response keeps.
class MapSettings : public SettingsStore {
public:
    // Reads find nothing and leave the caller's variable untouched, so no stored setting can
    // influence an outcome.
    bool readFlag(const String&, const String&, bool&) override { return false; }
    bool readNumber(const String&, const String&, uint32_t&) override { return false; }
    // Key and name are joined by a backslash, the form the test looks up; a repeated write
    // replaces the earlier number.
    bool writeNumber(const String& key, const String& name, uint32_t value) override {
        numbers[std::string(key.getText()) + "\\" + name.getText()] = value;
        return true;
    }
    bool readText(const String&, const String&, String&) override { return false; }
    bool writeText(const String&, const String&, const String&) override { return false; }

    std::map<std::string, uint32_t> numbers;
};

TEST(InputResponseTest, EachActionGoesOnOrEndsTheRunWithWhatFollows) {
    using Next = RunOutcome::Next;
    struct Case {
        InputAction action;
        // Empty when the run goes on.
        std::optional<Next> ending;
        bool togglesHelp;
    };
    const Case cases[] = {
        {InputAction::None, std::nullopt, false},
        {InputAction::HideCursor, std::nullopt, false},
        {InputAction::ToggleHelp, std::nullopt, true},
        {InputAction::Exit, Next::Quit, false},
        {InputAction::ShowCursorAndExit, Next::Quit, false},
        {InputAction::ExitToConfigure, Next::RelaunchConfigure, false},
        {InputAction::ExitToEmail, Next::RelaunchEmail, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.action));
        // A new library and store for each action keep one case's toggle or write out of the next.
        Library library;
        // Starting from true, a toggle must leave false here and 0 in the store.
        library.showHelp = true;
        MapSettings settings;
        EXPECT_EQ(c.ending, respondToInput(c.action, library, settings));
        EXPECT_EQ(!c.togglesHelp, library.showHelp);
        const std::string showHelp = std::string(SettingsKey) + "\\showHelp";
        if (c.togglesHelp) {
            // Kept at once, not only when the run ends.
            ASSERT_EQ(1u, settings.numbers.count(showHelp));
            // Indexing a missing entry would insert a 0 and pass, so the count has to be asserted
            // before this.
            EXPECT_EQ(0u, settings.numbers[showHelp]);
        } else {
            // Actions that end the run must not write numbers either, nor may those that only
            // touch the cursor.
            EXPECT_TRUE(settings.numbers.empty());
        }
    }
}

} // namespace
