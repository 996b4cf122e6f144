// The installed product in the Wine prefix, read by the Windows build of the portable core: every class file,
// "instances.cfg" and "textures.cfg" parse, and every picture frame loads into a figure and dances, with no
// complaint in the log. This is where text/binary mode and path differences of the Windows C library would show.
#include "animation/AnimationSystem.h"
#include "description/ConfigurationParser.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "figure/DeformableMesh.h"
#include "figure/PictureFrame.h"
#include "foundation/Dar.h"
#include "foundation/Util.h"
#include "tests/support/LogCapture.h"
#include "tests/support/OffscreenGL.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

using namespace kw;
using namespace kw::wv;

namespace {

std::vector<std::string> complaints(const std::string& log) {
    std::vector<std::string> out;
    std::istringstream lines(log);
    std::string line;
    while (std::getline(lines, line)) {
        for (const char* word : {"Couldn't", "Could't", "couldn't", "rror", "arning", "failed", "doesn't contain",
                                 "null name", "no entity", "no animation", "already"}) {
            if (line.find(word) != std::string::npos) {
                out.push_back(line);
                break;
            }
        }
    }
    return out;
}

template <typename T>
void deleteValues(HashTable<T*>& table) {
    std::vector<T*> values;
    T* value = nullptr;
    for (auto it = table.getIterator(); it.getValue(value); it.next()) {
        values.push_back(value);
    }
    for (T* v : values) {
        delete v;
    }
}

} // namespace

TEST(InstalledLibrary, ParsesLoadsAndDancesWithoutComplaint) {
    char windows[511];
    ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 0u);
    std::string library = std::string(windows) + "\\Orbenta\\pictureFrames";
    ASSERT_TRUE(SetCurrentDirectoryA(library.c_str())) << library;

    kw::test::LogCapture log;
    HashTable<PictureFrameDescription*> classes, instances;
    HashTable<TextureDescription*> textures;
    {
        ConfigurationParser parser;
        Dar<Path*> entries;
        Util::listDirectory(Path("."), entries);
        for (int i = 0; i < entries.getCount(); ++i) {
            const String& name = entries[i]->getString();
            if (name.endsWith(String(".cfg")) && !(name == "instances.cfg") && !(name == "textures.cfg")) {
                EXPECT_TRUE(parser.parse(name.getText(), &classes, &instances, &textures)) << name.getText();
            }
            delete entries[i];
        }
        EXPECT_TRUE(parser.parse("textures.cfg", &classes, &instances, &textures));
        EXPECT_TRUE(parser.parse("instances.cfg", &classes, &instances, &textures));
    }
    EXPECT_EQ(classes.getCount(), 2);
    EXPECT_EQ(instances.getCount(), 3);
    EXPECT_EQ(textures.getCount(), 3);

    kw::test::OffscreenGL gl(64, 64);
    ASSERT_TRUE(gl.isReady());
    // One scene (animation system) per picture frame, as the screensaver shows them one at a time.
    std::vector<std::unique_ptr<AnimationSystem>> systems;
    std::vector<PictureFrameDescription*> loaded;
    PictureFrameDescription* instance = nullptr;
    for (auto it = instances.getIterator(); it.getValue(instance); it.next()) {
        systems.push_back(std::make_unique<AnimationSystem>());
        try {
            EXPECT_TRUE(instance->load(systems.back().get())) << instance->getName().getText();
            loaded.push_back(instance);
        } catch (const char* text) {
            ADD_FAILURE() << instance->getName().getText() << ": " << text;
            systems.pop_back();
        }
    }
    // Several seconds of dancing: clips start, blend and end.
    for (int frame = 0; frame < 300; ++frame) {
        float t = 100.0f + frame * 0.05f;
        for (size_t i = 0; i < loaded.size(); ++i) {
            ASSERT_NE(loaded[i]->getPictureFrame(), nullptr);
            loaded[i]->getPictureFrame()->update(t);
            systems[i]->update(t);
        }
    }
    for (PictureFrameDescription* d : loaded) {
        d->unload();
    }
    EXPECT_EQ(complaints(log.text()), std::vector<std::string>{});
    deleteValues(instances);
    deleteValues(classes);
    deleteValues(textures);
}
