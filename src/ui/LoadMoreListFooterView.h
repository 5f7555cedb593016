// The invisible pull-up trigger below a list's last row: pulled 35 points beyond the end and
// let go, it asks for the next page. The visible paging state is the list's load-more row.
#pragma once

#include <string>

#include "pf/ui/ScrollView.h"

class LoadMoreListFooterView;

class LoadMoreListFooterDelegate {
public:
    virtual ~LoadMoreListFooterDelegate() = default;
    virtual void loadMoreListFooterDidTriggerLoadMore(LoadMoreListFooterView&) = 0;
};

class LoadMoreListFooterView : public pf::View {
public:
    enum State { Pulling = 0, Normal = 1, Loading = 2, NoMore = 3 };
    static constexpr float kTriggerDistance = 35;

    explicit LoadMoreListFooterView(const pf::Rect& frame);

    void setDelegate(LoadMoreListFooterDelegate* d) { delegate_ = d; }
    int state() const { return state_; }
    void setState(int s) { state_ = s; }
    bool isLoading() const { return isLoading_; }
    const std::string& noMoreStr() const { return noMoreStr_; }
    void setNoMoreStr(std::string s) { noMoreStr_ = std::move(s); }

    // Negative when the content is pulled up beyond its end.
    static float scrollViewOffsetFromBottom(const pf::ScrollView& sv);

    void pullRefreshScrollViewDidScroll(pf::ScrollView& sv);
    void pullRefreshScrollViewDidEndDragging(pf::ScrollView& sv);
    void startAnimatingWithScrollView(pf::ScrollView& sv);
    void pullRefreshScrollViewDataSourceDidFinishedLoading(pf::ScrollView&) {
        isLoading_ = false;
        state_ = Normal;
    }
    void pullRefreshScrollViewDataSourceDidNoMoreLoading(pf::ScrollView&) {
        isLoading_ = false;
        state_ = NoMore;
    }

private:
    LoadMoreListFooterDelegate* delegate_ = nullptr;
    int state_ = Normal;
    bool isLoading_ = false;
    std::string noMoreStr_ = "无更多内容";
};
