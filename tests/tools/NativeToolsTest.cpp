// The guide and video tools against the in-process portal: the tile grids and their heights,
// the guide column's paged list, and failures that leave the placeholder.
#include <gtest/gtest.h>

#include "model/JVTool.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "tools/native/K6ToolGuideColumnsViewController.h"
#include "tools/native/K6ToolGuideInfoListViewController.h"
#include "tools/native/K6ToolVideoColumnsViewController.h"
#include "ui/ScreenServices.h"

namespace {

// Each case gives a grid, a tile count, a screen height and the content height expected from them.
// Empty grids match filled ones on the 568 screen (504), and more tiles push past that: 13 guide
// tiles on 480 give 489, and 8 video tiles give 588.
TEST(NativeToolGrids, ContentHeights) {
    const auto& guide = K6ToolGuideColumnsViewController::kGrid;
    const auto& video = K6ToolVideoColumnsViewController::kGrid;
    const struct {
        const K6ToolColumnsViewController::Grid* grid;
        size_t columns;
        float screenHeight;
        float height;
    } cases[] = {
        {&guide, 0, 568, 504}, {&guide, 9, 568, 504}, {&guide, 9, 480, 416}, {&guide, 13, 480, 489},
        {&video, 0, 568, 504}, {&video, 5, 568, 504}, {&video, 5, 480, 488}, {&video, 8, 480, 588},
    };
    // The grid's tool code and the tile count are streamed into the message so a failing case
    // inside the loop can be told apart from the others.
    for (const auto& c : cases)
        EXPECT_EQ(K6ToolColumnsViewController::contentHeight(*c.grid, c.columns, c.screenHeight), c.height)
            << c.grid->toolCode << " " << c.columns;
    // The ninth guide tile starts the third row at the left; the fifth video tile the third row.
    EXPECT_EQ(K6ToolColumnsViewController::tileFrame(guide, 8), pf::Rect(10, 317, 66, 66));
    EXPECT_EQ(K6ToolColumnsViewController::tileFrame(video, 4), pf::Rect(24, 388, 120, 85));
}

// Every test here runs as a signed-in guest, and a failed sign-in stops SetUp before the test body
// runs.
class NativeToolsTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        pftest::ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsGuest());
    }
    // Builds a tool whose id is "t0" plus the code, so code 5 gives "t05". The type is 1 and refId
    // is "41" whatever the code.
    static pf::Ref<JVTool> tool(int code, const char* name) {
        auto t = pf::make<JVTool>();
        t->setToolId("t0" + std::to_string(code));
        t->setName(name);
        t->setType(1);
        t->setNativeToolCode(code);
        t->setRefId("41");
        return t;
    }
    // Finds a tile by matching the button's tag to its index among the scroll view's subviews. It
    // returns null when nothing matches, and the ASSERT around ui().tap then fails.
    static pf::Ref<pf::Button> tile(const pf::Ref<K6ToolColumnsViewController>& screen, int64_t index) {
        for (const auto& v : screen->scrollView()->subviews())
            if (auto b = std::dynamic_pointer_cast<pf::Button>(v); b && b->tag() == index) return b;
        return nullptr;
    }
    // Counts only buttons, so the banner and any other subviews in the scroll view are left out of
    // the tile count.
    size_t tiles(const pf::Ref<K6ToolColumnsViewController>& screen) {
        size_t n = 0;
        for (const auto& v : screen->scrollView()->subviews()) n += std::dynamic_pointer_cast<pf::Button>(v) != nullptr;
        return n;
    }
    // router is declared before routing, so it is built first and is ready when routing installs
    // it into ScreenServices for the lifetime of the fixture.
    std::shared_ptr<pftest::RecordingRouter> router = std::make_shared<pftest::RecordingRouter>();
    ScreenServices::Replacement routing{{.router = router}};
};

