/*
 * Implements the list handler. The constructor only builds the PullListView. customInit, which
 * create runs, wires this object in as the table's delegate, data source and pull delegate, then
 * applies defaults. Row counts come from dataSource_ plus one load-more row. Tapping that row or
 * pulling up asks the delegate for the next page. A pull to refresh goes to the delegate. If the
 * delegate does not take it, the list ends the refresh itself through doneRefreshTableViewData and
 * then updateState, each after kRefreshEndDelay. Scroll events are forwarded to the delegate when
 * one is set.
 */
#include "ui/JVTable_Base.h"

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <typeinfo>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/ui/Screen.h"
#include "ui/JVUI.h"

JVTable_Base::JVTable_Base(std::optional<pf::Rect> frame) {
    auto f = frame.value_or(pf::Rect(0, 0, pf::Screen::main().bounds().size.width, 360));
    tableView_ = pf::make<PullListView>(f, pf::TableView::Style::Plain);
}

// tableView() hands out the table, so it can outlive this list. Clearing its pull and header
// delegates keeps it from calling back into a destroyed handler.
JVTable_Base::~JVTable_Base() {
    delegate_.reset();
    tableView_->setPullDelegate(nullptr);
    tableView_->setHeaderDelegateToNil();
}

void JVTable_Base::customInit() {
    // Defaults are set before additionInitialize, so a subclass can change them there.
    needShowLoadMoreCell_ = true;
    tableView_->setDelegate(pf::Ref<pf::TableViewDelegate>(self<JVTable_Base>()));
    tableView_->setDataSource(pf::Ref<pf::TableViewDataSource>(self<JVTable_Base>()));
    tableView_->setBackgroundColor(pf::Color::clear());
    tableView_->setShowsVerticalScrollIndicator(true);
    tableView_->setSeparatorStyle(pf::TableView::SeparatorStyle::None);
    // The page texture behind the rows, so no list shows white under them; a screen that lays
    // its own texture under the list takes this one away (dropTextureBackground).
    tableView_->setBackgroundView(JVUI::textureBackgroundView(tableView_->pf::View::frame()));
    canTableViewEdit_ = false;
    setCanPullRefresh(false);
    tableView_->setPullDelegate(this);
    additionInitialize();
    // Seeds the pull header's last-refresh date with the current time.
    tableView_->setPullLastRefreshDate(pf::Clock::current().now());
}

void JVTable_Base::setCanPullRefresh(bool on) {
    canPullRefresh_ = on;
    // Hidden, not discarded: a list may allow pulling again later.
    if (auto header = tableView_->refreshView()) header->setHidden(!on);
}

void JVTable_Base::setLoadMoreState(int state) {
    // The state is stored for load-more cells made later, pushed to the cell on screen, and given
    // to the table's footer.
    loadMoreState_ = state;
    if (currentLoadMoreCell_) currentLoadMoreCell_->setState(state);
    tableView_->setloadFootViewState(state);
}

void JVTable_Base::setDataSource(const pf::Array& rows) {
    dataSource_ = rows;
    tableView_->reloadData();
}

pf::Value JVTable_Base::lastObject() const {
    return dataSource_.empty() ? pf::Value() : dataSource_[dataSource_.size() - 1];
}

void JVTable_Base::loadMoreData(const pf::Value& last) {
    // A trigger while a page is loading, or after the end was reached, is dropped, so one page is
    // not asked for twice.
    if (!needShowLoadMoreCell_ || loadMoreState_ == LoadMoreCell::Loading || loadMoreState_ == LoadMoreCell::NoMore)
        return;
    if (auto d = delegate()) d->tableLoadMoreTriggered(*tableView_, last);
}

void JVTable_Base::refreshDataSource() {
    auto d = delegate();
    // A delegate returning true takes over and later calls doneRefreshTableViewData. With no
    // delegate, or one returning false, the list ends the refresh itself after the delay.
    if (d && d->tableRefreshTriggered(*tableView_)) return;
    ZVLogInfo("delegate 没有实现 tableRefreshTriggered:");
    // Captured weakly, so a list destroyed during the delay is not kept alive and the callback
    // does nothing.
    std::weak_ptr<JVTable_Base> weak = self<JVTable_Base>();
    pf::DispatchQueue::main().after(kRefreshEndDelay, [weak] {
        if (auto me = weak.lock()) me->doneRefreshTableViewData();
    });
}

