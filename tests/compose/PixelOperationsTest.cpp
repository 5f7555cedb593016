// Tone, colour and neighbourhood operations on small known pixel grids.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "compose/MCImageProcesser.h"

namespace {

using P = MCImageProcesser;
using Pixels = std::vector<uint8_t>;

Pixels uniform(int w, int h, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    Pixels p(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < p.size(); i += 4) {
        p[i] = r;
        p[i + 1] = g;
        p[i + 2] = b;
        p[i + 3] = a;
    }
    return p;
}

Pixels one(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return {r, g, b, a}; }

TEST(ToneOperations, GreyScaleWeightsChannelsAndMakesOpaque) {
    struct Case {
        Pixels in;
        uint8_t grey;
    } cases[] = {
        {one(255, 0, 0), 54},                                  // 0.2125 * 255 = 54.18
        {one(0, 255, 0), 182},                                 // 182.42
        {one(0, 0, 255), 18},                                  // 18.38
        {one(255, 255, 255), 255}, {one(10, 20, 30, 40), 18},  // alpha below 255 becomes 255
    };
    for (auto& c : cases) {
        P::grayScaleWithData(c.in.data(), 1, 1);
        EXPECT_EQ(c.in, one(c.grey, c.grey, c.grey, 255));
    }
}

TEST(ToneOperations, InvertKeepsAlpha) {
    Pixels p = {0, 100, 255, 77, 1, 2, 3, 255};
    P::invertWithData(p.data(), 2, 1);
    EXPECT_EQ(p, (Pixels{255, 155, 0, 77, 254, 253, 252, 255}));
}

TEST(ToneOperations, ContrastTable) {
    // 0 changes nothing; 100 is v' = 11 v - 635 clamped; a negative value flattens toward 127.
    for (int v = 0; v < 256; ++v) {
        Pixels p = one(v, v, v, 9);
        P::contrastWithData(p.data(), 1, 1, 0);
        ASSERT_EQ(p, one(v, v, v, 9));
        P::contrastWithData(p.data(), 1, 1, 100);
        const int expect = std::clamp(11 * v - 635, 0, 255);
        ASSERT_EQ(p[0], expect) << v;
        ASSERT_EQ(p[3], 9);
    }
    Pixels p = one(0, 255, 127);
    P::contrastWithData(p.data(), 1, 1, -100);  // k = 0: everything becomes 63.5 -> 63
    EXPECT_EQ(p, one(63, 63, 63));
    Pixels q = one(200, 200, 200);
    P::contrastWithData(q.data(), 1, 1, 500);  // clamped to 100
    EXPECT_EQ(q, one(255, 255, 255));
}

TEST(ToneOperations, Saturation) {
    struct Case {
        Pixels in;
        int s;
        Pixels out;
    } cases[] = {
        {one(200, 100, 50), -100, one(200, 200, 200)},  // grey at the largest channel
        {one(255, 255, 182), 0, one(255, 255, 181)},    // truncations lower a channel by one
        {one(90, 90, 90), 50, one(90, 90, 90)},         // grey stays grey
        {one(200, 100, 100), 100, one(200, 0, 0)},      // S doubled to 1: p = 0
        {one(200, 100, 100), 300, one(200, 0, 0)},      // S above 1: negative p clamps to 0
    };
    for (auto& c : cases) {
        P::saturationWithData(c.in.data(), 1, 1, c.s);
        EXPECT_EQ(c.in, c.out) << "s=" << c.s;
    }
}

TEST(ToneOperations, CurveTable) {
    int t[256];
    const P::CurvePoint line[] = {{0, 0}, {255, 255}};
    ASSERT_TRUE(P::curveTable(line, 2, t));
    for (int v = 0; v < 256; ++v) ASSERT_EQ(t[v], v);

    const P::CurvePoint flat[] = {{0, 127}, {79, 127}, {176, 127}, {255, 127}};
    ASSERT_TRUE(P::curveTable(flat, 4, t));
    for (int v = 0; v < 256; ++v) ASSERT_EQ(t[v], 127);

    // Before the first point the first y, from the last point on the last y; a straight
    // segment between two points.
    const P::CurvePoint inner[] = {{50, 10}, {150, 210}};
    ASSERT_TRUE(P::curveTable(inner, 2, t));
    EXPECT_EQ(t[0], 10);
    EXPECT_EQ(t[49], 10);
    EXPECT_EQ(t[100], 110);
    EXPECT_EQ(t[149], 208);
    EXPECT_EQ(t[150], 210);
    EXPECT_EQ(t[255], 210);

    // A spline through three points passes through them and bends between.
    const P::CurvePoint bend[] = {{0, 0}, {128, 200}, {255, 255}};
    ASSERT_TRUE(P::curveTable(bend, 3, t));
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[128], 200);
    EXPECT_GT(t[64], 64);

