/*
 * Scrolls and zooms content by moving the view's bounds origin. The content offset is that origin,
 * and each change of it through setBounds updates the indicators and tells the delegate. A private
 * pan recognizer drives dragging, with a rubber band past the edges, and on release endDrag plans
 * a deceleration; a pinch recognizer scales the delegate's zooming view about the fingers.
 * Decelerations, animated scrolls and animated zooms each run as one Motion on a display link:
 * frame steps it until finishMotion, and stopScrolling cancels it without its end callbacks. The
 * recognizers are made lazily, when the view joins a window or either one is asked for.
 */
#include "pf/ui/ScrollView.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "pf/runtime/Clock.h"
#include "pf/ui/Animator.h"
#include "pf/ui/PanGestureRecognizer.h"
#include "pf/ui/PinchGestureRecognizer.h"

namespace pf {

namespace {

// The scroll view's own pan: it fails for a movement the content cannot follow, so an inner
// pan or a horizontal swipe in a vertical list can have it.
class ScrollPan : public PanGestureRecognizer {
public:
    // Held weakly, since the view owns this recognizer; each override does nothing once the view
    // is gone.
    explicit ScrollPan(const Ref<ScrollView>& owner) : owner_(owner) {}

protected:
    bool shouldBeginWithTranslation(Point d) override {
        auto s = owner_.lock();
        if (!s) return false;
        // The larger axis decides, and a tie counts as vertical: (12, 5) needs horizontal room to
        // scroll, (5, 12) vertical.
        if (std::fabs(d.x) > std::fabs(d.y)) return s->canScrollHorizontally();
        return s->canScrollVertically();
    }
    void began(const TouchSet& touches, const Event& event) override {
        // Only a gesture's first touches, when every active touch is new, start the delay clock
        // and stop moving content.
        if (auto s = owner_.lock(); s && activeTouches().size() == touches.size()) {
            downTime_ = now();
            s->panTouchedDown();
            // A finger that stays put reaches the content after the delay.
            if (s->delaysContentTouches()) startTimer(kContentTouchDelay, [] {});  // the timer's end releases them
        }
        PanGestureRecognizer::began(touches, event);
    }
    // Content touches wait a moment, so a finger that starts a drag never highlights a row.
    bool delaysTouchesBegan() const override {
        auto s = owner_.lock();
        // Delays only while the pan is undecided and less than 0.15 s has passed since touch-down.
        // The 1e-6 lets the timer firing at 0.15 s already count as elapsed.
        return s && s->delaysContentTouches() && state() == State::Possible &&
               now() - downTime_ < kContentTouchDelay - 1e-6;
    }

private:
    static constexpr double kContentTouchDelay = 0.15;
    Weak<ScrollView> owner_;
    double downTime_ = 0;
};

constexpr float kSettleRest = 0.5f;  // points from the target at which a settle stops
constexpr float kBounceRate = 12;    // 1/s: how fast an overshoot springs back
constexpr float kPagingRate = 20;
constexpr float kPagingVelocity = 300;  // points per second that turn the page
constexpr double kZoomAnimationDuration = 0.3;
constexpr float kIndicatorWidth = 2.5f;

// Turns a per-millisecond deceleration factor into a per-second exponential rate: 0.998 gives
// about 2.0 per second, 0.99 about 10.05.
float decayRate(float rate) { return float(-1000.0 * std::log(double(rate))); }

}  // namespace

ScrollView::ScrollView() : ScrollView(Rect()) {}

ScrollView::ScrollView(const Rect& frame) : View(frame) {
    // Clipping hides content outside the visible rectangle; multiple touch lets the pinch see two
    // fingers.
    setClipsToBounds(true);
    setMultipleTouchEnabled(true);
}

ScrollView::~ScrollView() {
    // The link's callback holds the view only weakly; invalidating it here stops its frames at
    // once.
    if (link_) link_->invalidate();
}

void ScrollView::ensureRecognizers() {
    // The two are created together, so an existing pan means both exist.
    if (pan_) return;
    pan_ = make<ScrollPan>(self<ScrollView>());
    pan_->addTarget(Action(self<ScrollView>(), &ScrollView::onPan));
    pan_->setDelegate(self<ScrollView>());
    // The pan follows scrollEnabled_. The pinch is on only for a non-empty zoom range, so a
    // minimum and maximum of 1 leave it off.
    pan_->setEnabled(scrollEnabled_);
    addGestureRecognizer(pan_);
    pinch_ = make<PinchGestureRecognizer>(Action(self<ScrollView>(), &ScrollView::onPinch));
    pinch_->setDelegate(self<ScrollView>());
    pinch_->setEnabled(maxZoom_ > minZoom_);
    addGestureRecognizer(pinch_);
}

void ScrollView::setMinimumZoomScale(float s) {
    minZoom_ = s;
    // Set before the recognizers exist, the limits still count, because ensureRecognizers enables
    // the pinch by the same comparison.
    if (pinch_) pinch_->setEnabled(maxZoom_ > minZoom_);
}

void ScrollView::setMaximumZoomScale(float s) {
    maxZoom_ = s;
    if (pinch_) pinch_->setEnabled(maxZoom_ > minZoom_);
}

Ref<PanGestureRecognizer> ScrollView::panGestureRecognizer() {
    ensureRecognizers();
    return pan_;
}

Ref<PinchGestureRecognizer> ScrollView::pinchGestureRecognizer() {
    ensureRecognizers();
    return pinch_;
}

void ScrollView::didMoveToWindow() {
    View::didMoveToWindow();
    if (window()) {
        // Joining the first window attaches the recognizers; later moves find them already made.
        ensureRecognizers();
    } else if (motion_ != Motion::None) {
        // Out of every window nobody sees it move: it arrives where it was going at once, and
        // its frames end with it.
        if (motion_ == Motion::Zoom) applyZoom(zoomTo_);
        setContentOffset(target_);
        finishMotion();
    }
}

bool ScrollView::gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& a, GestureRecognizer& b) {
    // Two fingers pan and pinch the content at once.
    return (&a == pan_.get() && &b == pinch_.get()) || (&a == pinch_.get() && &b == pan_.get());
}

