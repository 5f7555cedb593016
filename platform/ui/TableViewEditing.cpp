// The table's editing: the editing mode with each row's control, and the swipe that offers a
// row's delete button, the confirmation and the commit.
#include "pf/ui/SwipeGestureRecognizer.h"
#include "pf/ui/TableView.h"

namespace pf {

namespace {

// The stroke that offers a row's delete button. On a row that offers none, inside a view that
// scrolls sideways (a pager with a list on each page), it fails as the finger goes down, so the
// stroke turns the page; in a list alone it still takes the stroke, so a stroke along a row never
// selects it.
class RowDeleteSwipe : public SwipeGestureRecognizer {
public:
    RowDeleteSwipe(Action action, const Ref<TableView>& table)
        : SwipeGestureRecognizer(std::move(action)), table_(table) {}

protected:
    // The base recognizer runs first, so only a stroke it still holds as Possible is judged here.
    // The start point is taken in the table's own coordinates, so the row lookup sees the same row
    // that onSwipe will later find.
    void began(const TouchSet& touches, const Event& event) override {
        SwipeGestureRecognizer::began(touches, event);
        auto table = table_.lock();
        if (state() != State::Possible || !table) return;
        if (!offersDelete(*table, startLocationInView(table.get())) && insideSidewaysScroller(*table))
            setState(State::Failed);
    }

private:
    // These are the same tests onSwipe and applyEditing make. No delete is offered in editing
    // mode. A row must lie under the point, and the data source must allow editing it. A delegate,
    // if there is one, must report the Delete style; with no delegate, Delete is assumed.
    static bool offersDelete(TableView& table, Point point) {
        if (table.isEditing()) return false;
        auto p = table.indexPathForRowAtPoint(point);
        auto ds = table.dataSource();
        if (!p || !ds || !ds->canEditRowAtIndexPath(table, *p)) return false;
        auto d = table.tableDelegate();
        return !d || d->editingStyleForRowAtIndexPath(table, *p) == TableViewCell::EditingStyle::Delete;
    }
    // Every ancestor is checked, not only the direct superview, so a table nested deeper inside a
    // sideways scroller still counts.
    static bool insideSidewaysScroller(const View& view) {
        for (auto v = view.superview(); v; v = v->superview())
            if (auto scroller = std::dynamic_pointer_cast<ScrollView>(v); scroller && scroller->canScrollHorizontally())
                return true;
        return false;
    }
    // The reference is weak, so the recognizer, which the table keeps in swipe_, does not keep the
    // table alive. Once the table is gone, began leaves the stroke to the base class.
    Weak<TableView> table_;
};

}  // namespace

void TableView::didMoveToWindow() {
    ScrollView::didMoveToWindow();
    // The recognizer is made once, on the first arrival in a window, and kept afterwards, so later
    // window moves never add a second one. Only leftward strokes are recognized.
    if (window() && !swipe_) {
        swipe_ = make<RowDeleteSwipe>(Action(self<TableView>(), &TableView::onSwipe), self<TableView>());
        swipe_->setDirection(SwipeGestureRecognizer::Left);
        addGestureRecognizer(swipe_);
    }
}

// ---- Editing --------------------------------------------------------------------------------

void TableView::setEditing(bool editing, bool animated) {
    if (editing == editing_) return;
    editing_ = editing;
    // Any open confirmation is closed and the whole selection cleared before the visible cells
    // switch. The loop walks a copy of selected_ because deselecting changes that set.
    hideDeleteConfirmation();
    for (auto& p : std::vector<IndexPath>(selected_.begin(), selected_.end())) deselectRowAtIndexPath(p, false);
    for (auto& [p, c] : visible_) applyEditing(*c, p, animated);
}

void TableView::applyEditing(TableViewCell& cell, IndexPath p, bool animated) {
    auto ds = dataSource();
    auto d = tableDelegate();
    // A cell is set editing only when the table is editing and its row passes the delete test.
    // Leaving editing mode therefore turns every visible cell's control off.
    bool editable = editing_ && ds && ds->canEditRowAtIndexPath(*this, p) &&
                    (!d || d->editingStyleForRowAtIndexPath(*this, p) == TableViewCell::EditingStyle::Delete);
    cell.setEditing(editable, animated, Action(self<TableView>(), &TableView::onEditingControl));
}

void TableView::onEditingControl(Ref<Object> sender) {
    // This finds the visible row whose editing control sent the action; a sender that matches no
    // visible cell is ignored.
    for (auto& [p, c] : visible_)
        if (c->editingControl() && c->editingControl() == sender) {
            // The cell and path are copied out of visible_ before offerDelete runs delegate
            // callbacks.
            auto cell = c;
            auto at = p;
            offerDelete(cell, at);
            return;
        }
}

std::optional<IndexPath> TableView::indexPathShowingDeleteConfirmation() {
    auto cell = confirming_.lock();
    if (!cell || !cell->showingDeleteConfirmation()) return std::nullopt;
    return indexPathForCell(*cell);
}

void TableView::hideDeleteConfirmation() {
    auto cell = confirming_.lock();
    // confirming_ is cleared before the delegate hears of it, so a hideDeleteConfirmation reached
    // again from didEndEditingRowAtIndexPath finds nothing left to hide.
    confirming_.reset();
    if (!cell || !cell->showingDeleteConfirmation()) return;
    auto p = indexPathForCell(*cell);
    cell->hideDeleteConfirmation();
    if (auto d = tableDelegate(); d && p) d->didEndEditingRowAtIndexPath(*this, *p);
}

void TableView::onSwipe() {
    if (editing_ || swipe_->state() != GestureRecognizer::State::Ended) return;
    // The row acted on is the one under where the stroke started, not where it ended.
    auto p = indexPathForRowAtPoint(swipe_->startLocationInView(this));
    auto ds = dataSource();
    auto d = tableDelegate();
    if (!p || !ds || !ds->canEditRowAtIndexPath(*this, *p)) return;
    if (d && d->editingStyleForRowAtIndexPath(*this, *p) != TableViewCell::EditingStyle::Delete) return;
    auto cell = cellForRowAtIndexPath(*p);
    if (!cell) return;
    if (pressed_) touchesCancelled({}, Event());
    offerDelete(cell, *p);
}

void TableView::offerDelete(const Ref<TableViewCell>& cell, IndexPath p) {
    hideDeleteConfirmation();
    auto d = tableDelegate();
    // willBeginEditing is sent only for a delete offered by a swipe, not for one offered by the
    // editing control.
    if (d && !editing_) d->willBeginEditingRowAtIndexPath(*this, p);
    // Without a delegate, the button gets a built-in default title.
    std::string title = d ? d->titleForDeleteConfirmationButtonForRowAtIndexPath(*this, p) : "删除";
    cell->showDeleteConfirmation(title, Action(self<TableView>(), &TableView::commitDelete));
    confirming_ = cell;
}

void TableView::commitDelete() {
    auto cell = confirming_.lock();
    if (!cell) return;
    auto p = indexPathForCell(*cell);
    if (!p) return;
    // A strong reference holds the table across the data source's commit.
    auto keep = self<TableView>();
    if (auto ds = dataSource()) ds->commitEditingStyle(*this, TableViewCell::EditingStyle::Delete, *p);
    confirming_.reset();
    // The path from before the commit is used, since the row may no longer exist.
    if (auto d = tableDelegate()) d->didEndEditingRowAtIndexPath(*this, *p);
}

}  // namespace pf
