#include "library/Settings.h"

#include "library/SystemServices.h"
#include "description/PictureFrameDescription.h"

#include <cstdint>

namespace kw::wv {

namespace {

const int DefaultFrequency = 50;
// The current picture frame by name, beside its position ("index"), which older copies read.
const char* const CurrentFrameValue = "currentPictureFrame";
const char* const CurrentFrameIndexValue = "currentPictureFrameIndex";
const int DefaultTime = 50;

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

void loadSettings(Library& library, SystemServices& system) {
    const String key(SettingsKey);
    uint32_t index = 0;
    if (system.readRegistryDword(key, String("index"), index)) {
        library.currentIndex = static_cast<int>(index);
    }
    // The list follows the table's order, which a new picture frame changes: the name finds the frame again. It
    // counts only beside the index it was saved with; an index another copy of the program wrote wins.
    String current;
    uint32_t savedWith = 0;
    if (system.readRegistryString(key, String(CurrentFrameValue), current) &&
        system.readRegistryDword(key, String(CurrentFrameIndexValue), savedWith) && savedWith == index) {
        for (int i = 0; i < library.instanceList.getCount(); ++i) {
            if (library.instanceList[i]->getName() == current) {
                library.currentIndex = i;
            }
        }
    }
    library.showHelp = true;
    system.readRegistryBool(key, String("showHelp"), library.showHelp);
    library.allMonitors = true;
    system.readRegistryBool(key, String("allMonitors"), library.allMonitors);
    forEachInstance(library, [&system](PictureFrameDescription& instance) {
        const String instanceKeyText = instanceKey(instance);
        uint32_t frequency = DefaultFrequency;
        uint32_t time = DefaultTime;
        system.readRegistryDword(instanceKeyText, String("frequency"), frequency);
        system.readRegistryDword(instanceKeyText, String("time"), time);
        instance.setFrequency(static_cast<int>(frequency));
        instance.setTime(static_cast<int>(time));
    });
    for (int i = 0; i < 16; ++i) {
        library.customColors[i] = 0;
        system.readRegistryDword(key, colorName(i), library.customColors[i]);
    }
}

void saveShowHelp(const Library& library, SystemServices& system) {
    system.writeRegistryDword(String(SettingsKey), String("showHelp"), library.showHelp ? 1u : 0u);
}

bool readSettingText(SystemServices& system, const String& name, String& out) {
    return system.readRegistryString(String(SettingsKey), name, out);
}

void writeSettingText(SystemServices& system, const String& name, const String& value) {
    system.writeRegistryString(String(SettingsKey), name, value);
}

void saveSettings(const Library& library, SystemServices& system) {
    const String key(SettingsKey);
    system.writeRegistryDword(key, String("index"), static_cast<uint32_t>(library.currentIndex));
    if (library.currentIndex >= 0 && library.currentIndex < library.instanceList.getCount()) {
        system.writeRegistryString(key, String(CurrentFrameValue),
                                   library.instanceList[library.currentIndex]->getName());
        system.writeRegistryDword(key, String(CurrentFrameIndexValue), static_cast<uint32_t>(library.currentIndex));
    }
    forEachInstance(library, [&system](PictureFrameDescription& instance) {
        const String instanceKeyText = instanceKey(instance);
        system.writeRegistryDword(instanceKeyText, String("frequency"), static_cast<uint32_t>(instance.getFrequency()));
        system.writeRegistryDword(instanceKeyText, String("time"), static_cast<uint32_t>(instance.getTime()));
    });
    for (int i = 0; i < 16; ++i) {
        system.writeRegistryDword(key, colorName(i), library.customColors[i]);
    }
}

} // namespace kw::wv
