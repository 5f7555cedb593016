// The pull-to-refresh list view under real drags on the headless driver: header states and
// texts, the refresh and load-more thresholds, the footer's no-more state and the refresh time.
#include <gtest/gtest.h>

#include <cmath>

#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/Clock.h"
#include "support/base/SettingsAsFound.h"
#include "support/ui/UiDriver.h"
#include "ui/PullListView.h"

namespace {

// Table data source and delegate in one: serves rows numbered from one and counts scroll and
// end-drag callbacks, which show the list still forwards them.
struct Rows : pf::Object, pf::TableViewDataSource, pf::TableViewDelegate {
    int rows = 3;
    int scrolls = 0, endDrags = 0;
    int32_t numberOfRowsInSection(pf::TableView&, int32_t) override { return rows; }
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& t, pf::IndexPath p) override {
        auto c = t.dequeueReusableCell("row");
        if (!c) c = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "row");
        c->textLabel()->setText("第" + std::to_string(p.row + 1) + "行");
        return c;
    }
    void scrollViewDidScroll(pf::ScrollView&) override { ++scrolls; }
    void scrollViewDidEndDragging(pf::ScrollView&, bool) override { ++endDrags; }
};

// Counts the refresh and load-more triggers the list reports.
struct Pulls : PullListViewDelegate {
    int refreshes = 0, loadMores = 0;
    void pullListViewDidTriggerRefresh(PullListView&) override { ++refreshes; }
    void pullListViewDidTriggerLoadMore(PullListView&) override { ++loadMores; }
};

struct Fixture {
    // Declared first, so it is built before and destroyed after every other member.
    const pftest::SettingsAsFound settings;  // the list stores its refresh time
    pftest::UiDriver ui;
    pf::Ref<Rows> rows = pf::make<Rows>();
    Pulls pulls;
    pf::Ref<PullListView> list = pf::make<PullListView>(pf::Rect(0, 64, 320, 400));  // below a navigation bar
    Fixture() {
        list->setDataSource(rows);
        list->setDelegate(rows);
        list->setPullDelegate(&pulls);
        // The last refresh is set two hours back, so the header shows the two-hours text until a
        // refresh replaces it.
        list->setPullLastRefreshDate(pf::Date(pf::Clock::current().now().timeIntervalSince1970() - 7200));
        ui.window().addSubview(list);
        ui.layout();
    }
    // ui is destroyed after pulls and its window still holds the list, so the list's raw pointer
    // to pulls is cleared first.
    ~Fixture() { list->setPullDelegate(nullptr); }
};

}  // namespace

