// The news and album tools against the in-process portal: columns as tabs, each column's pages
// kept while the screen lives, paging by 25, empty columns and failures.
#include <gtest/gtest.h>

#include "media/JVTable_Album.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/DrawnEdges.h"
#include "tools/native/JVToolAlbumViewController.h"
#include "tools/native/JVToolInfoViewController.h"
#include "ui/ScreenServices.h"

namespace {

// Tests the news and album tools against the in-process portal, signed in as a guest, with
// navigation routed to a recording router. Calls are counted per API path in the portal's request
// log, which proves that going back to a column shows its kept rows without asking the portal
// again. Each column keeps its own rows, page count and load-more state. A column with fewer than
// 25 items has no more to load, while one with exactly 25 still offers load more. The first test
// pins stripOffsetForTab: with 8 columns in a 320-wide strip, tab 5 gives 335, tab 7 gives 400,
// tab 0 gives 0, and with 3 columns there is no offset.
TEST(NewsToolStrip, OffsetCentresTheTabWithinTheStrip) {
    const struct {
        int tab, columns;
        std::optional<float> offset;
    } cases[] = {{5, 8, 335.0f}, {7, 8, 400.0f}, {0, 8, 0.0f}, {1, 3, std::nullopt}, {2, 3, std::nullopt}};
    for (const auto& c : cases)
        EXPECT_EQ(JVToolInfoViewController::stripOffsetForTab(c.tab, c.columns, 320, 320), c.offset) << c.tab;
}

class InfoToolsTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        pftest::ScreenTest::SetUp();
        // Every test starts signed in; a failed sign-in stops the test here, before any screen is
        // built.
        ASSERT_TRUE(pftest::signInAsGuest());
    }
    int calls(const std::string& path) {
        // Counts the logged requests for one path; tests compare the count before and after a step
        // to show that the step asked nothing.
        int n = 0;
        for (const auto& r : portal()->requestLog()) n += r.apiPath == path;
        return n;
    }
    int listCalls() { return calls("/tool/getInfoListByToolSection.json"); }
    std::shared_ptr<pftest::RecordingRouter> router = std::make_shared<pftest::RecordingRouter>();
    // Hands the recording router to ScreenServices through a fixture member, for as long as the
    // fixture exists.
    ScreenServices::Replacement routing{{.router = router}};
};

TEST_F(InfoToolsTest, NewsColumnsKeepTheirRowsAndPages) {
    auto screen = pf::make<JVToolInfoViewController>();
    screen->setSubjectId("41");
    show(screen);
    ASSERT_EQ(screen->columns().size(), 8u);
    EXPECT_FALSE(screen->tabStrip()->isHidden());
    // The list starts 35 points down, below the tab strip.
    EXPECT_EQ(static_cast<const pf::View&>(*screen->infoTable()).frame().origin.y, 35);
    auto first = screen->getHandlerWithTag(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->dataSource().size(), 25u);
    // A full page of 25 keeps the load-more row and state 0; the second column's 24 give state 3,
    // the same state as after the first column's last page.
    EXPECT_TRUE(first->needLoadMoreCell());
    EXPECT_EQ(first->loadMoreState(), 0);
    writeScreenshot("JVToolInfoViewController-loaded");

    // The second column: 24 infos, no more.
    screen->tabStrip()->selectCellAtIndex(1);
    runUntilIdle();
    auto second = screen->getHandlerWithTag(1);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->dataSource().size(), 24u);
    EXPECT_FALSE(second->needLoadMoreCell());
    EXPECT_EQ(second->loadMoreState(), 3);

    // Back to the first: at once, without asking.
    const int calls = listCalls();
    screen->tabStrip()->selectCellAtIndex(0);
    runUntilIdle();
    EXPECT_EQ(listCalls(), calls);
    EXPECT_EQ(screen->currentTag(), 0);
    EXPECT_FALSE(screen->infoTable()->isHidden());

    // Load more on the first: the last 5.
    screen->tableHandlerLoadMoreTriggered(*first, first->currentPage());
    runUntilIdle();
    EXPECT_EQ(first->dataSource().size(), 30u);
    EXPECT_EQ(first->currentPage(), 2);
    EXPECT_EQ(first->loadMoreState(), 3);

    // An empty column shows the empty placeholder.
    screen->tabStrip()->selectCellAtIndex(2);
    runUntilIdle();
    // An empty column hides the table and shows the placeholder text instead.
    EXPECT_TRUE(screen->infoTable()->isHidden());
    EXPECT_TRUE(ui().findByText("暂无资讯"));
    writeScreenshot("JVToolInfoViewController-empty");

    // The strip centres a far tab.
    screen->tabStrip()->selectCellAtIndex(7);
    fastForwardBy(1);
    // Tab 7 of 8 gives 400, the same offset stripOffsetForTab gives in the first test.
    EXPECT_EQ(screen->tabStrip()->contentOffset().x, 400);
}

