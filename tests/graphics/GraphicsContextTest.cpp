/*
 * Tests drawing into an offscreen image context by reading back pixels. Helpers compare pixels
 * within a tolerance and build a nine-cell test picture. The tests cover scale-2 backing stores,
 * images taken from a context, nine-slice resizable images in stretch and tile modes (including
 * edges off the pixel grid), blend modes against worked values, clipping with save and restore,
 * paths, gradients, shadows and pattern fills. Drawing calls act on the context's current state,
 * so a fill colour, clip or shadow must be set before the drawing it affects.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pf/graphics/GraphicsContext.h"

using namespace pf;
using Px = Image::Pixel;

namespace {

// True when every channel, alpha included, differs by at most the tolerance, allowing for rounding
// in blending and scaling.
bool near(Px p, Px q, int tolerance = 2) {
    return std::abs(p.r - q.r) <= tolerance && std::abs(p.g - q.g) <= tolerance && std::abs(p.b - q.b) <= tolerance &&
           std::abs(p.a - q.a) <= tolerance;
}

::testing::AssertionResult pixelIs(const Image& image, int x, int y, Px want, int tolerance = 2) {
    // Returns an assertion result, so a failure message shows the actual and expected RGBA values.
    Px got = image.pixelAt(x, y);
    if (near(got, want, tolerance)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << x << "," << y << ") is " << int(got.r) << "," << int(got.g)
                                         << "," << int(got.b) << "," << int(got.a) << " not " << int(want.r) << ","
                                         << int(want.g) << "," << int(want.b) << "," << int(want.a);
}

// A 20 x 20 pixel image at scale 2 (10 x 10 points) in nine solid cells: 4-point caps, each cell
// its own colour, so every slice can be told apart after drawing.
Ref<Image> nineCells() {
    // Rows of this table run top to bottom and columns left to right, so colors[row][col] names
    // each of the nine cells.
    const Px colors[3][3] = {{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}},
                             {{255, 255, 0, 255}, {0, 255, 255, 255}, {255, 0, 255, 255}},
                             {{128, 0, 0, 255}, {0, 128, 0, 255}, {0, 0, 128, 255}}};
    std::vector<uint8_t> rgba(20 * 20 * 4);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            // With 4-point caps at scale 2, pixels 0 to 7 form the left or top cap, 8 to 11 the
            // middle, and 12 to 19 the right or bottom cap.
            int col = x < 8 ? 0 : x < 12 ? 1 : 2, row = y < 8 ? 0 : y < 12 ? 1 : 2;
            Px c = colors[row][col];
            uint8_t* p = &rgba[(y * 20 + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    // Passing scale 2 makes the 20 x 20 pixel buffer a 10 x 10 point image.
    return Image::fromRGBA(20, 20, rgba.data(), 2);
}

}  // namespace

TEST(GraphicsContext, ImageContextAtScaleTwo) {
    auto ctx = GraphicsContext::imageContext({10, 5}, 2);
    ctx->setFillColor(Color::rgb(255, 0, 0));
    ctx->fillRect({0, 0, 5, 5});
    auto image = ctx->makeImage();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->pixelWidth(), 20);
    EXPECT_EQ(image->size(), Size(10, 5));
    // The 5 x 5 point fill covers pixels 0 to 9 on each axis, so pixel (9, 9) is red. Pixel (10,
    // 0) stays transparent because the context starts clear.
    EXPECT_TRUE(pixelIs(*image, 9, 9, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(*image, 10, 0, {0, 0, 0, 0}));
}

// The last image of a context takes its pixels; an image made before stays as it was drawn.
TEST(GraphicsContext, TakenImageHasTheLastDrawingAndEarlierImagesKeepTheirs) {
    auto ctx = GraphicsContext::imageContext({10, 5}, 2);
    ctx->setFillColor(Color::rgb(255, 0, 0));
    ctx->fillRect({0, 0, 5, 5});
    auto before = ctx->makeImage();
    ctx->setFillColor(Color::rgb(0, 0, 255));
    ctx->fillRect({5, 0, 5, 5});
    // takeImage consumes the context and returns its final drawing, blue half included. The
    // earlier snapshot in before still lacks blue at pixel 19, so it does not follow later
    // drawing.
    auto taken = GraphicsContext::takeImage(std::move(ctx));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->size(), Size(10, 5));
    EXPECT_EQ(taken->scale(), 2);
    EXPECT_TRUE(pixelIs(*taken, 9, 9, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(*taken, 19, 9, {0, 0, 255, 255}));
    EXPECT_TRUE(pixelIs(*before, 19, 9, {0, 0, 0, 0}));
    // A null context gives a null image rather than failing.
    EXPECT_EQ(GraphicsContext::takeImage(nullptr), nullptr);
}

TEST(GraphicsContext, NineSliceKeepsCornersAndStretchesTheRestAtScaleTwo) {
    auto cells = nineCells();
    for (auto mode : {Image::ResizingMode::Stretch, Image::ResizingMode::Tile}) {
        auto bubble = cells->resizable({4, 4, 4, 4}, mode);
        // 40 x 20 points at scale 2 is 80 x 40 pixels, so the corner cells keep 8 x 8 pixels: the
        // right ones start at x 72 and the bottom ones at y 32.
        auto ctx = GraphicsContext::imageContext({40, 20}, 2);
        ctx->drawImage(bubble, Rect(0, 0, 40, 20));
        auto out = ctx->makeImage();
        ASSERT_EQ(out->pixelWidth(), 80);
        // Corners: 8 x 8 pixels each, untouched.
        EXPECT_TRUE(pixelIs(*out, 0, 0, {255, 0, 0, 255}));
        EXPECT_TRUE(pixelIs(*out, 7, 7, {255, 0, 0, 255}));
        EXPECT_TRUE(pixelIs(*out, 72, 0, {0, 0, 255, 255}));
        EXPECT_TRUE(pixelIs(*out, 79, 7, {0, 0, 255, 255}));
        EXPECT_TRUE(pixelIs(*out, 0, 39, {128, 0, 0, 255}));
        EXPECT_TRUE(pixelIs(*out, 79, 39, {0, 0, 128, 255}));
        // Edges fill the span between corners, the centre the middle.
        for (int x : {8, 40, 71}) EXPECT_TRUE(pixelIs(*out, x, 3, {0, 255, 0, 255})) << x;
        for (int y : {8, 20, 31}) EXPECT_TRUE(pixelIs(*out, 3, y, {255, 255, 0, 255})) << y;
        for (int y : {8, 20, 31}) EXPECT_TRUE(pixelIs(*out, 76, y, {255, 0, 255, 255})) << y;
        EXPECT_TRUE(pixelIs(*out, 40, 20, {0, 255, 255, 255}));
        // Pixel (40, 36) lies in the bottom edge between the lower corners, which comes from the
        // dark green cell.
        EXPECT_TRUE(pixelIs(*out, 40, 36, {0, 128, 0, 255}));
    }
}

TEST(GraphicsContext, NineSliceCellsMeetWithoutASeamOffThePixelGrid) {
    // One grey everywhere, so any lighter pixel is background showing between two cells.
    std::vector<uint8_t> rgba(20 * 20 * 4);
    // Every pixel is grey 90 and fully opaque, so any slice boundary that leaves a gap shows as a
    // lighter or transparent pixel.
    for (size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 90, rgba[i + 3] = 255;
    auto grey = Image::fromRGBA(20, 20, rgba.data(), 2);
    const Px fill{90, 90, 90, 255};
    // Origins and sizes that put the caps' inner edges between device pixels, at scale 2 and 3.
    const struct {
        float scale;
        Rect rect;
    } cases[] = {{2, Rect(0, 0, 33.45f, 10)}, {2, Rect(0.3f, 0.2f, 30.8f, 9.35f)}, {3, Rect(0.1f, 0, 27.9f, 10)}};
    for (auto mode : {Image::ResizingMode::Stretch, Image::ResizingMode::Tile}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.rect.size.width);
            auto ctx = GraphicsContext::imageContext({40, 12}, c.scale);
            ctx->drawImage(grey->resizable({3, 4, 3, 5}, mode), c.rect);
            auto out = ctx->makeImage();
            // Every pixel wholly inside the rectangle is the image's grey.
            const int x0 = int(std::ceil(c.rect.minX() * c.scale)), x1 = int(std::floor(c.rect.maxX() * c.scale));
            const int y0 = int(std::ceil(c.rect.minY() * c.scale)), y1 = int(std::floor(c.rect.maxY() * c.scale));
            for (int y = y0; y < y1; ++y)
                for (int x = x0; x < x1; ++x) ASSERT_TRUE(pixelIs(*out, x, y, fill, 1));
        }
    }
}

// Worked values for source 200 over backdrop 100. Multiply gives 200 * 100 / 255 ≈ 78. Screen
// gives 200 + 100 - 78 = 222. Difference gives 100. Exclusion gives 300 - 2 * 78.4 ≈ 143.
// PlusLighter saturates at 255. A tolerance of 3 absorbs rounding.
TEST(GraphicsContext, BlendModesOnKnownPixels) {
    // Source (200, 100, 50) drawn over backdrop (100, 150, 200), both opaque.
    const struct {
        BlendMode mode;
        Px want;
    } cases[] = {
        {BlendMode::Normal, {200, 100, 50, 255}},
        {BlendMode::Multiply, {78, 59, 39, 255}},    // s*b/255
        {BlendMode::Screen, {222, 191, 211, 255}},   // s+b-s*b/255
        {BlendMode::Overlay, {157, 127, 167, 255}},  // hard light with the roles swapped
        {BlendMode::Darken, {100, 100, 50, 255}},
        {BlendMode::Lighten, {200, 150, 200, 255}},
        {BlendMode::Difference, {100, 50, 150, 255}},
        {BlendMode::Exclusion, {143, 132, 172, 255}},  // s+b-2sb/255
        {BlendMode::PlusLighter, {255, 250, 250, 255}},
        {BlendMode::Luminosity, {84, 134, 184, 255}},  // backdrop hue and saturation, source luminosity
        {BlendMode::Copy, {200, 100, 50, 255}},
    };
    auto source = Image::filled({4, 4}, 1, 200, 100, 50);
    for (const auto& c : cases) {
        auto ctx = GraphicsContext::imageContext({4, 4}, 1);
        ctx->setFillColor(Color::rgb(100, 150, 200));
        ctx->fillRect({0, 0, 4, 4});
        ctx->drawImage(source, Rect(0, 0, 4, 4), c.mode);
        EXPECT_TRUE(pixelIs(*ctx->makeImage(), 2, 2, c.want, 3)) << int(c.mode);
    }
    // Half-transparent drawing mixes half of each.
    auto ctx = GraphicsContext::imageContext({4, 4}, 1);
    ctx->setFillColor(Color::white());
    ctx->fillRect({0, 0, 4, 4});
    // Black at alpha 0.5 over white gives 255 / 2 ≈ 128 in each channel, checked within 2.
    ctx->drawImage(Image::filled({4, 4}, 1, 0, 0, 0), Rect(0, 0, 4, 4), BlendMode::Normal, 0.5f);
    EXPECT_TRUE(pixelIs(*ctx->makeImage(), 1, 1, {128, 128, 128, 255}, 2));
}

TEST(GraphicsContext, PathsClipsAndState) {
    auto ctx = GraphicsContext::imageContext({40, 40}, 1);
    ctx->save();
    ctx->addEllipse({0, 0, 40, 40});
    // The clip is part of the saved state, so restore ends it and the later stroke draws outside
    // the ellipse.
    ctx->clip();
    ctx->setFillColor(Color::rgb(0, 0, 255));
    ctx->fillRect({0, 0, 40, 40});
    ctx->restore();
    ctx->setStrokeColor(Color::rgb(255, 0, 0));
    ctx->setLineWidth(2);
    ctx->moveTo({0, 39});
    // A 2-wide line centred on y = 39 covers pixel row 39, including x = 2, which lies outside the
    // ellipse.
    ctx->lineTo({40, 39});
    ctx->strokePath();
    auto image = ctx->makeImage();
    EXPECT_TRUE(pixelIs(*image, 20, 20, {0, 0, 255, 255}));
    EXPECT_TRUE(pixelIs(*image, 1, 1, {0, 0, 0, 0}));       // outside the ellipse: clipped
    EXPECT_TRUE(pixelIs(*image, 2, 39, {255, 0, 0, 255}));  // the clip ended with restore

    auto rounded = GraphicsContext::imageContext({20, 20}, 2);
    rounded->setFillColor(Color::black());
    // A 20-point square at scale 2 is 40 x 40 pixels. Pixel (0, 0) falls outside the 8-point
    // corner rounding and stays transparent, while pixel (20, 20) lies inside the filled path.
    rounded->addRoundedRect({0, 0, 20, 20}, 8);
    rounded->addQuadCurve({10, 30}, {20, 20});
    rounded->fillPath();
    auto r = rounded->makeImage();
    EXPECT_EQ(r->pixelAt(0, 0).a, 0);
    EXPECT_EQ(r->pixelAt(20, 20).a, 255);
}

TEST(GraphicsContext, GradientAndShadow) {
    auto ctx = GraphicsContext::imageContext({100, 10}, 1);
    // A black-to-white ramp across 100 pixels: the first column is near 0, the middle near 128
    // within 4, and the last above 250.
    ctx->drawLinearGradient({Color::rgb(0, 0, 0), Color::rgb(255, 255, 255)}, {}, {0, 0}, {100, 0});
    auto g = ctx->makeImage();
    EXPECT_LT(g->pixelAt(0, 5).r, 5);
    EXPECT_NEAR(g->pixelAt(50, 5).r, 128, 4);
    EXPECT_GT(g->pixelAt(99, 5).r, 250);

    auto s = GraphicsContext::imageContext({60, 60}, 2);
    // The shadow is offset by (5, 5) points with blur 4. The square covers points 10 to 40, so the
    // shadow's core spans 15 to 45.
    s->setShadow({5, 5}, 4, Color(0, 0, 0, 1));
    s->setFillColor(Color::rgb(255, 0, 0));
    s->fillRect({10, 10, 30, 30});
    auto img = s->makeImage();
    EXPECT_TRUE(pixelIs(*img, 50, 50, {255, 0, 0, 255}));
    // Pixel 86 at scale 2 is point 43: past the square's edge at 40 but inside the offset shadow.
    EXPECT_GT(img->pixelAt(86, 86).a, 100);  // shadow below and right of the square
    // Pixel 14 is point 7, which lies before the shadow's reach of 15 - 4 = 11 points, so it stays
    // clear.
    EXPECT_EQ(img->pixelAt(14, 14).a, 0);    // none above and left
}

TEST(GraphicsContext, PatternColourTilesTheImage) {
    // A 2 x 1 tile of one red pixel then one blue pixel.
    auto tile = Image::fromRGBA(2, 1, std::vector<uint8_t>{255, 0, 0, 255, 0, 0, 255, 255}.data(), 1);
    auto ctx = GraphicsContext::imageContext({6, 2}, 1);
    ctx->setFillColor(Color::patternWithImage(tile));
    ctx->fillRect({0, 0, 6, 2});
    auto image = ctx->makeImage();
    // The pattern repeats from the origin across both rows: even columns are red and odd columns
    // blue.
    EXPECT_TRUE(pixelIs(*image, 4, 1, {255, 0, 0, 255}));
    EXPECT_TRUE(pixelIs(*image, 5, 0, {0, 0, 255, 255}));
}
