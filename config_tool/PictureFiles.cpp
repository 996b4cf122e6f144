/*
 * Puts the files behind a picture on the disk: the fitted texture and the library's copy of its
 * photograph. What is written gets flushed before success is reported; on failure the fault is
 * taken first and the unfinished file deleted after. Reading the photograph and swapping in a
 * finished texture go through a retry loop, since another program may hold those files briefly.
 */
#include "config_tool/PictureFiles.h"

#include "library/PictureFrameLibrary.h"
#include "foundation/Path.h"
#include "foundation/Platform.h"
#include "foundation/Util.h"
#include "image/Image.h"
#include "image/JPEG.h"

#include <cstdio>
#include <functional>
#include <string>

namespace kw::wv {

namespace {

// What the last failed step of the platform says, or fallback when it says nothing useful.
FileResult failure(FileFault fallback) {
    // Must run straight after the failed step: a later file call, even the clean-up, could replace
    // the last fault.
    const FileFault fault = platform::lastFileFault();
    return FileResult(fault == FileFault::Other || fault == FileFault::None ? fallback : fault);
}

// A step tried again while another program's hold may end soon.
bool retried(const std::function<bool()>& step) {
    // waited adds up the pauses alone, not the time the step takes; it starts at 0, so the first
    // try comes without delay.
    for (unsigned waited = 0;; waited += RetryPauseMilliseconds) {
        if (step()) {
            return true;
        }
        if (!shouldRetry(platform::lastFileFault(), waited)) {
            return false;
        }
        platform::sleep(RetryPauseMilliseconds);
    }
}

// Byte for byte, read back and compared; a partial copy is removed, so that a half-written file never passes for
// the photograph.
FileResult copyFile(const char* from, const char* to) {
    std::string bytes;
    if (!retried([&] { return platform::readWholeFile(from, bytes); })) {
        return failure(FileFault::Other);
    }
    std::string back;
    if (platform::writeWholeFile(to, bytes) && platform::flushFile(to) && platform::readWholeFile(to, back) &&
        back == bytes) {
        return FileResult();
    }
    // A read-back that merely differs raises no fault of its own, so the fallback names the
    // reason.
    FileResult failed = failure(FileFault::DiskFull);
    platform::removeFile(to);
    return failed;
}

FileResult saveCopy(const Image& whole, const char* to) {
    if (JPEG::save(whole, to, SourceCopyQuality) && Util::flushFile(Path(to))) {
        return FileResult();
    }
    FileResult failed = failure(FileFault::DiskFull);
    Util::deleteFile(Path(to));
    return failed;
}

} // namespace

Image* fitTexture(Image& image, int size, Image*& made) {
    // Null when image already fits, so the caller can delete made either way, once it has finished
    // with the result.
    made = nullptr;
    if (image.getWidth() == size && image.getHeight() == size) {
        return &image;
    }
    float scale = 1.0f;
    int offsetX = 0;
    int offsetY = 0;
    made = new Image(image, size, size, scale, offsetX, offsetY);
    return made;
}

FileResult saveTexture(const Image& image, const String& file, int quality) {
    String temporary;
    temporary.format("%s.tmp", file.getText());
    const Path written(temporary);
    // For a.jpg the new data goes to a.jpg.tmp beside it; a.jpg stays untouched until the replace,
    // which comes last.
    if (JPEG::save(image, written.getText(), quality) && Util::flushFile(written) &&
        retried([&] { return Util::replaceFile(written, Path(file)); })) {
        return FileResult();
    }
    FileResult failed = failure(FileFault::DiskFull);
    Util::deleteFile(written);
    return failed;
}

FileResult keepSourceCopy(const Library& library, FileServices& files, const String& photograph, const Image* whole,
                          String& copy) {
    String name;
    if (!freeImageFile(library, files, name)) {
        Util::printf("No free source picture name for \"%s\"\n", photograph.getText());
        return FileResult(FileFault::Other);
    }
    const Path target(name);
    const FileResult copied = whole ? saveCopy(*whole, target.getText()) : copyFile(photograph.getText(), target.getText());
    if (!copied) {
        Util::printf("Couldn't copy \"%s\" to \"%s\"\n", photograph.getText(), target.getText());
        return copied;
    }
    // Set on success alone; newPicture() uses this path to delete the copy when a later step
    // fails.
    copy = target.getString();
    return copied;
}

} // namespace kw::wv
