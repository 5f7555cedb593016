/*
 * Relays each scroll view delegate callback, through `each`, to the weakly held delegates in
 * `delegates_`. Most callbacks simply pass through. Two of them combine answers: the zooming view
 * is taken from the first delegate that offers one, and scrolling to top goes ahead only when
 * every delegate agrees.
 */
#include "pf/ui/ScrollViewDelegate.h"

#include <algorithm>

#include "pf/ui/View.h"

namespace pf {

// Entries whose delegate has expired are pruned along with the match. So passing null removes only
// expired entries, since a live delegate never has a null pointer.
void ScrollViewDelegateForwarder::removeDelegate(const ScrollViewDelegate* delegate) {
    std::erase_if(delegates_, [delegate](const Weak<ScrollViewDelegate>& w) {
        auto d = w.lock();
        return !d || d.get() == delegate;
    });
}

// Counts only live delegates, so expired entries still in the list (pruned only by removeDelegate)
// do not raise the count.
size_t ScrollViewDelegateForwarder::delegateCount() const {
    return size_t(std::count_if(delegates_.begin(), delegates_.end(), [](auto& w) { return !w.expired(); }));
}

void ScrollViewDelegateForwarder::scrollViewDidScroll(ScrollView& s) {
    each([&](ScrollViewDelegate& d) { d.scrollViewDidScroll(s); });
}
void ScrollViewDelegateForwarder::scrollViewWillBeginDragging(ScrollView& s) {
    each([&](ScrollViewDelegate& d) { d.scrollViewWillBeginDragging(s); });
}
void ScrollViewDelegateForwarder::scrollViewWillEndDragging(ScrollView& s, Point v, Point& target) {
    each([&](ScrollViewDelegate& d) { d.scrollViewWillEndDragging(s, v, target); });
}
void ScrollViewDelegateForwarder::scrollViewDidEndDragging(ScrollView& s, bool decelerate) {
    each([&](ScrollViewDelegate& d) { d.scrollViewDidEndDragging(s, decelerate); });
}
void ScrollViewDelegateForwarder::scrollViewWillBeginDecelerating(ScrollView& s) {
    each([&](ScrollViewDelegate& d) { d.scrollViewWillBeginDecelerating(s); });
}
void ScrollViewDelegateForwarder::scrollViewDidEndDecelerating(ScrollView& s) {
    each([&](ScrollViewDelegate& d) { d.scrollViewDidEndDecelerating(s); });
}
void ScrollViewDelegateForwarder::scrollViewDidEndScrollingAnimation(ScrollView& s) {
    each([&](ScrollViewDelegate& d) { d.scrollViewDidEndScrollingAnimation(s); });
}
Ref<View> ScrollViewDelegateForwarder::viewForZoomingInScrollView(ScrollView& s) {
    Ref<View> out;
    each([&](ScrollViewDelegate& d) {
        // Once one delegate returns a view, later delegates are not asked.
        if (!out) out = d.viewForZoomingInScrollView(s);
    });
    return out;
}
void ScrollViewDelegateForwarder::scrollViewWillBeginZooming(ScrollView& s, View* v) {
    each([&](ScrollViewDelegate& d) { d.scrollViewWillBeginZooming(s, v); });
}
void ScrollViewDelegateForwarder::scrollViewDidZoom(ScrollView& s) {
    each([&](ScrollViewDelegate& d) { d.scrollViewDidZoom(s); });
}
void ScrollViewDelegateForwarder::scrollViewDidEndZooming(ScrollView& s, View* v, float scale) {
    each([&](ScrollViewDelegate& d) { d.scrollViewDidEndZooming(s, v, scale); });
}
bool ScrollViewDelegateForwarder::scrollViewShouldScrollToTop(ScrollView& s) {
    bool ok = true;
    // The call comes before `&& ok`, so every delegate is still asked after one refuses. The
    // result is true only if all agree, and it is true when there are none.
    each([&](ScrollViewDelegate& d) { ok = d.scrollViewShouldScrollToTop(s) && ok; });
    return ok;
}
void ScrollViewDelegateForwarder::scrollViewDidScrollToTop(ScrollView& s) {
    each([&](ScrollViewDelegate& d) { d.scrollViewDidScrollToTop(s); });
}

}  // namespace pf
