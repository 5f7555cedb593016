// The photo gallery against a test server: which pages exist, the position label, the half-width
// page rule, captions, turning with the device, and saving (progress, refused album, failures,
// a file kept under its final name only when complete, closing while a save runs).
#include <gtest/gtest.h>

#include "ui/ProgressOverlay.h"

#include <cstdlib>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "media/ZVGalleryViewController.h"
#include "pf/foundation/FileManager.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Application.h"
#include "pf/ui/PhotoAlbum.h"
#include "pf/ui/Screen.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/ui/UiDriver.h"
#include "support/ui/UiDriverAlerts.h"
#include "support/runtime/Idle.h"
#include "support/screens/DecodingGate.h"
#include "ui/StringAdditions.h"

namespace {

// A solid-colour PNG of the given size, returned as a byte string for a server response body.
std::string png(int w, int h, uint8_t r = 60, uint8_t g = 140, uint8_t b = 90) {
    return pf::Image::filled({float(w), float(h)}, 1, r, g, b)->pngData()->toString();
}
std::string screenPNG(const std::string& state) {
    return pftest::UiDriver::artifactsDir() + "/screens/ZVGalleryViewController-" + state + ".png";
}

// Data source backed by a plain vector; tests edit items before opening a gallery to change
// addresses, titles and captions, and an index past the end is not checked.
struct Pictures : ZVGalleryViewControllerDataSource {
    struct Item {
        std::string thumb, full;
        std::optional<std::string> title, caption;
    };
    std::vector<Item> items;
    uint32_t numberOfPhotosInGallery(pf::ViewController&) override { return uint32_t(items.size()); }
    std::string galleryUrlForPhotoAtIndex(pf::ViewController&, uint32_t i) override { return items[i].full; }
    std::string galleryUrlForThumbnailAtIndex(pf::ViewController&, uint32_t i) override { return items[i].thumb; }
    std::optional<std::string> galleryTitleForPhotoAtIndex(pf::ViewController&, uint32_t i) override {
        return items[i].title;
    }
    std::optional<std::string> galleryCaptionForPhotoAtIndex(pf::ViewController&, uint32_t i) override {
        return items[i].caption;
    }
};

// Records each URL the gallery reports as saved, so tests can count the delegate calls.
struct Saved : ZVGalleryViewControllerDelegate {
    std::vector<std::string> urls;
    void galleryUrlDidDownload(pf::ViewController&, const std::string& url) override { urls.push_back(url); }
};

struct GalleryTest : ::testing::Test {
    pftest::UiDriver ui;
    pftest::TestHttpServer server;
    // Declared after server, so the server's CA file exists when the trust is set up.
    const pftest::TrustedCa trusted_{server.caFile()};
    pf::Ref<pf::ViewController> host = pf::make<pf::ViewController>();
    std::shared_ptr<Pictures> pictures = std::make_shared<Pictures>();
    std::shared_ptr<Saved> saved = std::make_shared<Saved>();

