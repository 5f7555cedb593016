// The video list against the in-process portal: the child columns' bar, pages of 25 per child
// column and order, the bar's centring, cached lists on switching back, the sort drop-down in the
// title, and the video row.
#include <gtest/gtest.h>

#include "betting/matches/JVDropdownSelectView.h"
#include "model/VideoInfoSummary.h"
#include "model/VideoItem.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/DrawnEdges.h"
#include "tools/native/K6ToolVideoInfoListViewController.h"
#include "tools/native/cells/InfoSummaryToolVideoCell.h"
#include "tools/native/cells/K6VideoColumnItemView.h"
#include "ui/UIImageCustomDir.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

TEST(VideoToolBar, OffsetCentresTheTabWithinTheBar) {
    const struct {
        int tab, columns;
        std::optional<float> offset;
    } cases[] = {{5, 6, 100.0f}, {1, 6, 0.0f}, {3, 6, 85.0f}, {1, 4, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(K6ToolVideoInfoListViewController::barOffsetForTab(c.tab, c.columns, 320), c.offset) << c.tab;
}

TEST(VideoToolRow, HeatIsTheSumOfTheCounters) {
    VideoInfoSummary info;
    info.setCommentCount(3);
    info.setForwardCount(2);
    info.setPraiseCount(5);
    EXPECT_EQ(InfoSummaryToolVideoCell::heatText(info), "10热度");
}

class VideoToolListTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        pftest::ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsGuest());
    }
    pf::Ref<K6ToolVideoInfoListViewController> open(const char* id, const char* name) {
        auto parent = pf::make<K6ToolColumnItem>();
        parent->setColumnId(id);
        parent->setColumnName(name);
        auto screen = pf::make<K6ToolVideoInfoListViewController>();
        screen->setParentItem(parent);
        return show(screen);
    }
    static pf::Ref<pf::Button> tabButton(const pf::Ref<K6ToolVideoInfoListViewController>& s, int index) {
        for (const auto& v : s->scrollViewColumn()->subviews())
            if (auto b = std::dynamic_pointer_cast<pf::Button>(v); b && b->tag() == index) return b;
        return nullptr;
    }
    std::shared_ptr<pftest::RecordingRouter> router = std::make_shared<pftest::RecordingRouter>();
    ScreenServices::Replacement routing{{.router = router}};
};

TEST_F(VideoToolListTest, ChildColumnsPagesAndOrders) {
    auto screen = open("v1", "比赛集锦");
    ASSERT_EQ(screen->columns().size(), 6u);
    ASSERT_TRUE(screen->scrollViewColumn());
    EXPECT_EQ(screen->scrollViewColumn()->contentSize().width, 420);
    EXPECT_EQ(screen->tabs().size(), 6u);
    EXPECT_TRUE(screen->tabs()[0]->selected());
    ASSERT_TRUE(screen->list());
    EXPECT_EQ(static_cast<const pf::View&>(*screen->list()->tableView()).frame().origin.y, 65);
    EXPECT_EQ(screen->list()->dataSource().size(), 25u);
    EXPECT_TRUE(screen->list()->needShowLoadMoreCell());
    writeScreenshot("K6ToolVideoInfoListViewController-loaded");

    // Page 2 of 50: load-more stays offered.
    screen->tableLoadMoreTriggered(*screen->list()->tableView(), {});
    runUntilIdle();
    EXPECT_EQ(screen->list()->dataSource().size(), 50u);

    // The last tab scrolls the bar to its end; its column holds 3.
    screen->columnClicked(tabButton(screen, 5));
    fastForwardBy(1);
    EXPECT_EQ(screen->scrollViewColumn()->contentOffset().x, 100);
    EXPECT_EQ(screen->list()->dataSource().size(), 3u);
    EXPECT_EQ(screen->list()->loadMoreState(), 3);
    screen->columnClicked(tabButton(screen, 1));
    fastForwardBy(1);
    EXPECT_EQ(screen->scrollViewColumn()->contentOffset().x, 0);
    EXPECT_EQ(screen->list()->dataSource().size(), 25u);

    // Back to the first: its 50 from the cache, load-more offered.
    screen->columnClicked(tabButton(screen, 0));
    fastForwardBy(1);
    EXPECT_EQ(screen->list()->dataSource().size(), 50u);
    EXPECT_TRUE(screen->list()->needShowLoadMoreCell());

    // By heat: a list of its own, its first row the hottest.
    screen->groupViewDidSelectRow(*screen->view(), 1);
    runUntilIdle();
    EXPECT_EQ(screen->selectedSort(), 1);
    ASSERT_EQ(screen->list()->dataSource().size(), 25u);
    EXPECT_TRUE(screen->cachedList("v1-1", 0));
    EXPECT_TRUE(screen->cachedList("v1-1", 1));
    auto hottest = screen->list()->dataSource()[0].as<InfoSummary>();
    auto next = screen->list()->dataSource()[1].as<InfoSummary>();
    ASSERT_TRUE(hottest && next);
    EXPECT_GE(hottest->commentCount() + hottest->forwardCount() + hottest->praiseCount(),
              next->commentCount() + next->forwardCount() + next->praiseCount());
    fastForwardBy(1);  // the stills of the rows laid out afresh arrive
    writeScreenshot("K6ToolVideoInfoListViewController-byHeat");
}

