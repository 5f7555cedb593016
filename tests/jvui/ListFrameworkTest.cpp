// The list handlers over a pull list on the headless driver: row counts with the load-more
// row, when a page is asked for in each paging state, the load-more row's texts and reuse,
// refreshes that nobody handles, and the owner-driven handler.
#include <gtest/gtest.h>

#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/Clock.h"
#include "support/base/SettingsAsFound.h"
#include "support/ui/UiDriver.h"
#include "ui/JVCellBase.h"
#include "ui/JVTable_Base.h"
#include "ui/PullListViewHandler.h"

namespace {

// A feature list as the subsystems write them: a text row per object, the load-more row last.
class TextList : public JVTable_Base {
public:
    using JVTable_Base::JVTable_Base;
    // Counts the text cells built fresh, not dequeued. The reuse test bounds it.
    int made = 0;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& t, pf::IndexPath p) override {
        // The row just past the last object is the load-more row. For example, with 2 objects, row
        // 2 is the load-more row.
        if (p.row == int32_t(dataSource().size())) return loadMoreCell(t);
        auto c = t.dequeueReusableCell("text");
        if (!c) {
            c = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, "text");
            ++made;
        }
        c->textLabel()->setText(dataSource()[size_t(p.row)].stringValue());
        return c;
    }
};

// Counts each callback from the list. last keeps the value passed with the newest load-more
// trigger. handlesRefresh is what the owner answers to a refresh.
struct Owner : JVTableAction {
    int loadMores = 0, refreshes = 0, scrolls = 0;
    bool handlesRefresh = true;
    pf::Value last;
    void tableLoadMoreTriggered(PullListView&, const pf::Value& l) override {
        ++loadMores;
        last = l;
    }
    bool tableRefreshTriggered(PullListView&) override {
        ++refreshes;
        return handlesRefresh;
    }
    void tableScrolls(pf::ScrollView&) override { ++scrolls; }
};

// Makes n rows "条目0" to "条目n-1". The last of two rows is "条目1".
pf::Array rowsOf(int n) {
    pf::Array a;
    for (int i = 0; i < n; ++i) a.push_back(pf::Value("条目" + std::to_string(i)));
    return a;
}

struct ListFixture {
    // Restores the stored settings afterwards, so refresh times written here do not reach other
    // tests.
    const pftest::SettingsAsFound settings;  // the lists store their refresh times
    pftest::UiDriver ui;
    pf::Ref<TextList> list = JVTable_Base::create<TextList>(pf::Rect(0, 0, 320, 480));
    pf::Ref<Owner> owner = std::make_shared<Owner>();
    ListFixture() {
        list->setDelegate(owner);
        ui.window().addSubview(list->tableView());
        ui.layout();
    }
    PullListView& table() { return *list->tableView(); }
    // Asks the table for the cell at the row after the last object. It is null when that row is
    // not a LoadMoreCell.
    pf::Ref<LoadMoreCell> loadMoreRow() {
        return std::dynamic_pointer_cast<LoadMoreCell>(
            table().cellForRowAtIndexPath({0, int32_t(list->dataSource().size())}));
    }
};

}  // namespace

TEST(ListFramework, RowCountsWithTheLoadMoreRow) {
    ListFixture f;
    // Rows are objects plus one load-more row, except that an empty list shows none. Turning the
    // row off takes effect at the next reload.
    EXPECT_EQ(f.table().numberOfRowsInSection(0), 0) << "an empty list shows no load-more row";
    f.list->setDataSource(rowsOf(1));
    EXPECT_EQ(f.table().numberOfRowsInSection(0), 2);
    f.list->setNeedShowLoadMoreCell(false);
    f.table().reloadData();
    EXPECT_EQ(f.table().numberOfRowsInSection(0), 1);

    auto handler = pf::make<PullListViewHandler>();
    auto table = pf::make<PullListView>(pf::Rect(0, 0, 320, 480));
    handler->handlerWithTableView(*table);
    EXPECT_EQ(table->numberOfRowsInSection(0), 0);
    // A PullListViewHandler that needs the load-more row shows it even with no objects.
    handler->setNeedLoadMoreCell(true);
    table->reloadData();
    EXPECT_EQ(table->numberOfRowsInSection(0), 1) << "the handler's load-more row shows even when empty";
}

