// zintaro-config: the configuration tool on a Linux desktop. It opens the user's library (the one the module
// plays and `zintaro --install` adds to), shows it in its window until the user leaves through "Done", the home
// page link or the window's closing, and saves it and the settings as the Windows tool does.
#include "foundation/Clock.h"
#include "foundation/Util.h"
#include "library/Library.h"
#include "library/PictureFrameLibrary.h"
#include "library/Settings.h"
#include "linux/LinuxLibrary.h"
#include "linux/LinuxPlaces.h"
#include "linux/LinuxServices.h"
#include "linux_tool/ConfigWindow.h"
#include "linux_tool/PreviewWidget.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QTextStream>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

using namespace kw;
using namespace kw::wv;

namespace {

const char* const Usage = "usage: zintaro-config [--email]\n"
                          "  Makes, crops, colours, previews and mails Zintaro picture frames.\n"
                          "  --email  opens the email form for the current picture frame at once\n";

String programFile(const char* argv0) {
    std::error_code error;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    return String(error ? argv0 : self.string().c_str());
}

// The user hears about a library that could not be read whole before they change anything in it.
void tellAboutLibrary(const Library& library) {
    if (library.isReadOnly()) {
        QMessageBox::warning(nullptr, "Zintaro",
                             QString("Zintaro couldn't read your whole picture frame library: %1.\n\nYou can look "
                                     "at your picture frames, but changes will not be saved.")
                                 .arg(QString::fromUtf8(library.readOnlyReason.getText())));
    }
}

} // namespace

int main(int argc, char** argv) {
    if (std::getenv("ZINTARO_VERBOSE") == nullptr) setenv("DISABLE_PRINTF", "1", 0);
    // Qt takes its own options (-platform, -display …) out of argv first.
    PreviewWidget::requestCompatibilityContext();
    QApplication application(argc, argv);
    QApplication::setApplicationName("zintaro-config");
    QApplication::setApplicationDisplayName("Zintaro");
    QApplication::setDesktopFileName("zintaro-config");
    bool email = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--email") == 0 || std::strcmp(argv[i], "-e") == 0) {
            email = true;
        } else if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(Usage, stdout);
            return 0;
        } else {
            std::fprintf(stderr, "zintaro-config: unknown option %s\n%s", argv[i], Usage);
            return 1;
        }
    }
    LinuxPlaces places;
    String error;
    if (!findPlaces(programFile(argv[0]), places, error)) {
        std::fprintf(stderr, "zintaro-config: %s\n", error.getText());
        QMessageBox::critical(nullptr, "Zintaro", QString::fromUtf8(error.getText()));
        return 1;
    }
    Util::seedRandom(Clock::getTickCount());
    LinuxServices services(places.settingsFile, true, places.guideFile);
    Library library;
    openUserLibrary(library, places, services, "zintaro-config");
    loadSettings(library, services);

    int status = 0;
    String address;
    {
        ConfigWindow window(library, services, SkinningPasses::fastest());
        if (email) window.startEmail();
        window.show();
#ifdef ZT_FRAME_CAPTURE
        // The test build tells its tests where its controls are, once they are laid out.
        if (const char* layoutFile = std::getenv("ZINTARO_CONFIG_LAYOUT")) {
            QTimer::singleShot(0, &window, [&window, layoutFile] {
                const QString name = QString::fromLocal8Bit(layoutFile);
                QFile file(name + ".part");
                if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return;
                QTextStream out(&file);
                window.describeLayout(out);
                out.flush();
                file.close();
                QFile::remove(name);
                file.rename(name);
            });
        }
#endif
        tellAboutLibrary(library);
        status = application.exec();
        if (!window.isDiscarded()) saveSettings(library, services);
        address = window.getExitAddress();
    }
    releasePictureFrames(library);
    if (address.getLength() > 0) openInBrowser(services, address);
    return status;
}
