/*
 * Normalises a requested picture size. Each side is rounded to whole pixels, non-positive or
 * non-finite sides become 0, and a size left with no side falls back to the screen's pixels.
 */
#include "api/PictureFit.h"

#include <cmath>

#include "pf/ui/Screen.h"

namespace {
// For example, 179.6 becomes 180, while -5 or NaN becomes 0, which leaves that side free.
float fitSide(float pixels) { return pixels > 0 && std::isfinite(pixels) ? std::round(pixels) : 0; }
}  // namespace

PictureFit::PictureFit() : pixels_(screenPixels()) {}

PictureFit::PictureFit(pf::Size pixels) : pixels_{fitSide(pixels.width), fitSide(pixels.height)} {
    // Here {0, 0} or {-1, NaN} becomes the screen size, so only whole() ends with no side.
    if (pixels_.width <= 0 && pixels_.height <= 0) pixels_ = screenPixels();
}

PictureFit PictureFit::whole() {
    PictureFit fit;
    fit.pixels_ = {};
    fit.whole_ = true;
    return fit;
}

pf::Size PictureFit::screenPixels() {
    const pf::Screen& screen = pf::Screen::main();
    const pf::Size points = screen.bounds().size;
    // For example, 320 x 568 points at scale 2 gives 640 x 1136 pixels.
    return {std::round(points.width * screen.scale()), std::round(points.height * screen.scale())};
}