// ---- Content --------------------------------------------------------------------------------

void ScrollView::setBounds(const Rect& b) {
    // Only a change of origin counts as a scroll; a change of size alone skips these calls.
    Point old = bounds().origin;
    View::setBounds(b);
    if (!(old == bounds().origin)) {
        setNeedsLayout();
        updateIndicators();
        contentOffsetDidChange();
        if (auto d = delegate()) d->scrollViewDidScroll(*this);
    }
}

// Sets the origin directly and leaves any running motion alone, which is how each motion steps the
// offset.
void ScrollView::setContentOffset(Point offset) {
    Rect b = bounds();
    b.origin = offset;
    setBounds(b);
}

void ScrollView::setContentOffset(Point offset, bool animated) {
    // Any running motion is cancelled first, without its end callbacks. An unanimated or unchanged
    // offset is set at once and starts no motion.
    stopScrolling();
    if (!animated || offset == contentOffset()) {
        setContentOffset(offset);
        return;
    }
    from_ = contentOffset();
    target_ = offset;
    startMotion(Motion::Animate);
}

void ScrollView::setContentSize(Size size) {
    if (size == contentSize_) return;
    contentSize_ = size;
    updateIndicators();
}

// The offset and indicators stay where they are until the next scroll.
void ScrollView::setContentInset(const EdgeInsets& inset) { contentInset_ = inset; }

Point ScrollView::minimumContentOffset() const { return {-contentInset_.left, -contentInset_.top}; }

// Never below the minimum: 500 points of content in 568-point bounds with no insets gives a
// maximum of 0, not -68.
Point ScrollView::maximumContentOffset() const {
    Size b = bounds().size;
    Point min = minimumContentOffset();
    return {std::max(min.x, contentSize_.width + contentInset_.right - b.width),
            std::max(min.y, contentSize_.height + contentInset_.bottom - b.height)};
}

Point ScrollView::clampOffset(Point p) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    return {std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y)};
}

bool ScrollView::canScrollHorizontally() const {
    // The content plus both insets must exceed the visible size unless bouncing is forced on that
    // axis: 600 points in 568 scrolls, 500 does not.
    return alwaysBounceHorizontal_ ||
           contentSize_.width + contentInset_.left + contentInset_.right > bounds().size.width;
}

bool ScrollView::canScrollVertically() const {
    return alwaysBounceVertical_ ||
           contentSize_.height + contentInset_.top + contentInset_.bottom > bounds().size.height;
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated) {
    Rect visible = bounds();
    Point o = visible.origin;
    // Each axis first brings the far edge into view and then the near one, so a rectangle bigger
    // than the bounds shows its top-left. With visible y from 0 to 568, a rectangle spanning 600
    // to 700 gives an offset of 132.
    if (rect.maxX() > visible.maxX()) o.x = rect.maxX() - visible.width();
    if (rect.minX() < o.x) o.x = rect.minX();
    if (rect.maxY() > visible.maxY()) o.y = rect.maxY() - visible.height();
    if (rect.minY() < o.y) o.y = rect.minY();
    setContentOffset(clampOffset(o), animated);
}