TEST_F(VideoToolListTest, TheTitleDropDownSwitchesTheOrder) {
    // The application's bar, so that the picture shows the title as a user sees it.
    ZVNavigationBarDecorator::decorateNavigationController(navigation().self<pf::NavigationController>());
    auto screen = open("v1", "比赛集锦");
    auto dropdown = std::dynamic_pointer_cast<JVDropdownSelectView>(screen->navigationItem()->titleView());
    ASSERT_TRUE(dropdown);
    EXPECT_EQ(dropdown->groupSelectBtn()->currentTitle(), "比赛集锦");
    // The title centred in the bar, the arrow just right of it.
    const pf::Rect title = dropdown->groupSelectBtn()->convertRect(dropdown->groupSelectBtn()->bounds(), nullptr);
    EXPECT_NEAR(title.origin.x + title.size.width / 2, 160, 1);
    EXPECT_EQ(dropdown->groupArrow()->frame().origin.x, dropdown->groupSelectBtn()->frame().maxX());
    EXPECT_FALSE(ui().findByText("按热度排序"));

    ASSERT_TRUE(ui().tap(dropdown->groupSelectBtn()));
    ASSERT_TRUE(dropdown->isOpen());
    // The list hangs under the title (46 high in the bar), above the video rows.
    const float titleTop = dropdown->convertPoint({0, 0}, nullptr).y;
    EXPECT_EQ(dropdown->dropDownOptionView()->frame(), pf::Rect(85, titleTop + 46, 150, 60));
    EXPECT_TRUE(ui().findByText("按时间排序"));
    writeScreenshot("K6ToolVideoInfoListViewController-dropdown");

    // An outside tap closes it and keeps the order.
    ui().tapAt({160, 400});
    EXPECT_FALSE(dropdown->isOpen());
    EXPECT_EQ(screen->selectedSort(), 0);

    ASSERT_TRUE(ui().tap(dropdown->groupArrow()));
    ASSERT_TRUE(ui().tapText("按热度排序"));
    runUntilIdle();
    EXPECT_FALSE(dropdown->isOpen());
    EXPECT_EQ(screen->selectedSort(), 1);
    EXPECT_EQ(dropdown->dropDownOptionView()->selectedIndex(), 1);
    EXPECT_TRUE(screen->cachedList("v1-1", 1));
}

