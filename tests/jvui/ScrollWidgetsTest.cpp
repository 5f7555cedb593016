// The paged strip's snapping, the source list with its subscribe cells and router, and the
// scroll view that keeps clear of the keyboard.
#include <gtest/gtest.h>

#include "ScreenDoubles.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Keyboard.h"
#include "pf/ui/TextField.h"
#include "support/ui/UiDriver.h"
#include "ui/AdScrollView.h"
#include "ui/JVSourceListView.h"
#include "ui/JVSubscribeCellView.h"
#include "ui/UIScrollViewFitKeyboard.h"

namespace {

// Places page i at x = i * width, so the pages sit side by side across the strip's content.
// Colours repeat every four pages.
std::vector<pf::Ref<pf::View>> pages(int count, float width = 320) {
    const pf::Color colours[] = {pf::Color::rgb(233, 98, 82), pf::Color::rgb(74, 144, 226),
                                 pf::Color::rgb(80, 180, 120), pf::Color::rgb(245, 166, 35)};
    std::vector<pf::Ref<pf::View>> out;
    for (int i = 0; i < count; ++i) {
        auto page = pf::make<pf::View>(pf::Rect(i * width, 0, width, 180));
        page->setBackgroundColor(colours[i % 4]);
        out.push_back(page);
    }
    return out;
}

// Releases the strip at `x` after a last step of `speed` points between two scroll events.
float release(pftest::UiDriver& ui, AdScrollView& strip, float x, float speed) {
    // Two offsets in a row make the last step equal to `speed`, which the strip reads as the
    // release velocity. The drag ends without deceleration, and the clock then runs just past
    // kSnapDuration so the snap animation has finished before the offset is read.
    auto& scroller = *strip.scrollView();
    strip.scrollViewWillBeginDragging(scroller);
    scroller.setContentOffset({x - speed, 0});
    scroller.setContentOffset({x, 0});
    strip.scrollViewDidEndDragging(scroller, false);
    ui.advance(AdScrollView::kSnapDuration + 0.01);
    return scroller.contentOffset().x;
}

// Supplies the icon and both labels that the base cell fills in. They go into contentView so they
// lay out with the cell.
class TestSubscribeCell : public JVSubscribeCellView {
public:
    TestSubscribeCell() {
        icon_ = pf::make<pf::ImageView>(pf::Rect(10, 10, 30, 30));
        title_ = pf::make<pf::Label>(pf::Rect(50, 6, 200, 20));
        subtitle_ = pf::make<pf::Label>(pf::Rect(50, 26, 200, 18));
        subtitle_->setFont(pf::Font::systemFont(12));
        subtitle_->setTextColor(pf::Color::rgb(120, 120, 120));
        for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{icon_, title_, subtitle_})
            contentView()->addSubview(v);
    }
    pf::Ref<pf::ImageView> cellIconView() const override { return icon_; }
    pf::Ref<pf::Label> cellTitle() const override { return title_; }
    pf::Ref<pf::Label> cellSubTitle() const override { return subtitle_; }

private:
    pf::Ref<pf::ImageView> icon_;
    pf::Ref<pf::Label> title_, subtitle_;
};

pf::Ref<Source> source(const char* id, const char* name, int32_t fans) {
    auto s = pf::make<Source>();
    s->setSourceId(id);
    s->setSourceName(name);
    s->setSubscribeCount(fans);
    // Even fan counts are subscribed: 1204 and 88 are, 3 is not.
    s->setIsSubscribed(fans % 2 == 0);
    return s;
}

}  // namespace