    // Serves five pictures: a 300 x 200 thumbnail tinted by its index and a 600 x 400 full-size
    // image, and points item i at both.
    GalleryTest() {
        ui.window().setRootViewController(host);
        ui.window().makeKeyAndVisible();
        for (int i = 0; i < 5; ++i) {
            server.respond("/t/" + std::to_string(i) + ".png",
                           {.body = png(300, 200, 40 * i, 120, 200), .contentType = "image/png"});
            server.respond("/f/" + std::to_string(i) + ".png", {.body = png(600, 400), .contentType = "image/png"});
            pictures->items.push_back({server.url("/t/" + std::to_string(i) + ".png"),
                                       server.url("/f/" + std::to_string(i) + ".png"), std::nullopt, std::nullopt});
        }
    }
    // Puts back the portrait orientation, album access, open alerts and the HUD, which outlive the
    // fixture, so one test's state cannot leak into the next.
    ~GalleryTest() override {
        pf::Screen::main().setInterfaceOrientation(pf::InterfaceOrientation::Portrait);
        pf::Application::sharedApplication().setDeviceOrientation(pf::InterfaceOrientation::Portrait);
        pf::PhotoAlbum::setAccessAllowed(true);
        for (auto& a : pf::AlertView::visibleAlerts()) a->dismissWithClickedButtonIndex(0, false);
        ZVSimpleHUD::hideAnimated(false);
    }
    // The index and delegate are set before presenting, so the first layout already builds the
    // pages around that index.
    pf::Ref<ZVGalleryViewController> open(int64_t index) {
        auto gallery = ZVGalleryViewController::withDataSource(pictures);
        gallery->setCurrentIndex(index);
        gallery->setDelegate(saved);
        host->presentViewController(gallery, false);
        ui.layout();
        return gallery;
    }
    // photoViews has one slot per page, empty where no view is kept; this lists the indices that
    // hold a view.
    std::vector<int> pagesWithViews(const pf::Ref<ZVGalleryViewController>& g) {
        std::vector<int> out;
        for (size_t i = 0; i < g->photoViews().size(); ++i)
            if (g->photoViews()[i]) out.push_back(int(i));
        return out;
    }
    // Every page's picture (or failure) shows: downloaded, decoded, its spinner stopped.
    bool loaded(const pf::Ref<ZVGalleryViewController>& g) {
        // Gives up after 10 seconds and returns false then, which the callers turn into a failed
        // assertion.
        return pf::RunLoop::main().runUntil(
            [&] {
                for (const auto& p : g->photoViews())
                    if (p && (p->download() || p->indicatorView()->isAnimating())) return false;
                return true;
            },
            10.0);
    }
    std::vector<std::string> hudTexts() {
        std::vector<std::string> texts;
        auto hud = ZVSimpleHUD::currentHUD();
        if (!hud || hud->isHidden()) return texts;
        // Walks the HUD's whole view tree, keeping the non-empty text of each view that is not
        // itself hidden.
        std::function<void(const pf::Ref<pf::View>&)> walk = [&](const pf::Ref<pf::View>& v) {
            if (auto t = pftest::UiDriver::textOf(*v); !t.empty() && !v->isHidden()) texts.push_back(t);
            for (const auto& s : v->subviews()) walk(s);
        };
        walk(hud);
        return texts;
    }
    bool hudShows(const std::string& text) {
        auto t = hudTexts();
        return std::find(t.begin(), t.end(), text) != t.end();
    }
};

TEST_F(GalleryTest, FivePicturesAtIndexTwoKeepOnlyTheNeighbours) {
    auto gallery = open(2);
    // Index 2 keeps views only for itself and its two neighbours, and the label counts from one.
    EXPECT_EQ(pagesWithViews(gallery), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(gallery->naviLabel()->text(), "3/5");
    EXPECT_TRUE(ui.isVisible(gallery->naviLabel()));
    // One 320-point-wide page per picture on the 320 x 568 screen; page 2 starts at 2 × 320 = 640.
    EXPECT_EQ(gallery->scrollView()->contentSize(), pf::Size(320 * 5, 568));
    EXPECT_EQ(gallery->scrollView()->contentOffset(), pf::Point(640, 0));
    EXPECT_TRUE(gallery->captionView()->isHidden()) << "no titles, no captions";
    ASSERT_TRUE(loaded(gallery));
    EXPECT_TRUE(gallery->photoViews()[2]->image());
    ui.advance(0.1);
    pftest::writeScreenPNG(screenPNG("portrait"));

    // Moving to the last page gives page 1's view back and reuses it for page 4.
    gallery->scrollView()->setContentOffset({320 * 4, 0});
    EXPECT_EQ(pagesWithViews(gallery), (std::vector<int>{3, 4}));
    EXPECT_EQ(gallery->naviLabel()->text(), "5/5");
    EXPECT_EQ(gallery->reusablePhotoViewCount(), 1u);
}

TEST_F(GalleryTest, APageChangesPastHalfAWidth) {
    auto gallery = open(0);
    const struct {
        float x;
        int64_t page;
    } cases[] = {{0.5f, 0}, {160, 0}, {161, 1}, {320, 1}, {480, 1}, {481, 2}, {1280, 4}, {1280 + 200, 4}};
    for (const auto& c : cases) {
        gallery->scrollView()->setContentOffset({c.x, 0});
        EXPECT_EQ(gallery->currentIndex(), c.page) << c.x;
    }
}

TEST_F(GalleryTest, OnePictureHidesThePositionAndCaptionsFollowThePage) {
    // A single preview gallery has one photo, so the position label is hidden.
    auto one = ZVGalleryViewController::withPreviewURL(pictures->items[0].thumb, pictures->items[0].full);
    host->presentViewController(one, false);
    ui.layout();
    EXPECT_TRUE(one->naviLabel()->isHidden());
    EXPECT_EQ(one->numberOfPhotos(), 1u);
    one->dismissViewController(false);

    // Empty strings count as no text, so page 0 hides the caption area just as missing ones do.
    pictures->items[0].title = "";
    pictures->items[0].caption = "";
    pictures->items[1].title = "第二张";
    std::string longCaption;
    for (int i = 0; i < 12; ++i) longCaption += "这是一段很长的图片说明文字，用来试一试说明区域能不能滚动。";
    pictures->items[1].caption = longCaption;
    auto gallery = open(0);
    EXPECT_TRUE(gallery->captionView()->isHidden()) << "empty texts hide the area";
    gallery->scrollView()->setContentOffset({320, 0});
    EXPECT_FALSE(gallery->captionView()->isHidden());
    EXPECT_EQ(gallery->titleLabel()->text(), "第二张");
    // In portrait the caption area is 130 points tall at the bottom of the 568-point screen, its
    // scroll area inset 10 points at the sides and 40 from its top, 80 tall.
    EXPECT_EQ(gallery->captionView()->frame(), pf::Rect(0, 568 - 130, 320, 130));
    EXPECT_EQ(gallery->captionScrollView()->pf::View::frame(), pf::Rect(10, 40, 300, 80));
    EXPECT_GT(gallery->captionScrollView()->contentSize().height, 80) << "a long caption scrolls inside the area";
    EXPECT_EQ(gallery->captionLabel()->frame().size.width, 300);
    ui.advance(0.1);
    pftest::writeScreenPNG(screenPNG("caption"));
}

TEST_F(GalleryTest, TurningResetsZoomAndLaysOutLandscape) {
    pictures->items[2].title = "横过来看";
    pictures->items[2].caption = "说明文字";
    auto gallery = open(2);
    ASSERT_TRUE(loaded(gallery));
    auto page = gallery->photoViews()[2];
    // A zoomed page, so the test can see the zoom reset when the device turns.
    page->scrollView()->setZoomScale(3.0f);
    ASSERT_TRUE(pf::Application::sharedApplication().setDeviceOrientation(pf::InterfaceOrientation::LandscapeLeft));
    EXPECT_EQ(page->scrollView()->zoomScale(), 1.0f) << "zoom reset before the turn";
    EXPECT_TRUE(gallery->isRotating());
    ui.advance(pf::Application::kRotationDuration + 0.05);
    EXPECT_FALSE(gallery->isRotating());
    EXPECT_EQ(gallery->view()->bounds().size, pf::Size(568, 320));
    // In landscape the caption area shrinks to 90 points and its scroll area to 40 points tall,
    // while widths follow the 568-point screen.
    EXPECT_EQ(gallery->captionView()->frame(), pf::Rect(0, 320 - 90, 568, 90));
    EXPECT_EQ(gallery->captionScrollView()->pf::View::frame(), pf::Rect(10, 40, 548, 40));
    EXPECT_EQ(gallery->naviBar()->frame(), pf::Rect(0, 0, 568, 64));
    // The page and the offset move to 2 × 568, keeping the same picture in view.
    EXPECT_EQ(page->frame(), pf::Rect(2 * 568, 0, 568, 320));
    EXPECT_EQ(gallery->scrollView()->contentOffset(), pf::Point(2 * 568, 0));
    EXPECT_EQ(gallery->currentIndex(), 2) << "scrolling while turning changes no page";
    pftest::writeScreenPNG(screenPNG("landscape"));
}

TEST_F(GalleryTest, SavingShowsProgressThenSuccessAndTellsTheDelegate) {
    auto gallery = open(1);
    ASSERT_TRUE(loaded(gallery));
    auto before = pf::PhotoAlbum::imagePaths().size();
    // Removing the cached copy, named by the MD5 of the full-size URL under the sandbox temp path,
    // forces a real download.
    pf::FileManager::remove(ZVSandbox::tmpPath() + *Additions::MD5(pictures->items[1].full));  // a fresh download
    // The half-second delay keeps the save running long enough to see its progress HUD.
    server.respond("/f/1.png", {.body = png(600, 400), .contentType = "image/png", .delay = 0.5});
    gallery->download();
    ui.advance(0.1);
    EXPECT_TRUE(hudShows("图片保存中...")) << ::testing::PrintToString(hudTexts());
    ui.advance(ProgressOverlay::kFadeDuration);  // the box as it stays, not halfway faded in
    pftest::writeScreenPNG(screenPNG("saving"));
    // The save is over when saveDownload is empty and the HUD shows the success text.
    ASSERT_TRUE(
        pf::RunLoop::main().runUntil([&] { return !gallery->saveDownload() && hudShows("图片保存成功"); }, 10.0))
        << ::testing::PrintToString(hudTexts());
    EXPECT_EQ(pf::PhotoAlbum::imagePaths().size(), before + 1);
    ASSERT_EQ(saved->urls.size(), 1u);
    // The delegate gets a file URL of the cached copy, not the server address.
    EXPECT_EQ(saved->urls[0], "file://" + ZVSandbox::tmpPath() + *Additions::MD5(pictures->items[1].full));
}

TEST_F(GalleryTest, SaveFailuresAndTheRefusedAlbum) {
    auto gallery = open(0);
    // Refused album: the alert with the settings hint.
    pf::PhotoAlbum::setAccessAllowed(false);
    gallery->download();
    ASSERT_TRUE(pf::RunLoop::main().runUntil([] { return pftest::visibleAlert() != nullptr; }, 10.0));
    EXPECT_EQ(pftest::visibleAlert()->message(), "图片保存失败, 你需要到设置>隐私>照片中去设置图片的访问权限");
    pftest::pressAlertButton(ui, "确定");
    pf::PhotoAlbum::setAccessAllowed(true);

    // A broken download: "下载失败" with the hint.
    server.respond("/f/1.png", {.status = 500, .body = "down"});
    gallery->scrollView()->setContentOffset({320, 0});
    gallery->download();
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return hudShows("下载失败"); }, 10.0));
    EXPECT_TRUE(hudShows("请稍后再试"));

    // Not a picture: saving fails.
    server.respond("/f/2.png", {.body = "not a picture", .contentType = "image/png"});
    gallery->scrollView()->setContentOffset({640, 0});
    gallery->download();
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return hudShows("图片保存失败"); }, 10.0));

    // No full-size address: nothing is asked for.
    pictures->items[3].full = "";
    gallery->scrollView()->setContentOffset({960, 0});
    auto fullRequests = [&] {
        size_t n = 0;
        for (int i = 0; i < 5; ++i) n += server.requestsTo("/f/" + std::to_string(i) + ".png").size();
        return n;
    };
    size_t requests = fullRequests();
    gallery->download();
    EXPECT_TRUE(hudShows("下载失败"));
    EXPECT_FALSE(hudShows("请稍后再试"));
    EXPECT_FALSE(gallery->saveDownload());
    pftest::runUntilIdle();
    EXPECT_EQ(fullRequests(), requests);
}