TEST(PullListView, PullPastThresholdRefreshesAndHeaderFollows) {
    Fixture f;
    auto& header = *f.list->refreshView();
    EXPECT_EQ(header.statusLabel()->text(), "下拉刷新");
    // A finger moving 200 points pulls the content about 100 past its top (rubber band).
    f.ui.touchDown({160, 100});
    // Ten moves of 20 points each, 0.03 s apart, take the finger from y 100 to 300.
    for (int y = 120; y <= 300; y += 20) {
        f.ui.advance(0.03);
        f.ui.touchMove({160, float(y)});
    }
    // 65 points of pull is the refresh threshold the header checks on release.
    EXPECT_LT(f.list->contentOffset().y, -65);
    EXPECT_EQ(header.state(), PullRefreshHeaderView::Pulling);
    EXPECT_EQ(header.statusLabel()->text(), "松开即可刷新");
    f.ui.advance(0.03);
    // Moving back to 180 takes the pull under the threshold, and the text returns to the normal
    // one.
    f.ui.touchMove({160, 180});  // back under the threshold, and down again
    EXPECT_EQ(header.statusLabel()->text(), "下拉刷新");
    f.ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/PullRefreshHeaderView-normal.png");
    f.ui.advance(0.03);
    f.ui.touchMove({160, 300});
    EXPECT_EQ(header.statusLabel()->text(), "松开即可刷新");
    f.ui.advance(0.3);  // the arrow has turned
    f.ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/PullRefreshHeaderView-pulling.png");
    // Releasing past the threshold fires exactly one refresh and switches the header to its
    // loading look.
    f.ui.touchUp({160, 300});
    EXPECT_EQ(f.pulls.refreshes, 1);
    EXPECT_TRUE(f.list->pullListIsRefreshing());
    EXPECT_EQ(header.statusLabel()->text(), "刷新中...");
    EXPECT_TRUE(header.activityView()->isAnimating());
    EXPECT_TRUE(header.arrowView()->isHidden());
    f.ui.advance(1.0);
    // While refreshing, the inset holds 60 points open for the header.
    EXPECT_EQ(f.list->contentInset().top, 60);
    EXPECT_EQ(f.list->contentOffset().y, -60) << "the content rests with the header showing";
    EXPECT_GT(f.rows->scrolls, 0) << "the table delegate still hears the scroll events";
    EXPECT_EQ(f.rows->endDrags, 1);
    EXPECT_TRUE(f.ui.isVisible(f.ui.findByText("刷新中...")));
    f.ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/PullRefreshHeaderView-refreshing.png");

    // A second release while the refresh runs triggers nothing more.
    f.ui.drag({160, 100}, {160, 350});
    EXPECT_EQ(f.pulls.refreshes, 1);

    f.ui.advance(1.0);  // the list rests with the header showing again
    // Stores the refresh time under tempKey before the refresh ends; the last check compares it
    // with the list's own date.
    f.list->updateLocalRereshStateWithKey("tempKey", true);
    f.list->setPullListIsRefreshing(false);
    EXPECT_EQ(header.statusLabel()->text(), "下拉刷新");
    EXPECT_FALSE(header.activityView()->isAnimating());
    // The content slides back up over 0.3 s; the stored time shows when it has.
    EXPECT_EQ(f.list->contentInset().top, 0);
    f.ui.advance(0.15);
    // The model inset is already 0; presentation() gives the on-screen position, which halfway
    // through sits between -60 and 0.
    const float halfway = f.list->presentation().bounds.origin.y;
    EXPECT_LT(halfway, -5);
    EXPECT_GT(halfway, -55);
    // At 0.29 s the slide has not finished, so the label still shows two hours; by 0.31 s it shows
    // the new time.
    f.ui.advance(0.14);
    EXPECT_EQ(header.lastUpdatedLabel()->text(), "上次刷新时间: 2小时前");
    f.ui.advance(0.02);
    EXPECT_NEAR(f.list->presentation().bounds.origin.y, 0, 1e-3);
    EXPECT_EQ(header.lastUpdatedLabel()->text(), "上次刷新时间: 刚刚");
    ASSERT_TRUE(f.list->pullLastRefreshDate());
    EXPECT_EQ(pf::UserDefaults::standard().dateForKey("tempKey")->timeIntervalSince1970(),
              f.list->pullLastRefreshDate()->timeIntervalSince1970());
}

// The header's look: our own arrow picture, turning half a turn in 0.18 s when a release would
// refresh and back when the pull shrinks; labels with a faint shadow of their own colour.
TEST(PullListView, ArrowTurnsAndLabelsCastTheirShadow) {
    Fixture f;
    auto& header = *f.list->refreshView();
    ASSERT_TRUE(header.arrowView()->image());
    // The arrow uses a 23 by 40 picture.
    EXPECT_EQ(header.arrowView()->image()->size(), pf::Size(23, 40));
    for (const auto& label : {header.statusLabel(), header.lastUpdatedLabel()}) {
        EXPECT_EQ(label->shadowColor(), label->textColor().withAlpha(0.1f));
        EXPECT_EQ(label->shadowOffset(), pf::Size(0, 1));
    }
    // Reads the drawn rotation from the presentation transform: atan2(b, a) gives the angle, π
    // after a half turn.
    auto angle = [&] {
        const auto& t = header.arrowView()->presentation().transform;
        return std::atan2(t.b, t.a);
    };
    // Each step sets a state and checks the model transform is already at its end angle; 0.09 s
    // into the 0.18 s turn the drawn angle must lie strictly between 0.3 and 2.8 rad, and 0.1 s
    // later it must reach the end angle.
    const struct {
        int state;
        double after;
        float from, to;  // the drawn angle in the range, exclusive, while turning
        float model;
    } steps[] = {
        {PullRefreshHeaderView::Pulling, 0.09, 0.3f, 2.8f, float(M_PI)},
        {PullRefreshHeaderView::Normal, 0.09, 0.3f, 2.8f, 0},
    };
    for (const auto& s : steps) {
        header.setState(s.state);
        EXPECT_NEAR(std::fabs(std::atan2(header.arrowView()->transform().b, header.arrowView()->transform().a)),
                    s.model, 1e-4);
        f.ui.advance(s.after);
        EXPECT_GT(std::fabs(angle()), s.from) << s.state;
        EXPECT_LT(std::fabs(angle()), s.to) << s.state;
        f.ui.advance(0.1);
        EXPECT_NEAR(std::fabs(angle()), s.model, 1e-4) << s.state;
    }
    // Coming to the normal state from loading, the arrow stands upright at once.
    header.setState(PullRefreshHeaderView::Pulling);
    header.setState(PullRefreshHeaderView::Loading);
    header.setState(PullRefreshHeaderView::Normal);
    EXPECT_NEAR(angle(), 0, 1e-4);
    // An owner's picture replaces the themed one.
    auto own = pf::Image::filled(pf::Size(10, 10), 1, 255, 0, 0);
    f.list->setPullArrowImage(own);
    EXPECT_EQ(header.arrowView()->image(), own);
}

