// One tile of the detail screen's gallery strip: the shadow frame tight around the drawn
// picture, no second download for the same address, and the failure picture.
#include <gtest/gtest.h>

#include "media/JVInfoGalleryImageView.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/RunLoop.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/ui/UiDriver.h"
#include "support/runtime/Idle.h"

namespace {

struct TileTest : ::testing::Test {
    pftest::UiDriver ui;
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted_{server.caFile()};
    pf::Ref<JVInfoGalleryImageView> tile() {
        auto t = JVInfoGalleryImageView::loadFromNib();
        t->setFrame({0, 100, 320, 200});
        ui.window().addSubview(t);
        return t;
    }
    bool settle(const pf::Ref<JVInfoGalleryImageView>& t) {
        bool ok = pf::RunLoop::main().runUntil([&] { return !t->isLoading(); }, 10.0);
        ui.layout();
        return ok;
    }
};

// A square photo in the tile's 300 x 180 picture area is drawn 180 points square, and held at
// that at the screen's scale, whatever its own size.
TEST_F(TileTest, SquarePictureInAWideTileGetsATightShadow) {
    server.respond("/square.png", {.body = pf::Image::filled({1200, 1200}, 1, 200, 80, 40)->pngData()->toString(),
                                   .contentType = "image/png"});
    auto t = tile();
    t->setImageURL(server.url("/square.png"));
    ASSERT_TRUE(settle(t));
    ASSERT_TRUE(t->imageView()->image());
    EXPECT_EQ(t->imageView()->image()->pixelWidth(), 360);
    // The picture area is the tile less 10 points on each side: 300 x 180.
    const pf::Rect shadow = t->bgImageView()->frame();
    EXPECT_EQ(shadow, pf::Rect(160 - 90 - 5, 100 - 90 - 5, 190, 190));
    EXPECT_EQ(shadow, t->bgFrame());
    EXPECT_FALSE(t->bgImageView()->isHidden());
    EXPECT_TRUE(t->failedImageView()->isHidden());
    ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/JVInfoGalleryImageView-loaded.png");

    // The same address again: no second download.
    const size_t asked = server.requestsTo("/square.png").size();
    t->setImageURL(server.url("/square.png"));
    EXPECT_FALSE(t->download());
    pftest::runUntilIdle();
    EXPECT_EQ(server.requestsTo("/square.png").size(), asked);
}

TEST_F(TileTest, FailedDownloadShowsTheFailurePictureAndNoShadow) {
    server.respond("/gone.png", {.status = 404, .body = "no"});
    auto t = tile();
    t->setImageURL(server.url("/gone.png"));
    ASSERT_TRUE(settle(t));
    EXPECT_FALSE(t->failedImageView()->isHidden());
    EXPECT_TRUE(t->bgImageView()->isHidden());
    EXPECT_FALSE(t->indicatorView()->isAnimating());
    EXPECT_EQ(t->bgFrame(), pf::Rect());
    ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/JVInfoGalleryImageView-failed.png");
}

}  // namespace
