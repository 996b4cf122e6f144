// The installed product in the Wine prefix, set up as a user's library and read by the program's own folder set-up
// and loading in the Windows build: every class file, "instances.cfg" and "textures.cfg" parse, every picture's
// source is the user's copy, and every picture frame loads into a figure and dances, with no complaint in the log. This is where text/binary mode and path differences of the Windows C library would show.
#include "animation/AnimationSystem.h"
#include "library/Library.h"
#include "library/LibraryFolder.h"
#include "library/PictureFrameLibrary.h"
#include "library/FileServices.h"
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "figure/DeformableMesh.h"
#include "figure/PictureFrame.h"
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

} // namespace

TEST(InstalledLibrary, ParsesLoadsAndDancesWithoutComplaint) {
    char windows[511];
    ASSERT_GT(GetWindowsDirectoryA(windows, sizeof windows), 0u);
    char temporary[511];
    ASSERT_GT(GetTempPathA(sizeof temporary, temporary), 0u);
    LibraryPlaces places;
    places.installFolder.format("%s\\Orbenta\\pictureFrames", windows);
    places.starterFolder.format("%s\\starter", places.installFolder.getText());
    places.oldFolders.push_back(places.installFolder);
    places.userFolder.format("%szt-installed-%lu\\pictureFrames", temporary, GetCurrentProcessId());

    // The seam's file work is the file system's, as the program's is.
    FileServices files;
    kw::test::LogCapture log;
    ASSERT_TRUE(prepareLibraryFolder(places, files));
    // The classes, their files and the help banner come in step; a second start copies nothing.
    EXPECT_EQ(keepClassesInStep(places, files), 17);
    EXPECT_EQ(keepClassesInStep(places, files), 0);
    EXPECT_EQ(log.count("Copied the starter library (8 files) from"), 1) << log.text();

    Library library;
    library.workingDirectory = places.userFolder;
    EXPECT_TRUE(loadPictureFrames(library, files));
    EXPECT_EQ(relocateSources(library, places, files), 3);
    EXPECT_EQ(library.classes.getCount(), 2);
    EXPECT_EQ(library.instanceList.getCount(), 3);
    EXPECT_EQ(library.textureList.getCount(), 3);
    for (const char* file : {"textures.cfg", "instances.cfg"}) {
        EXPECT_EQ(log.count(std::string("Successfully parsed configuration file \"") + file + "\""), 1) << file;
    }

    kw::test::OffscreenGL gl(64, 64);
    ASSERT_TRUE(gl.isReady());
    // One scene (animation system) per picture frame, as the screensaver shows them one at a time.
    std::vector<std::unique_ptr<AnimationSystem>> systems;
    std::vector<PictureFrameDescription*> loaded;
    PictureFrameDescription* instance = nullptr;
    for (auto it = library.instances.getIterator(); it.getValue(instance); it.next()) {
        systems.push_back(std::make_unique<AnimationSystem>());
        FigureLoadError error = instance->load(systems.back().get(), library.workingDirectory, PictureFrame::build);
        if (error == FigureLoadError::None) {
            loaded.push_back(instance);
        } else {
            ADD_FAILURE() << instance->getName().getText() << ": " << getFigureLoadText(error);
            systems.pop_back();
        }
    }
    // Several seconds of dancing: clips start, blend and end.
    for (int frame = 0; frame < 300; ++frame) {
        float t = 100.0f + frame * 0.05f;
        for (size_t i = 0; i < loaded.size(); ++i) {
            ASSERT_NE(loaded[i]->getPictureFrame(), nullptr);
            loaded[i]->getPictureFrame()->update(t, SkinningPasses::fastest());
            systems[i]->update(t);
        }
    }
    for (PictureFrameDescription* d : loaded) {
        d->unload();
    }
    EXPECT_EQ(complaints(log.text()), std::vector<std::string>{});
    String scratch;
    scratch.format("%szt-installed-%lu", temporary, GetCurrentProcessId());
    EXPECT_TRUE(files.removeFolder(scratch));
}
