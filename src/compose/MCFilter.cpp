/*
 * Carries out the nine picture filters chosen by index, each inside one frame. run decodes the
 * picture into premultiplied RGBA bytes and applies a chain of MCImageProcesser and MCImageBlender
 * steps to that buffer in place. The result is then encoded back to straight alpha. Several chains
 * copy the buffer first, so a blend can combine the picture with a changed copy of itself. The
 * sepia chain multiplies by a noise texture whose path can be set for the whole process under a
 * mutex.
 */
#include "compose/MCFilter.h"

#include <atomic>
#include <mutex>
#include <vector>

#include "compose/ImageScale.h"
#include "compose/MCImageBlender.h"
#include "compose/MCImageProcesser.h"
#include "pf/foundation/Bundle.h"

using pf::Image;
using pf::Ref;
using Curve = MCImageProcesser::CurvePoint;
using P = MCImageProcesser;
using Blend = MCImageBlender;

namespace {

std::mutex gNoiseMutex;
// gNoisePath is read and written only while gNoiseMutex is held. While it is empty, the bundled
// texture is looked up again on each use.
std::string gNoisePath;

// A premultiplied R, G, B, A pixel buffer of a picture.
struct Buffer {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bytes;
    uint8_t* data() { return bytes.data(); }
};

Buffer decode(const Ref<Image>& image) {
    Buffer b;
    b.width = image->pixelWidth();
    b.height = image->pixelHeight();
    b.bytes = image->rgbaPixels();
    // Padding or trimming to exactly width * height * 4 bytes keeps every loop over the pixels
    // inside the buffer; missing bytes become zero.
    b.bytes.resize(static_cast<size_t>(b.width) * b.height * 4, 0);
    uint8_t* p = b.bytes.data();
    const size_t n = static_cast<size_t>(b.width) * b.height;
    for (size_t i = 0; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        // Premultiplying rounds to nearest: colour 200 at alpha 128 gives (25600 + 127) / 255 =
        // 100. Opaque pixels are skipped because they would not change.
        p[0] = static_cast<uint8_t>((p[0] * a + 127) / 255);
        p[1] = static_cast<uint8_t>((p[1] * a + 127) / 255);
        p[2] = static_cast<uint8_t>((p[2] * a + 127) / 255);
    }
    return b;
}

Ref<Image> encode(Buffer& b) {
    uint8_t* p = b.bytes.data();
    const size_t n = static_cast<size_t>(b.width) * b.height;
    for (size_t i = 0; i < n; ++i, p += 4) {
        const unsigned a = p[3];
        if (a == 255) continue;
        for (int c = 0; c < 3; ++c) {
            // Un-premultiplying reverses that: 100 at alpha 128 gives (25500 + 64) / 128 = 199.
            // Alpha 0 yields 0, and a channel larger than its alpha would exceed 255, so it is
            // clamped.
            const unsigned v = a == 0 ? 0 : (p[c] * 255u + a / 2) / a;
            p[c] = static_cast<uint8_t>(v > 255 ? 255 : v);
        }
    }
    return Image::fromRGBA(b.width, b.height, b.bytes.data(), 1);
}

// Converts 0 to 255 components to the 0 to 1 floats the blender takes, with the given alpha.
Blend::Color rgb255(int r, int g, int b, float alpha) {
    return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f, static_cast<float>(b) / 255.0f, alpha};
}

template <size_t N>
void curve(Buffer& b, const Curve (&points)[N], int channel) {
    // N is taken from the array type, so the point count passed always matches the array.
    P::curveWithData(b.data(), b.width, b.height, points, static_cast<int>(N), channel);
}

// Common frame: nil in, nil out; upright picture decoded; chain; encoded.
template <class Chain>
Ref<Image> run(const Ref<Image>& image, Chain chain) {
    if (!image) return nullptr;
    // With the default orientation Up, this answers the same image object, so nothing is turned or
    // redrawn here; decode reads its pixels as they are.
    Ref<Image> upright = ImageScale::scaleAndRotateImage(image);
    Buffer a = decode(upright);
    // A picture with no pixels comes back unfiltered instead of running a chain on an empty
    // buffer.
    if (a.width < 1 || a.height < 1) return upright;
    return chain(a);
}