TEST(PullListView, ShortPullDoesNotRefresh) {
    Fixture f;
    // Roughly half the finger travel becomes pull, so 100 points of drag stays under the
    // threshold.
    f.ui.drag({160, 100}, {160, 200});  // about 50 points of pull
    EXPECT_EQ(f.pulls.refreshes, 0);
    EXPECT_EQ(f.list->refreshView()->state(), PullRefreshHeaderView::Normal);
    EXPECT_FALSE(f.list->pullListIsRefreshing());
}

TEST(PullListView, ReleaseThresholdsOfHeaderAndFooter) {
    struct HeaderSpy : PullRefreshHeaderDelegate {
        int n = 0;
        void pullRefreshTableHeaderDidTriggerRefresh(PullRefreshHeaderView&) override { ++n; }
    };
    struct FooterSpy : LoadMoreListFooterDelegate {
        int n = 0;
        void loadMoreListFooterDidTriggerLoadMore(LoadMoreListFooterView&) override { ++n; }
    };
    struct Case {
        float pull;
        int expected;
    };
    // Pull values around the header threshold: 64 does nothing, while 65 triggers and leaves the
    // header loading.
    for (auto c : {Case{64, 0}, Case{65, 1}, Case{100, 1}}) {
        auto sv = pf::make<pf::ScrollView>(pf::Rect(0, 0, 320, 400));
        sv->setContentSize({320, 1000});
        auto header = pf::make<PullRefreshHeaderView>(pf::Rect(0, -400, 320, 400));
        HeaderSpy spy;
        header->setDelegate(&spy);
        sv->setContentOffset({0, -c.pull});
        // The end-drag handler is called on a bare scroll view with no PullListView, so only the
        // thresholds are tested.
        header->pullRefreshScrollViewDidEndDragging(*sv);
        EXPECT_EQ(spy.n, c.expected) << c.pull;
        EXPECT_EQ(header->isLoading(), c.expected == 1);
    }
    for (auto c : {Case{34, 0}, Case{35, 1}}) {
        auto sv = pf::make<pf::ScrollView>(pf::Rect(0, 0, 320, 400));
        sv->setContentSize({320, 1000});
        auto footer = pf::make<LoadMoreListFooterView>(pf::Rect(0, 1000, 320, 400));
        FooterSpy spy;
        footer->setDelegate(&spy);
        // Content 1000 tall in a 400-point view scrolls to 600 at most, so 600 + pull is pull
        // points past the bottom; 35 is the first value that triggers.
        sv->setContentOffset({0, 600 + c.pull});
        footer->pullRefreshScrollViewDidEndDragging(*sv);
        EXPECT_EQ(spy.n, c.expected) << c.pull;
    }
}