    EXPECT_FALSE(P::curveTable(line, 1, t));
}

TEST(ToneOperations, CurveChannels) {
    const P::CurvePoint invert[] = {{0, 255}, {255, 0}};
    struct Case {
        int channel;
        Pixels out;
    } cases[] = {
        {0, one(245, 20, 30, 40)},   {1, one(10, 235, 30, 40)}, {2, one(10, 20, 225, 40)},
        {3, one(245, 235, 225, 40)}, {4, one(10, 20, 30, 40)},  {-1, one(10, 20, 30, 40)},
    };
    for (auto& c : cases) {
        Pixels p = one(10, 20, 30, 40);
        P::curveWithData(p.data(), 1, 1, invert, 2, c.channel);
        EXPECT_EQ(p, c.out) << c.channel;
    }
    Pixels p = one(10, 20, 30, 40);
    P::curveWithData(p.data(), 1, 1, invert, 1, 3);  // fewer than two points: nothing
    EXPECT_EQ(p, one(10, 20, 30, 40));
}

TEST(ToneOperations, CurveWithPointsOutsideTheTableStaysInside) {
    // Out-of-range x must not write outside the table (no crash under sanitizers), and the
    // inside entries still follow the curve.
    const P::CurvePoint wild[] = {{-40, 0}, {300, 255}};
    Pixels p = one(0, 128, 255);
    P::curveWithData(p.data(), 1, 1, wild, 2, 3);
    EXPECT_LE(p[0], p[1]);
    EXPECT_LE(p[1], p[2]);
}

TEST(ToneOperations, NoEffectOperationsAndEmptyBuffers) {
    Pixels p = one(1, 2, 3, 4);
    P::brightnessWithData(p.data(), 1, 1, 50);
    P::hueWithData(p.data(), 1, 1, 50);
    P::colorizeWithData(p.data(), 1, 1, 1, 2, 3);
    EXPECT_EQ(p, one(1, 2, 3, 4));
    // Zero pixels: nothing is touched (a null buffer is fine too).
    P::grayScaleWithData(nullptr, 0, 0);
    P::gaussianBlurWithData(nullptr, 0, 5, 3);
    P::tiltShiftWithData(nullptr, 5, 0, 0, 0, 0.2f, 10);
    P::contrastWithData(p.data(), 0, 1, 50);
    EXPECT_EQ(p, one(1, 2, 3, 4));
}

TEST(ToneOperations, KernelFormats) {
    // Format 5 is B, G, R, A: the curve on channel 0 (R) changes byte 2.
    const P::CurvePoint invert[] = {{0, 255}, {255, 0}};
    Pixels p = {10, 20, 30, 40};
    P::curveKernel(p.data(), 1, 1, invert, 2, 0, 5);
    EXPECT_EQ(p, (Pixels{10, 20, 225, 40}));
    // Format 0 is three bytes a pixel.
    Pixels q = {0, 255, 127, 0, 255, 127};
    P::contrastKernel(q.data(), 2, 1, -100, 0);
    EXPECT_EQ(q, (Pixels{63, 63, 63, 63, 63, 63}));
}

TEST(NeighbourhoodOperations, BlurOfUniformPictureTruncatesPerTap) {
    Pixels p = uniform(9, 9, 200, 200, 200, 255);
    Pixels horizontalOnly = uniform(9, 1, 200, 200, 200);
    P::gaussianBlurWithData(horizontalOnly.data(), 9, 1, 2);
    EXPECT_EQ(horizontalOnly[4 * 4], 198);  // interior after the horizontal pass
    P::gaussianBlurWithData(p.data(), 9, 9, 2);
    EXPECT_EQ(p[(4 * 9 + 4) * 4], 196);      // interior after both passes
    EXPECT_EQ(p[(4 * 9 + 4) * 4 + 3], 255);  // alpha copied
    // Edges renormalise: still close to 200.
    EXPECT_GE(p[0], 195);
    EXPECT_LE(p[0], 200);
}