TEST(ListFramework, PagesAreAskedForOnlyWhenMoreMayFollow) {
    for (int state : {0, 1, 2, 3}) {
        ListFixture f;
        f.list->setDataSource(rowsOf(2));
        f.ui.layout();
        f.list->setLoadMoreState(state);
        // States 0 and 2 ask for a page once for the tap and once more for the pull-up. States 1,
        // loading, and 3, no more, ask for nothing. The tap targets the text each state shows.
        const int expected = (state == 0 || state == 2) ? 1 : 0;

        ASSERT_TRUE(f.ui.tapText(state == 1 ? "正在加载更多..." : state == 3 ? "无更多内容" : "上拉加载更多..."));
        EXPECT_EQ(f.owner->loadMores, expected) << "tap, state " << state;
        if (expected) {
            // The load-more trigger passes the last object, here "条目1".
            EXPECT_EQ(f.owner->last.stringValue(), "条目1");
        }
        // One second passes between the tap and the pull-up.
        f.ui.advance(1.0);
        f.ui.drag({160, 400}, {160, 200});  // pull up past the end of the short list
        EXPECT_EQ(f.owner->loadMores, 2 * expected) << "pull-up, state " << state;
    }
}

TEST(ListFramework, NoLoadMoreRowMeansNoPageRequests) {
    ListFixture f;
    f.list->setDataSource(rowsOf(2));
    // Without the load-more row, a pull-up asks for no page. The table reports noMore as an empty
    // string and puts its footer in the NoMore state.
    f.list->setNeedShowLoadMoreCell(false);
    f.table().reloadData();
    f.ui.drag({160, 400}, {160, 200});
    EXPECT_EQ(f.owner->loadMores, 0);
    EXPECT_EQ(f.table().noMore(), std::optional<std::string>(""));
    EXPECT_EQ(f.table().loadMoreView()->state(), LoadMoreListFooterView::NoMore);
}

TEST(ListFramework, LoadMoreRowTextsAndSpinner) {
    ListFixture f;
    f.list->setDataSource(rowsOf(1));
    f.ui.layout();
    auto cell = f.loadMoreRow();
    ASSERT_TRUE(cell);
    EXPECT_EQ(f.list->currentLoadMoreCell(), cell);
    EXPECT_EQ(cell->reuseIdentifier(), "LOADMORE_CELL");
    EXPECT_EQ(cell->selectionStyle(), pf::TableViewCell::SelectionStyle::None);
    struct Case {
        int state;
        const char* text;
        bool spinning;
    };
    // Each state reaches the row already on screen. States 0 and 2 share one text, and only state
    // 1 spins.
    for (auto c : {Case{0, "上拉加载更多...", false}, Case{1, "正在加载更多...", true},
                   Case{2, "上拉加载更多...", false}, Case{3, "无更多内容", false}}) {
        f.list->setLoadMoreState(c.state);  // reaches the row on screen
        EXPECT_EQ(cell->loadTextLabel()->text(), c.text) << c.state;
        EXPECT_EQ(cell->loadingIndicator()->isAnimating(), c.spinning) << c.state;
        EXPECT_EQ(cell->state(), c.state);
    }
    // An unknown state such as 7, set after state 1, keeps state 1's text and spinner while still
    // recording 7. A given text replaces the state's own, and state 3 stops the spinner.
    cell->setState(1);
    cell->setState(7);
    EXPECT_EQ(cell->state(), 7);
    EXPECT_EQ(cell->loadTextLabel()->text(), "正在加载更多...");
    EXPECT_TRUE(cell->loadingIndicator()->isAnimating());
    cell->setState(3, "没有了");
    EXPECT_EQ(cell->loadTextLabel()->text(), "没有了");
    EXPECT_FALSE(cell->loadingIndicator()->isAnimating());
    cell->setState(9, "其他");
    EXPECT_EQ(cell->loadTextLabel()->text(), "其他");
    EXPECT_EQ(cell->state(), 9);
}

