// The full-screen image viewer against a test server: where the picture ends for each shape,
// growing into place, the failure picture, closing (the download cancelled, the old key window
// back), and the full-size button reaching the delegate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/HTTPDownloadTask.h"
#include "api/PictureLimits.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/RunLoop.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/ui/UiDriver.h"
#include "support/ui/UiDriverAlerts.h"
#include "support/runtime/Idle.h"
#include "ui/JVFullscreenImageViewer.h"

namespace {

std::string png(int w, int h) {
    auto image = pf::Image::filled({float(w), float(h)}, 1, 40, 120, 200);
    return image->pngData()->toString();
}

struct Delegate : JVFullscreenImageViewerDelegate {
    std::vector<std::string> asked;
    void originalImageButtonPressedWithUrl(const pf::Url& url) override { asked.push_back(url.absoluteString()); }
};

struct ViewerTest : ::testing::Test {
    pftest::UiDriver ui;
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted_{server.caFile()};
    std::shared_ptr<Delegate> delegateRef = std::make_shared<Delegate>();
    Delegate& delegate = *delegateRef;
    std::vector<pf::Ref<JVFullscreenImageViewer>> opened_;

    ViewerTest() { ui.window().makeKeyAndVisible(); }
    ~ViewerTest() override {
        // A viewer left open keeps its window over the next test's screens in this process.
        for (const auto& viewer : opened_) viewer->hide();
    }

    pf::Ref<JVFullscreenImageViewer> open(const std::string& path) {
        auto viewer = JVFullscreenImageViewer::loadFromNib();
        viewer->setDelegate(delegateRef);
        viewer->setPreviewImageUrl(server.url(path));
        viewer->setOriginalImageUrl("https://img.example/full/1.jpg");
        viewer->show();
        opened_.push_back(viewer);
        return viewer;
    }
    // Real time for the download and the decode (the spinner turns until the picture or the
    // failure shows), then the clock for the animation.
    bool arrive(const pf::Ref<JVFullscreenImageViewer>& viewer) {
        bool done = settle(viewer);
        ui.advance(JVFullscreenImageViewer::kGrowDuration + 0.05);
        return done;
    }
    static bool settle(const pf::Ref<JVFullscreenImageViewer>& viewer) {
        return pf::RunLoop::main().runUntil(
            [&] { return !viewer->downloadTask() && !viewer->indicator()->isAnimating(); }, 10.0);
    }
};

TEST_F(ViewerTest, PictureEndsAspectFitAndCentred) {
    // The picture view is the screen less the 44-point bar: 320 x 524.
    const struct {
        int w, h;
        pf::Rect dest;
    } cases[] = {
        {100, 100, pf::Rect(0, 262 - 160, 320, 320)},       // square: as wide as the view
        {200, 100, pf::Rect(0, 262 - 80, 320, 160)},        // wide
        {100, 1000, pf::Rect(160 - 26.2f, 0, 52.4f, 524)},  // tall: as high as the view
    };
    for (const auto& c : cases) {
        std::string path = "/p/" + std::to_string(c.w) + "x" + std::to_string(c.h) + ".png";
        server.respond(path, {.body = png(c.w, c.h), .contentType = "image/png"});
        auto viewer = open(path);
        ASSERT_TRUE(arrive(viewer));
        pf::Rect f = viewer->imageView()->frame();
        EXPECT_NEAR(f.origin.x, c.dest.origin.x, 0.1) << path;
        EXPECT_NEAR(f.origin.y, c.dest.origin.y, 0.1) << path;
        EXPECT_NEAR(f.size.width, c.dest.size.width, 0.1) << path;
        EXPECT_NEAR(f.size.height, c.dest.size.height, 0.1) << path;
        EXPECT_EQ(viewer->destFrame(), f);
        viewer->hide();
        ui.advance(0.2);
    }
}

TEST_F(ViewerTest, GrowsFromTwentyPointsWideAtTheCentre) {
    server.respond("/p/wide.png", {.body = png(300, 150), .contentType = "image/png"});
    auto viewer = open("/p/wide.png");
    ASSERT_TRUE(settle(viewer));
    ui.advance(0.0);
    pf::Rect start = viewer->imageView()->presentationFrame();
    EXPECT_NEAR(start.size.width, 20, 0.5);
    EXPECT_NEAR(start.size.height, 10, 0.5);
    ui.advance(0.15);
    float halfway = viewer->imageView()->presentationFrame().size.width;
    EXPECT_GT(halfway, 20);
    EXPECT_LT(halfway, 320);
    ui.advance(0.2);
    pftest::writeScreenPNG(pftest::UiDriver::artifactsDir() + "/screens/JVFullscreenImageViewer-grown.png");
    EXPECT_TRUE(viewer->window()->isKeyWindow());
}

TEST_F(ViewerTest, FailedDownloadShowsTheFailurePictureAndKeepsTheButton) {
    server.respond("/p/missing.png", {.status = 404, .body = "no"});
    auto viewer = open("/p/missing.png");
    ASSERT_TRUE(arrive(viewer));
    EXPECT_FALSE(viewer->failedImageView()->isHidden());
    EXPECT_FALSE(viewer->indicator()->isAnimating());
    pftest::writeScreenPNG(pftest::UiDriver::artifactsDir() + "/screens/JVFullscreenImageViewer-failed.png");
    // The button still asks for the full-size picture, and closes the viewer.
    ASSERT_TRUE(pftest::tapOnScreen(ui, viewer->bigButton()));
    EXPECT_EQ(delegate.asked, std::vector<std::string>{"https://img.example/full/1.jpg"});
    ui.advance(0.2);
    EXPECT_FALSE(viewer->window());
    EXPECT_TRUE(ui.window().isKeyWindow());
}

// A drawing is not a picture from outside, whatever its type says: the failure picture shows.
TEST_F(ViewerTest, ADrawingSentAsAPictureFails) {
    server.respond("/p/drawing.png", {.body = "<svg xmlns='http://www.w3.org/2000/svg' width='100' height='100'>"
                                              "<rect width='100' height='100' fill='#c00'/></svg>",
                                      .contentType = "image/png"});
    auto viewer = open("/p/drawing.png");
    ASSERT_TRUE(arrive(viewer));
    EXPECT_FALSE(viewer->failedImageView()->isHidden());
    EXPECT_FALSE(viewer->imageView()->image());
}

// A picture that never ends fails alone: its transfer is cut at every picture's limit, the
// failure picture shows, nothing of it stays in the image cache, and the next picture opens.
TEST_F(ViewerTest, AnEndlessPictureFailsAloneAndKeepsNothing) {
    server.respond("/p/endless.png", {.body = png(100, 100), .contentType = "image/png", .endless = true});
    server.respond("/p/next.png", {.body = png(100, 50), .contentType = "image/png"});
    auto viewer = open("/p/endless.png");
    ASSERT_TRUE(arrive(viewer));
    EXPECT_FALSE(viewer->failedImageView()->isHidden());
    EXPECT_FALSE(viewer->imageView()->image());
    EXPECT_TRUE(server.waitForEndlessBodiesCut(server.requestsTo("/p/endless.png").size()));
    EXPECT_LT(server.endlessBytesSent(), PictureLimits::kMaxBytes + pftest::TestHttpServer::kBytesInFlight);
    const std::string name = HTTPDownloadTask::uniqueFileNameWithUrl(server.url("/p/endless.png"));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ZVSandbox::libCachePath() + "/ImageCache", ec)) {
        EXPECT_NE(entry.path().filename().string().rfind(name, 0), 0u) << "left behind: " << entry.path();
        EXPECT_LE(int64_t(entry.file_size(ec)), PictureLimits::kMaxBytes) << entry.path();
    }
    viewer->hide();
    ui.advance(0.2);

    auto next = open("/p/next.png");
    ASSERT_TRUE(arrive(next));
    EXPECT_TRUE(next->failedImageView()->isHidden());
    ASSERT_TRUE(next->imageView()->image());
    EXPECT_EQ(next->imageView()->image()->pixelWidth(), 100);
    next->hide();
    ui.advance(0.2);
}

