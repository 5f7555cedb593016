/*
 * A header that follows the pull of its scroll view through three states: Normal, Pulling once
 * past kTriggerDistance, and Loading. The scroll view's owner forwards did-scroll and dragging
 * events; a release past the trigger distance tells the delegate and starts loading, which
 * animates the top inset to kLoadingInset so the header stays in view. When the data source
 * finishes, the inset animates back to zero and, after the same duration, the delegate's
 * pullSaveTableHeaderDataSourceLastUpdated runs; the Normal state reads the date back for its
 * label.
 */
#include "ui/PullRefreshHeaderView.h"

#include <algorithm>
#include <cmath>

#include "pf/foundation/DateFormat.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/ui/KeyframeAnimation.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

PullRefreshHeaderView::PullRefreshHeaderView(const pf::Rect& frame) : pf::View(frame) {
    float h = frame.size.height, w = frame.size.width;
    auto font = ScreenServices::currentThemeManager().getFontWithIdentifier("kPublicRefreshTextSize");
    // Lines 20 points apart; a label grows downwards when the themed font needs more height,
    // since a line that does not fit is not drawn at all.
    const float labelH = std::max(20.f, std::ceil(font.lineHeight()));
    auto makeLabel = [&](float y) {
        auto l = pf::make<pf::Label>(pf::Rect(0, y, w, labelH));
        l->setTextAlignment(pf::TextAlignment::Center);
        l->setBackgroundColor(pf::Color::clear());
        l->setFont(font);
        l->setAutoresizingMask(pf::View::FlexibleWidth);
        l->setShadowOffset({0, 1});
        addSubview(l);
        return l;
    };
    lastUpdatedLabel_ = makeLabel(h - 30);
    statusLabel_ = makeLabel(h - 48);
    arrow_ = pf::make<pf::ImageView>(pf::Rect(35, h - 48, 23, 40));
    arrow_->setContentMode(pf::ContentMode::ScaleAspectFit);
    addSubview(arrow_);
    activity_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    activity_->setFrame(pf::Rect(25, h - 38, 20, 20));
    addSubview(activity_);
    // Empty optionals apply the theme's text color and arrow over a clear background; Normal then
    // fills the status text and the last-refresh line.
    setBackgroundColor(std::nullopt, std::nullopt);
    setState(Normal);
}

void PullRefreshHeaderView::setBackgroundColor(const std::optional<pf::Color>& bg, const std::optional<pf::Color>& text,
                                               const pf::Ref<const pf::Image>& arrow) {
    pf::View::setBackgroundColor(bg.value_or(pf::Color::clear()));
    auto& theme = ScreenServices::currentThemeManager();
    auto color = text ? *text : theme.getColorDicWithKey("kPublicRefreshTextColor");
    for (const auto& label : {statusLabel_, lastUpdatedLabel_}) {
        label->setTextColor(color);
        label->setShadowColor(color.withAlpha(0.1f));
    }
    arrow_->setImage(arrow ? arrow : pf::Ref<const pf::Image>(theme.themedImageNamed("blueArrow")));
}

std::string PullRefreshHeaderView::lastUpdatedText(pf::Date then, pf::Date now) {
    // Whole seconds, truncated: 5400 s shows as 1 hour, 100000 s as 1 day, and 129600 s (36 hours)
    // or more switches to the plain date; a date in the future falls into the under-a-minute
    // branch.
    auto elapsed = int64_t(std::trunc(now.timeIntervalSince1970() - then.timeIntervalSince1970()));
    std::string when;
    if (elapsed >= 129600) {
        static const pf::DateFormat formatter("yyyy-MM-dd");
        when = formatter.format(then);
    } else if (elapsed >= 86400) {
        when = pf::format("%d天前", int(elapsed / 86400));
    } else if (elapsed >= 3600) {
        when = pf::format("%d小时前", int(elapsed / 3600));
    } else if (elapsed >= 60) {
        when = pf::format("%d分钟前", int(elapsed / 60));
    } else {
        when = "刚刚";
    }
    return "上次刷新时间: " + when;
}

void PullRefreshHeaderView::refreshLastUpdatedDate() {
    // No delegate or no stored date leaves the line empty.
    auto date = delegate_ ? delegate_->pullRefreshTableHeaderDataSourceLastUpdated(*this) : std::nullopt;
    lastUpdatedLabel_->setText(date ? lastUpdatedText(*date, pf::Clock::current().now()) : std::string());
}