TEST(ListFramework, RowsAndTheLoadMoreRowAreReused) {
    ListFixture f;
    f.list->setDataSource(rowsOf(200));
    f.ui.layout();
    // Scrolling through 200 rows in twenty 200-point steps must build fewer than 30 text cells.
    for (int i = 0; i < 20; ++i) f.table().setContentOffset({0, float(i * 200)});
    f.ui.layout();
    EXPECT_LT(f.list->made, 30) << "cells come back from the reuse pool";
    f.table().setContentOffset(f.table().maximumContentOffset());
    f.ui.layout();
    auto first = f.loadMoreRow();
    ASSERT_TRUE(first);
    f.table().setContentOffset({0, 0});
    f.ui.layout();
    // After scrolling away from the end and back, the load-more row is the same object as before.
    f.table().setContentOffset(f.table().maximumContentOffset());
    f.ui.layout();
    EXPECT_EQ(f.loadMoreRow(), first) << "the load-more row is dequeued, not made again";
    f.ui.writePNG("ListFrameworkLoadMoreRow.png");
}

TEST(ListFramework, RefreshOnlyWhenThePullHeaderIsShown) {
    ListFixture f;
    f.list->setDataSource(rowsOf(3));
    // Before setCanPullRefresh, a pull down reaches no owner and leaves the table idle.
    f.ui.drag({160, 100}, {160, 350});
    EXPECT_EQ(f.owner->refreshes, 0) << "a list that does not pull to refresh ignores the pull";
    EXPECT_FALSE(f.table().pullListIsRefreshing());

    f.list->setCanPullRefresh(true);
    f.ui.advance(2.0);
    f.ui.drag({160, 100}, {160, 350});
    EXPECT_EQ(f.owner->refreshes, 1);
    EXPECT_GT(f.owner->scrolls, 0);
    // After doneRefreshTableViewData, the table still shows the refresh for about 0.3 s. It is
    // refreshing at 0.29 s and finished by 0.31 s.
    f.list->doneRefreshTableViewData();
    f.ui.advance(0.29);
    EXPECT_TRUE(f.table().pullListIsRefreshing());
    f.ui.advance(0.02);
    EXPECT_FALSE(f.table().pullListIsRefreshing());
}

TEST(ListFramework, UnhandledRefreshEndsByItself) {
    ListFixture f;
    // The owner answers that it does not handle the refresh. The table then ends the refresh
    // itself between 0.59 and 0.61 s.
    f.owner->handlesRefresh = false;
    f.list->setCanPullRefresh(true);
    f.list->setDataSource(rowsOf(3));
    f.ui.drag({160, 100}, {160, 350});
    ASSERT_EQ(f.owner->refreshes, 1);
    EXPECT_TRUE(f.table().pullListIsRefreshing());
    f.ui.advance(0.59);
    EXPECT_TRUE(f.table().pullListIsRefreshing());
    f.ui.advance(0.02);
    EXPECT_FALSE(f.table().pullListIsRefreshing());
}

namespace {
// The owner of a PullListViewHandler: it keeps the table and counts what reaches it.
struct TableOwner : TableViewCDelegate {
    pf::Ref<PullListView> table;
    int refreshes = 0;
    std::vector<int64_t> pages;
    // The handler asks its owner for the table. Load-more triggers arrive with a page number,
    // recorded in pages.
    pf::Ref<pf::TableView> getCurrentTableViewWithHandler(PullListViewHandler&) override { return table; }
    void tableHandlerLoadMoreTriggered(PullListViewHandler&, int64_t page) override { pages.push_back(page); }
    void tableRefreshWithHandler(PullListViewHandler&) override { ++refreshes; }
};
}  // namespace

TEST(ListFramework, HandlerPassesPullsToItsOwner) {
    pftest::UiDriver ui;
    auto owner = std::make_shared<TableOwner>();
    owner->table = pf::make<PullListView>(pf::Rect(0, 0, 320, 480));
    auto handler = pf::make<PullListViewHandler>();
    handler->setDelegate(owner);
    handler->handlerWithTableView(*owner->table);
    handler->setNeedLoadMoreCell(true);
    handler->setDataSource(rowsOf(2));
    // Page 4 is what the handler passes with its load-more trigger.
    handler->setCurrentPage(4);
    ui.window().addSubview(owner->table);
    ui.layout();
    EXPECT_TRUE(ui.findByText("条目1"));

    handler->setLoadMoreState(3);
    EXPECT_EQ(owner->table->loadMoreView()->state(), LoadMoreListFooterView::NoMore);
    ASSERT_TRUE(handler->loadMoreCell());
    EXPECT_EQ(handler->loadMoreCell()->loadTextLabel()->text(), "无更多内容");
    ui.drag({160, 400}, {160, 200});
    // Even in state 3, a pull-up passes the page to the owner. Tapping the load-more row asks for
    // nothing and leaves no row selected.
    EXPECT_EQ(owner->pages, std::vector<int64_t>{4}) << "the owner decides, also in state 3";
    ASSERT_TRUE(ui.tapText("无更多内容"));
    EXPECT_EQ(owner->pages.size(), 1u) << "a tap only deselects";
    EXPECT_FALSE(owner->table->indexPathForSelectedRow());
    ui.advance(1.0);
    // A pull down after one second reaches the owner as one refresh.
    ui.drag({160, 100}, {160, 350});
    EXPECT_EQ(owner->refreshes, 1);
    // The table's pull delegate is cleared before the handler and the table go away at the end of
    // the test.
    owner->table->setPullDelegate(nullptr);
}

