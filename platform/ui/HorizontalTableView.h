// A horizontally scrolling strip of equally wide cells, such as a row of tabs. The delegate says
// how many cells there are, makes the view of a cell for its rectangle and fills a cell for its
// index; a tap selects a cell and the delegate hears the new and the previously selected cell.
// Cells can be inserted, deleted and reloaded; the strip scrolls to an offset, animated or not.
//
//   auto strip = pf::make<pf::HorizontalTableView>(pf::Rect(0, 0, 320, 42), 90);
//   strip->setTableDelegate(self<NewsScreen>());
//   strip->reloadData();
#pragma once

#include <vector>

#include "pf/ui/ScrollView.h"

namespace pf {

class HorizontalTableView;

class HorizontalTableViewDelegate {
public:
    virtual ~HorizontalTableViewDelegate() = default;
    virtual int numberOfCells(HorizontalTableView& table) = 0;
    // A new cell's view for the cell's rectangle (in the strip's content).
    virtual Ref<View> cellViewForRect(HorizontalTableView& table, const Rect& rect) = 0;
    virtual void fillCell(HorizontalTableView& table, View& cell, int index) = 0;
    // `previous` is the cell selected before (none the first time).
    virtual void didSelectCell(HorizontalTableView& table, View& cell, View* previous, int index) {}
};

class HorizontalTableView : public ScrollView {
public:
    HorizontalTableView(const Rect& frame, float cellWidth);

    void setTableDelegate(const Weak<HorizontalTableViewDelegate>& delegate) { tableDelegate_ = delegate; }
    float cellWidth() const { return cellWidth_; }

    // Asks the delegate again for every cell.
    void reloadData();
    void insertCellAtIndex(int index);
    void deleteCellAtIndex(int index);
    void reloadCellAtIndex(int index);
    // Brings the last cell into view at the right edge (nothing to do while all cells fit).
    void scrollToLastCell(bool animated);
    // Selects as a tap does, telling the delegate.
    void selectCellAtIndex(int index);

    int numberOfCells() const { return int(cells_.size()); }
    Ref<View> cellAtIndex(int index) const;
    int selectedIndex() const { return selected_; }
    Rect rectForCellAtIndex(int index) const;

private:
    void layoutCells();
    void cellTapped(Ref<Object> sender);

    Weak<HorizontalTableViewDelegate> tableDelegate_;
    float cellWidth_;
    std::vector<Ref<View>> cells_;
    std::vector<Ref<View>> hitAreas_;
    int selected_ = -1;
};

}  // namespace pf
