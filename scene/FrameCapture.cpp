/*
 * Copies rendered frames to PPM files and steps a test clock, both switched on by environment
 * variables read once in the constructor. The capture must come before the frame is shown, the
 * clock step after it.
 */
#include "scene/FrameCapture.h"

#include "foundation/Clock.h"
#include "foundation/GL.h"
#include "foundation/Util.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace kw::wv {

FrameCapture::FrameCapture() {
    if (const char* path = std::getenv("ZINTARO_FRAME_CAPTURE")) _path = path;
    unsigned start = 0;
    const char* clock = std::getenv("ZINTARO_TEST_CLOCK");
    // Both numbers are required: "500" alone matches one, so _step stays 0 and the clock is left
    // as it was.
    if (clock != nullptr && std::sscanf(clock, "%u,%u", &start, &_step) == 2) {
        Clock::setTestTime(start);
        Util::seedRandom(start);
    }
}

void FrameCapture::captureBackBuffer(int width, int height) {
    const unsigned now = Clock::getTickCount();
    // The flag marks the first copy, since a test clock may start at 0; the unsigned difference
    // survives the tick count's wrap.
    if (_path.empty() || (_captured && now - _lastCapture < 1000)) return;
    _captured = true;
    _lastCapture = now;
    std::vector<unsigned char>& rgb = _pixels;
    rgb.resize(static_cast<size_t>(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::string name = _path;
    // Only the first "%u" is replaced; without one each copy overwrites the last.
    if (size_t mark = name.find("%u"); mark != std::string::npos) name.replace(mark, 2, std::to_string(now));
    // Written beside the target and renamed over it, so that a reader never sees half a frame.
    const std::string partial = name + ".part";
    FILE* file = std::fopen(partial.c_str(), "wb");
    if (file == nullptr) return;
    std::fprintf(file, "P6\n%d %d\n255\n", width, height);
    for (int y = height - 1; y >= 0; --y) std::fwrite(&rgb[static_cast<size_t>(y) * width * 3], 1, width * 3, file);
    std::fclose(file);
    // A failed rename is passed over without an exception, and the run goes on.
    std::error_code ignored;
    std::filesystem::rename(partial, name, ignored);
}

void FrameCapture::frameShown() {
    if (_step != 0) Clock::advanceTestTime(_step);
}

} // namespace kw::wv
