/*
 * Redraws pictures at scale 1. scaleAndRotateImage remaps RGBA bytes by hand: for each output
 * pixel it reads the source pixel that belongs there. The three resizers leave the drawing to the
 * image and graphics-context classes. On a missing picture, a size below one pixel or a failed
 * draw, the resizers log and answer null.
 */
#include "compose/ImageScale.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "pf/graphics/GraphicsContext.h"
#include "ZVKits/ZVFoundation/ZVLog.h"

using pf::Image;
using pf::Ref;

Ref<Image> ImageScale::scaleAndRotateImage(const Ref<Image>& image, Orientation orientation) {
    if (!image) return nullptr;
    // Up answers the very same image object at whatever scale it has, with no pixel copy and no
    // redraw.
    if (orientation == Orientation::Up) return image;
    const int W = image->pixelWidth(), H = image->pixelHeight();
    const std::vector<uint8_t> src = image->rgbaPixels();
    // The four quarter-turn cases swap the sides, so a 4000 x 3000 source shown Left becomes 3000
    // x 4000.
    const bool swap = orientation == Orientation::Left || orientation == Orientation::Right ||
                      orientation == Orientation::LeftMirrored || orientation == Orientation::RightMirrored;
    const int outW = swap ? H : W, outH = swap ? W : H;
    std::vector<uint8_t> dst(static_cast<size_t>(outW) * outH * 4);
    for (int y = 0; y < outH; ++y) {
        for (int x = 0; x < outW; ++x) {
            // The loop walks output pixels and maps each one back to a source pixel, so every
            // output pixel is written exactly once and no gaps appear.
            int sx = x, sy = y;  // source pixel shown at (x, y)
            switch (orientation) {
                case Orientation::Down:
                    sx = W - 1 - x;
                    sy = H - 1 - y;
                    break;
                case Orientation::Left:
                    // With W = 4 and H = 3, output (0, 0) reads source (3, 0), so the source's
                    // top-right corner becomes the top-left.
                    sx = W - 1 - y;
                    sy = x;
                    break;  // quarter turn counter-clockwise
                case Orientation::Right:
                    sx = y;
                    sy = H - 1 - x;
                    break;  // quarter turn clockwise
                case Orientation::UpMirrored: sx = W - 1 - x; break;
                case Orientation::DownMirrored: sy = H - 1 - y; break;
                case Orientation::LeftMirrored:
                    sx = W - 1 - y;
                    sy = H - 1 - x;
                    break;
                case Orientation::RightMirrored:
                    sx = y;
                    sy = x;
                    break;
                case Orientation::Up: break;
            }
            // Byte offset of the source pixel: row sy times W pixels, plus sx, times 4 bytes per
            // pixel.
            const uint8_t* s = src.data() + (static_cast<size_t>(sy) * W + sx) * 4;
            std::copy(s, s + 4, dst.data() + (static_cast<size_t>(y) * outW + x) * 4);
        }
    }
    return Image::fromRGBA(outW, outH, dst.data(), 1);
}

Ref<Image> ImageScale::imageByScalingToSize(const Ref<Image>& image, pf::Size size) {
    if (!image || size.width < 1 || size.height < 1) {
        ZVLogError("could not scale image");
        return nullptr;
    }
    // The scale is set to 1 first, so the requested size is taken as pixels.
    auto out = image->withScale(1)->scaledToSize(size, 1);
    if (!out) ZVLogError("could not scale image");
    return out;
}

namespace {

Ref<Image> drawCentred(const Ref<Image>& image, pf::Size size, bool fill) {
    if (!image || size.width < 1 || size.height < 1 || image->pixelWidth() < 1 || image->pixelHeight() < 1) {
        ZVLogError("could not scale image");
        return nullptr;
    }
    const double w = image->pixelWidth(), h = image->pixelHeight();
    // For a 400 x 200 picture into 100 x 100, rw = 0.25 and rh = 0.5. Fitting uses 0.25: the
    // picture is drawn at 100 x 50 with y offset 25. Filling uses 0.5: it is drawn at 200 x 100
    // with x offset -50, and the part outside the context is lost.
    const double rw = size.width / w, rh = size.height / h;
    const double r = fill ? std::max(rw, rh) : std::min(rw, rh);
    const double dw = w * r, dh = h * r;
    auto ctx = pf::GraphicsContext::imageContext(size, 1, false);
    if (!ctx) {
        ZVLogError("could not scale image");
        return nullptr;
    }
    // The destination rect is centred: half of the leftover space on each side, which is negative
    // when filling.
    ctx->drawImage(*image->withScale(1),
                   pf::Rect{{static_cast<float>((size.width - dw) / 2), static_cast<float>((size.height - dh) / 2)},
                            {static_cast<float>(dw), static_cast<float>(dh)}});
    auto out = ctx->makeImage();
    if (!out) ZVLogError("could not scale image");
    return out;
}

}  // namespace

Ref<Image> ImageScale::imageByScalingProportionallyToSize(const Ref<Image>& image, pf::Size size) {
    return drawCentred(image, size, false);
}

Ref<Image> ImageScale::imageByScalingProportionallyToMinimumSize(const Ref<Image>& image, pf::Size size) {
    return drawCentred(image, size, true);
}
