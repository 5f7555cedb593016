// The header above a pulled list: arrow and "下拉刷新" while pulled a little, "松开即可刷新" once
// pulled past the threshold (the arrow turning half a turn), a spinner and "刷新中..." while the
// refresh runs, and the time of the last refresh underneath. The content slides down to show it
// while a refresh runs and back up when it ends; then the stored refresh time shows.
#pragma once

#include "pf/ui/ImageView.h"

#include "pf/foundation/Date.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/Label.h"
#include "pf/ui/ScrollView.h"

class PullRefreshHeaderView;

class PullRefreshHeaderDelegate {
public:
    virtual ~PullRefreshHeaderDelegate() = default;
    virtual void pullRefreshTableHeaderDidTriggerRefresh(PullRefreshHeaderView&) = 0;
    virtual std::optional<pf::Date> pullRefreshTableHeaderDataSourceLastUpdated(PullRefreshHeaderView&) {
        return std::nullopt;
    }
    virtual void pullSaveTableHeaderDataSourceLastUpdated(PullRefreshHeaderView&) {}
};

class PullRefreshHeaderView : public pf::View {
public:
    enum State { Pulling = 0, Normal = 1, Loading = 2 };
    static constexpr float kTriggerDistance = 65;
    static constexpr float kLoadingInset = 60;
    static constexpr double kArrowTurnDuration = 0.18;
    static constexpr double kInsetShowDuration = 0.2;
    static constexpr double kInsetHideDuration = 0.3;

    explicit PullRefreshHeaderView(const pf::Rect& frame);

    void setDelegate(PullRefreshHeaderDelegate* d) { delegate_ = d; }
    PullRefreshHeaderDelegate* delegate() const { return delegate_; }
    int state() const { return state_; }
    void setState(int state);
    bool isLoading() const { return isLoading_; }
    const pf::Ref<pf::Label>& statusLabel() const { return statusLabel_; }
    const pf::Ref<pf::Label>& lastUpdatedLabel() const { return lastUpdatedLabel_; }
    const pf::Ref<pf::ImageView>& arrowView() const { return arrow_; }
    const pf::Ref<pf::ActivityIndicatorView>& activityView() const { return activity_; }

    void refreshLastUpdatedDate();
    // Background (clear by default), text colour (the theme's "kPublicRefreshTextColor") and
    // arrow picture (the themed "blueArrow"); the labels' shadow is the text colour at 0.1.
    void setBackgroundColor(const std::optional<pf::Color>& bg, const std::optional<pf::Color>& text,
                            const pf::Ref<const pf::Image>& arrow = nullptr);

    void pullRefreshScrollViewDidScroll(pf::ScrollView& sv);
    void pullRefreshScrollViewDidEndDragging(pf::ScrollView& sv);
    void pullRefreshScrollViewWillBeginDragging(pf::ScrollView&) { refreshLastUpdatedDate(); }
    void startAnimatingWithScrollView(pf::ScrollView& sv);
    void pullRefreshScrollViewDataSourceDidFinishedLoading(pf::ScrollView& sv);

    // The elapsed-time phrase for the last-updated line.
    static std::string lastUpdatedText(pf::Date then, pf::Date now);

private:
    PullRefreshHeaderDelegate* delegate_ = nullptr;
    int state_ = -1;
    bool isLoading_ = false;
    float arrowAngle_ = 0;  // 0 upright, half a turn while a release would refresh
    pf::Ref<pf::Label> statusLabel_, lastUpdatedLabel_;
    pf::Ref<pf::ImageView> arrow_;
    pf::Ref<pf::ActivityIndicatorView> activity_;
};
