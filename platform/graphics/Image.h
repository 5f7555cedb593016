// An immutable bitmap with a scale: a 40 x 40 pixel "@2x" resource is a 20 x 20 point image at
// scale 2. Decoded from PNG, JPEG (turned upright by its EXIF orientation) and the first frame of
// GIF; rendered from SVG at the scale needed, so our own artwork can be vector drawings. Shared
// through Ref and safe to read from any thread.
//
// Pictures from outside (downloads, caches, messages, the photo album) come through fromData and
// fromFile, which read PNG, JPEG and GIF only: a drawing costs what it declares and what it
// draws, which its first bytes do not tell, so one from outside is refused unread. Our own
// artwork (bundle resources, installed theme packages) comes through fromArtworkFile, which
// renders drawings too, within the same pixel limit, judged by the size they declare.
//
//   auto image = pf::Image::fromFile(dir + "/bubble@2x.png");           // scale 2
//   auto icon = pf::Image::fromArtworkFile(resources + "/icon.svg", 2);  // a drawing of ours
//   auto bubble = image->resizable({14, 20, 14, 20});                    // nine-slice drawing
//   auto thumb = photo->aspectFill({80, 80});
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "pf/graphics/Geometry.h"
#include "pf/graphics/PixelBytes.h"

namespace pf {

// What one picture may cost: the bytes of its file, told by the file's size before any is read,
// and its pixels, told by its header before it is decoded. Pictures from outside pass tighter
// ones; the defaults only keep a damaged or hostile file from taking the memory.
struct ImageLimits {
    int64_t fileBytes = int64_t(64) << 20;
    int64_t pixels = int64_t(1) << 26;
};

class Image : public Object {
public:
    enum class ResizingMode { Tile, Stretch };
    // One pixel, straight (not premultiplied) alpha.
    struct Pixel {
        uint8_t r = 0, g = 0, b = 0, a = 0;
        bool operator==(const Pixel&) const = default;
    };

    static constexpr const char* kErrorDomain = "pf.Image";
    // Unsupported: a drawing that uses what has no bound on its cost (filters, other documents,
    // entities; see fromSVG).
    enum ErrorCode : int64_t { UnknownFormat = 1, Malformed = 2, FileUnreadable = 3, TooLarge = 4, Unsupported = 5 };
    // How a picture decoded for a fit size relates to it: covering it, or shown whole within it.
    enum class Fitting { Cover, Inside };

