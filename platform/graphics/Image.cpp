/*
 * Builds Image values and derived images over shared, premultiplied native-endian ARGB pixel
 * buffers. Data and file inputs go through one decode path: it rejects a picture whose header
 * already announces too many pixels, sniffs the format, runs the matching decoder with a pixel
 * ceiling and optional fit size, checks the decoded size again, and scales away whatever the
 * decoder could not shrink. Cropping, scaling and aspect fitting produce fresh buffers, through
 * cairo when resampling is needed. withScale and resizable share the same pixel buffer instead of
 * copying it, and opacity is worked out once and cached.
 */
#include "pf/graphics/Image.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include <cairo.h>

#include "pf/foundation/FileManager.h"
#include "pf/graphics/detail/ImageCodecs.h"

namespace pf {

// Compilation fails if the default ImageLimits pixel count and the decoders' ceiling ever differ.
static_assert(ImageLimits().pixels == detail::kMaxImagePixels, "the default is the decoders' own ceiling");

namespace {

Ref<Image> fromBitmap(detail::Bitmap b, float scale) {
    return make<Image>(b.width, b.height, scale, std::move(b.pixels));
}

// A null error pointer means the caller wants no details, so nothing is written.
void setError(Error* error, int64_t code, const std::string& text) {
    if (error) *error = Error::withDescription(Image::kErrorDomain, code, text);
}

// "name@2x.png" -> 2; a plain name -> 1.
float scaleFromName(const std::string& path) {
    auto slash = path.find_last_of('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    auto dot = name.find_last_of('.');
    if (dot != std::string::npos) name = name.substr(0, dot);
    auto at = name.rfind('@');
    if (at != std::string::npos && at + 3 == name.size() && name[at + 2] == 'x' && name[at + 1] >= '1' &&
        name[at + 1] <= '9')
        return float(name[at + 1] - '0');
    return 1;
}

// Draws src (whole image, or a pixel part of it) into a fresh bitmap.
Ref<Image> render(const Image& src, int pw, int ph, float scale, double sx, double sy, double dx, double dy) {
    // An empty size, or a pixel count past the decoders' ceiling, yields null before anything is
    // allocated.
    if (pw <= 0 || ph <= 0 || int64_t(pw) * ph > detail::kMaxImagePixels) return nullptr;
    // The buffer is zero-filled, so any area the drawing does not cover stays transparent.
    PixelBytes out(size_t(pw) * ph * 4, 0);
    cairo_surface_t* dst = cairo_image_surface_create_for_data(out.data(), CAIRO_FORMAT_ARGB32, pw, ph, pw * 4);
    cairo_surface_t* s =
        cairo_image_surface_create_for_data(const_cast<uint8_t*>(src.premultipliedBytes()), CAIRO_FORMAT_ARGB32,
                                            src.pixelWidth(), src.pixelHeight(), src.stride());
    cairo_t* cr = cairo_create(dst);
    // Translating before scaling maps source pixel (x, y) to (dx + sx·x, dy + sy·y) in the
    // destination.
    cairo_translate(cr, dx, dy);
    cairo_scale(cr, sx, sy);
    cairo_set_source_surface(cr, s, 0, 0);
    // PAD repeats the edge pixels, so filtering near the border does not blend in transparency
    // from outside the source.
    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
    // The rectangle is in source pixels; the transform carries it onto the destination area.
    cairo_rectangle(cr, 0, 0, src.pixelWidth(), src.pixelHeight());
    cairo_fill(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(s);
    // Finishing flushes cairo's work into out before the surface goes; the bytes stay owned by the
    // vector that is moved into the image.
    cairo_surface_finish(dst);
    cairo_surface_destroy(dst);
    return make<Image>(pw, ph, scale, std::move(out));
}

}  // namespace

// A scale of zero or less becomes 1. Pixels are held through a shared pointer so that withScale
// copies can share them.
Image::Image(int width, int height, float scale, PixelBytes premultiplied)
    : width_(width),
      height_(height),
      scale_(scale > 0 ? scale : 1),
      pixels_(std::make_shared<const PixelBytes>(std::move(premultiplied))) {}

namespace {

// The one decoder behind both entries; drawings are rendered only for our own artwork.
Ref<Image> decode(const Data& data, float scale, Error* error, int64_t maxPixels, bool drawings, Size fit,
                  Image::Fitting fitting) {
    // The product is taken in doubles so that large announced sizes cannot overflow.
    auto tooLarge = [maxPixels](double width, double height) { return width * height > double(maxPixels); };
    // Announced sizes are checked before any decoding, so an oversized picture is turned away
    // without allocating its pixels.
    if (auto announced = Image::announcedPixelSize(data); announced && tooLarge(announced->width, announced->height)) {
        setError(error, Image::TooLarge, "the picture has more pixels than allowed");
        return nullptr;
    }
    const detail::ImageFormat format = detail::sniffImageFormat(data);
    // SVG is rendered only on the artwork path; on the fromData and fromFile paths it is reported
    // as UnknownFormat below.
    if (format == detail::ImageFormat::SVG && drawings)
        return Image::fromSVG(data, scale > 0 ? scale : 1, std::nullopt, error, maxPixels);
    std::string why;
    std::optional<detail::Bitmap> b;
    // The decoder's limit is the smaller of the caller's and the global ceiling. Fit sizes are
    // rounded, and negative ones become 0.
    const detail::DecodeRequest request{std::min(maxPixels, detail::kMaxImagePixels),
                                        std::max(0, int(std::lround(fit.width))),
                                        std::max(0, int(std::lround(fit.height))), fitting == Image::Fitting::Inside};
    switch (format) {
        case detail::ImageFormat::PNG: b = detail::decodePNG(data, &why, request); break;
        case detail::ImageFormat::JPEG: b = detail::decodeJPEG(data, &why, request); break;
        case detail::ImageFormat::GIF: b = detail::decodeGIF(data, &why, request); break;
        case detail::ImageFormat::SVG:
            setError(error, Image::UnknownFormat, "a drawing is not a picture taken from outside");
            return nullptr;
        case detail::ImageFormat::Unknown:
            setError(error, Image::UnknownFormat, "not an image format we read");
            return nullptr;
    }
    if (!b) {
        // Failures the decoder reports as past its pixel or cost limits become TooLarge; every
        // other failure is Malformed.
        const bool past = why == detail::kPastTheLimit || why == detail::kPastTheCost;
        setError(error, past ? Image::TooLarge : Image::Malformed, why);
        return nullptr;
    }
    // A header that told nothing is judged by what it became.
    if (tooLarge(b->width, b->height)) {
        setError(error, Image::TooLarge, "the picture has more pixels than allowed");
        return nullptr;
    }
    scale = scale > 0 ? scale : 1;
    // Unless request.fits() holds, the bitmap is kept at exactly its decoded size.
    if (!request.fits()) return fromBitmap(std::move(*b), scale);
    // What the decoder could not leave out is scaled away here, before anyone keeps it.
    const detail::PixelSize fitted = detail::fittedSize(b->width, b->height, request);
    const int width = b->width, height = b->height;
    auto decoded = fromBitmap(std::move(*b), scale);
    // When the decoder already reached the fitted size, the decoded image is returned as it is,
    // with no second render.
    if (fitted.width == width && fitted.height == height) return decoded;
    return render(*decoded, fitted.width, fitted.height, scale, double(fitted.width) / width,
                  double(fitted.height) / height, 0, 0);
}

Ref<Image> decodeFile(const std::string& path, float scale, Error* error, ImageLimits limits, bool drawings, Size fit,
                      Image::Fitting fitting = Image::Fitting::Cover) {
    Error readError;
    // A negative byte limit is clamped to 0 before it is passed to the reader.
    auto bytes = FileManager::readFileWithLimit(path, uint64_t(std::max<int64_t>(limits.fileBytes, 0)), &readError);
    if (!bytes) {
        // EFBIG from the limited read means the file is over the byte limit, which is reported as
        // TooLarge rather than unreadable.
        if (readError.code() == EFBIG) setError(error, Image::TooLarge, path + " is larger than allowed");
        else setError(error, Image::FileUnreadable, "cannot read " + path);
        return nullptr;
    }
    // With no explicit scale, the "@Nx" suffix in the file name decides it.
    return decode(*bytes, scale > 0 ? scale : scaleFromName(path), error, limits.pixels, drawings, fit, fitting);
}

}  // namespace

Ref<Image> Image::fromData(const Data& data, float scale, Error* error, int64_t maxPixels, Size fitPixels,
                           Fitting fitting) {
    return decode(data, scale, error, maxPixels, false, fitPixels, fitting);
}

Ref<Image> Image::fromFile(const std::string& path, float scale, Error* error, ImageLimits limits, Size fitPixels,
                           Fitting fitting) {
    return decodeFile(path, scale, error, limits, false, fitPixels, fitting);
}

Ref<Image> Image::fromArtworkFile(const std::string& path, float scale, Error* error, ImageLimits limits) {
    // The empty Size means no fit is requested, so artwork keeps its own size.
    return decodeFile(path, scale, error, limits, true, {});
}

// Reads only header bytes. It returns width then height, or nullopt when the data is too short or
// the header is not recognised.
std::optional<Size> Image::announcedPixelSize(const Data& data) {
    const uint8_t* b = data.bytes();
    const size_t n = data.size();
    auto be16 = [b](size_t i) { return uint32_t(b[i]) << 8 | b[i + 1]; };
    auto be32 = [b](size_t i) {
        return uint32_t(b[i]) << 24 | uint32_t(b[i + 1]) << 16 | uint32_t(b[i + 2]) << 8 | b[i + 3];
    };
    static const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // PNG: an 8-byte signature and a 4-byte chunk length, then "IHDR" at 12, with big-endian width
    // at 16 and height at 20.
    if (n >= 24 && std::equal(png, png + 8, b) && std::equal(b + 12, b + 16, "IHDR"))
        return Size{float(be32(16)), float(be32(20))};
    // GIF stores width and height as little-endian 16-bit values at 6 and 8.
    if (n >= 10 && (std::equal(b, b + 6, "GIF87a") || std::equal(b, b + 6, "GIF89a")))
        return Size{float(b[6] | b[7] << 8), float(b[8] | b[9] << 8)};
    if (n >= 4 && b[0] == 0xFF && b[1] == 0xD8) {
        // Walk the markers to the first frame header (SOF0..SOF15 but DHT, JPG and DAC).
        size_t i = 2;
        // Requiring i + 9 < n keeps every read up to b[i + 8] inside the buffer.
        while (i + 9 < n) {
            if (b[i] != 0xFF) return std::nullopt;
            uint8_t marker = b[i + 1];
            // Repeated 0xFF bytes are padding, so they are stepped over one at a time.
            if (marker == 0xFF) {
                ++i;
                continue;
            }
            // These markers carry no length field, so only the two marker bytes are skipped.
            if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
                i += 2;
                continue;
            }
            // The length counts its own two bytes but not the marker, hence the step of 2 +
            // length.
            uint32_t length = be16(i + 2);
            if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
                return Size{float(be16(i + 7)), float(be16(i + 5))};
            i += 2 + length;
        }
    }
    return std::nullopt;
}

Ref<Image> Image::fromSVG(const Data& svg, float scale, std::optional<Size> size, Error* error, int64_t maxPixels) {
    std::string why;
    float wh[2] = {size ? size->width : 0, size ? size->height : 0};
    detail::DrawingFault fault = detail::DrawingFault::None;
    // The size array is passed only when a size was asked for; null lets the drawing choose its
    // own size.
    auto b = detail::renderSVG(svg, scale, size ? wh : nullptr, maxPixels, &fault, &why);
    if (!b) {
        setError(error,
                 fault == detail::DrawingFault::TooLarge      ? TooLarge
                 : fault == detail::DrawingFault::Unsupported ? Unsupported
                                                              : Malformed,
                 why);
        return nullptr;
    }
    return fromBitmap(std::move(*b), scale);
}

// Reads w·h·4 bytes of straight RGBA and stores each pixel premultiplied.
Ref<Image> Image::fromRGBA(int w, int h, const uint8_t* rgba, float scale) {
    if (w <= 0 || h <= 0) return nullptr;
    PixelBytes px(size_t(w) * h * 4);
    auto* out = reinterpret_cast<uint32_t*>(px.data());
    for (size_t i = 0, n = size_t(w) * h; i < n; ++i)
        out[i] = detail::premultiply(rgba[i * 4], rgba[i * 4 + 1], rgba[i * 4 + 2], rgba[i * 4 + 3]);
    return make<Image>(w, h, scale, std::move(px));
}

Ref<Image> Image::filled(Size points, float scale, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
    // Example: 10.3 points at scale 2 is 20.6, which rounds to 21 pixels.
    int w = int(std::lround(points.width * scale)), h = int(std::lround(points.height * scale));
    if (w <= 0 || h <= 0) return nullptr;
    PixelBytes px(size_t(w) * h * 4);
    uint32_t v = detail::premultiply(r, g, b, a);
    auto* out = reinterpret_cast<uint32_t*>(px.data());
    std::fill(out, out + size_t(w) * h, v);
    return make<Image>(w, h, scale, std::move(px));
}

std::optional<Data> Image::pngData() const { return detail::encodePNG(detail::Bitmap{width_, height_, *pixels_}); }

std::optional<Data> Image::jpegData(float quality) const {
    // Quality runs from 0 to 1 and is mapped to 0–100; 0.85 becomes 85.
    return detail::encodeJPEG(detail::Bitmap{width_, height_, *pixels_}, int(std::lround(quality * 100)));
}

Ref<Image> Image::cropped(const Rect& points) const {
    // The point rectangle is scaled to pixels, made integral and clipped to the bitmap. A
    // rectangle entirely outside yields null.
    Rect px = Rect(points.minX() * scale_, points.minY() * scale_, points.width() * scale_, points.height() * scale_)
                  .integral()
                  .intersection(Rect(0, 0, float(width_), float(height_)));
    if (px.isEmpty()) return nullptr;
    int x0 = int(px.minX()), y0 = int(px.minY()), w = int(px.width()), h = int(px.height());
    PixelBytes out(size_t(w) * h * 4);
    for (int y = 0; y < h; ++y)
        std::memcpy(&out[size_t(y) * w * 4], &(*pixels_)[(size_t(y0 + y) * width_ + x0) * 4], size_t(w) * 4);
    return make<Image>(w, h, scale_, std::move(out));
}

Ref<Image> Image::scaledToSize(Size points, float scale) const {
    if (scale <= 0) scale = scale_;
    int pw = int(std::lround(points.width * scale)), ph = int(std::lround(points.height * scale));
    // At an unchanged pixel size the pixels are shared rather than resampled.
    if (pw == width_ && ph == height_) return withScale(scale);
    return render(*this, pw, ph, scale, double(pw) / width_, double(ph) / height_, 0, 0);
}

Ref<Image> Image::aspectFit(Size points) const {
    Size s = size();
    if (s.isEmpty() || points.isEmpty()) return nullptr;
    // Example: a 200×100 point image fitted into 100×100 gives k = 0.5 and a 100×50 result.
    float k = std::min(points.width / s.width, points.height / s.height);
    return scaledToSize({s.width * k, s.height * k});
}

Ref<Image> Image::aspectFill(Size points) const {
    Size s = size();
    if (s.isEmpty() || points.isEmpty()) return nullptr;
    // Example: 200×100 pixels at scale 1 into 100×100 gives k = 1. The drawing is 200 wide, dx =
    // (100 − 200) / 2 = −50, and the sides are cut off evenly.
    double k = std::max(points.width / s.width, points.height / s.height);
    int pw = int(std::lround(points.width * scale_)), ph = int(std::lround(points.height * scale_));
    double drawnW = width_ * k, drawnH = height_ * k;
    return render(*this, pw, ph, scale_, k, k, (pw - drawnW) / 2, (ph - drawnH) / 2);
}

Ref<Image> Image::withScale(float scale) const {
    // The image is built empty and its fields are then overwritten, so the new image shares
    // pixels_ instead of copying them, while the constructor still applies the scale rule.
    auto copy = make<Image>(0, 0, scale, PixelBytes());
    copy->width_ = width_;
    copy->height_ = height_;
    copy->pixels_ = pixels_;
    copy->resizable_ = resizable_;
    copy->capInsets_ = capInsets_;
    copy->mode_ = mode_;
    // The cached opacity is carried over, since the pixels are the same.
    copy->opaque_.store(opaque_.load(std::memory_order_relaxed), std::memory_order_relaxed);
    return copy;
}

Ref<Image> Image::resizable(EdgeInsets capInsets, ResizingMode mode) const {
    auto copy = withScale(scale_);
    copy->resizable_ = true;
    copy->capInsets_ = capInsets;
    copy->mode_ = mode;
    return copy;
}

bool Image::isOpaque() const {
    // The cache holds a negative value while unknown, 1 when opaque and 0 when not. Two threads
    // computing it at once store the same value.
    int8_t known = opaque_.load(std::memory_order_relaxed);
    if (known < 0) {
        // Native-endian ARGB: alpha is the top byte of each pixel's word.
        auto* in = reinterpret_cast<const uint32_t*>(pixels_->data());
        const size_t count = size_t(width_) * size_t(height_);
        // A zero-pixel image counts as not opaque.
        bool opaque = count > 0;
        for (size_t i = 0; opaque && i < count; ++i) opaque = (in[i] >> 24) == 0xff;
        known = opaque ? 1 : 0;
        opaque_.store(known, std::memory_order_relaxed);
    }
    return known == 1;
}

std::vector<uint8_t> Image::rgbaPixels() const {
    std::vector<uint8_t> out(pixels_->size());
    auto* in = reinterpret_cast<const uint32_t*>(pixels_->data());
    // Converts each native word back to straight RGBA bytes, in the same byte count as the stored
    // buffer.
    for (size_t i = 0, n = size_t(width_) * height_; i < n; ++i) detail::unpremultiply(in[i], &out[i * 4]);
    return out;
}

Image::Pixel Image::pixelAt(int x, int y) const {
    Pixel p;
    // Coordinates outside the bitmap return a default-constructed Pixel.
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return p;
    uint8_t rgba[4];
    detail::unpremultiply(reinterpret_cast<const uint32_t*>(pixels_->data())[size_t(y) * width_ + x], rgba);
    return {rgba[0], rgba[1], rgba[2], rgba[3]};
}

}  // namespace pf