// The selected tab hangs only its pointer over the list: the first card's top edge shows right
// under the strip, whichever tab is selected.
TEST_F(InfoToolsTest, NewsFirstCardStartsRightUnderTheStrip) {
    auto screen = pf::make<JVToolInfoViewController>();
    screen->setSubjectId("41");
    show(screen);
    ASSERT_FALSE(screen->infoTable()->isHidden());
    for (int tab : {0, 1, 3}) {
        screen->tabStrip()->selectCellAtIndex(tab);
        fastForwardBy(1);
        ASSERT_FALSE(screen->infoTable()->isHidden()) << tab;
        // Compares the first row's top with the drawn bottom of the strip, within half a point,
        // for tabs 0, 1 and 3.
        EXPECT_NEAR(pftest::firstRowTopInWindow(*screen->infoTable()), pftest::drawnBottomInWindow(*screen->tabStrip()),
                    0.5f)
            << tab;
    }
    writeScreenshot("JVToolInfoViewController-fourthTab");
}

TEST_F(InfoToolsTest, NewsColumnFailureRetriesTheColumns) {
    // The section request fails with resCode 500, so the screen has no columns; the retry asks
    // again, for two calls in all, and gets all 8.
    portal::Fault fault;
    fault.path = "/tool/getToolSection.json";
    fault.resCode = 500;
    portal().get().addFault(fault);
    auto screen = pf::make<JVToolInfoViewController>();
    screen->setSubjectId("41");
    show(screen);
    EXPECT_TRUE(screen->columns().empty());
    writeScreenshot("JVToolInfoViewController-failed");
    screen->retryLoading();
    runUntilIdle();
    EXPECT_EQ(screen->columns().size(), 8u);
    EXPECT_EQ(calls("/tool/getToolSection.json"), 2);
}

TEST_F(InfoToolsTest, AlbumColumnsKeepTheirAlbums) {
    auto screen = pf::make<JVToolAlbumViewController>();
    screen->setSubjectId("41");
    show(screen);
    ASSERT_EQ(screen->columns().size(), 3u);
    ASSERT_TRUE(screen->tableHeadView());
    ASSERT_TRUE(screen->list());
    EXPECT_EQ(screen->list()->dataSource().size(), 25u);
    EXPECT_TRUE(screen->list()->needShowLoadMoreCell());
    EXPECT_EQ(static_cast<const pf::View&>(*screen->list()->tableView()).frame().origin.y, 35);
    writeScreenshot("JVToolAlbumViewController-loaded");

    // After load more the list holds 30 rows and the first column's page count reads 2.
    screen->tableLoadMoreTriggered(*screen->list()->tableView(), {});
    runUntilIdle();
    EXPECT_EQ(screen->list()->dataSource().size(), 30u);
    EXPECT_EQ(screen->pageOf("a1"), 2);

    // The second column: exactly a page, so load-more stays offered.
    screen->menuViewClickIndex(*screen->tableHeadView(), 1);
    runUntilIdle();
    EXPECT_EQ(screen->list()->dataSource().size(), 25u);
    EXPECT_TRUE(screen->list()->needShowLoadMoreCell());
    // Back to the first: its 30 at once, without a load-more row.
    const int calls = listCalls();
    screen->menuViewClickIndex(*screen->tableHeadView(), 0);
    runUntilIdle();
    EXPECT_EQ(listCalls(), calls);
    EXPECT_EQ(screen->list()->dataSource().size(), 30u);
    EXPECT_EQ(screen->list()->loadMoreState(), 3);
    // Tapping the selected tab changes nothing.
    screen->menuViewClickIndex(*screen->tableHeadView(), 0);
    runUntilIdle();
    EXPECT_EQ(listCalls(), calls);
    // The third column has none.
    screen->menuViewClickIndex(*screen->tableHeadView(), 2);
    runUntilIdle();
    EXPECT_TRUE(ui().findByText("暂无资讯"));
}

TEST_F(InfoToolsTest, AlbumFirstCardStartsRightUnderTheStrip) {
    auto screen = pf::make<JVToolAlbumViewController>();
    screen->setSubjectId("41");
    show(screen);
    ASSERT_TRUE(screen->tableHeadView());
    ASSERT_TRUE(screen->list());
    // The first album row must start where the head view's drawn bottom ends, within half a point.
    EXPECT_NEAR(pftest::firstRowTopInWindow(*screen->list()->tableView()),
                pftest::drawnBottomInWindow(*screen->tableHeadView()->headView()), 0.5f);
}

}  // namespace
