// The home banner: the pages with their copies, the start on the first banner, timer paging
// through the copy and back, dragging before the first banner, taps with their positions, one
// banner and none, the dots' widths, and a strip that stops for good once taken off the screen.
#include <gtest/gtest.h>

#include "app/screens/JVAdBannerView.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Screen.h"
#include "support/base/TempDir.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/runtime/ManualClockFixture.h"
#include "support/app/Screenshots.h"
#include "support/ui/UiDriver.h"
#include "ui/ScreenServices.h"
#include "ui/WebImageManager.h"

namespace {

// Records each delegate callback as the banner's id, "@" and the sequence, so a test compares all
// taps as one list of strings, such as "C@3" for banner C tapped on page 3.
class Taps : public JVAdBannerViewDelegate {
public:
    void bannerClicked(const pf::Ref<InfoBanner>& banner, int32_t sequence) override {
        taps.push_back(banner->infoId() + "@" + std::to_string(sequence));
    }
    std::vector<std::string> taps;
};

// Makes one InfoBanner per id, in the given order, with the text "横幅" followed by the id; the
// caption test expects "横幅A" from it.
std::vector<pf::Ref<InfoBanner>> banners(const std::vector<std::string>& ids) {
    std::vector<pf::Ref<InfoBanner>> out;
    for (const std::string& id : ids) {
        auto b = pf::make<InfoBanner>();
        b->setInfoId(id);
        b->setBannerText(std::string("横幅") + id);
        out.push_back(b);
    }
    return out;
}

std::vector<pf::Ref<InfoBanner>> banners(std::initializer_list<const char*> ids) {
    return banners(std::vector<std::string>(ids.begin(), ids.end()));
}

// Lists the ids of the view's pages in scroll order, copies included.
std::vector<std::string> ids(const JVAdBannerView& view) {
    std::vector<std::string> out;
    for (const auto& b : view.bannerItems()) out.push_back(b->infoId());
    return out;
}

// A strip 320 wide and 135 high at y 64 in the driver's window, with the recorder set as its
// delegate before it is added and laid out. The default isAuto of true is what the timer tests
// rely on.
struct Strip {
    pftest::UiDriver ui;
    std::shared_ptr<Taps> taps = std::make_shared<Taps>();
    pf::Ref<JVAdBannerView> view;
    explicit Strip(std::initializer_list<const char*> items, bool isAuto = true) {
        view = JVAdBannerView::create({0, 64, 320, 135}, banners(items), isAuto);
        view->setDelegate(taps);
        ui.window().addSubview(view);
        ui.layout();
    }
    // Pages are 320 wide here, so offset 320 is page 1 and 960 is page 3.
    float offset() const { return view->bannerScrollView()->contentOffset().x; }
    // One timer step with its 0.3 s page animation.
    void step() { ui.advance(JVAdBannerView::kPagingInterval + 0.5); }
};

}  // namespace

// Three banners give five pages, with the last copied before the first and the first after the
// last: C A B C A. The strip starts on page 1 (A, dot 0), at offset 320 of a 1600-wide content.
TEST(HomeBanner, PagesCopiesAndStart) {
    Strip s({"A", "B", "C"});
    EXPECT_EQ(ids(*s.view), (std::vector<std::string>{"C", "A", "B", "C", "A"}));
    EXPECT_EQ(s.view->currentItemPage(), 1);
    EXPECT_EQ(s.view->bannerPageControl()->currentPage(), 0);
    EXPECT_FLOAT_EQ(s.offset(), 320);
    EXPECT_EQ(s.view->bannerScrollView()->contentSize().width, 5 * 320);
    EXPECT_TRUE(s.view->bannerTimer() && s.view->bannerTimer()->isValid());
}