bool ScrollView::scrollToTop() {
    if (!scrollsToTop_) return false;
    if (auto d = delegate(); d && !d->scrollViewShouldScrollToTop(*this)) return false;
    Point target(contentOffset().x, minimumContentOffset().y);
    scrollingToTop_ = true;
    setContentOffset(target, true);
    // Already at the top, no animation starts and the delegate hears did-scroll-to-top here;
    // otherwise finishMotion tells it. A stop in between clears the flag, so an interrupted scroll
    // never reports it.
    if (motion_ == Motion::None) {
        scrollingToTop_ = false;
        if (auto d = delegate()) d->scrollViewDidScrollToTop(*this);
    }
    return true;
}

bool ScrollView::scrollToTopInWindow(View& window) {
    std::vector<ScrollView*> found;
    std::function<void(View&)> walk = [&](View& v) {
        // A hidden or nearly transparent view and everything under it are skipped.
        if (v.isHidden() || v.alpha() < 0.01f) return;
        if (auto s = dynamic_cast<ScrollView*>(&v); s && s->scrollsToTop_) found.push_back(s);
        for (auto& sub : v.subviews()) walk(*sub);
    };
    walk(window);
    // Acts only when exactly one scroll view in the window asks for it; with none or several,
    // nothing happens and the result is false.
    return found.size() == 1 && found[0]->scrollToTop();
}

void ScrollView::setScrollEnabled(bool on) {
    scrollEnabled_ = on;
    if (pan_) pan_->setEnabled(on);
}

// ---- Dragging -------------------------------------------------------------------------------

void ScrollView::panTouchedDown() {
    // Tracking starts at touch-down, before the pan has decided to begin.
    tracking_ = true;
    // A finger on moving content stops it where it is.
    if (motion_ == Motion::Settle || motion_ == Motion::Animate) stopScrolling();
}

Point ScrollView::rubberBand(Point u) const {
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    auto axis = [this](float v, float min, float max, bool can) {
        // An axis that cannot scroll is held within its range, or at its minimum when the range is
        // empty.
        if (!can) return min < max ? std::clamp(v, min, max) : min;
        // Past an edge the content moves half as far as the finger: 40 points of pull above a
        // minimum of 0 shows -20. Without bounce it stops at the edge.
        if (v < min) return bounces_ ? min - (min - v) / 2 : min;
        if (v > max) return bounces_ ? max + (v - max) / 2 : max;
        return v;
    };
    return {axis(u.x, lo.x, hi.x, canScrollHorizontally()), axis(u.y, lo.y, hi.y, canScrollVertically())};
}

void ScrollView::onPan() {
    auto g = pan_;
    Point t = g->translationInView(this);
    switch (g->state()) {
        case GestureRecognizer::State::Began: {
            stopScrolling();
            dragging_ = true;
            tracking_ = true;
            dragStartOffset_ = contentOffset();
            // unbounded_ is where the offset would be with no edges, so each move applies
            // rubberBand afresh instead of compounding it.
            unbounded_ = dragStartOffset_;
            // A drag that began during a pinch never flings when released.
            pinchedDuringDrag_ = zooming_;
            lastTranslation_ = t;
            if (auto d = delegate()) d->scrollViewWillBeginDragging(*this);
            // The hysteresis the finger travelled before the drag began moves the content too.
            lastTranslation_ = t;
            lockedAxis_ = 0;
            if (directionalLock_) {
                // A drag that starts clearly along one axis stays on it.
                if (std::fabs(t.x) > 2 * std::fabs(t.y)) lockedAxis_ = 1;
                else if (std::fabs(t.y) > 2 * std::fabs(t.x)) lockedAxis_ = 2;
                if (lockedAxis_ == 1) t.y = 0;
                if (lockedAxis_ == 2) t.x = 0;
            }
            // While a pinch runs, the pinch places the content and the drag only keeps its
            // translation current.
            if (zooming_) break;
            unbounded_ = unbounded_ - t;
            setContentOffset(rubberBand(unbounded_));
            break;
        }
        case GestureRecognizer::State::Changed: {
            // The drag works in deltas from the last translation, so a lock set at the start keeps
            // removing the other axis.
            Point delta = t - lastTranslation_;
            lastTranslation_ = t;
            if (lockedAxis_ == 1) delta.y = 0;
            if (lockedAxis_ == 2) delta.x = 0;
            if (zooming_) break;  // two fingers: the pinch moves the content with them
            unbounded_ = unbounded_ - delta;
            setContentOffset(rubberBand(unbounded_));
            break;
        }
        case GestureRecognizer::State::Ended:
        case GestureRecognizer::State::Cancelled: {
            // A cancelled drag, or one that had a pinch, ends with no velocity and only settles
            // back inside the edges.
            bool fling = g->state() == GestureRecognizer::State::Ended && !pinchedDuringDrag_;
            pinchedDuringDrag_ = false;
            Point v = fling ? g->velocityInView(this) : Point();
            if (lockedAxis_ == 1) v.y = 0;
            if (lockedAxis_ == 2) v.x = 0;
            // Negated because content dragged to the right moves the offset to the left.
            endDrag({-v.x, -v.y});
            break;
        }
        default: break;
    }
}