TEST_F(GalleryTest, OnlyACompleteFileCountsAsDownloaded) {
    auto gallery = open(4);
    const std::string path = ZVSandbox::tmpPath() + *Additions::MD5(pictures->items[4].full);
    pf::FileManager::remove(path);
    // A save cut short leaves no file under the final name...
    server.respond("/f/4.png", {.body = png(600, 400), .contentType = "image/png", .cutAfter = 100});
    gallery->download();
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return !gallery->saveDownload(); }, 10.0));
    // An incomplete download leaves no file under the final name and no delegate call.
    EXPECT_FALSE(pf::FileManager::exists(path));
    EXPECT_TRUE(saved->urls.empty());
    // ...and a complete one is used again without a request.
    server.respond("/f/4.png", {.body = png(600, 400), .contentType = "image/png"});
    gallery->download();
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return !gallery->saveDownload(); }, 10.0));
    EXPECT_TRUE(pf::FileManager::exists(path));
    server.clearRequests();
    // With the complete file in place, the next save reads it and sends no request, yet still
    // tells the delegate, making two calls in all.
    gallery->download();
    ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return !gallery->saveDownload(); }, 10.0));
    EXPECT_EQ(server.requestsTo("/f/4.png").size(), 0u);
    EXPECT_EQ(saved->urls.size(), 2u);
}