TEST(HomeBanner, TimerPagesThroughTheCopyBackToTheFirst) {
    Strip s({"A", "B", "C"});
    // Each step turns one page: 1 to 2 (B, dot 1), then 2 to 3 (C, dot 2), then onto the copy of
    // A, which puts the strip back on page 1 with dot 0 and offset 320.
    const struct { int page, dot; } steps[] = {{2, 1}, {3, 2}, {1, 0}};
    for (const auto& expected : steps) {
        s.step();
        EXPECT_EQ(s.view->currentItemPage(), expected.page);
        EXPECT_EQ(s.view->bannerPageControl()->currentPage(), expected.dot);
    }
    EXPECT_FLOAT_EQ(s.offset(), 320);
}

TEST(HomeBanner, DraggingBeforeTheFirstLandsOnTheLast) {
    Strip s({"A", "B", "C"});
    // Offset 0 is the leading copy of C, and setting it moves the strip to the real C on page 3,
    // at 3 × 320 = 960.
    s.view->bannerScrollView()->setContentOffset({0, 0});
    EXPECT_FLOAT_EQ(s.offset(), 3 * 320);
    EXPECT_EQ(s.view->currentItemPage(), 3);
    EXPECT_EQ(s.view->bannerPageControl()->currentPage(), 2);
    // A tap now reports C at its position.
    ASSERT_TRUE(s.ui.tap(s.view->bannerScrollView()));
    // The sequence reported is the page index, not the dot: C is on page 3 but on dot 2.
    EXPECT_EQ(s.taps->taps, (std::vector<std::string>{"C@3"}));
}

TEST(HomeBanner, DragPausesThePagingAndTheEndStartsItAgain) {
    Strip s({"A", "B"});
    // A leftward drag of 190 points, in 0.3 s and 6 moves, turns from A on page 1 to B on page 2.
    s.ui.drag({250, 130}, {60, 130}, 0.3, 6);
    s.ui.advance(1.0);
    EXPECT_EQ(s.view->currentItemPage(), 2);
    // Once the drag has ended, the next firing is no later than one interval from now, with 0.01 s
    // of slack. The next step then goes to the copy of A, and the strip lands on page 1.
    const double fire = s.view->bannerTimer()->fireDate().secondsSince1970;
    EXPECT_LT(fire, s.ui.clock().now().secondsSince1970 + JVAdBannerView::kPagingInterval + 0.01);
    s.step();
    EXPECT_EQ(s.view->currentItemPage(), 1);
}

TEST(HomeBanner, OneBannerAndNone) {
    Strip one({"A"});
    EXPECT_TRUE(one.view->isOnlyOneBanner());
    // A single banner gets no dots and no timer. Its tap still reports sequence 1, the page of the
    // banner itself.
    EXPECT_FALSE(one.view->bannerPageControl());
    EXPECT_FALSE(one.view->bannerTimer());
    ASSERT_TRUE(one.ui.tap(one.view));
    EXPECT_EQ(one.taps->taps, (std::vector<std::string>{"A@1"}));

    Strip none({});
    // With no banners the view adds nothing, so a tap where the strip stands reaches no delegate.
    EXPECT_TRUE(none.view->subviews().empty());
    EXPECT_FALSE(none.view->bannerTimer());
    none.ui.tapAt({160, 130});
    EXPECT_TRUE(none.taps->taps.empty());
}

TEST(HomeBanner, DotsByCount) {
    for (int n : {2, 5}) {
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i) names.push_back(std::string(1, char('A' + i)));
        // With isAuto false, neither two nor five banners start a timer.
        auto view = JVAdBannerView::create({0, 0, 320, 135}, banners(names), false);
        auto dots = view->bannerPageControl();
        EXPECT_EQ(dots->numberOfPages(), n);
        EXPECT_EQ(dots->subviews().size(), size_t(n));
        // The row of n dots 8 points apart, centred under the strip at the dots' height.
        const float side = dots->onImage()->size().width;
        // With n = 5 the row is 5 dot widths plus 4 × 8 = 32 points of gaps. Its centre x of 160
        // is half of the 320-wide strip.
        EXPECT_FLOAT_EQ(dots->frame().size.width, float(n) * side + float(n - 1) * 8) << n;
        EXPECT_FLOAT_EQ(dots->center().x, 160) << n;
        EXPECT_NEAR(dots->center().y, 121, 3) << n;
        EXPECT_FALSE(view->bannerTimer());
    }
}