Point ScrollView::pageSize() const { return {bounds().size.width, bounds().size.height}; }

void ScrollView::endDrag(Point velocity) {
    tracking_ = false;
    // Every release clears tracking; the rest applies only to a drag that actually began.
    if (!dragging_) return;
    dragging_ = false;
    Point offset = contentOffset();
    Point lo = minimumContentOffset(), hi = maximumContentOffset();
    if (!canScrollHorizontally()) velocity.x = 0;
    if (!canScrollVertically()) velocity.y = 0;
    // k is the per-second exponential rate at which the projected deceleration decays.
    float k = decayRate(decelerationRate_);
    Point target;
    if (pagingEnabled_) {
        Point page = pageSize();
        auto pick = [&](float o, float v, float start, float size, float min, float max) {
            // A page size of zero or less leaves the axis where it is.
            if (size <= 0) return o;
            float startPage = std::round(start / size);
            float p = std::round(o / size);
            if (v > kPagingVelocity) p = std::floor(o / size) + 1;
            else if (v < -kPagingVelocity) p = std::ceil(o / size) - 1;
            // Rounds to the nearest page; above 300 points per second it goes to the next page in
            // that direction, never more than one page from the drag's start. Page 320, start 0,
            // offset 100 at 400 points/s: floor(100/320) + 1 = page 1, so the target is 320.
            p = std::clamp(p, startPage - 1, startPage + 1);
            return std::clamp(p * size, min, max);
        };
        target = {pick(offset.x, velocity.x, dragStartOffset_.x, page.x, lo.x, hi.x),
                  pick(offset.y, velocity.y, dragStartOffset_.y, page.y, lo.y, hi.y)};
    }
    // Overshoots are cleared on every release and planned only when paging is off.
    overshootX_ = overshootY_ = Overshoot();
    if (!pagingEnabled_) {
        // Decay at rate k travels velocity / k in all: 1000 points/s at k 2 projects 500 points
        // on.
        Point projected(offset.x + velocity.x / k, offset.y + velocity.y / k);
        target = projected;
        // Out past an edge, the content springs back to it rather than flying on.
        if (offset.x < lo.x || offset.x > hi.x) target.x = offset.x;
        if (offset.y < lo.y || offset.y > hi.y) target.y = offset.y;
        target = clampOffset(target);
        // Where the projection crosses an edge, the content decays towards the projection until it
        // reaches the edge, then goes on as a critically damped spring about it.
        auto plan = [&](Overshoot& o, float from, float proj, float edge, float extent) {
            if (!bounces_ || proj == edge || from == edge) return;
            if ((proj - edge) * (edge - from) <= 0) return;  // not crossing the edge
            o.on = true;
            o.projected = proj;
            o.edge = edge;
            o.rate = k;
            // The time at which from + (proj - from)(1 - e^(-kt)) reaches the edge: from 0, edge
            // 100 and projection 200 give ln 2 / k.
            o.timeAtEdge = -std::log(1.0 - double(edge - from) / double(proj - from)) / k;
            // The decay's speed at that moment: k times the distance still left to the projection.
            o.velocityAtEdge = k * (proj - edge);
            float most = std::min(120.f, extent / 2);
            // The spring's furthest swing is v / (omega e), so omega keeps it within half the
            // extent and at most 120 points, and never below kBounceRate.
            o.omega = std::max(kBounceRate, std::fabs(o.velocityAtEdge) / (float(M_E) * std::max(1.f, most)));
        };
        // Only an axis that starts inside its range gets an overshoot; one already past an edge
        // just springs back.
        if (canScrollHorizontally() && offset.x >= lo.x && offset.x <= hi.x)
            plan(overshootX_, offset.x, projected.x, target.x, bounds().size.width);
        if (canScrollVertically() && offset.y >= lo.y && offset.y <= hi.y)
            plan(overshootY_, offset.y, projected.y, target.y, bounds().size.height);
    }
    Point planned = target;
    // The subclass hook runs first, then the delegate, which gets the velocity in points per
    // millisecond and may move the target again.
    adjustTargetContentOffset(velocity, target);
    if (auto d = delegate()) {
        Point t = target;
        d->scrollViewWillEndDragging(*this, {velocity.x / 1000, velocity.y / 1000}, t);
        target = t;
    }
    // Each axis decays at the rate that matches the finger's speed on the way to its target.
    auto rate = [&](float dist, float v, bool snap) {
        if (pagingEnabled_ || snap) return kPagingRate;
        if (std::fabs(dist) < 1e-3f) return kBounceRate;
        // With rate v / dist the decay starts at the finger's release speed, since its initial
        // speed is rate times distance; the rate is clamped between k and 30 per second.
        float r = std::fabs(v) > 1 ? std::fabs(v / dist) : kBounceRate;
        return std::clamp(r, k, 30.f);
    };
    bool outX = offset.x < lo.x || offset.x > hi.x, outY = offset.y < lo.y || offset.y > hi.y;
    // An axis already past an edge springs back at kBounceRate.
    kx_ = outX ? kBounceRate : rate(target.x - offset.x, velocity.x, false);
    ky_ = outY ? kBounceRate : rate(target.y - offset.y, velocity.y, false);
    // A target moved by the subclass or the delegate is reached without swinging past it.
    if (target.x != planned.x) overshootX_.on = false;
    if (target.y != planned.y) overshootY_.on = false;
    // With less than half a point to go on both axes, the content jumps to the target, no
    // deceleration runs, and the delegate hears willDecelerate false.
    bool willDecelerate =
        std::fabs(target.x - offset.x) >= kSettleRest || std::fabs(target.y - offset.y) >= kSettleRest;
    if (!willDecelerate && !(target == offset)) setContentOffset(target);
    if (auto d = delegate()) d->scrollViewDidEndDragging(*this, willDecelerate);
    if (!willDecelerate) {
        hideIndicatorsLater();
        return;
    }
    decelerating_ = true;
    if (auto d = delegate()) d->scrollViewWillBeginDecelerating(*this);
    from_ = offset;
    target_ = target;
    startMotion(Motion::Settle);
}