TEST(NeighbourhoodOperations, BlurRadiusBelowOneChangesNothing) {
    Pixels p = {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255};
    const Pixels before = p;
    P::gaussianBlurWithData(p.data(), 3, 1, 0);
    P::gaussianBlurWithData(p.data(), 3, 1, -4);
    EXPECT_EQ(p, before);
    P::gaussianBlurWithData(p.data(), 3, 1, 1);
    EXPECT_GT(p[0], 0);
    EXPECT_LT(p[4], 255);
}

TEST(NeighbourhoodOperations, SharpenInteriorOnlyAndInPlace) {
    // A single bright pixel in a 4x3 grid of 100s.
    Pixels p = uniform(4, 3, 100, 100, 100, 255);
    p[(1 * 4 + 1) * 4] = 110;  // R of (1, 1)
    P::sharpenWithData(p.data(), 4, 3, 0.2f);
    // (1, 1): L = 8 * 110 - 800 = 80 -> 110 + 16 = 126.
    EXPECT_EQ(p[(1 * 4 + 1) * 4], 126);
    // (2, 1) already sees the sharpened left neighbour: L = 800 - (700 + 126) = -26 -> 94.8 -> 94.
    EXPECT_EQ(p[(1 * 4 + 2) * 4], 94);
    // Border untouched, green unchanged inside, alpha unchanged.
    for (int x = 0; x < 4; ++x) EXPECT_EQ(p[x * 4], 100);
    EXPECT_EQ(p[(1 * 4 + 1) * 4 + 1], 100);
    EXPECT_EQ(p[(1 * 4 + 1) * 4 + 3], 255);

    Pixels thin = uniform(2, 5, 0, 0, 0);
    thin[0] = 255;
    const Pixels before = thin;
    P::sharpenWithData(thin.data(), 2, 5, 5.0f);
    EXPECT_EQ(thin, before);
}

// The straightforward form of the sharpen step: every value in double precision.
void sharpenReference(Pixels& p, int w, int h, float sharpness) {
    const size_t row = static_cast<size_t>(w) * 4;
    for (int y = 1; y <= h - 2; ++y)
        for (int x = 1; x <= w - 2; ++x)
            for (size_t ch = 0; ch < 3; ++ch) {
                uint8_t* c = p.data() + y * row + static_cast<size_t>(x) * 4 + ch;
                const int around =
                    c[-row - 4] + c[-row] + c[-row + 4] + c[-4] + c[4] + c[row - 4] + c[row] + c[row + 4];
                const double v = std::trunc(*c + static_cast<double>(sharpness) * (8 * *c - around));
                *c = v > 0 ? static_cast<uint8_t>(std::min(v, 255.0)) : 0;
            }
}

TEST(NeighbourhoodOperations, SharpenGivesTheBytesOfDoublePrecisionForAnyStrength) {
    Pixels noise(37 * 23 * 4);
    uint32_t seed = 7;
    for (auto& byte : noise) byte = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
    for (float strength : {0.2f, 0.5f, 1.0f, -0.3f, 5.0f, 1e-3f, 3e-13f, 1e9f, 0.0f}) {
        Pixels fast = noise, slow = noise;
        P::sharpenWithData(fast.data(), 37, 23, strength);
        sharpenReference(slow, 37, 23, strength);
        EXPECT_EQ(fast, slow) << strength;
    }
}

TEST(NeighbourhoodOperations, DarkenCorners) {
    Pixels p = uniform(10, 10, 200, 200, 200, 255);
    P::darkenCornerWithData(p.data(), 10, 10, 0.9f);
    // Centre (5, 5) and pixels within ri = 4.5 untouched; corner (0, 0): d = 7.07,
    // fall = (7.07 - 4.5) * 0.8 = 2.06, k < 0 -> black.
    EXPECT_EQ(p[(5 * 10 + 5) * 4], 200);
    EXPECT_EQ(p[(5 * 10 + 1) * 4], 200);  // d = 4
    EXPECT_EQ(p[0], 0);
    EXPECT_EQ(p[3], 255);
    // (0, 5): d = 5, k = 1 - 0.5 / 2.057 = 0.757 -> 151.
    EXPECT_EQ(p[(5 * 10 + 0) * 4], 151);
}