void PullRefreshHeaderView::setState(int state) {
    // Half a turn points the arrow up once a release would refresh; it turns back when the pull
    // shrinks again, and stands upright at once otherwise.
    auto turn = [this](float radians, bool animated) {
        if (animated && radians != arrowAngle_) {
            // The model takes the new angle at once; the turn is drawn as an offset from it.
            auto spin = pf::make<pf::KeyframeAnimation>(pf::KeyframeAnimation::Rotation);
            // From Normal to Pulling the old angle is 0 and the new one π, so the offset runs from
            // -π to 0 and the arrow is drawn turning from 0 to π.
            spin->setNumberValues({arrowAngle_ - radians, 0});
            spin->setDuration(kArrowTurnDuration);
            arrow_->addAnimation(spin, "turn");
        } else if (!animated) {
            arrow_->removeAnimation("turn");
        }
        arrowAngle_ = radians;
        arrow_->setTransform(pf::AffineTransform::rotation(radians));
    };
    switch (state) {
        case Pulling:
            statusLabel_->setText("松开即可刷新");
            arrow_->setHidden(false);
            turn(float(M_PI), true);
            activity_->stopAnimating();
            break;
        case Normal:
            statusLabel_->setText("下拉刷新");
            arrow_->setHidden(false);
            // Only a return from Pulling turns back animated; coming from Loading, where the arrow
            // was hidden at π, it snaps to 0.
            turn(0, state_ == Pulling);
            activity_->stopAnimating();
            refreshLastUpdatedDate();
            break;
        case Loading:
            statusLabel_->setText("刷新中...");
            arrow_->setHidden(true);
            activity_->startAnimating();
            break;
        default: break;
    }
    // Set last, so the Normal case can still read the previous state.
    state_ = state;
}

void PullRefreshHeaderView::pullRefreshScrollViewDidScroll(pf::ScrollView& sv) {
    float y = sv.contentOffset().y;
    auto inset = sv.contentInset();
    if (state_ == Loading) {
        // While this header's own load runs, the inset is left to startAnimatingWithScrollView and
        // the finish; otherwise the top inset follows the pull, clamped between 0 and
        // kLoadingInset.
        if (isLoading_) return;
        inset.top = std::min(std::max(0.f, -y), kLoadingInset);
        sv.setContentInset(inset);
        return;
    }
    if (!sv.isDragging()) return;
    // Back inside the trigger distance while still pulled down returns to Normal; past it, Normal
    // turns to Pulling.
    if (state_ == Pulling && y > -kTriggerDistance && y < 0 && !isLoading_) {
        setState(Normal);
    } else if (state_ == Normal && y < -kTriggerDistance && !isLoading_) {
        setState(Pulling);
    }
    if (inset.top != 0) {
        inset.top = 0;
        sv.setContentInset(inset);
    }
}

void PullRefreshHeaderView::pullRefreshScrollViewDidEndDragging(pf::ScrollView& sv) {
    if (sv.contentOffset().y <= -kTriggerDistance && !isLoading_) {
        if (delegate_) delegate_->pullRefreshTableHeaderDidTriggerRefresh(*this);
        // Called after the delegate, which may already have started loading; the isLoading_ guard
        // makes this call do nothing then.
        startAnimatingWithScrollView(sv);
    }
}

void PullRefreshHeaderView::startAnimatingWithScrollView(pf::ScrollView& sv) {
    if (isLoading_) return;
    isLoading_ = true;
    setState(Loading);
    auto inset = sv.contentInset();
    inset.top = kLoadingInset;
    pf::View::animate(kInsetShowDuration, [&] { sv.setContentInset(inset); });
    // An offset of exactly 0, as when loading is started from code with the list at the top, is
    // scrolled to -kTriggerDistance so the header shows.
    if (sv.contentOffset().y == 0) sv.setContentOffset({sv.contentOffset().x, -kTriggerDistance}, true);
}

void PullRefreshHeaderView::pullRefreshScrollViewDataSourceDidFinishedLoading(pf::ScrollView& sv) {
    isLoading_ = false;
    setState(Normal);
    // The content slides back over the header in 0.3 s (a list held by a finger stays where the
    // finger has it); the stored refresh time shows when that time is up.
    auto inset = sv.contentInset();
    inset.top = 0;
    const bool slides = !sv.isTracking() && sv.contentOffset().y < 0;
    pf::View::animate(kInsetHideDuration, [&] {
        sv.setContentInset(inset);
        if (slides) sv.setContentOffset({sv.contentOffset().x, 0}, false);
    });
    // Held weakly so a header freed within the delay is not called.
    std::weak_ptr<PullRefreshHeaderView> weak = self<PullRefreshHeaderView>();
    pf::DispatchQueue::main().after(kInsetHideDuration, [weak] {
        auto me = weak.lock();
        if (me && me->delegate_) me->delegate_->pullSaveTableHeaderDataSourceLastUpdated(*me);
    });
}