// ---- Motion on the display link ---------------------------------------------------------------

void ScrollView::startMotion(Motion m) {
    motion_ = m;
    // Times count from the display link's current frame time, so the first frame sees t near 0.
    motionStart_ = DisplayLink::frameTime();
    // A valid link is reused. A new link's callback holds the view weakly and invalidates itself
    // once the view is gone.
    if (!link_ || !link_->isValid()) {
        Weak<ScrollView> weak = self<ScrollView>();
        link_ = DisplayLink::create([weak](DisplayLink& l) {
            if (auto s = weak.lock()) s->frame(l);
            else l.invalidate();
        });
    }
    link_->start();
    updateIndicators();
}

void ScrollView::frame(DisplayLink& link) {
    double t = link.timestamp() - motionStart_;
    switch (motion_) {
        // A link still firing with no motion stops itself.
        case Motion::None: link.invalidate(); return;
        case Motion::Settle: {
            auto axis = [t](float from, float target, float k, const Overshoot& o, bool& done) {
                if (!o.on) {
                    // Plain exponential approach: at k 12 about 5% of the distance is left after
                    // 0.25 s, since e^-3 is about 0.05.
                    float x = target - (target - from) * std::exp(-k * float(t));
                    done = std::fabs(target - x) < kSettleRest;
                    return x;
                }
                if (t < o.timeAtEdge) {
                    done = false;
                    // Before the edge the content follows the decay towards the projection beyond
                    // it, so it reaches the edge with velocityAtEdge.
                    return from + (o.projected - from) * (1 - std::exp(-o.rate * float(t)));
                }
                // Critically damped: out past the edge with the speed it arrived at, and back.
                float u = float(t - o.timeAtEdge);
                float x = o.edge + o.velocityAtEdge * u * std::exp(-o.omega * u);
                // Not done before the spring's furthest swing at 1/omega, even though the spring
                // starts at the edge.
                done = u > 1 / o.omega && std::fabs(x - o.edge) < kSettleRest;
                return x;
            };
            bool doneX, doneY;
            Point p(axis(from_.x, target_.x, kx_, overshootX_, doneX),
                    axis(from_.y, target_.y, ky_, overshootY_, doneY));
            // Ends only when both axes are done, and then lands exactly on the target.
            if (doneX && doneY) {
                setContentOffset(target_);
                finishMotion();
            } else {
                setContentOffset(p);
            }
            return;
        }
        case Motion::Animate: {
            // Progress f runs from 0 to 1 over the animation's duration and is shaped by
            // timingCurve.
            double f = std::min(1.0, t / kScrollAnimationDuration);
            float e = float(timingCurve(0, f));
            setContentOffset({from_.x + (target_.x - from_.x) * e, from_.y + (target_.y - from_.y) * e});
            if (f >= 1) finishMotion();
            return;
        }
        case Motion::Zoom: {
            // Scale and offset use the same eased fraction, so the zoom and its centring stay in
            // step.
            double f = std::min(1.0, t / kZoomAnimationDuration);
            float e = float(timingCurve(0, f));
            applyZoom(zoomFrom_ + (zoomTo_ - zoomFrom_) * e);
            setContentOffset({from_.x + (target_.x - from_.x) * e, from_.y + (target_.y - from_.y) * e});
            if (f >= 1) finishMotion();
            return;
        }
    }
}

