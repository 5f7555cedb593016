// Pictures from the server, the photo album and caches through pf::Image: PNG, JPEG (with its
// EXIF orientation) and GIF, whole and as a list row asks for them (fitted to a size, within
// the application's pixel limit: a PNG shrunk row by row, a JPEG at a reduced scale). Anything
// else, a drawing included, is refused; a picture that decodes has a size and readable corner
// pixels, a fitted one is as wide as its fit (or as the picture, if that is less), and a small
// one encodes again as PNG.
#include <algorithm>
#include <cstring>

#include "FuzzSupport.h"
#include "pf/graphics/Image.h"

namespace {
bool isRaster(const uint8_t* d, size_t n) {
    return (n >= 8 && std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) == 0) ||
           (n >= 3 && std::memcmp(d, "\xff\xd8\xff", 3) == 0) ||
           (n >= 6 && (std::memcmp(d, "GIF87a", 6) == 0 || std::memcmp(d, "GIF89a", 6) == 0));
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    pf::Error error;
    auto image = pf::Image::fromData(fuzz::bytes(data, size), 2, &error);
    if (!image) return 0;
    // SVG is our own artwork only; outside pictures are raster formats.
    FUZZ_CHECK(isRaster(data, size));
    int w = image->pixelWidth(), h = image->pixelHeight();
    FUZZ_CHECK(w > 0 && h > 0);
    image->pixelAt(0, 0);
    image->pixelAt(w - 1, h - 1);
    if (int64_t(w) * h <= 256 * 256) {
        FUZZ_CHECK(image->pngData());
        FUZZ_CHECK(image->aspectFill({40, 40}));
    }
    // A row's picture 48 pixels wide: the whole picture's width if that is less.
    auto fitted = pf::Image::fromData(fuzz::bytes(data, size), 1, &error, int64_t(16) << 20, {48, 0});
    if (fitted) {
        FUZZ_CHECK(fitted->pixelWidth() > 0 && fitted->pixelHeight() > 0);
        FUZZ_CHECK(fitted->pixelWidth() == std::min(w, 48));
        fitted->pixelAt(fitted->pixelWidth() - 1, fitted->pixelHeight() - 1);
    }
    return 0;
}