TEST(NeighbourhoodOperations, TiltShiftBand) {
    // Stripes of 0 and 255 rows blur to grey; rows inside the band keep their values.
    const int w = 4, h = 50;
    Pixels p(w * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t v = (x % 2) ? 255 : 0;
            uint8_t* q = &p[(y * w + x) * 4];
            q[0] = q[1] = q[2] = v;
            q[3] = 255;
        }
    const Pixels before = p;
    P::tiltShiftWithData(p.data(), w, h, 0.0f, 0.0f, 0.2f, 10.0f);
    auto row = [&](const Pixels& px, int y) { return Pixels(px.begin() + y * w * 4, px.begin() + (y + 1) * w * 4); };
    EXPECT_EQ(row(p, 0), row(before, 0));  // row 0 sharp
    Pixels blurred = before;
    P::gaussianBlurWithData(blurred.data(), w, h, 10);
    for (int y = 10; y < h; ++y) EXPECT_EQ(row(p, y), row(blurred, y)) << y;  // from 20 % down
    // In the ramp between, values lie between sharp and blurred.
    EXPECT_NE(row(p, 5), row(before, 5));
}

}  // namespace

namespace {

// The blur written plainly, pixel by pixel, straight from its definition: the fast version
// must give the same bytes.
void referenceBlur(std::vector<uint8_t>& data, int width, int height, int r) {
    const float sigma = static_cast<float>(r + 1);
    const float twoSigma2 = 2.0f * sigma * sigma;
    std::vector<double> w(2 * r + 1);
    double sum = 0;
    for (int k = -r; k <= r; ++k) sum += (w[k + r] = std::exp(-double(k * k) / double(twoSigma2)));
    for (double& v : w) v /= sum;
    auto pass = [&](const std::vector<uint8_t>& src, std::vector<uint8_t>& dst, bool horizontal) {
        const int count = horizontal ? width : height;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const int pos = horizontal ? x : y;
                double scale = 1.0;
                if (!(r <= pos && pos + r <= count - 1)) {
                    float S = 0;
                    for (int k = std::max(-pos, -r); k <= std::min(count - 1 - pos, r); ++k)
                        S = static_cast<float>(S + w[k + r]);
                    scale = 1.0f / S;
                }
                int acc[3] = {0, 0, 0};
                for (int k = -r; k <= r; ++k) {
                    if (pos + k < 0 || pos + k >= count) continue;
                    const float c = static_cast<float>(scale * w[k + r]);
                    const int sx = horizontal ? x + k : x, sy = horizontal ? y : y + k;
                    for (int ch = 0; ch < 3; ++ch)
                        acc[ch] = static_cast<int>(float(acc[ch]) + c * float(src[(sy * width + sx) * 4 + ch]));
                }
                for (int ch = 0; ch < 3; ++ch) dst[(y * width + x) * 4 + ch] = uint8_t(std::clamp(acc[ch], 0, 255));
                dst[(y * width + x) * 4 + 3] = src[(y * width + x) * 4 + 3];
            }
    };
    std::vector<uint8_t> tmp(data.size());
    pass(data, tmp, true);
    pass(tmp, data, false);
}

TEST(NeighbourhoodOperations, BlurMatchesItsDefinition) {
    struct Case {
        int w, h, r;
    } cases[] = {{17, 11, 2}, {5, 30, 3}, {3, 3, 10}, {40, 1, 4}, {1, 25, 2}, {64, 48, 10}};
    uint32_t seed = 7;
    for (auto& c : cases) {
        std::vector<uint8_t> p(static_cast<size_t>(c.w) * c.h * 4);
        for (auto& b : p) b = static_cast<uint8_t>((seed = seed * 1103515245u + 12345u) >> 24);
        std::vector<uint8_t> expect = p;
        referenceBlur(expect, c.w, c.h, c.r);
        MCImageProcesser::gaussianBlurWithData(p.data(), c.w, c.h, c.r);
        EXPECT_EQ(p, expect) << c.w << "x" << c.h << " r" << c.r;
    }
}

}  // namespace
