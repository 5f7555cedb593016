/*
 * Fills a table from an array of row values, each read as a string, with one extra load-more row
 * at the end while needLoadMoreCell is on. On a PullListView it is also table delegate and pull
 * delegate, passing refreshes and page requests to its owner; setLoadMoreState keeps the
 * remembered load-more cell and the list's footer in the same state.
 */
#include "ui/PullListViewHandler.h"

namespace {
std::string rowText(const pf::Value& v) { return v.stringValue(); }
}  // namespace

PullListViewHandler::~PullListViewHandler() {
    auto list = pullList_.lock();
    // Only unset while still the list's pull delegate, since the list keeps a raw pointer and
    // another handler may have taken over.
    if (list && list->pullDelegate() == this) list->setPullDelegate(nullptr);
}

void PullListViewHandler::handlerWithTableView(pf::TableView& table) {
    table.setDataSource(pf::Ref<pf::TableViewDataSource>(self<PullListViewHandler>()));
    if (auto pull = dynamic_cast<PullListView*>(&table)) {
        pull->setDelegate(pf::Ref<pf::TableViewDelegate>(self<PullListViewHandler>()));
        pull->setPullDelegate(this);
        pullList_ = pull->self<PullListView>();
    } else {
        table.setDelegate(pf::Ref<pf::TableViewDelegate>(self<PullListViewHandler>()));
    }
}

void PullListViewHandler::setLoadMoreState(int state) {
    loadMoreState_ = state;
    if (loadMoreCell_) loadMoreCell_->setState(state);
    if (auto d = delegate())
        if (auto pull = std::dynamic_pointer_cast<PullListView>(d->getCurrentTableViewWithHandler(*this)))
            pull->setloadFootViewState(state);
}

void PullListViewHandler::tableDataSourceModified() {
    if (auto d = delegate()) d->tableDataModifiedWithHandler(*this);
}

int32_t PullListViewHandler::numberOfRowsInSection(pf::TableView&, int32_t) {
    // For example, 10 rows with the load-more cell give 11, and row 10 is that cell.
    return int32_t(dataSource_.size()) + (needLoadMoreCell_ ? 1 : 0);
}

pf::Ref<pf::TableViewCell> PullListViewHandler::cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    if (indexPath.row == int32_t(dataSource_.size())) {
        auto cell = LoadMoreCell::loadMoreCellInTableView(table);
        cell->setState(loadMoreState_);
        // Kept so setLoadMoreState can update the cell on screen later.
        loadMoreCell_ = cell;
        return cell;
    }
    auto cell = table.dequeueReusableCell(kCellIdentifier);
    if (!cell) cell = pf::make<pf::TableViewCell>(pf::TableViewCell::Style::Default, kCellIdentifier);
    cell->textLabel()->setText(rowText(dataSource_[size_t(indexPath.row)]));
    return cell;
}

void PullListViewHandler::didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) {
    table.deselectRowAtIndexPath(indexPath, true);
}

void PullListViewHandler::pullListViewDidTriggerRefresh(PullListView&) {
    if (auto d = delegate()) d->tableRefreshWithHandler(*this);
}

void PullListViewHandler::pullListViewDidTriggerLoadMore(PullListView& list) {
    // Without a load-more cell, a pull-up marks the list as having no more instead of asking the
    // owner for a page.
    if (!needLoadMoreCell_) {
        list.setNoMore(std::string());
        return;
    }
    if (auto d = delegate()) d->tableHandlerLoadMoreTriggered(*this, currentPage_);
}