void ScrollView::finishMotion() {
    // The motion and link are cleared before any callback, so a motion that a delegate starts from
    // one is kept.
    Motion m = motion_;
    motion_ = Motion::None;
    if (link_) {
        link_->invalidate();
        link_.reset();
    }
    // Holds the view alive through the delegate callbacks.
    auto keep = self<ScrollView>();
    auto d = delegate();
    switch (m) {
        case Motion::Settle:
            decelerating_ = false;
            if (d) d->scrollViewDidEndDecelerating(*this);
            break;
        case Motion::Animate:
            if (d) d->scrollViewDidEndScrollingAnimation(*this);
            if (scrollingToTop_) {
                scrollingToTop_ = false;
                if (d) d->scrollViewDidScrollToTop(*this);
            }
            break;
        case Motion::Zoom:
            zoomBouncing_ = false;
            if (d) d->scrollViewDidEndScrollingAnimation(*this);
            // The zoom's end is reported here only for zooms that asked for it when they started.
            if (endZoomAfterMotion_) {
                endZoomAfterMotion_ = false;
                if (d) d->scrollViewDidEndZooming(*this, zoomingView().get(), zoomScale_);
            }
            break;
        case Motion::None: break;
    }
    hideIndicatorsLater();
}

void ScrollView::stopScrolling() {
    // Unlike finishMotion, sends no callbacks and leaves the indicators alone. The cancelled
    // motion's flags are cleared, so nothing reports them later.
    if (motion_ == Motion::None) return;
    motion_ = Motion::None;
    decelerating_ = false;
    zoomBouncing_ = false;
    scrollingToTop_ = false;
    if (link_) {
        link_->invalidate();
        link_.reset();
    }
}

// ---- Zooming --------------------------------------------------------------------------------

Ref<View> ScrollView::zoomingView() {
    auto d = delegate();
    // The delegate supplies the view to zoom; without one, every zoom call does nothing.
    return d ? d->viewForZoomingInScrollView(*this) : nullptr;
}

void ScrollView::applyZoom(float scale) {
    auto v = zoomingView();
    if (!v || scale <= 0) return;
    zoomScale_ = scale;
    // The scale replaces the view's transform; the view is then moved so its scaled frame starts
    // at the origin, and that frame's size becomes the content size. A 100 x 100 view centred at
    // (50, 50) and scaled by 2 has the frame (-50, -50, 200, 200); moving its centre to (100, 100)
    // puts that frame at (0, 0).
    v->setTransform(AffineTransform::scale(scale, scale));
    Rect f = v->frame();
    v->setCenter({v->center().x - f.minX(), v->center().y - f.minY()});
    setContentSize(v->frame().size);
    if (auto d = delegate()) d->scrollViewDidZoom(*this);
}

void ScrollView::setZoomScale(float scale, bool animated) {
    auto v = zoomingView();
    if (!v) return;
    // If the maximum is below the minimum, the minimum wins.
    scale = std::clamp(scale, minZoom_, std::max(minZoom_, maxZoom_));
    // Zoom about the middle of what is visible.
    Size b = bounds().size;
    Point mid = contentOffset() + Point(b.width / 2, b.height / 2);
    // The visible middle in unzoomed content coordinates; a rectangle of the visible size at the
    // new scale is then built around it.
    Point u(mid.x / zoomScale_, mid.y / zoomScale_);
    zoomToRect({u.x - b.width / scale / 2, u.y - b.height / scale / 2, b.width / scale, b.height / scale}, animated);
}

