/*
 * Scroll events enter through a private interceptor installed as the scroll delegate, which runs
 * the list's own handlers before passing each event on to the table delegate. Those handlers feed
 * the header and footer; when a pull triggers, the header and footer delegate methods at the end
 * set the refreshing or loading-more flag and then tell the pull delegate. The owner ends a
 * refresh or page load by setting that flag back to false.
 */
#include "ui/PullListView.h"

#include <algorithm>

#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/Clock.h"

// Installed as the scroll delegate: the list view sees did-scroll, begin and end of dragging
// first, then every event goes on to the table delegate.
class PullListView::Interceptor : public pf::Object, public pf::ScrollViewDelegate {
public:
    // Cleared by the list's destructor, after which events reach only the table delegate.
    PullListView* owner = nullptr;
    pf::Weak<pf::TableViewDelegate> receiver;

    void scrollViewDidScroll(pf::ScrollView& s) override {
        if (owner) owner->didScroll();
        if (auto r = receiver.lock()) r->scrollViewDidScroll(s);
    }
    void scrollViewWillBeginDragging(pf::ScrollView& s) override {
        if (owner) owner->willBeginDragging();
        if (auto r = receiver.lock()) r->scrollViewWillBeginDragging(s);
    }
    // The list may move the resting point in t first, so the table delegate sees the adjusted
    // target.
    void scrollViewWillEndDragging(pf::ScrollView& s, pf::Point v, pf::Point& t) override {
        if (owner) owner->willEndDragging(t);
        if (auto r = receiver.lock()) r->scrollViewWillEndDragging(s, v, t);
    }
    void scrollViewDidEndDragging(pf::ScrollView& s, bool decelerate) override {
        if (owner) owner->didEndDragging();
        if (auto r = receiver.lock()) r->scrollViewDidEndDragging(s, decelerate);
    }
    void scrollViewWillBeginDecelerating(pf::ScrollView& s) override {
        if (auto r = receiver.lock()) r->scrollViewWillBeginDecelerating(s);
    }
    void scrollViewDidEndDecelerating(pf::ScrollView& s) override {
        if (auto r = receiver.lock()) r->scrollViewDidEndDecelerating(s);
    }
    void scrollViewDidEndScrollingAnimation(pf::ScrollView& s) override {
        if (auto r = receiver.lock()) r->scrollViewDidEndScrollingAnimation(s);
    }
    bool scrollViewShouldScrollToTop(pf::ScrollView& s) override {
        auto r = receiver.lock();
        return r ? r->scrollViewShouldScrollToTop(s) : true;
    }
    void scrollViewDidScrollToTop(pf::ScrollView& s) override {
        if (auto r = receiver.lock()) r->scrollViewDidScrollToTop(s);
    }
};

PullListView::PullListView(const pf::Rect& frame, Style style) : pf::TableView(frame, style) {
    interceptor_ = pf::make<Interceptor>();
    interceptor_->owner = this;
    pf::ScrollView::setDelegate(interceptor_);
    setAlwaysBounceVertical(true);
    // Each helper view is as large as the frame: the header sits just above the content and the
    // footer one frame height down, where layoutSubviews later moves it.
    float w = frame.size.width, h = frame.size.height;
    refreshView_ = pf::make<PullRefreshHeaderView>(pf::Rect(0, -h, w, h));
    refreshView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleBottomMargin);
    refreshView_->setDelegate(this);
    addSubview(refreshView_);
    loadMoreView_ = pf::make<LoadMoreListFooterView>(pf::Rect(0, h, w, h));
    loadMoreView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleTopMargin);
    loadMoreView_->setDelegate(this);
    addSubview(loadMoreView_);
}

PullListView::~PullListView() {
    // The interceptor holds the list as a raw pointer and the views hold it as their delegate;
    // clearing both keeps late events from reaching a destroyed list.
    interceptor_->owner = nullptr;
    if (refreshView_) refreshView_->setDelegate(nullptr);
    loadMoreView_->setDelegate(nullptr);
}

void PullListView::setDelegate(const pf::Weak<pf::TableViewDelegate>& delegate) {
    pf::TableView::setDelegate(delegate);
    interceptor_->receiver = delegate;
    // Installed again after the table's own call, so the interceptor stays the scroll delegate
    // whatever that call changed.
    pf::ScrollView::setDelegate(interceptor_);
}

void PullListView::reloadData() {
    pf::TableView::reloadData();
    loadMoreView_->pullRefreshScrollViewDidScroll(*this);
}

void PullListView::layoutSubviews() {
    pf::TableView::layoutSubviews();
    auto f = loadMoreView_->frame();
    // Content 300 high in a 600-high list puts the footer at 600, just out of sight; content 1000
    // high puts it at 1000, right after the last row.
    f.origin.y = std::max(contentSize().height, bounds().size.height);
    loadMoreView_->setFrame(f);
    // setShowHeaderView(false) only asks for layout; the header is dropped here for good, and
    // refreshView_ stays null from then on.
    if (!hasRefreshView_ && refreshView_) {
        refreshView_->setDelegate(nullptr);
        refreshView_->removeFromSuperview();
        refreshView_ = nullptr;
    }
}

void PullListView::setPullListIsRefreshing(bool on) {
    // Only a change of the flag reaches a view, so a repeated true or a repeated false does
    // nothing.
    if (!refreshing_ && on) {
        refreshing_ = true;
        if (refreshView_) refreshView_->startAnimatingWithScrollView(*this);
    } else if (refreshing_ && !on) {
        refreshing_ = false;
        if (refreshView_) refreshView_->pullRefreshScrollViewDataSourceDidFinishedLoading(*this);
    }
}

