// Pictures from the server, the photo album and caches through pf::Image: PNG, JPEG (with its
// EXIF orientation) and GIF. Anything else, a drawing included, is refused; a picture that
// decodes has a size and readable corner pixels, and a small one encodes again as PNG.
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
    return 0;
}