// A handler dropped while its table lives (an owner that lets one column's handler go): the
// table forgets it, so a pull down or up afterwards reaches no handler and no owner.
TEST(ListFramework, DroppedHandlerIsNeverCalledAgain) {
    pftest::UiDriver ui;
    auto owner = std::make_shared<TableOwner>();
    owner->table = pf::make<PullListView>(pf::Rect(0, 0, 320, 480));
    auto handler = pf::make<PullListViewHandler>();
    handler->setDelegate(owner);
    handler->handlerWithTableView(*owner->table);
    handler->setNeedLoadMoreCell(true);
    handler->setDataSource(rowsOf(2));
    ui.window().addSubview(owner->table);
    ui.layout();
    // The table holds the handler only as its pull delegate. Resetting the last reference to the
    // handler clears that delegate.
    ASSERT_EQ(owner->table->pullDelegate(), handler.get());

    handler.reset();
    EXPECT_EQ(owner->table->pullDelegate(), nullptr);
    ui.drag({160, 100}, {160, 350});
    ui.advance(1.0);
    ui.drag({160, 400}, {160, 200});
    ui.advance(1.0);
    EXPECT_EQ(owner->refreshes, 0);
    EXPECT_TRUE(owner->pages.empty());
}

TEST(ListFramework, CellBaseHighlightsWithTheTheme) {
    auto cell = pf::make<JVCellBase>();
    // After awakeFromNib, the cell uses blue selection and has a selected background view.
    cell->awakeFromNib();
    EXPECT_EQ(cell->selectionStyle(), pf::TableViewCell::SelectionStyle::Blue);
    EXPECT_TRUE(cell->selectedBackgroundView());
}

// Lists record their refreshes apart: two lists refreshed at different times keep their own
// times under keys of their own kind and tag.
TEST(ListFramework, EachListRecordsItsOwnRefreshTime) {
    ListFixture f;
    auto other = JVTable_Base::create<TextList>(pf::Rect(0, 0, 320, 480));
    other->setTag(7);
    auto plain = JVTable_Base::create<JVTable_Base>(pf::Rect(0, 0, 320, 480));
    // The refresh key depends on the list's class and tag. A plain list with no tag uses
    // "tempKey.JVTable_Base".
    EXPECT_NE(f.list->refreshStateKey(), other->refreshStateKey());
    EXPECT_NE(f.list->refreshStateKey(), plain->refreshStateKey());
    EXPECT_EQ(plain->refreshStateKey(), "tempKey.JVTable_Base");

    auto& defaults = pf::UserDefaults::standard();
    f.list->doneRefreshTableViewData();
    // The time is read right after the first refresh. The clock moves only with advance, so the
    // stored date equals first and the other list's date equals first + 100.
    const double first = pf::Clock::current().now().timeIntervalSince1970();
    f.ui.advance(100);
    other->doneRefreshTableViewData();
    f.ui.advance(1);
    ASSERT_TRUE(defaults.dateForKey(f.list->refreshStateKey()));
    ASSERT_TRUE(defaults.dateForKey(other->refreshStateKey()));
    EXPECT_DOUBLE_EQ(defaults.dateForKey(f.list->refreshStateKey())->timeIntervalSince1970(), first);
    EXPECT_DOUBLE_EQ(defaults.dateForKey(other->refreshStateKey())->timeIntervalSince1970(), first + 100);
}