void PullListView::setPullListIsLoadingMore(bool on) {
    // Any no-more text is forgotten on every call, even one that changes no state.
    noMore_.reset();
    if (!loadingMore_ && on) {
        loadingMore_ = true;
        loadMoreView_->startAnimatingWithScrollView(*this);
    } else if (loadingMore_ && !on) {
        loadingMore_ = false;
        loadMoreView_->pullRefreshScrollViewDataSourceDidFinishedLoading(*this);
    }
}

void PullListView::setNoMore(const std::optional<std::string>& text) {
    noMore_ = text;
    // nullopt only clears the stored text; with text, loadingMore_ is set so a later true cannot
    // restart the footer while a false still takes its finish branch.
    if (!text) return;
    loadingMore_ = true;
    loadMoreView_->setNoMoreStr(*text);
    loadMoreView_->pullRefreshScrollViewDataSourceDidNoMoreLoading(*this);
}

void PullListView::setloadFootViewState(int state) {
    // Values outside 0 to 3 are ignored; 3 sends a present but empty text, so the footer takes its
    // no-more path.
    switch (state) {
        case 0:
        case 2: setLoadMoreStateAndNOMoreStr(false, std::nullopt); break;
        case 1: setLoadMoreStateAndNOMoreStr(true, std::nullopt); break;
        case 3: setNoMore(std::string()); break;
        default: break;
    }
}

void PullListView::setLoadMoreStateAndNOMoreStr(bool loading, const std::optional<std::string>& noMoreStr) {
    if (noMoreStr) setNoMore(noMoreStr);
    else setPullListIsLoadingMore(loading);
}

void PullListView::configDisplayProperties() {
    if (refreshView_) refreshView_->setBackgroundColor(bgColor_, textColor_, arrowImage_);
    // The footer gets clear when no background is set; the header gets the optionals as they are
    // and picks its own defaults.
    loadMoreView_->setBackgroundColor(bgColor_.value_or(pf::Color::clear()));
}

void PullListView::setPullBackgroundColor(const std::optional<pf::Color>& c) {
    if (c == bgColor_) return;
    bgColor_ = c;
    configDisplayProperties();
}

void PullListView::setPullTextColor(const std::optional<pf::Color>& c) {
    if (c == textColor_) return;
    textColor_ = c;
    configDisplayProperties();
}

void PullListView::setPullArrowImage(const pf::Ref<const pf::Image>& image) {
    if (image == arrowImage_) return;
    arrowImage_ = image;
    configDisplayProperties();
}

void PullListView::setPullLastRefreshDate(pf::Date d) {
    lastRefreshDate_ = d;
    if (refreshView_) refreshView_->refreshLastUpdatedDate();
}

void PullListView::updateLocalRereshStateWithKey(const std::string& key, bool success) {
    lastRefreshStateKey_ = key;
    refreshSuccess_ = success;
    // Only a successful refresh with a key stores the current time;
    // pullSaveTableHeaderDataSourceLastUpdated reads it back when the header finishes.
    if (success && !key.empty()) {
        auto& defaults = pf::UserDefaults::standard();
        defaults.setObject(pf::Value(pf::Clock::current().now()), key);
        defaults.synchronizeInBackground();
    }
}

void PullListView::setHeaderDelegateToNil() {
    if (refreshView_) refreshView_->setDelegate(nullptr);
}

bool PullListView::headerActive() const { return refreshView_ && !refreshView_->isHidden(); }

void PullListView::didScroll() {
    // With this on, a list scrolled down is put back at offset 0 on every scroll, while a pull
    // with a negative offset is left alone.
    if (disableUpsideScroll_ && contentOffset().y > 0) setContentOffset({contentOffset().x, 0});
    if (headerActive()) refreshView_->pullRefreshScrollViewDidScroll(*this);
    loadMoreView_->pullRefreshScrollViewDidScroll(*this);
}

void PullListView::didEndDragging() {
    if (headerActive()) refreshView_->pullRefreshScrollViewDidEndDragging(*this);
    loadMoreView_->pullRefreshScrollViewDidEndDragging(*this);
}

void PullListView::willEndDragging(pf::Point& target) {
    // A release that starts a refresh comes to rest with the header showing, not at the top.
    if (headerActive() && !refreshView_->isLoading() && contentOffset().y <= -PullRefreshHeaderView::kTriggerDistance)
        target.y = -PullRefreshHeaderView::kLoadingInset;
}

void PullListView::willBeginDragging() {
    if (headerActive()) refreshView_->pullRefreshScrollViewWillBeginDragging(*this);
}

void PullListView::pullRefreshTableHeaderDidTriggerRefresh(PullRefreshHeaderView&) {
    // This starts the header's loading here; the header's own startAnimatingWithScrollView call on
    // return then stops at its isLoading_ guard.
    setPullListIsRefreshing(true);
    if (pullDelegate_) pullDelegate_->pullListViewDidTriggerRefresh(*this);
}

std::optional<pf::Date> PullListView::pullRefreshTableHeaderDataSourceLastUpdated(PullRefreshHeaderView&) {
    return lastRefreshDate_;
}

void PullListView::pullSaveTableHeaderDataSourceLastUpdated(PullRefreshHeaderView&) {
    if (!refreshSuccess_ || lastRefreshStateKey_.empty()) return;
    if (auto d = pf::UserDefaults::standard().dateForKey(lastRefreshStateKey_)) setPullLastRefreshDate(*d);
}

void PullListView::loadMoreListFooterDidTriggerLoadMore(LoadMoreListFooterView&) {
    // The list is in its loading state before the pull delegate is told, so an answer such as
    // setNoMore acts on it.
    setPullListIsLoadingMore(true);
    if (pullDelegate_) pullDelegate_->pullListViewDidTriggerLoadMore(*this);
}
