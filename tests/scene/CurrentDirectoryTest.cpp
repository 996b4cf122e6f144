// The library's files, the figures' files and the help banner are files of the library's folder: the starter
// library loads, saves, reloads and dances the same whatever the process's current directory is (an empty folder,
// one holding another library's damaged files, one that is gone), and nothing there is read or written.
#include "description/PictureFrameDescription.h"
#include "description/TextureDescription.h"
#include "figure/GLTexture.h"
#include "figure/PictureFrame.h"
#include "library/FileServices.h"
#include "library/PictureFrameLibrary.h"
#include "scene/Stage.h"
#include "tests/support/OffscreenGL.h"
#include "tests/support/ScratchTest.h"
#include "tests/support/TestFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace kw::wv {
namespace {

#ifdef ZT_STARTER_LIBRARY

namespace fs = std::filesystem;

// Every file below the folder with its bytes.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    std::error_code error;
    for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (it->is_regular_file()) {
            files[it->path().lexically_relative(folder).string()] = kw::test::readFile(it->path().string());
        }
    }
    return files;
}

// The process works in another folder for as long as the object lives.
class WorkingIn {
public:
    explicit WorkingIn(const fs::path& folder) : _previous(fs::current_path()) { fs::current_path(folder); }
    ~WorkingIn() { fs::current_path(_previous); }

private:
    fs::path _previous;
};

class CurrentDirectoryTest : public kw::test::ScratchTest {
protected:
    CurrentDirectoryTest() : ScratchTest("zt-elsewhere") {}
    void SetUp() override {
        ScratchTest::SetUp();
        fs::copy(ZT_STARTER_LIBRARY, path("library"), fs::copy_options::recursive);
        fs::create_directories(path("elsewhere"));
    }
    String folder() const { return String(path("library").c_str()); }

    // Another library's files where a relative name would find them, each of them damaged.
    void writeDecoys() {
        for (const char* name : {"instances.cfg", "textures.cfg", "Jiglet.cfg", "Jiglet.msh", "Jiglet.skl",
                                 "Jiglet.pfa", "helpBanner.jpg", "tex0000", "tex0001", "tex0002"}) {
            kw::test::writeFile(path("elsewhere") + "/" + name, "PictureFrame { not what the library holds");
        }
    }

    kw::test::OffscreenGL _gl{64, 64};
};

TEST_F(CurrentDirectoryTest, TheLibraryLoadsSavesAndDancesWhateverTheCurrentDirectoryIs) {
    ASSERT_TRUE(_gl.isReady());
    struct Case {
        const char* name;
        std::function<void()> prepare;
    };
    const fs::path elsewhere = path("elsewhere");
    const Case cases[] = {
        {"an empty folder", [] {}},
        {"a folder of another library's damaged files", [this] { writeDecoys(); }},
        {"a folder that is gone", [&elsewhere] { fs::remove_all(elsewhere); }},
    };
    const std::string comment = "Saved from elsewhere";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::create_directories(elsewhere);
        WorkingIn away(elsewhere);
        c.prepare();
        const std::map<std::string, std::string> before = contentsOf(elsewhere);

        Library library;
        library.workingDirectory = folder();
        FileServices files;
        ASSERT_TRUE(loadPictureFrames(library, files)) << log();
        EXPECT_EQ(library.classes.getCount(), 2);
        ASSERT_EQ(library.instanceList.getCount(), 3);
        ASSERT_EQ(library.textureList.getCount(), 3);
        EXPECT_TRUE(library.damagedFiles.empty());

        library.instanceList[0]->setComment(String(comment.c_str()));
        ASSERT_TRUE(static_cast<bool>(saveDescriptions(library, files)));
        Library reread;
        reread.workingDirectory = folder();
        ASSERT_TRUE(loadPictureFrames(reread, files));
        bool found = false;
        for (int i = 0; i < reread.instanceList.getCount(); ++i) {
            found = found || reread.instanceList[i]->getComment() == comment.c_str();
        }
        EXPECT_TRUE(found) << "the save reached the library's folder";

        // Every picture frame dances with its own picture, which another picture of the library can replace as in
        // the configuration tool, and the banner is the library's.
        {
            Stage stage(1.0f, screensaverCamera, folder(), SkinningPasses::fastest());
            EXPECT_TRUE(stage.loadHelpBanner("helpBanner.jpg"));
            for (int i = 0; i < library.instanceList.getCount(); ++i) {
                PictureFrameDescription* frame = library.instanceList[i];
                stage.resetScene();
                ASSERT_TRUE(stage.addFigure(frame)) << frame->getName().getText() << "\n" << log();
                String face;
                ASSERT_TRUE(frame->getMaterialTexture(String(FaceMaterial), face));
                EXPECT_NE(frame->getPictureFrame()->getTexture(face.getText()), nullptr) << face.getText();
                const String other = library.textureList[(i + 1) % library.textureList.getCount()]->getName();
                EXPECT_TRUE(frame->setMaterialTexture(String(FaceMaterial), other)) << other.getText();
                EXPECT_NE(frame->getPictureFrame()->getTexture(other.getText()), nullptr) << other.getText();
                stage.draw(100.0f + i, 255, true);
            }
            stage.resetScene();
        }
        EXPECT_EQ(contentsOf(elsewhere), before) << "nothing is written where the process works";
    }
}

#endif

} // namespace
} // namespace kw::wv