void ScrollView::zoomToRect(const Rect& rect, bool animated) {
    auto v = zoomingView();
    if (!v || rect.isEmpty()) return;
    Size b = bounds().size;
    // The scale at which the whole rectangle fits in the bounds, within the zoom limits.
    float scale =
        std::clamp(std::min(b.width / rect.width(), b.height / rect.height()), minZoom_, std::max(minZoom_, maxZoom_));
    stopScrolling();
    // The offset that centres the rectangle once zoomed, kept inside the zoomed content.
    auto offsetFor = [&](float s) {
        // Centres the rectangle's middle at scale s, then clamps it to the offsets the content
        // would allow at that scale.
        Point c(rect.midX() * s - b.width / 2, rect.midY() * s - b.height / 2);
        Size content = v->bounds().size;
        float maxX = std::max(-contentInset_.left, content.width * s + contentInset_.right - b.width);
        float maxY = std::max(-contentInset_.top, content.height * s + contentInset_.bottom - b.height);
        return Point(std::clamp(c.x, -contentInset_.left, maxX), std::clamp(c.y, -contentInset_.top, maxY));
    };
    Point target = offsetFor(scale);
    if (!animated) {
        applyZoom(scale);
        setContentOffset(target);
        // An unanimated zoom reports its end at once; an animated one reports it from
        // finishMotion.
        if (auto d = delegate()) d->scrollViewDidEndZooming(*this, v.get(), zoomScale_);
        return;
    }
    zoomFrom_ = zoomScale_;
    zoomTo_ = scale;
    from_ = contentOffset();
    target_ = target;
    endZoomAfterMotion_ = true;
    startMotion(Motion::Zoom);
}

void ScrollView::onPinch() {
    auto g = pinch_;
    auto v = zoomingView();
    if (!v) return;
    switch (g->state()) {
        case GestureRecognizer::State::Began:
            stopScrolling();
            zooming_ = true;
            pinchedDuringDrag_ = true;
            // The pinch's scale is a factor on the zoom the pinch started from.
            zoomStart_ = zoomScale_;
            pinchScreenPoint_ = g->locationInView(this) - contentOffset();
            if (auto d = delegate()) d->scrollViewWillBeginZooming(*this, v.get());
            [[fallthrough]];
        case GestureRecognizer::State::Changed: {
            float s = zoomStart_ * g->scale();
            // Past a limit with bounce, the overshoot grows with the square root: pinching to 4
            // with a maximum of 1 shows 2.
            if (s > maxZoom_) s = bouncesZoom_ ? maxZoom_ * std::sqrt(s / maxZoom_) : maxZoom_;
            if (s < minZoom_) s = bouncesZoom_ ? minZoom_ * std::sqrt(s / minZoom_) : minZoom_;
            // The content point that was under the fingers follows them.
            Point screen = g->locationInView(this) - contentOffset();
            // Last frame's finger point plus the offset gives the zoomed content point under the
            // fingers. Unzoomed into u, that point is then placed back under the current finger
            // position at the new scale.
            Point p = pinchScreenPoint_ + contentOffset();
            pinchScreenPoint_ = screen;
            Point u(p.x / zoomScale_, p.y / zoomScale_);
            applyZoom(s);
            Point o(u.x * s - screen.x, u.y * s - screen.y);
            // Kept in step, so a drag that goes on after the pinch rubber-bands from here.
            unbounded_ = o;
            setContentOffset(o);
            break;
        }
        case GestureRecognizer::State::Ended:
        case GestureRecognizer::State::Cancelled: {
            zooming_ = false;
            // A zoom bounced past a limit animates back to the nearest limit about the visible
            // middle. Otherwise an offset left past an edge settles back at the bounce rate.
            float clamped = std::clamp(zoomScale_, minZoom_, maxZoom_);
            Point o = contentOffset();
            if (clamped != zoomScale_) {
                // Back within the limits, about the same middle point.
                Size b = bounds().size;
                Point mid = o + Point(b.width / 2, b.height / 2);
                Point u(mid.x / zoomScale_, mid.y / zoomScale_);
                zoomBouncing_ = true;
                zoomToRect(
                    {u.x - b.width / clamped / 2, u.y - b.height / clamped / 2, b.width / clamped, b.height / clamped},
                    true);
                // Set again because zoomToRect's stopScrolling cleared it.
                zoomBouncing_ = true;
            } else {
                if (!(clampOffset(o) == o)) {
                    from_ = o;
                    target_ = clampOffset(o);
                    kx_ = ky_ = kBounceRate;
                    overshootX_ = overshootY_ = Overshoot();
                    decelerating_ = true;
                    startMotion(Motion::Settle);
                }
                // The zoom's end is reported now, even while the offset is still settling.
                if (auto d = delegate()) d->scrollViewDidEndZooming(*this, v.get(), zoomScale_);
            }
            break;
        }
        default: break;
    }
}

