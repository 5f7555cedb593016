/*
 * Tracks a pull past the end of a scroll view and asks the delegate for the next page on release.
 * The owner forwards scroll and drag-end events, then ends the load with the finished or no-more
 * call.
 */
#include "ui/LoadMoreListFooterView.h"

#include <algorithm>

LoadMoreListFooterView::LoadMoreListFooterView(const pf::Rect& frame) : pf::View(frame) {
    setBackgroundColor(pf::Color::clear());
}

// Example: content 1000 high, bounds 500, offset 540 gives −40. Content shorter than the view
// counts from zero, so any upward offset is negative.
float LoadMoreListFooterView::scrollViewOffsetFromBottom(const pf::ScrollView& sv) {
    float contentH = sv.contentSize().height;
    return contentH - std::min(sv.bounds().size.height, contentH) - sv.contentOffset().y;
}

void LoadMoreListFooterView::pullRefreshScrollViewDidScroll(pf::ScrollView& sv) {
    if (state_ == Loading || !sv.isDragging()) return;
    float m = scrollViewOffsetFromBottom(sv);
    if (state_ == Pulling && m > -kTriggerDistance && m < 0 && !isLoading_) {
        state_ = Normal;
    } else if (state_ == Normal && m < -kTriggerDistance && !isLoading_) {
        state_ = Pulling;
    }
    auto inset = sv.contentInset();
    if (inset.bottom != 0) {
        inset.bottom = 0;
        sv.setContentInset(inset);
    }
}

void LoadMoreListFooterView::pullRefreshScrollViewDidEndDragging(pf::ScrollView& sv) {
    // The delegate hears before the state changes; in NoMore, startAnimatingWithScrollView then
    // changes nothing.
    if (scrollViewOffsetFromBottom(sv) <= -kTriggerDistance && !isLoading_) {
        if (delegate_) delegate_->loadMoreListFooterDidTriggerLoadMore(*this);
        startAnimatingWithScrollView(sv);
    }
}

void LoadMoreListFooterView::startAnimatingWithScrollView(pf::ScrollView&) {
    if (state_ == NoMore) return;
    isLoading_ = true;
    state_ = Loading;
}
