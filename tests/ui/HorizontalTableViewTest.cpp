/*
 * Checks that a HorizontalTableView inserts, deletes and reloads cells in place through its
 * delegate. Names supplies the count, builds one view per cell, fills it with a name and logs
 * taps. The test changes names first and only then tells the strip which index changed, so the
 * count the strip reads back already matches.
 */
#include <gtest/gtest.h>

#include "support/ui/UiDriver.h"
#include "pf/ui/HorizontalTableView.h"
#include "pf/ui/Label.h"

using pf::make;
using pf::Rect;

namespace {

// A strip of names: each cell a label filled with its name, taps logged.
struct Names : pf::Object, pf::HorizontalTableViewDelegate {
    std::vector<std::string> names;
    std::vector<std::string> taps;
    // Counts cell views built, which shows whether a change rebuilt every cell or only one.
    int made = 0;
    int numberOfCells(pf::HorizontalTableView&) override { return int(names.size()); }
    pf::Ref<pf::View> cellViewForRect(pf::HorizontalTableView&, const Rect& rect) override {
        ++made;
        auto cell = make<pf::View>(rect);
        // The label is the cell's first subview, which fillCell and shown rely on.
        cell->addSubview(make<pf::Label>(Rect(0, 0, rect.width(), rect.height())));
        return cell;
    }
    void fillCell(pf::HorizontalTableView&, pf::View& cell, int index) override {
        pf::cast<pf::Label>(cell.subviews().front())->setText(names[size_t(index)]);
    }
    void didSelectCell(pf::HorizontalTableView&, pf::View&, pf::View* previous, int index) override {
        // A null previous cell marks the first selection.
        taps.push_back(names[size_t(index)] + (previous ? "" : " first"));
    }
};

// Reads each cell's label text in index order, so what the strip shows can be compared with names.
std::vector<std::string> shown(const pf::HorizontalTableView& strip) {
    std::vector<std::string> out;
    for (int i = 0; i < strip.numberOfCells(); ++i)
        out.push_back(pf::cast<pf::Label>(strip.cellAtIndex(i)->subviews().front())->text());
    return out;
}

TEST(HorizontalTableView, InsertsDeletesAndReloadsCellsInPlace) {
    pftest::UiDriver ui;
    auto names = make<Names>();
    names->names = {"甲", "乙"};
    // 38 is the cell width: the third cell then starts at 2 × 38 = 76 and the content is 3 × 38 =
    // 114 wide.
    auto strip = make<pf::HorizontalTableView>(Rect(10, 100, 100, 40), 38);
    strip->setTableDelegate(names);
    ui.window().addSubview(strip);
    strip->reloadData();
    EXPECT_EQ(shown(*strip), (std::vector<std::string>{"甲", "乙"}));

    names->names.push_back("丙");
    strip->insertCellAtIndex(2);
    EXPECT_EQ(names->made, 3);  // only the new cell is made
    EXPECT_EQ(strip->cellAtIndex(2)->frame(), Rect(76, 0, 38, 40));
    EXPECT_FLOAT_EQ(strip->contentSize().width, 114);

    strip->scrollToLastCell(false);  // 114 wide content in a 100 wide strip
    // 114 − 100 = 14 brings the last cell's right edge to the strip's right edge.
    EXPECT_FLOAT_EQ(strip->contentOffset().x, 14);
    ui.layout();
    ASSERT_TRUE(ui.tap(strip->cellAtIndex(2)));
    EXPECT_EQ(names->taps, std::vector<std::string>{"丙 first"});

    names->names.erase(names->names.begin());
    strip->deleteCellAtIndex(0);
    EXPECT_EQ(shown(*strip), (std::vector<std::string>{"乙", "丙"}));
    // Cell 2 was selected; deleting index 0 shifts it to index 1.
    EXPECT_EQ(strip->selectedIndex(), 1);  // the selection moves with its cell
    EXPECT_EQ(strip->cellAtIndex(1)->frame().minX(), 38);

    names->names = {"丁"};
    strip->reloadData();
    strip->scrollToLastCell(false);  // everything fits: back at the start
    EXPECT_EQ(shown(*strip), std::vector<std::string>{"丁"});
    EXPECT_FLOAT_EQ(strip->contentOffset().x, 0);
    // Reloading drops the selection.
    EXPECT_EQ(strip->selectedIndex(), -1);
}

}  // namespace
