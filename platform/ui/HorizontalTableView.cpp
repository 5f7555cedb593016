/*
 * Lays fixed-width cells from a weakly held delegate side by side in a scroll view with no scroll
 * indicators. Reloading, inserting or deleting edits cells_ and then calls layoutCells.
 * layoutCells positions and refills every cell and rebuilds a clear button above each one. The
 * button's tag holds its index, and a tap goes through cellTapped to selectCellAtIndex, which
 * tells the delegate the new and previous cell. selected_ is -1 when nothing is selected and
 * follows inserts and deletes.
 */
#include "pf/ui/HorizontalTableView.h"

#include <algorithm>

#include "pf/ui/Button.h"

namespace pf {

HorizontalTableView::HorizontalTableView(const Rect& frame, float cellWidth)
    : ScrollView(frame), cellWidth_(cellWidth) {
    setShowsHorizontalScrollIndicator(false);
    setShowsVerticalScrollIndicator(false);
}

Rect HorizontalTableView::rectForCellAtIndex(int index) const {
    // For example, with a width of 80, index 3 sits at x 240 and takes the full height.
    return {cellWidth_ * float(index), 0, cellWidth_, bounds().size.height};
}

Ref<View> HorizontalTableView::cellAtIndex(int index) const {
    return index >= 0 && index < int(cells_.size()) ? cells_[size_t(index)] : nullptr;
}

void HorizontalTableView::reloadData() {
    for (auto& v : cells_) v->removeFromSuperview();
    for (auto& v : hitAreas_) v->removeFromSuperview();
    cells_.clear();
    hitAreas_.clear();
    auto delegate = tableDelegate_.lock();
    // Without a delegate the table becomes empty.
    const int count = delegate ? delegate->numberOfCells(*this) : 0;
    for (int i = 0; i < count; ++i) cells_.push_back(delegate->cellViewForRect(*this, rectForCellAtIndex(i)));
    // A selection past the new count is cleared; otherwise the index is kept.
    if (selected_ >= count) selected_ = -1;
    layoutCells();
}

void HorizontalTableView::insertCellAtIndex(int index) {
    auto delegate = tableDelegate_.lock();
    if (!delegate || index < 0 || index > int(cells_.size())) return;
    cells_.insert(cells_.begin() + index, delegate->cellViewForRect(*this, rectForCellAtIndex(index)));
    // A selection at or after the insertion point moves right: selected 2 with an insert at 1
    // becomes 3.
    if (selected_ >= index) ++selected_;
    layoutCells();
}

void HorizontalTableView::deleteCellAtIndex(int index) {
    if (index < 0 || index >= int(cells_.size())) return;
    cells_[size_t(index)]->removeFromSuperview();
    cells_.erase(cells_.begin() + index);
    // Deleting the selected cell clears the selection, and later selections move left.
    if (selected_ == index) selected_ = -1;
    else if (selected_ > index) --selected_;
    layoutCells();
}

void HorizontalTableView::scrollToLastCell(bool animated) {
    // Scrolls to the right edge, or to 0 when the content is narrower than the view.
    const float x = std::max(0.f, contentSize().width - bounds().size.width);
    setContentOffset({x, contentOffset().y}, animated);
}

void HorizontalTableView::reloadCellAtIndex(int index) {
    auto delegate = tableDelegate_.lock();
    if (delegate && index >= 0 && index < int(cells_.size())) delegate->fillCell(*this, *cells_[size_t(index)], index);
}

// Every cell sits at its index's place with a clear tap area above it; each is filled afresh.
void HorizontalTableView::layoutCells() {
    // The tap areas are rebuilt so that their tags match the current indices. They are added after
    // the cells, so they lie on top and catch the taps.
    for (auto& v : hitAreas_) v->removeFromSuperview();
    hitAreas_.clear();
    auto delegate = tableDelegate_.lock();
    for (size_t i = 0; i < cells_.size(); ++i) {
        const Rect rect = rectForCellAtIndex(int(i));
        cells_[i]->setFrame(rect);
        if (!cells_[i]->superview()) addSubview(cells_[i]);
        if (delegate) delegate->fillCell(*this, *cells_[i], int(i));
        auto area = make<Button>(rect);
        area->setBackgroundColor(Color::clear());
        area->setTag(int64_t(i));
        area->addTarget(Action(self<HorizontalTableView>(), &HorizontalTableView::cellTapped), Control::TouchUpInside);
        addSubview(area);
        hitAreas_.push_back(area);
    }
    // For example, 5 cells of width 80 give a content width of 400.
    setContentSize({cellWidth_ * float(cells_.size()), bounds().size.height});
}

void HorizontalTableView::cellTapped(Ref<Object> sender) {
    if (auto area = std::dynamic_pointer_cast<View>(sender)) selectCellAtIndex(int(area->tag()));
}

void HorizontalTableView::selectCellAtIndex(int index) {
    if (index < 0 || index >= int(cells_.size())) return;
    // previous is null when nothing was selected. Selecting the same index again still notifies
    // the delegate, with previous being that same cell.
    Ref<View> previous = cellAtIndex(selected_);
    selected_ = index;
    if (auto delegate = tableDelegate_.lock())
        delegate->didSelectCell(*this, *cells_[size_t(index)], previous.get(), index);
}

}  // namespace pf
