/*
 * Drives a TableView through a UI test driver, with Model as both data source and delegate, over
 * 44-point rows in a 320×440 frame. Fixture wires the model to a table, adds the table to the
 * driver's window and lays it out before any test touches it. The tests then scroll, tap, drag and
 * edit, and check three things: which cells exist and get reused, which delegate callbacks are
 * logged and in what order, and the geometry the table reports. Model's counters and log are
 * shared state that every assertion reads back.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "support/ui/UiDriver.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TableView.h"

using pf::IndexPath;
using pf::make;
using pf::Point;
using pf::Rect;
using pf::TableView;
using pf::TableViewCell;

namespace {

// A table's data: sections of row titles, cells of one identifier, and a log of what it was told.
struct Model : pf::Object, pf::TableViewDataSource, pf::TableViewDelegate {
    std::vector<std::vector<std::string>> sections;
    std::vector<std::string> headers;
    std::vector<std::string> indexTitles;
    int cellsMade = 0;
    int cellRequests = 0;
    // Starts at -1, so reading -1 means the table never asked any row for its height; otherwise it
    // holds the largest row index seen.
    int32_t highestHeightAsked = -1;
    std::vector<std::string> log;
    bool editable = false;
    // When set, willSelectRowAtIndexPath sends every selection to this row instead of the tapped
    // one.
    std::optional<IndexPath> redirectSelection;

    // Builds sectionCount sections of n rows each, titled "section:row"; rows(3, 2) gives
    // {"0:0","0:1","0:2"} and {"1:0","1:1","1:2"}.
    static pf::Ref<Model> rows(int n, int sectionCount = 1) {
        auto m = make<Model>();
        for (int s = 0; s < sectionCount; ++s) {
            m->sections.emplace_back();
            for (int r = 0; r < n; ++r) m->sections.back().push_back(std::to_string(s) + ":" + std::to_string(r));
        }
        return m;
    }
    int32_t numberOfSectionsInTableView(TableView&) override { return int32_t(sections.size()); }
    int32_t numberOfRowsInSection(TableView&, int32_t s) override { return int32_t(sections[size_t(s)].size()); }
    pf::Ref<TableViewCell> cellForRowAtIndexPath(TableView& t, IndexPath p) override {
        ++cellRequests;
        // A null result means the reuse pool holds no "row" cell, so a new one is made and
        // counted; cellsMade stays small only if the table recycles cells.
        auto cell = t.dequeueReusableCell("row");
        if (!cell) {
            ++cellsMade;
            cell = make<TableViewCell>(TableViewCell::Style::Subtitle, "row");
        }
        cell->textLabel()->setText(sections[size_t(p.section)][size_t(p.row)]);
        return cell;
    }
    std::optional<std::string> titleForHeaderInSection(TableView&, int32_t s) override {
        if (size_t(s) < headers.size()) return headers[size_t(s)];
        return std::nullopt;
    }
    std::vector<std::string> sectionIndexTitlesForTableView(TableView&) override { return indexTitles; }
    bool canEditRowAtIndexPath(TableView&, IndexPath) override { return editable; }
    void commitEditingStyle(TableView& t, TableViewCell::EditingStyle, IndexPath p) override {
        log.push_back("commit " + std::to_string(p.row));
        // The row leaves the model before deleteRowsAtIndexPaths runs, so the table's fresh row
        // count already matches the deletion.
        sections[size_t(p.section)].erase(sections[size_t(p.section)].begin() + p.row);
        t.deleteRowsAtIndexPaths({p}, TableView::RowAnimation::Fade);
    }
    float heightForRowAtIndexPath(TableView& t, IndexPath p) override {
        highestHeightAsked = std::max(highestHeightAsked, p.row);
        // Every row gets the table's own height, so the layout arithmetic in the tests is 44
        // points per row.
        return t.rowHeight();
    }
    std::optional<IndexPath> willSelectRowAtIndexPath(TableView&, IndexPath p) override {
        log.push_back("willSelect " + std::to_string(p.row));
        // Returning the tapped row lets the selection go ahead; returning redirectSelection moves
        // it to that row.
        return redirectSelection ? redirectSelection : std::optional<IndexPath>(p);
    }
    void didSelectRowAtIndexPath(TableView&, IndexPath p) override {
        log.push_back("didSelect " + std::to_string(p.row));
    }
    void didDeselectRowAtIndexPath(TableView&, IndexPath p) override {
        log.push_back("didDeselect " + std::to_string(p.row));
    }
};

struct Fixture {
    pftest::UiDriver ui;
    pf::Ref<Model> model;
    pf::Ref<TableView> table;
    // The model is handed to the table as both data source and delegate, then laid out, so visible
    // cells exist once the constructor returns.
    Fixture(pf::Ref<Model> m, TableView::Style style = TableView::Style::Plain) : model(std::move(m)) {
        table = make<TableView>(Rect(0, 0, 320, 440), style);  // ten 44-point rows
        table->setDataSource(model);
        table->setDelegate(model);
        ui.window().addSubview(table);
        ui.layout();
    }
    std::string textAt(IndexPath p) {
        auto c = table->cellForRowAtIndexPath(p);
        // Yields "" for rows the table holds no cell for, such as rows outside the visible area.
        return c ? c->textLabel()->text() : "";
    }
};

}  // namespace

TEST(TableViewTest, OnlyVisibleRowsAreBuiltAndCellsAreReused) {
    Fixture f(Model::rows(1000));
    EXPECT_EQ(f.table->visibleCells().size(), 10u);
    // Heights are asked for every row (contentSize below needs all 1000), but never for an index
    // past the last row.
    EXPECT_EQ(f.model->highestHeightAsked, 999);  // heights asked only for rows that exist
    // 1000 rows × 44 = 44000 points tall.
    EXPECT_EQ(f.table->contentSize(), pf::Size(320, 44000));
    // Scroll through the whole list a frame at a time.
    for (float y = 0; y <= 44000 - 440; y += 37) f.table->setContentOffset({0, y});
    // The loop steps 37 points at a time from 0 to 43560, which is the last full screen.
    f.ui.layout();
    // No more than 10 or 11 rows are ever on screen at once, so a pool that reuses cells keeps the
    // total near that, even though over 900 rows were shown.
    EXPECT_LE(f.model->cellsMade, 12);
    EXPECT_EQ(f.model->cellRequests > 900, true);
    auto rows = f.table->indexPathsForVisibleRows();
    ASSERT_FALSE(rows.empty());
    // The last offset puts row 999 at the bottom of the view.
    EXPECT_EQ(rows.back(), IndexPath(0, 999));
    EXPECT_EQ(f.textAt({0, 995}), "0:995");
    // A reused cell comes back clean.
    auto cell = f.table->cellForRowAtIndexPath({0, 995});
    cell->setHighlighted(true);
    f.table->setContentOffset({0, 0});
    // Scrolling back to the top recycles this cell for another row, and its highlight must be
    // cleared before it is reused.
    EXPECT_FALSE(cell->isHighlighted());
}

TEST(TableViewTest, TapSelectsThroughTheDelegateAndDragDoesNot) {
    Fixture f(Model::rows(30));
    // y = 108 falls in row 2 (88 to 132).
    f.ui.tapAt({100, 44 * 2 + 20});
    EXPECT_EQ(f.model->log, (std::vector<std::string>{"willSelect 2", "didSelect 2"}));
    EXPECT_EQ(f.table->indexPathForSelectedRow(), IndexPath(0, 2));
    EXPECT_TRUE(f.table->cellForRowAtIndexPath({0, 2})->isSelected());
    f.model->log.clear();
    f.ui.tapAt({100, 44 * 4 + 20});
    // Moving the selection deselects the old row between willSelect and didSelect of the new one.
    EXPECT_EQ(f.model->log, (std::vector<std::string>{"willSelect 4", "didDeselect 2", "didSelect 4"}));
    // Deselecting animated: the selected background fades.
    f.table->deselectRowAtIndexPath({0, 4}, true);
    EXPECT_FALSE(f.table->indexPathForSelectedRow());
    // Lets the fade finish before the drag below.
    f.ui.advance(0.5);
    // A drag scrolls and cancels the highlight: no selection.
    f.model->log.clear();
    // A vertical drag of 200 points scrolls the table; the touch that started it must not end up
    // as a selection.
    f.ui.drag({100, 300}, {100, 100});
    EXPECT_TRUE(f.model->log.empty());
    EXPECT_FALSE(f.table->indexPathForSelectedRow());
    for (auto& c : f.table->visibleCells()) EXPECT_FALSE(c->isHighlighted());
    // The delegate may refuse or redirect.
    f.ui.advance(5);
    f.table->setContentOffset({0, 0});
    f.model->redirectSelection = IndexPath(0, 7);
    // The tap lands on row 0, but the delegate sends it to row 7.
    f.ui.tapAt({100, 20});
    EXPECT_EQ(f.table->indexPathForSelectedRow(), IndexPath(0, 7));
}

// A deselected row's background fades out; the screen may drop the cell meanwhile (a reload, a
// pop), and the fade's end must then touch nothing of it.
TEST(TableViewTest, ASelectionFadeEndsQuietlyAfterItsCellIsGone) {
    pftest::UiDriver ui;
    auto cell = make<TableViewCell>(TableViewCell::Style::Default, "row");
    cell->setFrame(Rect(0, 0, 320, 44));
    ui.window().addSubview(cell);
    cell->setSelected(true, false);
    // The background is held here so it can be inspected after the cell itself is freed.
    pf::Ref<pf::View> background = cell->selectedBackgroundView();
    ASSERT_EQ(background->superview(), cell);
    cell->setSelected(false, true);
    ui.advance(0.1);  // mid-fade
    EXPECT_LT(background->presentation().alpha, 1.0f);
    pf::Weak<TableViewCell> gone = cell;
    cell->removeFromSuperview();
    cell.reset();
    // The cell is really gone; only the fade animation could still refer to it.
    ASSERT_TRUE(gone.expired());
    ui.advance(0.5);
    EXPECT_FALSE(background->superview());
    // When the fade ends, the background is detached and its model alpha is back at 1.
    EXPECT_EQ(background->alpha(), 1.0f);
}

TEST(TableViewTest, InsertAndDeleteRowsAnimateAndComplete) {
    Fixture f(Model::rows(20));
    // Both cells are held so their moves can be followed after the update.
    auto cell3 = f.table->cellForRowAtIndexPath({0, 3});
    auto cell1 = f.table->cellForRowAtIndexPath({0, 1});
    bool done = false;
    f.table->beginUpdates();
    f.model->sections[0].erase(f.model->sections[0].begin() + 1);
    f.table->deleteRowsAtIndexPaths({{0, 1}}, TableView::RowAnimation::Left);
    f.model->sections[0].insert(f.model->sections[0].begin() + 5, "new");
    f.table->insertRowsAtIndexPaths({{0, 5}}, TableView::RowAnimation::Fade);
    // The delete and insert are applied as one batch; afterwards the count is back at 20 (one
    // removed, one added).
    f.table->endUpdates([&] { done = true; });
    EXPECT_EQ(f.table->numberOfRowsInSection(0), 20);
    // Row 3 moved up into row 2's place; the model frame is there at once, the look follows.
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 2}), cell3);
    // Row 3 became row 2 at once: 2 × 44 = 88.
    EXPECT_EQ(cell3->frame().minY(), 88);
    EXPECT_EQ(f.textAt({0, 5}), "new");
    auto inserted = f.table->cellForRowAtIndexPath({0, 5});
    f.ui.advance(0.15);
    // The presentation lags behind the model frame: the centre moves from 154 (old row 3) to 110
    // (row 2).
    EXPECT_NEAR(cell3->presentation().center.y, 132, 0.5);  // half way from 154 to 110
    EXPECT_GT(inserted->presentation().alpha, 0.2);
    EXPECT_LT(inserted->presentation().alpha, 0.8);
    // The deleted cell stays in the table until its slide-out animation ends.
    EXPECT_EQ(cell1->superview(), f.table);  // still sliding out to the left
    EXPECT_LT(cell1->frame().minX(), 0);
    EXPECT_FALSE(done);
    f.ui.advance(0.2);
    EXPECT_TRUE(done);
    EXPECT_EQ(cell1->superview(), nullptr);
    // After the animations, the visible set is once again exactly the ten on-screen rows.
    EXPECT_EQ(f.table->visibleCells().size(), 10u);

    // Rows out of view change without animation, and the completion still comes.
    done = false;
    f.model->sections[0].push_back("last");
    f.table->beginUpdates();
    // Row 20 would sit at y = 880, well below the 440-point view.
    f.table->insertRowsAtIndexPaths({{0, 20}}, TableView::RowAnimation::Bottom);
    f.table->endUpdates([&] { done = true; });
    f.ui.advance(0.01);
    EXPECT_TRUE(done);
}

TEST(TableViewTest, InsertAndDeleteSections) {
    auto m = Model::rows(3, 3);
    m->headers = {"A", "B", "C"};
    Fixture f(m);
    // Each plain section is a 22-point header plus 3 × 44 rows = 154, so section 1 starts at 154.
    EXPECT_EQ(f.table->rectForSection(1), Rect(0, 22 + 132, 320, 22 + 132));
    bool done = false;
    f.table->beginUpdates();
    m->sections.erase(m->sections.begin());
    m->headers.erase(m->headers.begin());
    // Section deletion uses indexes from before the update, and section insertion uses indexes
    // from after it: old 0 goes, and the new section ends up last at index 2.
    f.table->deleteSections({0}, TableView::RowAnimation::Fade);
    m->sections.push_back({"x"});
    m->headers.push_back("D");
    f.table->insertSections({2}, TableView::RowAnimation::Top);
    f.table->endUpdates([&] { done = true; });
    EXPECT_EQ(f.table->numberOfSections(), 3);
    EXPECT_EQ(f.textAt({0, 0}), "1:0");
    EXPECT_EQ(f.textAt({2, 0}), "x");
    f.ui.advance(0.4);
    EXPECT_TRUE(done);
    // An update that does not match the data is a programming error.
    EXPECT_THROW(f.table->insertRowsAtIndexPaths({{0, 0}}, TableView::RowAnimation::None), std::logic_error);
}

TEST(TableViewTest, ReloadOneRow) {
    Fixture f(Model::rows(20));
    auto before = f.model->cellRequests;
    auto other = f.table->cellForRowAtIndexPath({0, 4});
    f.model->sections[0][3] = "changed";
    f.table->reloadRowsAtIndexPaths({{0, 3}}, TableView::RowAnimation::Fade);
    // Only the reloaded row is asked for again; its neighbour at row 4 keeps its very cell.
    EXPECT_EQ(f.model->cellRequests, before + 1);
    EXPECT_EQ(f.textAt({0, 3}), "changed");
    EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 4}), other);
    f.ui.advance(0.5);
    EXPECT_EQ(f.table->visibleCells().size(), 10u);
}

// A reloaded section is asked again whole, and its row count may change; the rows of the other
// sections stay the very cells they were (a carousel above a list keeps its page).
TEST(TableViewTest, ReloadASectionWhoseRowCountChanges) {
    // The new row counts cover fewer, the same, more and no rows, compared with the old 3.
    const struct { int rowsAfter; } cases[] = {{1}, {3}, {6}, {0}};
    for (const auto& c : cases) {
        auto m = Model::rows(3, 2);
        Fixture f(m);
        auto above = f.table->cellForRowAtIndexPath({0, 1});
        ASSERT_TRUE(above);
        m->sections[1].clear();
        for (int r = 0; r < c.rowsAfter; ++r) m->sections[1].push_back("new " + std::to_string(r));
        f.table->reloadSections({1}, TableView::RowAnimation::Automatic);
        EXPECT_EQ(f.table->numberOfRowsInSection(1), c.rowsAfter);
        EXPECT_EQ(f.table->cellForRowAtIndexPath({0, 1}), above) << c.rowsAfter;
        for (int r = 0; r < c.rowsAfter; ++r) EXPECT_EQ(f.textAt({1, r}), "new " + std::to_string(r));
        f.ui.advance(0.5);
        // At most 9 rows × 44 = 396 points, so every row is visible.
        EXPECT_EQ(f.table->visibleCells().size(), size_t(3 + c.rowsAfter));
    }
}

TEST(TableViewTest, SwipeToDeleteWithConfirmation) {
    Fixture f(Model::rows(20));
    // A leftward stroke of 130 points across row 2 with almost no vertical movement.
    f.ui.drag({250, 44 * 2 + 20}, {120, 44 * 2 + 22}, 0.15, 3);
    // canEditRowAtIndexPath returns false, so no delete button appears.
    EXPECT_FALSE(f.table->indexPathShowingDeleteConfirmation());  // not editable
    f.model->editable = true;
    f.ui.advance(1);
    f.ui.drag({250, 44 * 2 + 20}, {120, 44 * 2 + 22}, 0.15, 3);
    ASSERT_EQ(f.table->indexPathShowingDeleteConfirmation(), IndexPath(0, 2));
    EXPECT_EQ(f.table->contentOffset().y, 0);  // the sideways swipe did not scroll
    // A tap elsewhere puts it away without selecting.
    f.ui.advance(1);
    // Row 6 is tapped; the only effect is that the confirmation is dismissed.
    f.ui.tapAt({100, 300});
    EXPECT_FALSE(f.table->indexPathShowingDeleteConfirmation());
    EXPECT_FALSE(f.table->indexPathForSelectedRow());
    // Swipe again and confirm.
    f.ui.advance(1);
    f.ui.drag({250, 44 * 2 + 20}, {120, 44 * 2 + 22}, 0.15, 3);
    f.ui.advance(0.5);
    // The delete button is located by its title text.
    auto button = f.ui.findByText("删除");
    ASSERT_TRUE(button);
    f.ui.tap(button);
    EXPECT_EQ(f.model->log, (std::vector<std::string>{"commit 2"}));
    EXPECT_EQ(f.table->numberOfRowsInSection(0), 19);
    f.ui.advance(0.5);
    // Row 3's title has moved up into row 2.
    EXPECT_EQ(f.textAt({0, 2}), "0:3");
}

// A list on each page of a sideways pager: a stroke to the left on a row that offers no delete
// turns the page; on one that offers it, the row's delete shows and the page stays.
TEST(TableViewTest, ASidewaysStrokeOnARowWithoutDeleteTurnsAnEnclosingPage) {
    for (bool editable : {false, true}) {
        SCOPED_TRACE(editable);
        pftest::UiDriver ui;
        auto model = Model::rows(20);
        model->editable = editable;
        auto pager = make<pf::ScrollView>(Rect(0, 0, 320, 440));
        pager->setPagingEnabled(true);
        // Two pages of 320 points; the table fills the first one.
        pager->setContentSize({640, 440});
        auto table = make<TableView>(Rect(0, 0, 320, 440), TableView::Style::Plain);
        table->setDataSource(model);
        table->setDelegate(model);
        pager->addSubview(table);
        ui.window().addSubview(pager);
        ui.layout();
        // A 260-point leftward stroke, enough to turn a page.
        ui.drag({290, 44 * 2 + 20}, {30, 44 * 2 + 22}, 0.15, 6);
        ui.advance(2);
        // A row that offers delete keeps the stroke for itself; otherwise the pager moves to its
        // second page at 320.
        EXPECT_EQ(pager->contentOffset().x, editable ? 0 : 320);
        EXPECT_EQ(bool(table->indexPathShowingDeleteConfirmation()), editable);
    }
}

TEST(TableViewTest, SectionIndexTitlesJumpToSections) {
    auto m = Model::rows(5, 6);
    m->headers = {"A", "B", "C", "D", "E", "F"};
    m->indexTitles = m->headers;
    // Each section is 22 + 5 × 44 = 242 points, so section 3 begins at 726; the content is 1452
    // tall, which makes 726 a reachable offset.
    Fixture f(m);
    ASSERT_TRUE(f.table->sectionIndexView());
    EXPECT_EQ(f.table->sectionIndexTitles().size(), 6u);
    Rect d = f.table->rectForSectionIndexTitle(3);
    f.ui.tapAt(f.table->convertPoint(d.center(), nullptr));
    EXPECT_EQ(f.table->contentOffset().y, f.table->rectForSection(3).minY());
    // The plain header of the section in view sticks at the top.
    f.table->setContentOffset({0, f.table->rectForSection(3).minY() + 100});
    auto header = f.table->headerViewForSection(3);
    ASSERT_TRUE(header);
    // At offset 826, section 3's header is pinned to the top edge of the view instead of scrolling
    // away.
    EXPECT_EQ(header->frame().minY(), f.table->contentOffset().y);
    EXPECT_EQ(f.ui.textOf(*f.ui.findAll<pf::Label>(header).front()), "D");
}

TEST(TableViewTest, SectionIndexTakesItsOwnColourAndDrawsTheSearchEntry) {
    auto m = Model::rows(2, 2);
    m->indexTitles = {pf::TableView::kSectionIndexSearch, "A", "B"};
    Fixture f(m);
    f.table->setSectionIndexColor(pf::Color::rgb(200, 0, 0));
    // The layout pass applies the new index colour to the entries.
    f.ui.layout();
    const auto& entries = f.table->sectionIndexView()->subviews();
    ASSERT_EQ(entries.size(), 3u);
    // The search entry is not a Label, unlike the title entries.
    EXPECT_FALSE(std::dynamic_pointer_cast<pf::Label>(entries[0]));  // drawn: no emoji in the font
    auto a = std::dynamic_pointer_cast<pf::Label>(entries[1]);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->textColor(), pf::Color::rgb(200, 0, 0));
}

TEST(TableViewTest, ScrollToRowPositions) {
    Fixture f(Model::rows(100));
    const struct {
        TableView::ScrollPosition position;
        float offset;
    } cases[] = {
        {TableView::ScrollPosition::Top, 50 * 44},
        {TableView::ScrollPosition::Middle, 50 * 44 + 22 - 220},
        {TableView::ScrollPosition::Bottom, 51 * 44 - 440},
    };
    for (auto& c : cases) {
        f.table->scrollToRowAtIndexPath({0, 50}, c.position, false);
        EXPECT_EQ(f.table->contentOffset().y, c.offset);
        EXPECT_TRUE(f.table->cellForRowAtIndexPath({0, 50}));
    }
    // Row 99 at the top would need 4356, but the offset is capped at 4400 − 440 = 3960.
    f.table->scrollToRowAtIndexPath({0, 99}, TableView::ScrollPosition::Top, true);  // held to the end
    f.ui.advance(0.5);
    EXPECT_EQ(f.table->contentOffset().y, 100 * 44 - 440);
    // Row 95 spans 4180 to 4224, which is inside the view at 3960, so None leaves the offset as it
    // is.
    f.table->scrollToRowAtIndexPath({0, 95}, TableView::ScrollPosition::None, false);  // already in view
    EXPECT_EQ(f.table->contentOffset().y, 100 * 44 - 440);
}

TEST(TableViewTest, GroupedHeadersFootersAndTableViews) {
    auto m = Model::rows(2, 2);
    m->headers = {"first"};
    auto tableHeader = make<pf::View>(Rect(0, 0, 320, 100));
    Fixture f(m, TableView::Style::Grouped);
    f.table->setTableHeaderView(tableHeader);
    // A reload is needed so the table header's height takes part in the layout.
    f.table->reloadData();
    EXPECT_EQ(f.table->rectForSection(0).minY(), 100);
    EXPECT_EQ(f.table->rectForHeaderInSection(0).height(), 38);  // titled
    EXPECT_EQ(f.table->rectForHeaderInSection(1).height(), 18);  // a gap
    // y = 188 is 50 points below the end of section 0's header at 138, which is inside row 1 (182
    // to 226).
    EXPECT_EQ(f.table->indexPathForRowAtPoint({10, 100 + 38 + 50}), IndexPath(0, 1));
    EXPECT_FALSE(f.table->indexPathForRowAtPoint({10, 110}));  // in the header
    auto cell = f.table->cellForRowAtIndexPath({0, 1});
    EXPECT_EQ(f.table->indexPathForCell(*cell), IndexPath(0, 1));
    EXPECT_TRUE(cell->separatorView()->isHidden());  // the last row of a group has none
    EXPECT_FALSE(f.table->cellForRowAtIndexPath({0, 0})->separatorView()->isHidden());
    auto bg = make<pf::View>(Rect());
    f.table->setBackgroundView(bg);
    f.table->setContentOffset({0, 30});
    f.ui.layout();
    // Even when scrolled by 30, the background view's frame follows the bounds, so it covers the
    // visible area.
    EXPECT_EQ(bg->frame(), f.table->bounds());
}

TEST(TableViewTest, RendersRowsHeadersAndIndex) {
    auto m = Model::rows(6, 4);
    m->headers = {"A", "B", "C", "D"};
    m->indexTitles = m->headers;
    Fixture f(m);
    f.table->cellForRowAtIndexPath({0, 1})->setAccessoryType(TableViewCell::AccessoryType::DisclosureIndicator);
    f.table->cellForRowAtIndexPath({0, 2})->detailTextLabel()->setText("副标题 · 三小时前");
    f.table->setContentOffset({0, 60});
    // A tap in the middle of the view adds a selection or highlight to the rendered image.
    f.ui.tapAt({100, 200});
    EXPECT_FALSE(f.ui.writePNG("table_plain.png").empty());
}

TEST(TableViewTest, DelegateHeaderViewsHeightsAndTableFooter) {
    struct Custom : Model {
        // A height of 0 for section 1 suppresses its header, even though the delegate would still
        // return a view for it.
        float heightForHeaderInSection(TableView&, int32_t s) override { return s == 0 ? 50 : 0; }
        pf::Ref<pf::View> viewForHeaderInSection(TableView&, int32_t s) override {
            auto v = make<pf::View>(Rect());
            // Tags of 500 + section show which section a header view was built for.
            v->setTag(500 + s);
            return v;
        }
    };
    auto m = make<Custom>();
    m->sections = {{"a", "b"}, {"c"}};
    Fixture f(m);
    auto footer = make<pf::View>(Rect(0, 0, 320, 30));
    f.table->setTableFooterView(footer);
    f.ui.layout();
    auto header = f.table->headerViewForSection(0);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->tag(), 500);
    EXPECT_EQ(header->frame(), Rect(0, 0, 320, 50));
    EXPECT_FALSE(f.table->headerViewForSection(1));  // no height, no header
    // Section 0 is a 50-point header followed by two rows of 88 points in total.
    EXPECT_EQ(f.table->rectForRowAtIndexPath({1, 0}).minY(), 50 + 88);
    EXPECT_EQ(footer->frame(), Rect(0, 50 + 132, 320, 30));
    // 50 header + 3 rows × 44 + 30 footer = 212.
    EXPECT_EQ(f.table->contentSize().height, 50 + 132 + 30);
}

TEST(TableViewTest, EditingModeOffersDeleteFromTheControl) {
    Fixture f(Model::rows(20));
    f.model->editable = true;
    f.table->setEditing(true, true);
    f.ui.advance(0.5);
    auto cell = f.table->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(cell->editingControl());
    // In editing mode the content view is pushed 38 points to the right to make room for the
    // control.
    EXPECT_EQ(cell->contentView()->frame().minX(), 38);
    // y = 64 is row 1, but taps do not select while the table is editing.
    f.ui.tapAt({100, 44 + 20});  // no selection while editing
    EXPECT_FALSE(f.table->indexPathForSelectedRow());
    f.ui.tap(cell->editingControl());
    EXPECT_EQ(f.table->indexPathShowingDeleteConfirmation(), IndexPath(0, 1));
    f.ui.advance(0.5);
    f.ui.tap(cell->deleteConfirmationButton());
    EXPECT_EQ(f.model->log, (std::vector<std::string>{"commit 1"}));
    f.ui.advance(0.5);
    // Rows that come into view are in editing mode too; leaving it takes the controls away.
    f.table->setContentOffset({0, 300});
    // With one row deleted, row 15 spans 660 to 704, inside the view at offset 300; the cell was
    // made while editing was on.
    EXPECT_TRUE(f.table->cellForRowAtIndexPath({0, 15})->isEditing());
    f.table->setEditing(false, false);
    EXPECT_FALSE(f.table->cellForRowAtIndexPath({0, 15})->editingControl());
}

TEST(TableViewTest, ScrollEventsForwardedToAWrapperAndTheOwner) {
    struct Wrapper : pf::Object, pf::ScrollViewDelegate {
        int scrolls = 0;
        void scrollViewDidScroll(pf::ScrollView&) override { ++scrolls; }
    };
    struct Owner : Model {
        int scrolls = 0;
        void scrollViewDidScroll(pf::ScrollView&) override { ++scrolls; }
    };
    auto owner = make<Owner>();
    owner->sections = {std::vector<std::string>(50, "row")};
    Fixture f(owner);
    auto wrapper = make<Wrapper>();
    auto forwarder = make<pf::ScrollViewDelegateForwarder>();
    forwarder->addDelegate(wrapper);
    forwarder->addDelegate(owner);
    // The qualified call sets only the scroll delegate; the table's own delegate stays the owner.
    f.table->ScrollView::setDelegate(forwarder);
    f.table->setContentOffset({0, 100});
    EXPECT_EQ(wrapper->scrolls, 1);
    EXPECT_EQ(owner->scrolls, 1);
    // At offset 100, y = 20 is content y = 120, which is row 2.
    f.ui.tapAt({100, 20});  // table events still reach the owner
    EXPECT_EQ(owner->log.back(), "didSelect 2");
}
