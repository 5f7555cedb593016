// A scroll view shows a part of a larger content: its content offset is the origin of its
// bounds, so subviews placed in content coordinates move as it scrolls. A finger drags the
// content (with a rubber band past the edges when it bounces); let go with speed, it
// decelerates as the phone's did (the speed falls by the deceleration rate every millisecond),
// or settles on a page when paging. Two fingers zoom the delegate's zooming view between the
// minimum and maximum scale. Every motion runs on the display link and pf::Clock.
//
//   auto scroller = pf::make<pf::ScrollView>(pf::Rect(0, 64, 320, 504));
//   scroller->setContentSize({320, 2000});
//   scroller->setDelegate(self<ScrollViewDelegate>());
//   scroller->setContentOffset({0, 300}, /*animated*/ true);
#pragma once

#include "pf/ui/DisplayLink.h"
#include "pf/ui/GestureRecognizer.h"
#include "pf/ui/ScrollViewDelegate.h"
#include "pf/ui/View.h"

namespace pf {

class PanGestureRecognizer;
class PinchGestureRecognizer;

class ScrollView : public View, public GestureRecognizerDelegate {
public:
    static constexpr float kDecelerationRateNormal = 0.998f;
    static constexpr float kDecelerationRateFast = 0.99f;
    static constexpr double kScrollAnimationDuration = 0.3;

    ScrollView();
    explicit ScrollView(const Rect& frame);
    ~ScrollView() override;

    // ---- Content ----------------------------------------------------------------------------
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    void setContentOffset(Point offset, bool animated);
    Size contentSize() const { return contentSize_; }
    void setContentSize(Size size);
    EdgeInsets contentInset() const { return contentInset_; }
    void setContentInset(const EdgeInsets& inset);
    EdgeInsets scrollIndicatorInsets() const { return indicatorInsets_; }
    void setScrollIndicatorInsets(const EdgeInsets& inset) { indicatorInsets_ = inset; }
    // Scrolls as little as needed to show the rectangle (content coordinates).
    void scrollRectToVisible(const Rect& rect, bool animated);
    // The offsets the content can rest at.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    Point clampOffset(Point offset) const;  // into the range above
    // What a tap on the status bar does: to the top, animated, if the delegate agrees.
    bool scrollToTop();
    // The status bar was tapped: the one visible scroll view of the window that scrolls to top
    // does so (none does when several would, as on the phone).
    static bool scrollToTopInWindow(View& window);

    // ---- Behaviour --------------------------------------------------------------------------
    bool isScrollEnabled() const { return scrollEnabled_; }
    void setScrollEnabled(bool on);
    bool isPagingEnabled() const { return pagingEnabled_; }
    void setPagingEnabled(bool on) { pagingEnabled_ = on; }
    bool bounces() const { return bounces_; }
    void setBounces(bool on) { bounces_ = on; }
    bool alwaysBounceVertical() const { return alwaysBounceVertical_; }
    void setAlwaysBounceVertical(bool on) { alwaysBounceVertical_ = on; }
    bool alwaysBounceHorizontal() const { return alwaysBounceHorizontal_; }
    void setAlwaysBounceHorizontal(bool on) { alwaysBounceHorizontal_ = on; }
    bool scrollsToTop() const { return scrollsToTop_; }
    void setScrollsToTop(bool on) { scrollsToTop_ = on; }
    float decelerationRate() const { return decelerationRate_; }
    void setDecelerationRate(float rate) { decelerationRate_ = rate; }
    bool delaysContentTouches() const { return delaysContentTouches_; }
    void setDelaysContentTouches(bool on) { delaysContentTouches_ = on; }
    bool isDirectionalLockEnabled() const { return directionalLock_; }
    void setDirectionalLockEnabled(bool on) { directionalLock_ = on; }

    // ---- Indicators -------------------------------------------------------------------------
    bool showsHorizontalScrollIndicator() const { return showsHorizontal_; }
    void setShowsHorizontalScrollIndicator(bool on) { showsHorizontal_ = on; }
    bool showsVerticalScrollIndicator() const { return showsVertical_; }
    void setShowsVerticalScrollIndicator(bool on) { showsVertical_ = on; }
    void flashScrollIndicators();
    // The indicator views (created on first use); shown while the content moves.
    Ref<View> horizontalScrollIndicator();
    Ref<View> verticalScrollIndicator();