void JVTable_Base::doneRefreshTableViewData() {
    // Records success under this list's own key first. The pull header is hidden only after a
    // further delay (updateState).
    tableView_->updateLocalRereshStateWithKey(refreshStateKey(), true);
    std::weak_ptr<JVTable_Base> weak = self<JVTable_Base>();
    pf::DispatchQueue::main().after(kRefreshEndDelay, [weak] {
        if (auto me = weak.lock()) me->updateState();
    });
}

std::string JVTable_Base::refreshStateKey() const {
    // typeid of *this gives the dynamic class, so a JVTable_Comment with tag 3 yields
    // "tempKey.JVTable_Comment.3". If demangling fails, the mangled name is used instead.
    const char* mangled = typeid(*this).name();
    int status = 0;
    // __cxa_demangle returns a malloc'd buffer, which std::free releases through the unique_ptr.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    std::string key = std::string(kRefreshStateKey) + "." + (status == 0 && name ? name.get() : mangled);
    if (tag_ != 0) key += "." + std::to_string(tag_);
    return key;
}

void JVTable_Base::updateState() { tableView_->setPullListIsRefreshing(false); }

void JVTable_Base::tableDataSourceModified() {
    if (auto d = delegate()) d->tableDataSourceModified(*this);
}

int32_t JVTable_Base::numberOfRowsInSection(pf::TableView&, int32_t) {
    auto n = int32_t(dataSource_.size());
    // Ten objects give 11 rows, the last being the load-more row. An empty list gives 0 rows, so
    // it shows no load-more row.
    return n + ((needShowLoadMoreCell_ && n > 0) ? 1 : 0);
}

pf::Ref<pf::TableViewCell> JVTable_Base::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    // Only the row at index size() is answered here. Every other row returns null, so subclasses
    // must make those rows.
    if (indexPath.row == int32_t(dataSource_.size())) return loadMoreCell(table);
    return nullptr;
}

pf::Ref<LoadMoreCell> JVTable_Base::loadMoreCell(pf::TableView& table) {
    auto cell = LoadMoreCell::loadMoreCellInTableView(table);
    cell->setState(loadMoreState_);
    setCurrentLoadMoreCell(cell);
    return cell;
}

void JVTable_Base::didSelectRowAtIndexPath(pf::TableView&, pf::IndexPath indexPath) {
    if (indexPath.row == int32_t(dataSource_.size())) loadMoreData(lastObject());
}

void JVTable_Base::scrollViewDidScroll(pf::ScrollView& s) {
    if (auto d = delegate()) d->tableScrolls(s);
}
void JVTable_Base::scrollViewWillBeginDragging(pf::ScrollView& s) {
    if (auto d = delegate()) d->tableBeiginDrag(s);
}
void JVTable_Base::scrollViewDidEndDragging(pf::ScrollView& s, bool willDecelerate) {
    if (auto d = delegate()) d->tableEndDrag(s, willDecelerate);
}
void JVTable_Base::scrollViewWillBeginDecelerating(pf::ScrollView& s) {
    if (auto d = delegate()) d->tableScrolls(s);
}
void JVTable_Base::scrollViewDidEndDecelerating(pf::ScrollView& s) {
    if (auto d = delegate()) d->tableDidEndDecelerate(s);
}

void JVTable_Base::pullListViewDidTriggerRefresh(PullListView& list) {
    // A refresh pull is also reported to the delegate as scrolling, before the refresh starts.
    if (auto d = delegate()) d->tableScrolls(list);
    refreshDataSource();
}

void JVTable_Base::pullListViewDidTriggerLoadMore(PullListView& list) {
    if (!needShowLoadMoreCell_) {
        // With load-more turned off, the table is marked as having no more, so it stops asking.
        list.setNoMore(std::string());
        return;
    }
    loadMoreData(lastObject());
}
