// The table of every paged list: a pull-to-refresh header above the content, a pull-up
// load-more trigger below it, the remembered time of the last refresh and a no-more text that
// stops further load-more triggers. The table hears its own scroll events first and passes them
// on to the ordinary table delegate, so the owner can still be that delegate.
#pragma once

#include <optional>
#include <string>

#include "ui/LoadMoreListFooterView.h"
#include "ui/PullRefreshHeaderView.h"
#include "pf/ui/TableView.h"

class PullListView;

class PullListViewDelegate {
public:
    virtual ~PullListViewDelegate() = default;
    virtual void pullListViewDidTriggerRefresh(PullListView&) = 0;
    virtual void pullListViewDidTriggerLoadMore(PullListView&) = 0;
};

class PullListView : public pf::TableView, public PullRefreshHeaderDelegate, public LoadMoreListFooterDelegate {
public:
    explicit PullListView(const pf::Rect& frame, Style style = Style::Plain);
    ~PullListView() override;

    // The table delegate; scroll events reach it after the header and footer have seen them.
    void setDelegate(const pf::Weak<pf::TableViewDelegate>& delegate);
    void reloadData();
    void layoutSubviews() override;

    const pf::Ref<PullRefreshHeaderView>& refreshView() const { return refreshView_; }
    const pf::Ref<LoadMoreListFooterView>& loadMoreView() const { return loadMoreView_; }

    bool pullListIsRefreshing() const { return refreshing_; }
    void setPullListIsRefreshing(bool on);
    bool pullListIsLoadingMore() const { return loadingMore_; }
    void setPullListIsLoadingMore(bool on);
    const std::optional<std::string>& noMore() const { return noMore_; }
    void setNoMore(const std::optional<std::string>& text);
    // A load-more state of the list handlers: 0 and 2 idle, 1 loading, 3 no more.
    void setloadFootViewState(int state);
    void setLoadMoreStateAndNOMoreStr(bool loading, const std::optional<std::string>& noMoreStr);

    void setPullBackgroundColor(const std::optional<pf::Color>& c);
    void setPullTextColor(const std::optional<pf::Color>& c);
    void setPullArrowImage(const pf::Ref<const pf::Image>& image);
    const pf::Ref<const pf::Image>& pullArrowImage() const { return arrowImage_; }
    const std::optional<pf::Date>& pullLastRefreshDate() const { return lastRefreshDate_; }
    void setPullLastRefreshDate(pf::Date d);
    bool hasRefreshView() const { return hasRefreshView_; }
    void setShowHeaderView(bool show) {
        hasRefreshView_ = show;
        setNeedsLayout();
    }
    void updateLocalRereshStateWithKey(const std::string& key, bool success);
    void setHeaderDelegateToNil();

    bool disableUpsideScroll() const { return disableUpsideScroll_; }
    void setDisableUpsideScroll(bool on) { disableUpsideScroll_ = on; }
    void setPullDelegate(PullListViewDelegate* d) { pullDelegate_ = d; }
    PullListViewDelegate* pullDelegate() const { return pullDelegate_; }
    int64_t handlerTag() const { return handlerTag_; }
    void setHandlerTag(int64_t t) { handlerTag_ = t; }

    void pullRefreshTableHeaderDidTriggerRefresh(PullRefreshHeaderView&) override;
    std::optional<pf::Date> pullRefreshTableHeaderDataSourceLastUpdated(PullRefreshHeaderView&) override;
    void pullSaveTableHeaderDataSourceLastUpdated(PullRefreshHeaderView&) override;
    void loadMoreListFooterDidTriggerLoadMore(LoadMoreListFooterView&) override;

private:
    class Interceptor;
    // A hidden header neither follows the pull nor triggers a refresh.
    bool headerActive() const;
    void configDisplayProperties();
    void didScroll();
    void didEndDragging();
    void willBeginDragging();
    void willEndDragging(pf::Point& target);

    pf::Ref<PullRefreshHeaderView> refreshView_;
    pf::Ref<LoadMoreListFooterView> loadMoreView_;
    pf::Ref<Interceptor> interceptor_;
    std::optional<pf::Color> bgColor_, textColor_;
    pf::Ref<const pf::Image> arrowImage_;
    std::optional<pf::Date> lastRefreshDate_;
    std::optional<std::string> noMore_;
    std::string lastRefreshStateKey_;
    bool refreshSuccess_ = false;
    bool refreshing_ = false, loadingMore_ = false, hasRefreshView_ = true, disableUpsideScroll_ = false;
    PullListViewDelegate* pullDelegate_ = nullptr;
    int64_t handlerTag_ = 0;
};