TEST_F(ViewerTest, ATapElsewhereOnlyCloses) {
    server.respond("/p/a.png", {.body = png(100, 100), .contentType = "image/png"});
    auto viewer = open("/p/a.png");
    ASSERT_TRUE(arrive(viewer));
    auto window = viewer->window();
    pf::Window::screenTouchDown(1, {160, 100});
    ui.advance(0.05);
    pf::Window::screenTouchUp(1, {160, 100});
    ui.advance(0.5);
    EXPECT_TRUE(delegate.asked.empty());
    EXPECT_FALSE(viewer->window());
    EXPECT_TRUE(window->isHidden());
    EXPECT_TRUE(ui.window().isKeyWindow()) << "the old key window is key again";
}

TEST_F(ViewerTest, ClosingWhileDownloadingCancelsIt) {
    server.respond("/p/slow.png", {.body = png(50, 50), .contentType = "image/png", .delay = 0.5});
    auto viewer = open("/p/slow.png");
    ASSERT_TRUE(viewer->downloadTask());
    viewer->hide();
    EXPECT_FALSE(viewer->downloadTask());
    pftest::runUntilIdle();
    ui.advance(0.3);
    EXPECT_FALSE(viewer->imageView()->image()) << "no result arrives after closing";
}

TEST_F(ViewerTest, SecondShowOrEmptyUrlOnlyHides) {
    auto empty = JVFullscreenImageViewer::loadFromNib();
    empty->show();
    EXPECT_FALSE(empty->isVisible());
    EXPECT_FALSE(empty->downloadTask());
    ui.advance(0.2);
    EXPECT_FALSE(empty->window());

    server.respond("/p/b.png", {.body = png(10, 10), .contentType = "image/png", .delay = 0.3});
    auto viewer = open("/p/b.png");
    EXPECT_TRUE(viewer->isVisible());
    viewer->show();  // a second show closes
    EXPECT_FALSE(viewer->downloadTask());
    ui.advance(0.2);
    EXPECT_FALSE(viewer->window());
}

}  // namespace