TEST(AdScrollView, ReleasesSnapToPagesWithinTheContent) {
    pftest::UiDriver ui;
    auto strip = AdScrollView::initWithFrame({0, 64, 320, 180}, pages(3), true, true);
    ui.window().addSubview(strip);
    // With three pages of 320, offsets run from 0 to 640. At 480, exactly half past page 1, a slow
    // release settles back on 320, while 481 reaches 640. Speed 8 carries 10 on to 320 and carries
    // 630 back to 320 instead of the nearer 640.
    const struct {
        float x, speed, settles;
    } cases[] = {
        {480, 2, 320},                 // slow: the nearest page
        {481, 2, 640},  {10, 8, 320},  // a quick flick forward goes on to the next page
        {630, -8, 320},                // and backward to the page before
        {700, 30, 640},                // never beyond the last page
        {-40, -2, 0},                  // nor before the first
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(release(ui, *strip, c.x, c.speed), c.settles) << c.x << " at " << c.speed;

    // A page control of 1 page is 40 points wide, of 4 pages 64.
    EXPECT_FLOAT_EQ(
        AdScrollView::initWithFrame({0, 0, 320, 180}, pages(1), true, false)->pageControl()->frame().size.width, 40);
    EXPECT_FLOAT_EQ(
        AdScrollView::initWithFrame({0, 0, 320, 180}, pages(4), true, false)->pageControl()->frame().size.width, 64);
}

TEST(AdScrollView, PagesArriveLazilyAndAFingerDragSnaps) {
    pftest::UiDriver ui;
    auto strip = AdScrollView::initWithFrame({0, 64, 320, 180}, pages(4), true, true);
    ui.window().addSubview(strip);
    EXPECT_TRUE(strip->adViewArray()[1]->superview());
    // Of four pages, only page 0 and its neighbour page 1 are added at first. Page 3 is not.
    EXPECT_FALSE(strip->adViewArray()[3]->superview()) << "only the shown page and its neighbours";
    ui.layout();
    ui.writePNG(jvuitest::screenPNG("AdScrollView", "first"));

    // Slow drags: a few points between the scroll events, as a finger moves at 60 events a second.
    ui.drag({250, 150}, {120, 150}, 1.0, 60);  // 130 points
    ui.advance(1);
    EXPECT_FLOAT_EQ(strip->scrollView()->contentOffset().x, 0) << "less than half a page: back";
    ui.drag({300, 150}, {60, 150}, 1.0, 60);  // 240 points
    ui.advance(1);
    EXPECT_FLOAT_EQ(strip->scrollView()->contentOffset().x, 320);
    EXPECT_EQ(strip->pageControl()->currentPage(), 1);
    // Once page 1 is shown, its neighbour page 2 is added.
    EXPECT_TRUE(strip->adViewArray()[2]->superview());
}

TEST(JVSourceListView, RowsFromTheSubscribeCellAndTheSourcePageThroughTheRouter) {
    jvuitest::Doubles doubles;
    // Registering the test cell under JVSubscribeCellView's class name makes the list build
    // TestSubscribeCell rows. The registration is removed at the end with an empty factory.
    pf::ClassRegistry::registerClass(JVSubscribeCellView::kClassName, std::type_index(typeid(JVSubscribeCellView)),
                                     std::type_index(typeid(TestSubscribeCell)),
                                     [] { return pf::make<TestSubscribeCell>(); });
    pftest::UiDriver ui;
    auto nav = pf::make<pf::NavigationController>();
    auto list = JVSourceListView::init();
    list->setLayout(2);
    list->setNavigationController(nav);
    list->setTableDataSource({});
    // An empty source list, set before any frame, does not add the table.
    EXPECT_FALSE(list->tableView()->superview()) << "no sources change nothing";
    list->setFrame({0, 64, 320, 504});
    ui.window().addSubview(list);
    list->setTableDataSource(
        {source("s1", "炉石情报站", 1204), source("s2", "卡牌攻略", 88), source("s3", "赛事速递", 3)});
    // Three sources give a height of 150, and the bottom shadow sits 10 points above that edge at
    // 140.
    EXPECT_EQ(list->frame().size.height, 150);
    EXPECT_EQ(list->bottomShadow()->frame().origin.y, 140);
    ui.layout();
    ui.writePNG(jvuitest::screenPNG("JVSourceListView", "three"));

    auto cells = ui.findAll<TestSubscribeCell>(list);
    ASSERT_EQ(cells.size(), 3u);
    // Rows are sorted by y so that the indices match row order and the first and second sources.
    std::sort(cells.begin(), cells.end(),
              [](const auto& a, const auto& b) { return a->frame().origin.y < b->frame().origin.y; });
    EXPECT_EQ(cells[0]->cellType(), JVSubscribeCellView::NoButton);
    EXPECT_EQ(cells[0]->cellTitle()->text(), "炉石情报站");
    EXPECT_EQ(cells[0]->cellSubTitle()->text(), "1204人已订阅");
    EXPECT_TRUE(cells[1]->sourceSubscribe());
    EXPECT_EQ(cells[0]->belongTo(), ui.windowRef());
    EXPECT_EQ(cells[0]->navC(), nav);

    // Tapping the second row's title must produce exactly one open through the recording router.
    // It pushes JVSourceViewController from the given navigation controller, with the row's Source
    // under "source".
    ASSERT_TRUE(ui.tapText("卡牌攻略"));
    ASSERT_EQ(doubles.router->opened.size(), 1u);
    const auto& opened = doubles.router->opened[0];
    EXPECT_EQ(opened.className, "JVSourceViewController");
    EXPECT_EQ(opened.presentation, JVRouter::Presentation::Push);
    EXPECT_EQ(opened.from.lock(), nav);
    auto chosen = std::dynamic_pointer_cast<Source>(pf::Value(opened.parameters)["source"].asObject());
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->sourceId(), "s2");
    pf::ClassRegistry::registerClass(JVSubscribeCellView::kClassName, std::type_index(typeid(JVSubscribeCellView)),
                                     std::type_index(typeid(TestSubscribeCell)), {});
}

TEST(UIScrollViewFitKeyboard, ShortensOnlyWhatTheKeyboardWouldCover) {
    pftest::UiDriver ui;
    auto container = pf::make<pf::View>(pf::Rect(0, 0, 320, 568));
    ui.window().addSubview(container);
    // The keyboard is 216 high: its top edge at 352.
    const struct {
        pf::Rect frame;
        float height;
    } cases[] = {
        {{0, 0, 320, 252}, 252},  // ends 100 points above the keyboard
        {{0, 0, 320, 402}, 352},  // ends 50 points below its top edge
    };
    for (const auto& c : cases) {
        auto form = UIScrollViewFitKeyboard::initWithFrame(c.frame);
        container->addSubview(form);
        pf::Dictionary info{{pf::Keyboard::FrameEndUserInfoKey, pf::Keyboard::valueFromFrame({0, 352, 320, 216})}};
        pf::NotificationCenter::defaultCenter().post(pf::Keyboard::DidChangeFrameNotification, pf::Value(), info);
        ui.advance(UIScrollViewFitKeyboard::kFitDuration);
        EXPECT_FLOAT_EQ(form->frame().size.height, c.height);
        pf::NotificationCenter::defaultCenter().post(pf::Keyboard::DidHideNotification);
        ui.advance(UIScrollViewFitKeyboard::kFitDuration);
        // Hiding the keyboard restores the exact original frame. Each form is removed afterwards,
        // so the next case starts alone in the container.
        EXPECT_EQ(form->frame(), c.frame);
        form->removeFromSuperview();
    }
}