TEST_F(VideoToolListTest, TabsShowTheirIconsOnceFetchedAndTheDefaultOtherwise) {
    // The third column's icon cannot be fetched.
    portal()->query("UPDATE tool_columns SET image_url='/static/tools/columns/none.png' WHERE column_id='v1-3'");
    auto screen = open("v1", "比赛集锦");
    ASSERT_EQ(screen->tabs().size(), 6u);
    auto tab = [&](int i) { return screen->tabs()[size_t(i)]; };
    const auto all = CustomDir::imageWithFileName("tool_video_tag_all");
    const auto fallback = CustomDir::imageWithFileName("tool_video_tag_default");
    // "全部" asks for no icon and shows its own, as it is while selected.
    EXPECT_EQ(tab(0)->imgUrl(), "");
    EXPECT_FALSE(tab(0)->image());
    EXPECT_EQ(tab(0)->imgViewIcon()->image(), all);
    // The others fetched theirs; one that could not be fetched keeps the default.
    EXPECT_NE(tab(1)->imgUrl().find("/static/tools/columns/v1-2.png"), std::string::npos);
    ASSERT_TRUE(tab(1)->image());
    EXPECT_FALSE(tab(2)->image());
    for (int i : {1, 2}) {
        screen->columnClicked(tabButton(screen, i));
        fastForwardBy(1);
        ASSERT_TRUE(tab(i)->selected());
        EXPECT_EQ(tab(i)->imgViewIcon()->image(), i == 1 ? tab(1)->image() : fallback) << i;
        EXPECT_FALSE(tab(0)->selected());
    }
    // Not selected, the icon is drawn faded over its own picture.
    const auto faded = tab(1)->imgViewIcon()->image();
    ASSERT_TRUE(faded);
    EXPECT_NE(faded, tab(1)->image());
    EXPECT_EQ(faded->size(), tab(1)->image()->size());
    writeScreenshot("K6ToolVideoInfoListViewController-icons");
}

TEST_F(VideoToolListTest, FirstRowStartsRightUnderTheColumnBar) {
    auto screen = open("v1", "比赛集锦");
    ASSERT_TRUE(screen->scrollViewColumn());
    ASSERT_TRUE(screen->list());
    auto bar = screen->scrollViewColumn()->superview();
    ASSERT_TRUE(bar);
    EXPECT_NEAR(pftest::firstRowTopInWindow(*screen->list()->tableView()), pftest::drawnBottomInWindow(*bar), 0.5f);
}

// The row's play button plays the video's first item through the screen's player, full screen.
TEST_F(VideoToolListTest, ThePlayButtonPlaysTheFirstVideoItem) {
    auto screen = open("v1", "比赛集锦");
    ASSERT_TRUE(screen->list());
    auto info = screen->list()->dataSource()[0].as<VideoInfoSummary>();
    ASSERT_TRUE(info && info->videoItems() && !info->videoItems()->empty());
    const auto& item = info->videoItems()->front();
    auto cell = std::dynamic_pointer_cast<InfoSummaryToolVideoCell>(
        screen->list()->tableView()->cellForRowAtIndexPath(pf::IndexPath(0, 0)));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui().tap(cell->playBtn()));
    runUntilIdle();
    ASSERT_EQ(router->classes(), std::vector<std::string>{"JVPlayerViewController"});
    const auto* played = router->last();
    EXPECT_EQ(played->parameters["videoUrl"].stringValue(), item->mediaUrl());
    EXPECT_EQ(played->parameters["resId"].stringValue(), item->resId());
    EXPECT_EQ(played->presentation, JVRouter::Presentation::FullScreen);
    EXPECT_EQ(played->from.lock(), screen->navigationController());
}

// The row reads "N热度" with an arrow: a tap anywhere off the play button opens the video's info.
TEST_F(VideoToolListTest, ATapOnTheRowOpensItsInfo) {
    auto screen = open("v1", "比赛集锦");
    ASSERT_TRUE(screen->list());
    auto info = screen->list()->dataSource()[1].as<VideoInfoSummary>();
    ASSERT_TRUE(info);
    auto cell = std::dynamic_pointer_cast<InfoSummaryToolVideoCell>(
        screen->list()->tableView()->cellForRowAtIndexPath(pf::IndexPath(0, 1)));
    ASSERT_TRUE(cell);
    ASSERT_TRUE(ui().tapText(info->title()));
    runUntilIdle();
    ASSERT_EQ(router->classes(), std::vector<std::string>{"JVInfoViewController"});
    EXPECT_EQ(router->last()->parameters["infoId"].stringValue(), info->infoId());
}

TEST_F(VideoToolListTest, TwoChildColumnsShowNoBar) {
    auto screen = open("v2", "教学视频");
    ASSERT_EQ(screen->columns().size(), 2u);
    EXPECT_FALSE(screen->scrollViewColumn());
    ASSERT_TRUE(screen->list());
    EXPECT_EQ(static_cast<const pf::View&>(*screen->list()->tableView()).frame().origin.y, 0);
    EXPECT_EQ(screen->list()->dataSource().size(), 12u);
    EXPECT_FALSE(screen->list()->needShowLoadMoreCell());
}

}  // namespace
