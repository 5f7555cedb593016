/*
 * Builds small view trees in a UiDriver window, renders the whole screen or a single view to an
 * image, and samples pixels against expected colours within a tolerance. The tests cover group
 * alpha, drawing order, clipping, rounded corners and borders, transforms, pattern colours,
 * snapshots, dirty-rect tracking, frame-request coalescing and shadows. Tests that hide the status
 * bar do so because it draws over the sampled points. They show it again at the end, since the
 * main screen outlives each test.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "support/ui/UiDriver.h"
#include "pf/ui/Screen.h"
#include "pf/ui/View.h"
#include "pf/ui/Window.h"

using pf::Color;
using pf::Image;
using pf::make;
using pf::Rect;
using pf::View;

namespace {

// A pixel of the image at a point (image at scale 2).
Image::Pixel at(const pf::Ref<Image>& img, float x, float y) {
    // Converts points to pixels by multiplying by the image's scale and truncating. At scale 2,
    // point (10.5, 3) reads pixel (21, 6).
    return img->pixelAt(int(x * img->scale()), int(y * img->scale()));
}

::testing::AssertionResult near(Image::Pixel p, int r, int g, int b, int tol = 3) {
    // Checks each colour channel on its own and ignores alpha. The default tolerance of 3 absorbs
    // blending round-off, such as 50% black over white coming out as 127 or 128.
    if (std::abs(p.r - r) <= tol && std::abs(p.g - g) <= tol && std::abs(p.b - b) <= tol)
        return ::testing::AssertionSuccess();
    // The channels are cast to int so they print as numbers in the failure message.
    return ::testing::AssertionFailure() << "pixel " << int(p.r) << "," << int(p.g) << "," << int(p.b) << " want " << r
                                         << "," << g << "," << b;
}

// Returns a view that is not attached to anything; callers add it wherever it belongs.
pf::Ref<View> box(Rect f, Color c) {
    auto v = make<View>(f);
    v->setBackgroundColor(c);
    return v;
}

}  // namespace

TEST(Render, BackgroundsAlphaAndOrder) {
    pftest::UiDriver ui;
    pf::Screen::main().statusBar().setHidden(true);
    auto red = box({0, 0, 100, 100}, Color::rgb(255, 0, 0));
    auto blue = box({50, 50, 100, 100}, Color::rgb(0, 0, 255));
    ui.window().addSubview(red);
    ui.window().addSubview(blue);
    auto half = box({200, 0, 100, 100}, Color::black());
    half->setAlpha(0.5f);
    // Alpha applies to the subtree as one layer: the child does not show the parent through it.
    half->addSubview(box({0, 0, 50, 50}, Color::rgb(0, 255, 0)));
    ui.window().addSubview(half);
    auto img = ui.renderScreen();
    // The window is 320 x 568 points, so at scale 2 the screen image is 640 x 1136 pixels.
    EXPECT_EQ(img->pixelWidth(), 640);
    EXPECT_EQ(img->pixelHeight(), 1136);
    EXPECT_TRUE(near(at(img, 10, 10), 255, 0, 0));
    // The point (75, 75) lies where the red and blue views overlap; blue was added second, so it
    // is drawn on top.
    EXPECT_TRUE(near(at(img, 75, 75), 0, 0, 255));
    // The point (290, 90) is inside the half-alpha black view but outside its green child, which
    // covers x 200..250 and y 0..50. Black at 0.5 over white gives about 128 grey.
    EXPECT_TRUE(near(at(img, 290, 90), 128, 128, 128));
    // The green child is drawn opaque inside the layer, and the layer is then blended at 0.5 over
    // white: red and blue come out at about 128, green stays at 255.
    EXPECT_TRUE(near(at(img, 210, 10), 128, 255, 128));
    EXPECT_TRUE(near(at(img, 160, 300), 255, 255, 255));
    red->setHidden(true);
    // With red hidden, (10, 10) shows the white window; the blue view starts at 50, 50 and does
    // not reach it.
    EXPECT_TRUE(near(at(ui.renderScreen(), 10, 10), 255, 255, 255));
    pf::Screen::main().statusBar().setHidden(false);
}

TEST(Render, ClippingCornersAndTransforms) {
    pftest::UiDriver ui;
    pf::Screen::main().statusBar().setHidden(true);
    auto clip = box({0, 0, 100, 100}, Color::white());
    clip->addSubview(box({50, 50, 100, 100}, Color::rgb(0, 0, 255)));
    clip->setClipsToBounds(true);
    ui.window().addSubview(clip);
    auto noclip = box({0, 200, 100, 100}, Color::white());
    noclip->addSubview(box({50, 50, 100, 100}, Color::rgb(0, 0, 255)));
    ui.window().addSubview(noclip);
    auto round = box({200, 0, 100, 100}, Color::rgb(255, 0, 0));
    round->setCornerRadius(30);
    round->setBorderWidth(4);
    round->setBorderColor(Color::rgb(0, 255, 0));
    ui.window().addSubview(round);
    auto turned = box({200, 200, 100, 20}, Color::rgb(255, 0, 0));
    // The expectations below show the rotation turns about the view's centre (250, 210), not its
    // origin.
    turned->setTransform(pf::AffineTransform::rotation(float(M_PI / 2)));
    ui.window().addSubview(turned);

    auto img = ui.renderScreen();
    EXPECT_TRUE(near(at(img, 75, 75), 0, 0, 255));
    EXPECT_TRUE(near(at(img, 120, 120), 255, 255, 255));  // cut off
    // This child spans x 50..150 and y 250..350. The parent does not clip, so the part below y 300
    // still shows.
    EXPECT_TRUE(near(at(img, 120, 320), 0, 0, 255));      // not cut off
    EXPECT_TRUE(near(at(img, 202, 2), 255, 255, 255));    // outside the rounded corner
    EXPECT_TRUE(near(at(img, 250, 50), 255, 0, 0));
    EXPECT_TRUE(near(at(img, 250, 2), 0, 255, 0));    // border
    EXPECT_TRUE(near(at(img, 250, 170), 255, 0, 0));  // rotated upright: x 240..260, y 160..260
    // The point (220, 210) lay inside the unrotated 100 x 20 frame, which covered x 200..300 and y
    // 200..220. After the turn it is white.
    EXPECT_TRUE(near(at(img, 220, 210), 255, 255, 255));
    pf::Screen::main().statusBar().setHidden(false);
}

TEST(Render, PatternColourTilesItsImage) {
    pftest::UiDriver ui;
    // A 2 x 1 point tile: left red, right blue.
    const uint8_t px[] = {255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255,
                          255, 0, 0, 255, 255, 0, 0, 255, 0, 0, 255, 255, 0, 0, 255, 255};
    // There are 4 x 2 pixels at scale 2, which makes a tile of 2 x 1 points; the table holds 4
    // bytes per pixel, 32 in all.
    auto tile = Image::fromRGBA(4, 2, px, 2);
    auto v = box({0, 100, 10, 10}, Color::patternWithImage(tile));
    ui.window().addSubview(v);
    auto img = v->snapshot();
    EXPECT_TRUE(near(at(img, 0.5f, 0.5f), 255, 0, 0));
    EXPECT_TRUE(near(at(img, 1.5f, 0.5f), 0, 0, 255));
    // The tile repeats every 2 points across and every point down. x 4.5 wraps to 0.5 and y 3.5
    // wraps to 0.5, so this pixel reads red.
    EXPECT_TRUE(near(at(img, 4.5f, 3.5f), 255, 0, 0));
}

TEST(Render, SnapshotOfOneViewIgnoresItsPlace) {
    auto v = box({100, 100, 40, 30}, Color::rgb(0, 0, 255));
    v->setTransform(pf::AffineTransform::scale(3, 3));
    v->addSubview(box({20, 0, 20, 30}, Color::rgb(255, 0, 0)));
    // At scale 1 the image has exactly the view's bounds size. The frame origin (100, 100) and the
    // 3x scale transform play no part.
    auto img = v->snapshot(1);
    EXPECT_EQ(img->pixelWidth(), 40);
    EXPECT_EQ(img->pixelHeight(), 30);
    EXPECT_TRUE(near(img->pixelAt(5, 5), 0, 0, 255));
    // The red child covers x 20..40 of the view, so pixel 35 falls inside it.
    EXPECT_TRUE(near(img->pixelAt(35, 5), 255, 0, 0));
}

TEST(Render, DirtyAreaCoversWhatChanged) {
    pftest::UiDriver ui;
    auto v = box({10, 10, 20, 20}, Color::white());
    ui.window().addSubview(v);
    // Taking the dirty rect also clears it, so each later take sees only the changes made since.
    ui.window().takeDirtyRect();
    EXPECT_TRUE(ui.window().dirtyRect().isNull());
    v->setCenter({100, 100});
    // The old place and the new one.
    EXPECT_EQ(ui.window().takeDirtyRect(), Rect(10, 10, 100, 100));
    v->setBackgroundColor(Color::rgb(0, 255, 0));
    EXPECT_EQ(ui.window().takeDirtyRect(), Rect(90, 90, 20, 20));
    auto inner = box({5, 5, 4, 4}, Color::black());
    v->addSubview(inner);
    // The inner view sits at (5, 5) within v, which sits at (90, 90), giving a window rect of (95,
    // 95, 4, 4).
    EXPECT_EQ(ui.window().takeDirtyRect(), Rect(95, 95, 4, 4));
    inner->setNeedsDisplayInRect({1, 1, 2, 2});
    // The rect is given in inner's own coordinates: (1, 1) there is (96, 96) in the window.
    EXPECT_EQ(ui.window().takeDirtyRect(), Rect(96, 96, 2, 2));
    inner->setHidden(true);
    EXPECT_EQ(ui.window().takeDirtyRect(), Rect(95, 95, 4, 4));
    // Views outside a window leave no trace.
    auto loose = box({0, 0, 5, 5}, Color::black());
    loose->setCenter({50, 50});
    // Only dirtyRect is read here, without taking it, so the test shows the loose view's move
    // added nothing.
    EXPECT_TRUE(ui.window().dirtyRect().isNull());
    // Drawing only the dirty area leaves the rest as it was.
    auto ctx = pf::GraphicsContext::imageContext({320, 568}, 1, true);
    ui.window().render(*ctx, Rect(90, 90, 20, 20));
    auto img = ctx->makeImage();
    EXPECT_TRUE(near(img->pixelAt(92, 92), 0, 255, 0));
    EXPECT_TRUE(near(img->pixelAt(200, 300), 0, 0, 0));  // not drawn: still the empty black
}

TEST(Render, HostIsAskedForAFrameOnceUntilItDrawsOne) {
    pftest::UiDriver ui;
    int requests = 0;
    ui.window().setFrameRequestHandler([&] { ++requests; });
    // Starting a frame before the changes, so the count below covers only the requests they cause.
    ui.window().beginFrame();
    auto v = box({0, 0, 10, 10}, Color::white());
    ui.window().addSubview(v);
    v->setCenter({50, 50});
    v->setNeedsLayout();
    // The add, the move and the layout request all come before any frame is drawn, and they cost
    // only one request.
    EXPECT_EQ(requests, 1);
    // beginFrame returns the area to redraw: the view's old frame 0..10 joined with its new one
    // 45..55.
    EXPECT_EQ(ui.window().beginFrame(), Rect(0, 0, 55, 55));
    v->setAlpha(0.5f);
    // Once a frame has begun, the next change asks the host again.
    EXPECT_EQ(requests, 2);
}

TEST(Render, ShadowFallsOutsideTheBounds) {
    pftest::UiDriver ui;
    auto card = box({100, 100, 100, 60}, Color::white());
    card->setShadowOpacity(0.5f);
    card->setShadowOffset({0, 6});
    card->setShadowRadius(2);
    card->setCornerRadius(8);
    ui.window().addSubview(box({0, 80, 320, 200}, Color::rgb(200, 220, 255)));
    ui.window().addSubview(card);
    auto img = ui.renderScreen();
    // The card's bottom edge is at 160, and the offset of 6 with a radius of 2 reaches over y 163.
    auto below = at(img, 150, 163);  // under the card's bottom edge, in the shadow
    auto beside = at(img, 90, 130);
    // The backdrop's blue channel is 255, so a value under 200 shows the shadow darkened it.
    EXPECT_LT(below.b, 200);
    // The shadow's offset is vertical only and its radius is 2, so 10 points to the left the
    // backdrop is untouched.
    EXPECT_TRUE(near(beside, 200, 220, 255));
    EXPECT_TRUE(near(at(img, 150, 130), 255, 255, 255));  // the card itself stays white
    ui.window().takeDirtyRect();
    card->setShadowOpacity(0);
    Rect dirty = ui.window().takeDirtyRect();
    // Removing the shadow must mark the area it covered, which reaches at least 160 + 6 = 166.
    EXPECT_GE(dirty.maxY(), 166);
}