    // ---- State ------------------------------------------------------------------------------
    bool isTracking() const { return tracking_; }  // a finger is on the content
    bool isDragging() const { return dragging_; }  // and has moved it
    bool isDecelerating() const { return decelerating_; }
    bool isZooming() const { return zooming_; }
    bool isZoomBouncing() const { return zoomBouncing_; }
    // Any motion of the content not made by a finger (deceleration, animation, bounce).
    bool isScrollAnimating() const { return motion_ != Motion::None; }

    // ---- Zooming ----------------------------------------------------------------------------
    // Two fingers zoom only when the maximum is above the minimum.
    float minimumZoomScale() const { return minZoom_; }
    void setMinimumZoomScale(float s);
    float maximumZoomScale() const { return maxZoom_; }
    void setMaximumZoomScale(float s);
    float zoomScale() const { return zoomScale_; }
    void setZoomScale(float scale, bool animated = false);
    // Zooms so the rectangle (in the zooming view's coordinates) fills the view.
    void zoomToRect(const Rect& rect, bool animated);
    bool bouncesZoom() const { return bouncesZoom_; }
    void setBouncesZoom(bool on) { bouncesZoom_ = on; }
    Ref<View> zoomingView();

    // ---- Delegate and recognizers -----------------------------------------------------------
    void setDelegate(const Weak<ScrollViewDelegate>& delegate) { delegate_ = delegate; }
    Ref<ScrollViewDelegate> delegate() const { return delegate_.lock(); }
    // Made on first use or when the view joins a window.
    Ref<PanGestureRecognizer> panGestureRecognizer();
    Ref<PinchGestureRecognizer> pinchGestureRecognizer();

    // Stops whatever moves the content, where it is.
    void stopScrolling();

    void setBounds(const Rect& bounds) override;
    void layoutSubviews() override;
    void didMoveToWindow() override;
    bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer& a, GestureRecognizer& b) override;

    // Used by the scroll view's own pan recognizer.
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;
    void panTouchedDown();

protected:
    // Where a drag released with `velocity` (points per second) comes to rest; subclasses
    // (pickers snapping to rows) may move it. Called before the delegate is asked.
    virtual void adjustTargetContentOffset(Point velocity, Point& target) {}
    // After every change of the offset, before the delegate hears of it.
    virtual void contentOffsetDidChange() {}

private:
    enum class Motion { None, Settle, Animate, Zoom };
    void ensureRecognizers();
    void onPan();
    void onPinch();
    void endDrag(Point velocity);
    Point rubberBand(Point unbounded) const;
    void startMotion(Motion m);
    void frame(DisplayLink& link);
    void finishMotion();
    void applyZoom(float scale);
    void updateIndicators();
    void hideIndicatorsLater();
    Point pageSize() const;

    Weak<ScrollViewDelegate> delegate_;
    Ref<PanGestureRecognizer> pan_;
    Ref<PinchGestureRecognizer> pinch_;
    Ref<DisplayLink> link_;
    Ref<View> hIndicator_, vIndicator_;
    Size contentSize_;
    EdgeInsets contentInset_, indicatorInsets_;
    // Drag state.
    Point dragStartOffset_, unbounded_, lastTranslation_;
    // Motion state.
    Motion motion_ = Motion::None;
    double motionStart_ = 0;
    Point from_, target_;
    float kx_ = 0, ky_ = 0;  // decay rates (1/s) of a settle
    // A fling that would carry the content past an edge glides to it, swings past and springs
    // back (per axis).
    struct Overshoot {
        bool on = false;
        float projected = 0, edge = 0, velocityAtEdge = 0, omega = 0, rate = 0;
        double timeAtEdge = 0;
    };
    Overshoot overshootX_, overshootY_;
    float zoomFrom_ = 1, zoomTo_ = 1;
    bool endZoomAfterMotion_ = false;
    // Zoom state.
    float minZoom_ = 1, maxZoom_ = 1, zoomScale_ = 1, zoomStart_ = 1;
    float decelerationRate_ = kDecelerationRateNormal;
    bool scrollEnabled_ = true, pagingEnabled_ = false, bounces_ = true, bouncesZoom_ = true;
    bool alwaysBounceVertical_ = false, alwaysBounceHorizontal_ = false;
    bool scrollsToTop_ = true, delaysContentTouches_ = true, directionalLock_ = false;
    bool showsHorizontal_ = true, showsVertical_ = true;
    bool tracking_ = false, dragging_ = false, decelerating_ = false, zooming_ = false, zoomBouncing_ = false;
    bool scrollingToTop_ = false;
    bool pinchedDuringDrag_ = false;
    int lockedAxis_ = 0;  // 1: moves only across, 2: only up and down (directional lock)
    Point pinchScreenPoint_;
};

}  // namespace pf
