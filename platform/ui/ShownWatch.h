// Whether a view can be seen, and word when that may have changed. What moves by itself (a
// spinner's spokes, an animated image, animations, the frames they need) runs only while its
// view is shown, so a program at rest is not woken for what nobody sees: a view is shown while
// it is in a window, neither it, nor a view above it, nor the window is hidden, and no window
// above its own hides all of it (an opaque view of that window, a solid colour or an opaque
// picture, spans its window's frame).
//
//   timer_ = pf::Timer::scheduled(1.0 / 12, true, [weak](pf::Timer& t) {
//       if (auto me = weak.lock(); me && pf::shown::stepOrWait(*me, t)) me->step();
//   });
//   pf::shown::runTimerWhileShown(*this, timer_);
//   ...
//   pf::shown::unwatch(this);   // when the timer ends, at the latest in the destructor
#pragma once

#include <functional>

#include "pf/runtime/Timer.h"

namespace pf {

class View;

namespace shown {

bool isShownInWindow(const View& view);

// `changed` is called whenever the view, or a view above it, is hidden or shown, or moves into or
// out of a window. One watch a view; watching again replaces it. Main thread.
void watch(const View* view, std::function<void()> changed);
void unwatch(const View* view);

// Told by the views: `root` (and all below it) may have been shown or hidden, and so may what
// lies below its window.
void noteChange(View& root);

// A view's own repeating timer (a spinner's steps) that fires only while the view is shown and is
// paused while it is not: watches the view for it (unwatch when the timer ends). In the timer's
// callback, stepOrWait answers whether to step, pausing the timer when the view went unseen
// without word (its window let go of).
void runTimerWhileShown(View& view, const Ref<Timer>& timer);
bool stepOrWait(const View& view, Timer& timer);

}  // namespace shown

}  // namespace pf
