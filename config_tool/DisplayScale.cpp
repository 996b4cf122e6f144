#include "config_tool/DisplayScale.h"

namespace kw::wv {

int scaledForDpi(int pixels, int dpi) {
    if (dpi <= 0) dpi = DesignDpi;
    const long long scaled = static_cast<long long>(pixels) * dpi;
    return static_cast<int>((scaled + (scaled >= 0 ? DesignDpi / 2 : -DesignDpi / 2)) / DesignDpi);
}

int artworkScaling(int dpi) {
    const int percent = dpi <= 0 ? 100 : (dpi * 100 + DesignDpi / 2) / DesignDpi;
    // The nearest of 100, 125, … 200; a tie goes to the larger, which is sharper shrunk than the smaller grown.
    int step = (percent - 100 + 12) / 25;
    if (step < 0) step = 0;
    if (step > 4) step = 4;
    return 100 + 25 * step;
}

int artworkBitmapId(int id, int dpi) { return id + (artworkScaling(dpi) - 100) / 25 * 1000; }

} // namespace kw::wv