// Closing the save HUD stops the save: no picture reaches the album, nobody is told of one,
// and no later HUD announces it.
TEST_F(GalleryTest, ClosingTheSaveHudCancelsTheSave) {
    auto gallery = open(2);
    ASSERT_TRUE(loaded(gallery));
    const auto before = pf::PhotoAlbum::imagePaths().size();
    pf::FileManager::remove(ZVSandbox::tmpPath() + *Additions::MD5(pictures->items[2].full));
    server.respond("/f/2.png", {.body = png(600, 400), .contentType = "image/png", .delay = 0.5});
    gallery->download();
    ui.advance(ProgressOverlay::kFadeDuration);
    auto hud = ZVSimpleHUD::currentHUD();
    ASSERT_TRUE(hud);
    ASSERT_TRUE(gallery->saveDownload());
    // Tapping the HUD's button ends the save at once: saveDownload is empty right after the tap.
    ASSERT_TRUE(ui.tap(hud->button()));
    EXPECT_FALSE(gallery->saveDownload());
    pftest::runUntilIdle();  // nothing is in flight any more: the answer goes nowhere
    EXPECT_EQ(pf::PhotoAlbum::imagePaths().size(), before);
    EXPECT_TRUE(saved->urls.empty());
    EXPECT_FALSE(hudShows("图片保存成功"));
    // Saving again works.
    gallery->download();
    ASSERT_TRUE(
        pf::RunLoop::main().runUntil([&] { return !gallery->saveDownload() && hudShows("图片保存成功"); }, 10.0));
    EXPECT_EQ(pf::PhotoAlbum::imagePaths().size(), before + 1);
}