    // A picture from outside: PNG, JPEG or GIF, told apart by their first bytes. Nothing (and
    // the error, when asked) for anything else (UnknownFormat; an SVG drawing too, without
    // being parsed), a damaged file, or a picture of more than maxPixels (TooLarge, before
    // decoding when the header tells its size; a GIF frame past it too; a progressive JPEG whose
    // coefficients, kept whole while it decodes, would cost more than maxPixels decoded would).
    // With a fit (pixels; a side of 0 left free) the picture is only wanted as large as it is
    // shown: it comes scaled down, keeping its aspect, to the smallest size that covers the fit
    // (never enlarged), and is made at that size while it decodes where the format allows (a
    // JPEG at a reduced scale, a PNG row by row), so its full size is never held. Fitted Inside,
    // it comes at the largest size that shows it whole within the fit, as an aspect-fit view does.
    static Ref<Image> fromData(const Data& data, float scale = 1, Error* error = nullptr,
                               int64_t maxPixels = ImageLimits().pixels, Size fitPixels = {},
                               Fitting fitting = Fitting::Cover);
    // As fromData; the scale is read from the name ("icon@2x.png" is scale 2) unless given. A
    // file larger than the limit is refused (TooLarge) without reading it.
    static Ref<Image> fromFile(const std::string& path, float scale = 0, Error* error = nullptr,
                               ImageLimits limits = {}, Size fitPixels = {}, Fitting fitting = Fitting::Cover);
    // Our own artwork: a file of the bundle's resources or of an installed theme package. As
    // fromFile, and a file holding an SVG drawing (whatever its name) is rendered as fromSVG does,
    // within limits.pixels.
    static Ref<Image> fromArtworkFile(const std::string& path, float scale = 0, Error* error = nullptr,
                                      ImageLimits limits = {});
    // The pixel size a PNG, JPEG or GIF announces in its header, or nothing.
    static std::optional<Size> announcedPixelSize(const Data& data);
    // An SVG drawing rendered at its own size in points times the scale; or, when a size is
    // given, stretched to that size in points. Refused before any pixel is made when that size
    // (the declared width and height, else the viewBox) in pixels is past maxPixels (TooLarge);
    // refused before librsvg reads it (Unsupported) when it uses a filter, refers to another
    // document (an image, an include, a style sheet, any href or url() not naming "#an-element")
    // or declares an entity: a filter's time and a referenced picture's pixels have no bound.
    static Ref<Image> fromSVG(const Data& svg, float scale, std::optional<Size> size = std::nullopt,
                              Error* error = nullptr, int64_t maxPixels = ImageLimits().pixels);
    // Straight-alpha RGBA rows, 4 bytes a pixel, no padding.
    static Ref<Image> fromRGBA(int pixelWidth, int pixelHeight, const uint8_t* rgba, float scale = 1);
    // A uniform image, handy for backgrounds and tests.
    static Ref<Image> filled(Size points, float scale, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

    int pixelWidth() const { return width_; }
    int pixelHeight() const { return height_; }
    float scale() const { return scale_; }
    Size size() const { return {width_ / scale_, height_ / scale_}; }

    std::optional<Data> pngData() const;
    // quality from 0 (smallest) to 1 (best); transparency is dropped onto black.
    std::optional<Data> jpegData(float quality) const;

    // The part of the image inside the rectangle (in points), at the same scale.
    Ref<Image> cropped(const Rect& points) const;
    // The image stretched to a size in points, at the same scale (or another scale if given).
    Ref<Image> scaledToSize(Size points, float scale = 0) const;
    // The whole image scaled to fit inside the size, keeping its aspect; the result is only as
    // big as the scaled image.
    Ref<Image> aspectFit(Size points) const;
    // Scaled to cover the size, keeping its aspect, with the overflow cut off evenly on both sides.
    Ref<Image> aspectFill(Size points) const;
    // Same pixels at another scale.
    Ref<Image> withScale(float scale) const;

    // A copy that draws in nine slices: corners as they are, edges and centre stretched or
    // tiled to fill the rectangle it is drawn into. Insets are in points.
    Ref<Image> resizable(EdgeInsets capInsets, ResizingMode mode = ResizingMode::Tile) const;
    bool isResizable() const { return resizable_; }
    EdgeInsets capInsets() const { return capInsets_; }
    ResizingMode resizingMode() const { return mode_; }

    // Straight-alpha RGBA rows for filters; fromRGBA turns them back into an image.
    std::vector<uint8_t> rgbaPixels() const;
    Pixel pixelAt(int x, int y) const;
    // Every pixel fully opaque: drawn filling a view, the image hides whatever lies behind it
    // (read once, then remembered).
    bool isOpaque() const;

    // Premultiplied native-endian ARGB, 4 bytes a pixel, rows of stride() bytes: the drawing
    // context's own format, so it draws without conversion.
    const uint8_t* premultipliedBytes() const { return pixels_->data(); }
    int stride() const { return width_ * 4; }

    // For make<Image>; use the factories.
    Image(int width, int height, float scale, PixelBytes premultiplied);

private:
    int width_ = 0;
    int height_ = 0;
    float scale_ = 1;
    std::shared_ptr<const PixelBytes> pixels_;  // shared by resizable and rescaled copies
    bool resizable_ = false;
    EdgeInsets capInsets_;
    ResizingMode mode_ = ResizingMode::Tile;
    mutable std::atomic<int8_t> opaque_{-1};  // unknown until asked
};

}  // namespace pf
