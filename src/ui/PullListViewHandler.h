// A list handler attached to a table that its owner keeps: it answers the table's questions for
// the row objects, adds a load-more row when asked to, and passes the pulls on to the owner,
// who also decides whether a page may be requested in the current state.
#pragma once

#include <cstdint>

#include "pf/foundation/Value.h"
#include "ui/LoadMoreCell.h"
#include "ui/PullListView.h"

class PullListViewHandler;

class TableViewCDelegate {
public:
    virtual ~TableViewCDelegate() = default;
    // The table the handler drives.
    virtual pf::Ref<pf::TableView> getCurrentTableViewWithHandler(PullListViewHandler&) = 0;
    virtual void tableHandlerLoadMoreTriggered(PullListViewHandler&, int64_t currentPage) {}
    virtual void tableRefreshWithHandler(PullListViewHandler&) {}
    virtual void tableDataModifiedWithHandler(PullListViewHandler&) {}
};

class PullListViewHandler : public pf::Object,
                            public pf::TableViewDataSource,
                            public pf::TableViewDelegate,
                            public PullListViewDelegate {
public:
    static constexpr const char* kCellIdentifier = "cellIdentifier";

    ~PullListViewHandler() override;

    // Becomes the table's data source and delegate, and its pull delegate when it pulls.
    void handlerWithTableView(pf::TableView& table);

    const pf::Array& dataSource() const { return dataSource_; }
    void setDataSource(const pf::Array& rows) { dataSource_ = rows; }
    pf::Array& mutableDataSource() { return dataSource_; }
    pf::Ref<TableViewCDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(pf::Weak<TableViewCDelegate> d) { delegate_ = std::move(d); }
    bool needLoadMoreCell() const { return needLoadMoreCell_; }
    void setNeedLoadMoreCell(bool on) { needLoadMoreCell_ = on; }
    int loadMoreState() const { return loadMoreState_; }
    void setLoadMoreState(int state);
    const pf::Ref<LoadMoreCell>& loadMoreCell() const { return loadMoreCell_; }
    int64_t currentPage() const { return currentPage_; }
    void setCurrentPage(int64_t p) { currentPage_ = p; }
    int64_t handlerTag() const { return handlerTag_; }
    void setHandlerTag(int64_t t) { handlerTag_ = t; }

    void tableDataSourceModified();

    int32_t numberOfRowsInSection(pf::TableView&, int32_t section) override;
    pf::Ref<pf::TableViewCell> cellForRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void didSelectRowAtIndexPath(pf::TableView& table, pf::IndexPath indexPath) override;
    void pullListViewDidTriggerRefresh(PullListView&) override;
    void pullListViewDidTriggerLoadMore(PullListView&) override;

private:
    // The list view this handler is the pull delegate of; it forgets the handler when it goes.
    pf::Weak<PullListView> pullList_;
    pf::Array dataSource_;
    pf::Weak<TableViewCDelegate> delegate_;
    pf::Ref<LoadMoreCell> loadMoreCell_;
    bool needLoadMoreCell_ = false;
    int loadMoreState_ = 0;
    int64_t currentPage_ = 0, handlerTag_ = 0;
};