Buffer noiseBuffer(int width, int height) {
    Buffer n;
    n.width = width;
    n.height = height;
    n.bytes.assign(static_cast<size_t>(width) * height * 4, 0);
    std::string path;
    {
        std::lock_guard<std::mutex> lock(gNoiseMutex);
        path = gNoisePath;
    }
    if (path.empty()) {
        // A path set through setNoiseTexturePath takes precedence over the bundled resource.
        auto found = pf::Bundle::main().pathForResource("sepiaNoise", "png", "ImageResource/common");
        if (found) path = *found;
    }
    Ref<Image> texture = path.empty() ? nullptr : Image::fromArtworkFile(path, 1);
    if (!texture) return n;  // all zero: a transparent overlay, the multiply changes nothing
    // The texture is stretched to the picture's exact pixel size, because the multiply blend reads
    // width * height pixels from both buffers.
    Ref<Image> stretched = ImageScale::imageByScalingToSize(texture, pf::Size(width, height));
    // Any mismatch or failure gives the zero buffer, not a buffer of a different size.
    if (!stretched || stretched->pixelWidth() != width || stretched->pixelHeight() != height) return n;
    return decode(stretched);
}

}  // namespace

Ref<Image> MCFilter::lomoWithImage(const Ref<Image>& image) {
    return run(image, [](Buffer& a) {
        // b is copied before a is changed, so it holds the original pixels; b is the buffer that
        // gets encoded.
        Buffer b = a;
        Blend::softLightBlendWithBaseData(a.data(), a.data(), a.width, a.height);
        Blend::softLightBlendWithBaseData(a.data(), rgb255(228, 156, 0, 0.7f), a.width, a.height);
        Blend::multiplyBlendWithBaseData(b.data(), a.data(), a.width, a.height);
        P::darkenCornerWithData(b.data(), b.width, b.height, 0.9f);
        return encode(b);
    });
}

Ref<Image> MCFilter::filmWithImage(const Ref<Image>& image) {
    return run(image, [](Buffer& a) {
        // The copy gets the curves, and a is overlaid with it before the contrast step.
        Buffer b = a;
        static const Curve green[] = {{0, 127}, {79, 127}, {176, 127}, {255, 127}};
        static const Curve blue[] = {{0, 226}, {79, 160}, {176, 70}, {255, 0}};
        curve(b, green, 1);
        curve(b, blue, 2);
        Blend::overlayBlendWithBaseData(a.data(), b.data(), a.width, a.height);
        P::contrastWithData(a.data(), a.width, a.height, 15);
        return encode(a);
    });
}

Ref<Image> MCFilter::japanWithImage(const Ref<Image>& image) {
    return run(image, [](Buffer& a) {
        static const Curve all[] = {{0, 0}, {30, 26}, {60, 60}, {100, 110}, {148, 164}, {206, 218}, {255, 255}};
        curve(a, all, 3);
        P::saturationWithData(a.data(), a.width, a.height, -44);
        Blend::softLightBlendWithBaseData(a.data(), rgb255(247, 253, 219, 1.0f), a.width, a.height);
        return encode(a);
    });
}

Ref<Image> MCFilter::whiteningWithImage(const Ref<Image>& image) {
    return run(image, [](Buffer& a) {
        // Screening the picture with its own brightened copy lightens it further.
        Buffer b = a;
        static const Curve all[] = {{0, 0}, {39, 62}, {72, 108}, {129, 171}, {172, 206}, {212, 231}, {255, 255}};
        curve(b, all, 3);
        Blend::screenBlendWithBaseData(a.data(), b.data(), a.width, a.height);
        return encode(a);
    });
}

