/*
 * Loads and saves the program's small settings through a SettingsStore, under SettingsKey and a
 * subkey for each picture frame. loadSettings needs the instance table and list filled first,
 * because it attaches play settings to the instances and looks the current frame up in the list.
 * Values with a default get it before the read, since a failed read leaves the variable as it was.
 * Both directions build keys and numbered names with the same helpers, so they stay in step.
 */
#include "library/Settings.h"

#include "library/SettingsStore.h"
#include "description/PictureFrameDescription.h"

#include <cstdint>

namespace kw::wv {

namespace {

const int DefaultFrequency = DefaultPlaySetting;
// The current picture frame by name, beside its position ("index"), which older copies read.
const char* const CurrentFrameValue = "currentPictureFrame";
const char* const CurrentFrameIndexValue = "currentPictureFrameIndex";
const int DefaultTime = DefaultPlaySetting;

// The name is part of the key: a picture frame called Oak uses the subkey Instances\Oak, and once
// renamed it no longer finds its old values.
String instanceKey(const PictureFrameDescription& instance) {
    String key;
    key.format("%s\\Instances\\%s", SettingsKey, instance.getName().getText());
    return key;
}

String colorName(int i) {
    String name;
    name.format("color%d", i);
    return name;
}

// Every instance of the table, in its iteration order (also those a failed load left out of the list).
template <typename Visit>
void forEachInstance(const Library& library, Visit visit) {
    PictureFrameDescription* instance = nullptr;
    for (auto it = library.instances.getIterator(); it.getValue(instance); it.next()) {
        visit(*instance);
    }
}

} // namespace

void loadSettings(Library& library, SettingsStore& settings) {
    const String key(SettingsKey);
    uint32_t index = 0;
    if (settings.readNumber(key, String("index"), index)) {
        library.currentIndex = static_cast<int>(index);
    }
    // The list follows the table's order, which a new picture frame changes: the name finds the frame again. It
    // counts only beside the index it was saved with; an index another copy of the program wrote wins.
    String current;
    uint32_t savedWith = 0;
    // Suppose index 2 was saved with the name Oak. If Oak now stands at 4, index and savedWith are
    // both 2 and the loop picks 4. If an older copy then stored index 1, savedWith is still 2, so
    // the name is ignored and 1 stands.
    if (settings.readText(key, String(CurrentFrameValue), current) &&
        settings.readNumber(key, String(CurrentFrameIndexValue), savedWith) && savedWith == index) {
        for (int i = 0; i < library.instanceList.getCount(); ++i) {
            // Without a match, as when the frame was deleted, the index read above stands.
            if (library.instanceList[i]->getName() == current) {
                library.currentIndex = i;
            }
        }
    }
    library.showHelp = true;
    settings.readFlag(key, String("showHelp"), library.showHelp);
    library.allMonitors = true;
    settings.readFlag(key, String("allMonitors"), library.allMonitors);
    forEachInstance(library, [&settings](PictureFrameDescription& instance) {
        const String instanceKeyText = instanceKey(instance);
        uint32_t frequency = DefaultFrequency;
        uint32_t time = DefaultTime;
        settings.readNumber(instanceKeyText, String("frequency"), frequency);
        settings.readNumber(instanceKeyText, String("time"), time);
        instance.setFrequency(static_cast<int>(frequency));
        instance.setTime(static_cast<int>(time));
    });
    for (int i = 0; i < 16; ++i) {
        library.customColors[i] = 0;
        settings.readNumber(key, colorName(i), library.customColors[i]);
    }
}

void saveShowHelp(const Library& library, SettingsStore& settings) {
    // Stored as the number 1 or 0, which loadSettings reads back through readFlag, so a store must
    // accept a number as a flag.
    settings.writeNumber(String(SettingsKey), String("showHelp"), library.showHelp ? 1u : 0u);
}

bool readSettingText(SettingsStore& settings, const String& name, String& out) {
    return settings.readText(String(SettingsKey), name, out);
}

void writeSettingText(SettingsStore& settings, const String& name, const String& value) {
    settings.writeText(String(SettingsKey), name, value);
}

void saveSettings(const Library& library, SettingsStore& settings) {
    const String key(SettingsKey);
    settings.writeNumber(key, String("index"), static_cast<uint32_t>(library.currentIndex));
    // An index outside the list has no name to save. The old name then stays beside its old index,
    // and loadSettings ignores it when that differs from the index just written.
    if (library.currentIndex >= 0 && library.currentIndex < library.instanceList.getCount()) {
        settings.writeText(key, String(CurrentFrameValue),
                           library.instanceList[library.currentIndex]->getName());
        settings.writeNumber(key, String(CurrentFrameIndexValue), static_cast<uint32_t>(library.currentIndex));
    }
    forEachInstance(library, [&settings](PictureFrameDescription& instance) {
        const String instanceKeyText = instanceKey(instance);
        settings.writeNumber(instanceKeyText, String("frequency"), static_cast<uint32_t>(instance.getFrequency()));
        settings.writeNumber(instanceKeyText, String("time"), static_cast<uint32_t>(instance.getTime()));
    });
    for (int i = 0; i < 16; ++i) {
        settings.writeNumber(key, colorName(i), library.customColors[i]);
    }
}

} // namespace kw::wv