TEST_F(GalleryTest, ClosingDuringASaveCallsNothing) {
    server.respond("/f/0.png", {.body = png(600, 400), .contentType = "image/png", .delay = 0.3});
    {
        auto gallery = open(0);
        gallery->download();
        ASSERT_TRUE(gallery->saveDownload());
        // Closing while the 0.3-second delayed response is pending; the 0.6-second advance covers
        // both that delay and the dismissal.
        gallery->close();
        ui.advance(0.6);
        EXPECT_FALSE(host->presentedViewController());
    }
    // The gallery is gone; the answer arrives into nothing.
    pftest::runUntilIdle();
    // After the gallery is released, the late response neither calls the delegate nor shows the
    // success text.
    EXPECT_TRUE(saved->urls.empty());
    EXPECT_FALSE(hudShows("图片保存成功"));
}

// The downloaded picture is decoded for the album off the main thread, the HUD turning
// meanwhile; once downloaded it is the album's even when the gallery closes before the decode,
// and only the outcome needs the gallery.
TEST_F(GalleryTest, ADownloadedSaveReachesTheAlbumOffTheMainThreadEvenIfTheGalleryCloses) {
    const auto before = pf::PhotoAlbum::imagePaths().size();
    {
        auto gallery = open(3);
        ASSERT_TRUE(loaded(gallery));
        // Held while the gallery is open, so the album must not gain the picture before it is
        // released at the end of the block.
        pftest::DecodingGate gate;
        gallery->download();
        ASSERT_TRUE(pf::RunLoop::main().runUntil([&] { return !gallery->saveDownload(); }, 10.0));
        // Runs the main loop's pending work so the delegate call lands while the HUD still turns.
        while (pf::RunLoop::main().runPending()) {
        }
        EXPECT_EQ(saved->urls.size(), 1u);
        EXPECT_TRUE(hudShows("图片保存中...")) << ::testing::PrintToString(hudTexts());
        EXPECT_EQ(pf::PhotoAlbum::imagePaths().size(), before) << "decoded before the decoding queue was free";
        gallery->close();
        ui.advance(0.6);
    }
    pftest::runUntilIdle();
    // Once the block has ended and the loop is idle, the picture reaches the album although the
    // gallery is gone, and no success text is shown for it.
    EXPECT_EQ(pf::PhotoAlbum::imagePaths().size(), before + 1);
    EXPECT_FALSE(hudShows("图片保存成功"));
}

TEST_F(GalleryTest, AnEmptyPageAddressShowsTheFailurePictureWithoutARequest) {
    // An empty thumbnail address shows the failure picture at once, with no download started.
    pictures->items[0].thumb = "";
    auto gallery = open(0);
    auto page = gallery->photoViews()[0];
    EXPECT_FALSE(page->failedImageView()->isHidden());
    EXPECT_FALSE(page->download());
    server.respond("/t/1.png", {.status = 404, .body = "gone"});
    pictures->items[1].thumb = server.url("/t/1-missing.png");
    // Moving to page 1, whose address fails, shows its failure picture once loading settles.
    gallery->scrollView()->setContentOffset({320, 0});
    ASSERT_TRUE(loaded(gallery));
    EXPECT_FALSE(gallery->photoViews()[1]->failedImageView()->isHidden());
    ui.advance(0.1);
    pftest::writeScreenPNG(screenPNG("failed"));
}

}  // namespace