TEST(PullListView, PullUpLoadsMoreAndNoMoreHoldsUntilIdle) {
    Fixture f;  // three rows: a short list, so pulling up beyond its top counts
    f.ui.drag({160, 300}, {160, 150});
    EXPECT_EQ(f.pulls.loadMores, 1);
    EXPECT_TRUE(f.list->pullListIsLoadingMore());
    EXPECT_EQ(f.list->loadMoreView()->state(), LoadMoreListFooterView::Loading);
    f.ui.advance(1.0);
    // A second pull while loading is ignored.
    f.ui.drag({160, 300}, {160, 150});
    EXPECT_EQ(f.pulls.loadMores, 1) << "no second trigger while loading";

    // As checked below, 3 moves the footer to NoMore and sets noMore to an empty string, 1 leaves
    // it at NoMore, and 2 returns it to Normal and ends loading more.
    f.list->setloadFootViewState(3);
    EXPECT_EQ(f.list->loadMoreView()->state(), LoadMoreListFooterView::NoMore);
    EXPECT_EQ(f.list->noMore(), std::optional<std::string>(""));
    f.list->setloadFootViewState(1);
    EXPECT_EQ(f.list->loadMoreView()->state(), LoadMoreListFooterView::NoMore);
    f.list->setloadFootViewState(2);
    EXPECT_EQ(f.list->loadMoreView()->state(), LoadMoreListFooterView::Normal);
    EXPECT_FALSE(f.list->pullListIsLoadingMore());
    // Once settled, a pull up triggers load-more again.
    f.ui.advance(1.0);
    f.ui.drag({160, 300}, {160, 150});
    EXPECT_EQ(f.pulls.loadMores, 2);
}

TEST(PullListView, RefreshFromCodeShowsTheHeader) {
    Fixture f;
    // A refresh started from code scrolls the header into view, resting at offset -65 once the
    // animation ends.
    f.list->setPullListIsRefreshing(true);
    f.ui.advance(1.0);
    EXPECT_EQ(f.list->contentOffset().y, -65);
    EXPECT_EQ(f.list->refreshView()->statusLabel()->text(), "刷新中...");
    EXPECT_EQ(f.pulls.refreshes, 0) << "a refresh started by code is not reported back";
    // Its end hides the header again.
    f.list->setPullListIsRefreshing(false);
    f.ui.advance(1.0);
    EXPECT_EQ(f.list->contentInset().top, 0);
    EXPECT_EQ(f.list->contentOffset().y, 0);
}

TEST(PullListView, DisabledUpsideScrollStillPullsToRefresh) {
    Fixture f;
    // Forty rows make the content taller than the view, so an upward scroll is possible.
    f.rows->rows = 40;
    f.list->reloadData();
    f.list->setDisableUpsideScroll(true);
    f.ui.layout();
    // The upward drag is held at offset 0, while the downward pull still refreshes.
    f.ui.drag({160, 300}, {160, 100});
    f.ui.advance(2.0);
    EXPECT_EQ(f.list->contentOffset().y, 0);
    f.ui.drag({160, 100}, {160, 350});
    EXPECT_EQ(f.pulls.refreshes, 1);
}

TEST(PullListView, HiddenHeaderIsGoneForGood) {
    pftest::UiDriver ui;
    auto list = pf::make<PullListView>(pf::Rect(0, 0, 320, 400));
    // Once hidden, the header is not created again: turning it back on leaves refreshView null.
    list->setShowHeaderView(false);
    ui.window().addSubview(list);
    ui.layout();
    EXPECT_EQ(list->refreshView(), nullptr);
    list->setShowHeaderView(true);
    ui.layout();
    EXPECT_EQ(list->refreshView(), nullptr);
    list->setPullListIsRefreshing(true);  // without a header nothing breaks
    EXPECT_TRUE(list->pullListIsRefreshing());
}

TEST(PullListView, LastUpdatedText) {
    // A fixed now keeps the texts independent of the clock.
    const pf::Date now(1.7e9);
    struct Case {
        double ago;
        const char* text;
    };
    // A future date (-500) and anything under 60 s read as just now, 60 s as one minute and 7200
    // as two hours; 86400 and 129599 both read as one day.
    for (auto c : {Case{-500, "上次刷新时间: 刚刚"}, Case{59.9, "上次刷新时间: 刚刚"},
                   Case{60, "上次刷新时间: 1分钟前"}, Case{7200, "上次刷新时间: 2小时前"},
                   Case{86400, "上次刷新时间: 1天前"}, Case{129599, "上次刷新时间: 1天前"}}) {
        EXPECT_EQ(PullRefreshHeaderView::lastUpdatedText(pf::Date(now.timeIntervalSince1970() - c.ago), now), c.text)
            << c.ago;
    }
    // At 129600 s, a day and a half, the text switches from a count to a calendar date.
    auto old = PullRefreshHeaderView::lastUpdatedText(pf::Date(now.timeIntervalSince1970() - 129600), now);
    EXPECT_TRUE(old.starts_with("上次刷新时间: 2023-11-")) << old;
}