Ref<Image> MCFilter::speiaWithImage(const Ref<Image>& image) {
    return run(image, [](Buffer& a) {
        P::grayScaleWithData(a.data(), a.width, a.height);
        Blend::softLightBlendWithBaseData(a.data(), rgb255(243, 169, 10, 1.0f), a.width, a.height);
        // The noise buffer always has the picture's own size, so the multiply covers it exactly.
        Buffer n = noiseBuffer(a.width, a.height);
        Blend::multiplyBlendWithBaseData(a.data(), n.data(), a.width, a.height);
        return encode(a);
    });
}

Ref<Image> MCFilter::blackWhiteWithImage(const Ref<Image>& image) {
    return run(image, [](Buffer& a) {
        P::grayScaleWithData(a.data(), a.width, a.height);
        // The copy is taken after the grey conversion, so both soft-light steps work on grey
        // pixels.
        Buffer b = a;
        Blend::softLightBlendWithBaseData(b.data(), a.data(), a.width, a.height);
        static const Curve all[] = {{0, 0},     {40, 40},   {71, 72},   {103, 113},
                                    {137, 153}, {168, 188}, {214, 230}, {255, 255}};
        curve(b, all, 3);
        Blend::softLightBlendWithBaseData(a.data(), b.data(), a.width, a.height);
        return encode(a);
    });
}

Ref<Image> MCFilter::sketchWithImage(const Ref<Image>& image) {
    return run(image, [](Buffer& a) {
        P::grayScaleWithData(a.data(), a.width, a.height);
        // This is the usual pencil-sketch recipe: a blurred, inverted grey copy is colour-dodged
        // onto the grey picture.
        Buffer b = a;
        P::invertWithData(b.data(), b.width, b.height);
        P::gaussianBlurWithData(b.data(), b.width, b.height, 2);
        Blend::colorDodgeBlendWithBaseData(a.data(), b.data(), a.width, a.height);
        return encode(a);
    });
}

Ref<Image> MCFilter::enhanceWithImage(const Ref<Image>& image) {
    return run(image, [](Buffer& a) {
        P::sharpenWithData(a.data(), a.width, a.height, 0.2f);
        P::contrastWithData(a.data(), a.width, a.height, 11);
        static const Curve all[] = {{0, 0}, {48, 31}, {81, 64}, {112, 112}, {154, 181}, {204, 234}, {255, 255}};
        curve(a, all, 3);
        return encode(a);
    });
}

Ref<Image> MCFilter::tiltShiftWithImage(const Ref<Image>& image, float topFocus, float bottomFocus, bool /*lineTip*/) {
    // A null picture is refused before the band is read.
    if (!image) return nullptr;
    // Each run filters with its own band: a band kept for the whole process would let one
    // picture's preview decide how another picture is uploaded.
    const float top = topFocus >= -10.0f ? topFocus : kDefaultBandTop;
    const float bottom = bottomFocus >= -10.0f ? bottomFocus : kDefaultBandBottom;
    // top and bottom are captured by reference; run calls the chain before it returns, so both are
    // still in scope.
    return run(image, [&](Buffer& a) {
        P::tiltShiftWithData(a.data(), a.width, a.height, top, bottom, 0.2f, 10.0f);
        return encode(a);
    });
}

Ref<Image> MCFilter::filterWithIndex(const Ref<Image>& image, int filterIndex, float bandTop, float bandBottom) {
    // Index 0 and any out-of-range index answer the input object unchanged, with no decode.
    switch (filterIndex) {
        case 1: return lomoWithImage(image);
        case 2: return filmWithImage(image);
        case 3: return japanWithImage(image);
        case 4: return whiteningWithImage(image);
        case 5: return speiaWithImage(image);
        case 6: return blackWhiteWithImage(image);
        case 7: return sketchWithImage(image);
        case 8: return enhanceWithImage(image);
        case 9: return tiltShiftWithImage(image, bandTop, bandBottom, false);
        default: return image;
    }
}

void MCFilter::setNoiseTexturePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(gNoiseMutex);
    // Setting an empty path brings back the lookup of the bundled texture.
    gNoisePath = path;
}