TEST_F(NativeToolsTest, GuideColumnsAndAPagedColumn) {
    auto screen = pf::make<K6ToolGuideColumnsViewController>();
    screen->setTool(tool(5, "新手攻略"));
    show(screen);
    ASSERT_EQ(screen->columns().size(), 9u);
    EXPECT_EQ(tiles(screen), 9u);
    EXPECT_EQ(screen->scrollView()->contentSize().height, 504);
    EXPECT_TRUE(screen->scrollView()->viewWithTag(K6ToolColumnsViewController::kBannerTag));
    writeScreenshot("K6ToolGuideColumnsViewController-loaded");

    // The first column holds 26 infos: a full page and a load-more row.
    ASSERT_TRUE(ui().tap(tile(screen, 0)));
    fastForwardBy(1);
    auto list = top<K6ToolGuideInfoListViewController>();
    ASSERT_TRUE(list && list->list());
    EXPECT_EQ(list->list()->dataSource().size(), 25u);
    EXPECT_TRUE(list->list()->needShowLoadMoreCell());
    // The counter holds the next page to fetch, so it reads 2 once the first page has loaded.
    EXPECT_EQ(list->pageCounter(), 2);
    writeScreenshot("K6ToolGuideInfoListViewController-loaded");
    list->tableLoadMoreTriggered(*list->list()->tableView(), {});
    runUntilIdle();
    EXPECT_EQ(list->list()->dataSource().size(), 26u);
    EXPECT_FALSE(list->list()->needShowLoadMoreCell());
    // When the second page brings in only the 26th info, the load-more row goes away and the list
    // reaches its no-more state.
    EXPECT_EQ(list->list()->loadMoreState(), 3);
    EXPECT_EQ(list->pageCounter(), 3);
    // A load-more that brings nothing keeps the rows and still moves on.
    list->tableLoadMoreTriggered(*list->list()->tableView(), {});
    runUntilIdle();
    EXPECT_EQ(list->list()->dataSource().size(), 26u);
    // The counter advances even though this page added no rows.
    EXPECT_EQ(list->pageCounter(), 4);
    // Pull to refresh starts again at page 1.
    list->tableRefreshTriggered(*list->list()->tableView());
    runUntilIdle();
    EXPECT_EQ(list->list()->dataSource().size(), 25u);
    // A refresh replaces the rows with a single page of 25 and sets the counter back to 2.
    EXPECT_EQ(list->pageCounter(), 2);
}

// Column g2 has 10 infos, one page with no load-more row. Column g4 is empty, so no list is
// created and the placeholder text is shown.
TEST_F(NativeToolsTest, GuideColumnWithFewAndWithoutInfos) {
    const struct {
        const char* id;
        size_t rows;
        const char* text;  // the placeholder's, when empty
    } cases[] = {{"g2", 10, nullptr}, {"g4", 0, "暂无资讯"}};
    for (const auto& c : cases) {
        auto item = pf::make<K6ToolColumnItem>();
        item->setColumnId(c.id);
        item->setColumnName("卡组");
        auto list = pf::make<K6ToolGuideInfoListViewController>();
        list->setItem(item);
        show(list);
        if (c.rows) {
            ASSERT_TRUE(list->list());
            EXPECT_EQ(list->list()->dataSource().size(), c.rows);
            EXPECT_FALSE(list->list()->needShowLoadMoreCell());
            EXPECT_EQ(list->list()->loadMoreState(), 3);
        } else {
            EXPECT_FALSE(list->list());
            EXPECT_TRUE(ui().findByText(c.text));
            writeScreenshot("K6ToolGuideInfoListViewController-empty");
        }
        // Screens are cleared between cases so the second list is not shown on top of the first.
        leaveScreens();
    }
}

// The section request is made to answer 500. The columns stay empty and the loading background
// stays on screen, with the same tip text that errorStringWithError builds for that error and the
// "获取栏目" label.
TEST_F(NativeToolsTest, ColumnFailureLeavesThePlaceholder) {
    portal::Fault fault;
    fault.path = "/tool/getToolSection.json";
    fault.resCode = 500;
    portal().get().addFault(fault);
    auto screen = pf::make<K6ToolGuideColumnsViewController>();
    screen->setTool(tool(5, "新手攻略"));
    show(screen);
    EXPECT_TRUE(screen->columns().empty());
    EXPECT_TRUE(screen->loadingBgView()->superview());
    EXPECT_EQ(screen->loadingBgView()->tipsLabel()->text(),
              screen->loadingBgView()->errorStringWithError(pf::Error("JovaErrorDomain", 500), "获取栏目"));
    writeScreenshot("K6ToolGuideColumnsViewController-failed");
}

TEST_F(NativeToolsTest, VideoColumnsOpenTheirListByName) {
    auto screen = pf::make<K6ToolVideoColumnsViewController>();
    screen->setTool(tool(6, "视频集锦"));
    show(screen);
    ASSERT_EQ(screen->columns().size(), 3u);
    EXPECT_EQ(tiles(screen), 3u);
    writeScreenshot("K6ToolVideoColumnsViewController-loaded");
    // Video tiles open their list through the router, not by pushing a screen. Tile 1 sends the
    // second column, "v2", as the parentItem parameter.
    ASSERT_TRUE(ui().tap(tile(screen, 1)));
    ASSERT_EQ(router->opened.size(), 1u);
    EXPECT_EQ(router->opened[0].className, "K6ToolVideoInfoListViewController");
    auto parent = pf::Value(router->opened[0].parameters)["parentItem"].as<K6ToolColumnItem>();
    ASSERT_TRUE(parent);
    EXPECT_EQ(parent->columnId(), "v2");
}

}  // namespace
