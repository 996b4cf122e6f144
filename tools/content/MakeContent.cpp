// zt_make_content <pictureFrames dir> <photo dir> <working directory as the program sees it> <Linux banner dir>
// Writes the installed picture frame classes, the help banner and the starter library, and the Linux module's
// banners: in a window of its own F1 works but the configuration tool and the email dialog are not there, and in
// the daemon's window the keys are the daemon's.
#include "tools/content/ClassContent.h"
#include "tools/content/Pictures.h"
#include "tools/content/StarterLibrary.h"

#include <cstdio>
#include <sys/stat.h>

using namespace kw::wv::tools;

int main(int argc, char** argv) {
    if (argc != 5) {
        std::fprintf(stderr,
                     "usage: zt_make_content <output dir> <photo dir> <working directory> <Linux banner dir>\n");
        return 2;
    }
    std::string out = argv[1];
    mkdir(out.c_str(), 0777);
    ClassContent jiglet(ClassPlan::jiglet());
    ClassContent gold(ClassPlan::goldFrame());
    bool ok = jiglet.write(out);
    ok = gold.write(out) && ok;
    ok = Pictures::saveJpeg(Pictures::helpBanner(), out + "/helpBanner.jpg", 95) && ok;
    const std::string banners = argv[4];
    mkdir(banners.c_str(), 0777);
    ok = Pictures::saveJpeg(Pictures::helpBanner("Press any key to exit", "F1 hides this help",
                                                 "zintaro --install adds frames"),
                            banners + "/helpBannerWindow.jpg", 95) &&
         ok;
    ok = Pictures::saveJpeg(Pictures::helpBanner("Move the mouse to return", "Zintaro",
                                                 "Options: xscreensaver-settings"),
                            banners + "/helpBannerDaemon.jpg", 95) &&
         ok;
    // The folder arrives with forward slashes (backslashes do not survive build tool command lines).
    std::string windowsDir = argv[3];
    for (char& c : windowsDir) {
        if (c == '/') c = '\\';
    }
    StarterLibrary library(windowsDir);
    ok = library.write(out, StarterLibrary::samplePhotos(argv[2]), StarterLibrary::sampleFrames(), {&jiglet, &gold}) &&
         ok;
    return ok ? 0 : 1;
}