// ---- Indicators -----------------------------------------------------------------------------

Ref<View> ScrollView::horizontalScrollIndicator() {
    if (!hIndicator_) {
        // Made on first use and transparent until a scroll shows it.
        hIndicator_ = make<View>(Rect(0, 0, 0, kIndicatorWidth));
        hIndicator_->setBackgroundColor(Color(0, 0, 0, 0.35f));
        hIndicator_->setCornerRadius(kIndicatorWidth / 2);
        hIndicator_->setUserInteractionEnabled(false);
        hIndicator_->setAlpha(0);
    }
    return hIndicator_;
}

Ref<View> ScrollView::verticalScrollIndicator() {
    if (!vIndicator_) {
        vIndicator_ = make<View>(Rect(0, 0, kIndicatorWidth, 0));
        vIndicator_->setBackgroundColor(Color(0, 0, 0, 0.35f));
        vIndicator_->setCornerRadius(kIndicatorWidth / 2);
        vIndicator_->setUserInteractionEnabled(false);
        vIndicator_->setAlpha(0);
    }
    return vIndicator_;
}

void ScrollView::updateIndicators() {
    // The indicators are made opaque only while dragging, zooming or a motion runs; otherwise they
    // are only repositioned.
    bool moving = dragging_ || motion_ != Motion::None || zooming_;
    Rect b = bounds();
    Rect area = b.inset(indicatorInsets_).insetBy(2, 2);
    if (area.isNull()) return;
    auto place = [&](const Ref<View>& ind, bool vertical) {
        float content = vertical ? contentSize_.height + contentInset_.top + contentInset_.bottom
                                 : contentSize_.width + contentInset_.left + contentInset_.right;
        float visible = vertical ? b.height() : b.width();
        float track = vertical ? area.height() : area.width();
        if (content <= visible || track <= 0) {
            ind->setAlpha(0);
            return;
        }
        // The length is the visible share of the track, never under 36 points: 568 visible of 1136
        // content on a 560-point track gives 280.
        float len = std::max(36.f, track * visible / content);
        float off = vertical ? b.minY() + contentInset_.top : b.minX() + contentInset_.left;
        // The position is the scrolled fraction of the range times the free track: an offset of
        // 284 in a range of 568 puts it 140 of the 280 free points along.
        float pos = std::clamp(off / (content - visible), 0.f, 1.f) * (track - len);
        // Added on first placement; after that it is raised to the front unless it or the other
        // indicator is already on top, so the pair stay above the content.
        if (ind->superview().get() != this) addSubview(ind);
        else if (subviews().back() != ind && subviews().back() != (vertical ? hIndicator_ : vIndicator_))
            bringSubviewToFront(ind);
        if (vertical) ind->setFrame({area.maxX() - kIndicatorWidth, area.minY() + pos, kIndicatorWidth, len});
        else ind->setFrame({area.minX() + pos, area.maxY() - kIndicatorWidth, len, kIndicatorWidth});
        if (moving) ind->setAlpha(1);
    };
    // An indicator not yet made is made only while something moves.
    if (showsVertical_ && (vIndicator_ || moving)) place(verticalScrollIndicator(), true);
    if (showsHorizontal_ && (hIndicator_ || moving)) place(horizontalScrollIndicator(), false);
}

void ScrollView::flashScrollIndicators() {
    if (showsVertical_) verticalScrollIndicator()->setAlpha(1);
    if (showsHorizontal_) horizontalScrollIndicator()->setAlpha(1);
    updateIndicators();
    hideIndicatorsLater();
}

void ScrollView::hideIndicatorsLater() {
    auto fade = [this] {
        if (hIndicator_) hIndicator_->setAlpha(0);
        if (vIndicator_) vIndicator_->setAlpha(0);
    };
    // Animates both indicators to transparent; updateIndicators makes them opaque again on the
    // next movement.
    View::animate(0.25, 0.3, 0, fade);
}

// Adds nothing to View's layout; the indicators are placed by updateIndicators as the offset
// changes.
void ScrollView::layoutSubviews() { View::layoutSubviews(); }

}  // namespace pf
