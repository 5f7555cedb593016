// Blend modes on single pixels and small grids, with buffer and colour overlays.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "compose/MCImageBlender.h"

namespace {

using B = MCImageBlender;
using Pixels = std::vector<uint8_t>;
using BufferBlend = void (*)(uint8_t*, const uint8_t*, int, int);
using ColorBlend = void (*)(uint8_t*, B::Color, int, int);

Pixels one(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return {r, g, b, a}; }

struct Mode {
    const char* name;
    BufferBlend buffer;
    ColorBlend color;
};
const Mode kModes[] = {
    {"softLight", B::softLightBlendWithBaseData, B::softLightBlendWithBaseData},
    {"multiply", B::multiplyBlendWithBaseData, B::multiplyBlendWithBaseData},
    {"screen", B::screenBlendWithBaseData, B::screenBlendWithBaseData},
    {"overlay", B::overlayBlendWithBaseData, B::overlayBlendWithBaseData},
    {"colorDodge", B::colorDodgeBlendWithBaseData, B::colorDodgeBlendWithBaseData},
};

TEST(BlendModes, OpaqueFormulas) {
    // base, overlay, expected per mode (soft light, multiply, screen, overlay, colour dodge).
    struct Case {
        uint8_t b, o;
        uint8_t expect[5];
    } cases[] = {
        // soft light (1-2o)b^2+2ob; multiply bo; screen 1-(1-o)(1-b); overlay; dodge b/(1-o) or 1
        {0, 0, {0, 0, 0, 0, 0}},
        {255, 255, {255, 255, 255, 255, 255}},
        {100, 0, {39, 0, 99, 0, 100}},  // screen: 1 - (1 - b) in single precision truncates to 99
        {100, 255, {160, 100, 255, 200, 255}},
        {64, 128, {64, 32, 159, 64, 128}},
        {200, 50, {173, 39, 210, 166, 248}},
    };
    for (auto& c : cases) {
        for (int m = 0; m < 5; ++m) {
            Pixels base = one(c.b, c.b, c.b);
            Pixels over = one(c.o, c.o, c.o);
            kModes[m].buffer(base.data(), over.data(), 1, 1);
            EXPECT_EQ(base[0], c.expect[m]) << kModes[m].name << " b=" << int(c.b) << " o=" << int(c.o);
            EXPECT_EQ(base[3], 255) << kModes[m].name;

            // The colour form gives the same with the colour's components.
            Pixels base2 = one(c.b, c.b, c.b);
            kModes[m].color(base2.data(), B::Color{c.o / 255.0f, c.o / 255.0f, c.o / 255.0f, 1.0f}, 1, 1);
            EXPECT_EQ(base2, base) << kModes[m].name << " colour form";
        }
    }
}

TEST(BlendModes, SoftLightWithItself) {
    // 3x^2 - 2x^3: 64 -> 40, 128 -> 128, 192 -> 215, and the base is its own overlay.
    Pixels p = {64, 128, 192, 255};
    B::softLightBlendWithBaseData(p.data(), p.data(), 1, 1);
    EXPECT_EQ(p, one(40, 128, 215, 255));
}

TEST(BlendModes, MultiplyWithTransparentOverlayKeepsBase) {
    Pixels base = {10, 20, 30, 255, 5, 6, 7, 128};
    const Pixels before = base;
    Pixels zero(8, 0);
    B::multiplyBlendWithBaseData(base.data(), zero.data(), 2, 1);
    EXPECT_EQ(base, before);
}

TEST(BlendModes, AlphaRules) {
    // Soft light, multiply and screen: alpha Ab + Ao - Ab Ao; overlay and dodge: 255.
    for (int m = 0; m < 5; ++m) {
        Pixels base = {0, 0, 0, 128};
        Pixels over = {0, 0, 0, 128};
        kModes[m].buffer(base.data(), over.data(), 1, 1);
        const int expect = m < 3 ? 191 : 255;  // 0.502 + 0.502 - 0.252 = 0.752 -> 191
        EXPECT_EQ(base[3], expect) << kModes[m].name;
    }
}

TEST(BlendModes, SoftLightColourWithAlpha) {
    // The lomo tint: colour alpha 0.7 over an opaque pixel.
    Pixels p = one(100, 100, 100);
    B::softLightBlendWithBaseData(p.data(), B::Color{228 / 255.0f, 156 / 255.0f, 0.0f, 0.7f}, 1, 1);
    // Ab = 1, m = b: b (0.7 b + 2 o (1 - b)) + 0.3 b.
    const double b = 100 / 255.0;
    EXPECT_EQ(p[0], static_cast<int>(255 * (b * (0.7 * b + 2 * (228 / 255.0) * (1 - b)) + 0.3 * b)));
    EXPECT_EQ(p[2], static_cast<int>(255 * (b * (0.7 * b) + 0.3 * b)));
    EXPECT_EQ(p[3], 255);
}

TEST(BlendModes, TransparentBasePixelIsSafe) {
    // m = b / Ab divides by zero for a transparent base: the overlay shows instead of garbage.
    Pixels base = {0, 0, 0, 0};
    Pixels over = {200, 100, 50, 255};
    B::softLightBlendWithBaseData(base.data(), over.data(), 1, 1);
    EXPECT_EQ(base, over);
}

TEST(BlendModes, EmptyDoesNothing) {
    Pixels p = one(1, 2, 3);
    for (auto& m : kModes) {
        m.buffer(p.data(), p.data(), 0, 1);
        m.color(p.data(), B::Color{}, 1, 0);
    }
    EXPECT_EQ(p, one(1, 2, 3));
}

}  // namespace