TEST(HomeBanner, AStripTakenOffTheScreenNeverPagesAgain) {
    Strip s({"A", "B", "C"});
    // Holding the old strip keeps it alive after it leaves the window, so its state can still be
    // read.
    auto old = s.view;
    auto replacement = JVAdBannerView::create({0, 64, 320, 135}, banners({"X", "Y"}), true);
    old->removeFromSuperview();
    s.ui.window().addSubview(replacement);
    // Removal from the window alone clears its timer.
    EXPECT_FALSE(old->bannerTimer());
    for (int i = 0; i < 3; ++i) s.step();
    // Three steps later the removed strip still shows page 1 at offset 320. The replacement's page
    // is only checked to be other than 0.
    EXPECT_EQ(old->currentItemPage(), 1);
    EXPECT_FLOAT_EQ(old->bannerScrollView()->contentOffset().x, 320);
    EXPECT_NE(replacement->currentItemPage(), 0);
}

TEST(HomeBanner, CaptionStripNamesTheType) {
    auto items = banners({"A", "B"});
    // Type 24 shows the caption "视频" with its icon, and the text starts at x 46. Type 0 removes
    // the icon, and the text moves to x 7.
    items[0]->setInfoType(24);
    items[1]->setInfoType(0);
    auto view = JVAdBannerView::create({0, 0, 320, 135}, items, false);
    view->initialBottomLabel();
    view->reloadBannerBottomText();
    EXPECT_EQ(view->labelType()->text(), "视频");
    EXPECT_EQ(view->labelInfo()->text(), "横幅A");
    EXPECT_FLOAT_EQ(view->labelInfo()->frame().origin.x, 46);
    view->scrollToPage(1, false);
    view->reloadBannerBottomText();
    EXPECT_FALSE(view->imageViewType()->superview());
    EXPECT_FLOAT_EQ(view->labelInfo()->frame().origin.x, 7);
    // typeName maps 29 to "PK" and gives null for 19.
    EXPECT_STREQ(JVAdBannerView::typeName(29), "PK");
    EXPECT_EQ(JVAdBannerView::typeName(19), nullptr);
}

// A banner is asked for as it stands but kept at the page's size: a photo of 2000 x 1500 behind
// every banner costs the pages' pixels, not its own.
TEST(HomeBanner, PicturesAreKeptAtThePagesSize) {
    pftest::UiDriver ui;
    pftest::TestHttpServer server;
    // The test server's certificate is accepted while this object lives. The image cache writes
    // into a temporary folder, installed through ScreenServices for this test.
    const pftest::TrustedCa trusted(server.caFile());
    pftest::TempDir folder("imagecache");
    ScreenServices::Replacement images(
        {.webImageManager = pf::make<WebImageManager>(pf::make<WebImageCache>(folder.path()))});
    // A single-colour 2000 × 1500 PNG is served for every banner's picture.
    server.respond("/banner.png", {.status = 200,
                                   .body = pf::Image::filled({2000, 1500}, 1, 30, 120, 200)->pngData()->toString(),
                                   .contentType = "image/png"});
    auto items = banners({"A", "B"});
    for (auto& item : items) item->setBannerImage(server.url("/banner.png"));
    auto view = JVAdBannerView::create({0, 64, JVAdBannerView::kPageWidth, JVAdBannerView::kHeight}, items, false);
    ui.window().addSubview(view);
    ui.layout();
    // The page's placeholder is as wide as the page: the picture is told by its height.
    const int width = int(JVAdBannerView::kPageWidth * pf::Screen::main().scale()), height = width * 1500 / 2000;
    for (const auto& page : view->pageImageViews()) {
        // Waits for each page's download and scaling. On failure it prints the size that arrived.
        ASSERT_TRUE(pftest::runUntil([&] { return page->image() && page->image()->pixelHeight() == height; }))
            << page->image()->pixelWidth() << " x " << page->image()->pixelHeight();
        EXPECT_EQ(page->image()->pixelWidth(), width);
    }
}
