// What a scroll view tells its delegate, and asks it. Every event is optional. A table view's
// delegate is one too. ScrollViewDelegateForwarder hands the events to several delegates, so a
// wrapper (pull to refresh, a lazily loading list) and the screen that owns it both hear them.
#pragma once

#include <vector>

#include "pf/foundation/Object.h"
#include "pf/graphics/Geometry.h"

namespace pf {

class ScrollView;
class View;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView&) {}
    virtual void scrollViewWillBeginDragging(ScrollView&) {}
    // Velocity in points per millisecond, as the phone gave it; the target may be changed.
    virtual void scrollViewWillEndDragging(ScrollView&, Point velocity, Point& targetContentOffset) {}
    virtual void scrollViewDidEndDragging(ScrollView&, bool willDecelerate) {}
    virtual void scrollViewWillBeginDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndDecelerating(ScrollView&) {}
    virtual void scrollViewDidEndScrollingAnimation(ScrollView&) {}
    virtual Ref<View> viewForZoomingInScrollView(ScrollView&) { return nullptr; }
    virtual void scrollViewWillBeginZooming(ScrollView&, View* view) {}
    virtual void scrollViewDidZoom(ScrollView&) {}
    virtual void scrollViewDidEndZooming(ScrollView&, View* view, float scale) {}
    virtual bool scrollViewShouldScrollToTop(ScrollView&) { return true; }
    virtual void scrollViewDidScrollToTop(ScrollView&) {}
};

// Passes every event to each live delegate in the order added; answers come from the first
// that gives one (a zooming view) or from all together (scroll to top only if all agree).
class ScrollViewDelegateForwarder : public Object, public ScrollViewDelegate {
public:
    void addDelegate(const Weak<ScrollViewDelegate>& delegate) { delegates_.push_back(delegate); }
    void removeDelegate(const ScrollViewDelegate* delegate);
    size_t delegateCount() const;

    void scrollViewDidScroll(ScrollView& s) override;
    void scrollViewWillBeginDragging(ScrollView& s) override;
    void scrollViewWillEndDragging(ScrollView& s, Point velocity, Point& target) override;
    void scrollViewDidEndDragging(ScrollView& s, bool willDecelerate) override;
    void scrollViewWillBeginDecelerating(ScrollView& s) override;
    void scrollViewDidEndDecelerating(ScrollView& s) override;
    void scrollViewDidEndScrollingAnimation(ScrollView& s) override;
    Ref<View> viewForZoomingInScrollView(ScrollView& s) override;
    void scrollViewWillBeginZooming(ScrollView& s, View* view) override;
    void scrollViewDidZoom(ScrollView& s) override;
    void scrollViewDidEndZooming(ScrollView& s, View* view, float scale) override;
    bool scrollViewShouldScrollToTop(ScrollView& s) override;
    void scrollViewDidScrollToTop(ScrollView& s) override;

private:
    template <class F>
    void each(F f) {
        auto list = delegates_;
        for (auto& w : list)
            if (auto d = w.lock()) f(*d);
    }
    std::vector<Weak<ScrollViewDelegate>> delegates_;
};

}  // namespace pf
