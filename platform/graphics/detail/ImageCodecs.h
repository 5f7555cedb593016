// Internal to pf_graphics: the image file codecs. Bitmaps are premultiplied native-endian ARGB
// (cairo's ARGB32), 4 bytes a pixel, no row padding.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/graphics/PixelBytes.h"

namespace pf::detail {

struct Bitmap {
    int width = 0;
    int height = 0;
    PixelBytes pixels;
};

// Bitmaps beyond this many pixels are refused as damaged rather than allocated.
constexpr int64_t kMaxImagePixels = int64_t(1) << 26;

// What a decoder is asked for. A picture (for a GIF: its screen, and each frame it decodes) of
// more than maxPixels is refused before its pixels are made. With a fit size (pixels; a side of
// 0 is left free) the picture is only needed at the size that covers it, so a decoder that can
// make fewer pixels while it decodes does, never fewer than that size; the caller scales the
// rest (fittedSize). Inside, the picture is only needed as large as it shows whole within the fit.
// The reason a decoder gives when the limit, not damage, refused the picture.
inline constexpr const char* kPastTheLimit = "the picture has more pixels than allowed";
// The reason when what decoding it would hold (a progressive JPEG's coefficients) refused it.
inline constexpr const char* kPastTheCost = "the picture costs more to decode than allowed";
// Why a picture (or a GIF frame) of this size is refused, or null.
const char* sizeFault(int64_t width, int64_t height, int64_t maxPixels);

struct DecodeRequest {
    int64_t maxPixels = kMaxImagePixels;
    int fitWidth = 0;
    int fitHeight = 0;
    bool inside = false;
    bool fits() const { return fitWidth > 0 || fitHeight > 0; }
};

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};
// A width x height picture scaled down, keeping its aspect, to the smallest size that covers the
// fit (a side of 0 left free), or with `inside` to the largest that fits within it; never
// enlarged, never below one pixel a side.
PixelSize fittedSize(int width, int height, int fitWidth, int fitHeight, bool inside = false);
inline PixelSize fittedSize(int width, int height, const DecodeRequest& request) {
    return fittedSize(width, height, request.fitWidth, request.fitHeight, request.inside);
}

enum class ImageFormat { Unknown, PNG, JPEG, GIF, SVG };
ImageFormat sniffImageFormat(const Data& data);

std::optional<Bitmap> decodePNG(const Data& data, std::string* why, const DecodeRequest& request = {});
// Every PNG the way libpng reads it (decodePNG takes a faster road for plain 8-bit RGBA).
std::optional<Bitmap> decodePNGWithLibpng(const Data& data, std::string* why = nullptr,
                                          int64_t maxPixels = kMaxImagePixels);
// A PNG read row by row and shrunk to exactly width x height as the rows arrive, so no bitmap of
// its full size is ever made; nothing for an interlaced one (its rows arrive out of order).
std::optional<Bitmap> decodePNGShrunk(const Data& data, PixelSize size, int64_t maxPixels, std::string* why);
// Upright by EXIF; with a fit, decoded at the smallest of libjpeg's reduced scales that covers it.
std::optional<Bitmap> decodeJPEG(const Data& data, std::string* why, const DecodeRequest& request = {});
// The first frame on the GIF's screen; the frame's rows and columns past the screen are dropped
// as they are read, so nothing larger than the screen and one frame row is made.
std::optional<Bitmap> decodeGIF(const Data& data, std::string* why, const DecodeRequest& request = {});

// A decoder's buffer sized by the picture (pixels, colour indexes), zeroed, counted.
PixelBytes decodeBuffer(size_t bytes);
// How many bytes of such buffers the decoders have made since the start: what a picture decoded
// small, or refused, must not have cost.
int64_t decodeBufferBytes();
// Why a drawing was not rendered.
enum class DrawingFault { None, Unreadable, Unsupported, TooLarge, RenderFailed };
// Rendered at its intrinsic size (or the given one) in points, times scale. A drawing that is
// not self-contained (DrawingCheck.h) is refused before librsvg reads it; one whose declared size
// (width and height, else the viewBox, or the size given) times scale is past maxPixels, before
// any pixel is made.
std::optional<Bitmap> renderSVG(const Data& data, float scale, const float* sizeOrNull, int64_t maxPixels,
                                DrawingFault* fault, std::string* why);
// How many drawing surfaces renderSVG has made since the start: what a refused drawing must
// not have cost.
int64_t drawingSurfacesMade();

std::optional<Data> encodePNG(const Bitmap& bitmap);
std::optional<Data> encodeJPEG(const Bitmap& bitmap, int quality);

// The EXIF orientation (1-8) of a JPEG's APP1 segment, 1 when absent or unreadable.
int exifOrientation(const uint8_t* app1, size_t length);
// The bitmap turned upright for an EXIF orientation.
Bitmap orient(Bitmap in, int orientation);

inline uint32_t premultiply(uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    if (a == 255) return 0xFF000000u | (uint32_t(r) << 16) | (uint32_t(g) << 8) | b;
    auto m = [a](uint8_t c) { return uint32_t((c * a + 127) / 255); };
    return (uint32_t(a) << 24) | (m(r) << 16) | (m(g) << 8) | m(b);
}
inline void unpremultiply(uint32_t p, uint8_t* rgba) {
    uint32_t a = p >> 24;
    uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    if (a == 0) {
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
        return;
    }
    if (a != 255) {
        r = (r * 255 + a / 2) / a, g = (g * 255 + a / 2) / a, b = (b * 255 + a / 2) / a;
        if (r > 255) r = 255;
        if (g > 255) g = 255;
        if (b > 255) b = 255;
    }
    rgba[0] = uint8_t(r), rgba[1] = uint8_t(g), rgba[2] = uint8_t(b), rgba[3] = uint8_t(a);
}

}  // namespace pf::detail
