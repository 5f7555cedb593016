#include "pf/ui/ShownWatch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "pf/runtime/Clock.h"
#include "pf/ui/Animator.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Window.h"

namespace pf::shown {

namespace {

// Few at any time (what spins or flickers right now), so each change looks through them all.
std::vector<std::pair<const View*, std::function<void()>>>& watchers() {
    static auto* list = new std::vector<std::pair<const View*, std::function<void()>>>();
    return *list;
}

// A rectangle of a view's own coordinates on the screen.
Rect onScreen(const View& view, const Window& window, const Rect& local) {
    const Rect r = view.convertRect(local, nullptr);
    const Rect f = window.frame();
    return r.offsetBy(f.origin.x - window.bounds().origin.x, f.origin.y - window.bounds().origin.y);
}

// The view paints every point of its frame opaque: a solid background, or an opaque picture
// stretched or filled over it.
bool paintsOpaque(const View& view) {
    const Color& background = view.backgroundColor();
    if (!background.isPattern() && background.alpha >= 1) return true;
    auto* imageView = dynamic_cast<const ImageView*>(&view);
    if (!imageView) return false;
    const ContentMode mode = view.contentMode();
    if (mode != ContentMode::ScaleToFill && mode != ContentMode::ScaleAspectFill) return false;
    auto image = imageView->displayedImage();
    return image && !image->isResizable() && image->isOpaque();
}

// Something at or below `view`, unhidden and fully opaque, hides all of `area` (screen
// coordinates); `clip` is the part of the screen its clipping ancestors leave it.
bool hides(const View& view, const Window& window, const Rect& area, Rect clip) {
    if (view.isHidden() || view.alpha() < 1 || !view.transform().isIdentity()) return false;
    const Rect frame = onScreen(view, window, view.bounds());
    if (paintsOpaque(view) && frame.intersection(clip).contains(area)) return true;
    if (view.clipsToBounds()) {
        clip = clip.intersection(frame);
        if (!clip.contains(area)) return false;
    }
    for (auto it = view.subviews().rbegin(); it != view.subviews().rend(); ++it)
        if (hides(**it, window, area, clip)) return true;
    return false;
}

// A window above this one hides it entirely (the first start's guides, the cover over the
// home).
bool coveredByWindowsAbove(const Window& window) {
    const Rect area = window.frame();
    bool above = false;
    for (const auto& w : Window::windows()) {
        if (w.get() == &window) {
            above = true;
            continue;
        }
        if (above && !w->isHidden() && hides(*w, *w, area, w->frame())) return true;
    }
    return false;
}

}  // namespace

bool isShownInWindow(const View& view) {
    const View* v = &view;
    for (Ref<View> up;; v = up.get()) {
        if (v->isHidden()) return false;
        up = v->superview();
        if (!up) {
            auto* window = dynamic_cast<const Window*>(v);
            return window && !coveredByWindowsAbove(*window);
        }
    }
}

void watch(const View* view, std::function<void()> changed) {
    auto& list = watchers();
    for (auto& [v, fn] : list)
        if (v == view) {
            fn = std::move(changed);
            return;
        }
    list.emplace_back(view, std::move(changed));
}

void unwatch(const View* view) {
    std::erase_if(watchers(), [view](const auto& w) { return w.first == view; });
}

void noteChange(View& root) {
    // A change in one window can also hide or uncover every window below it, so all are told
    // (they are few).
    std::vector<std::function<void()>> told;
    for (const auto& [v, fn] : watchers()) told.push_back(fn);
    for (const auto& fn : told) fn();
    Animator::shared().showingMayHaveChanged();
}

namespace {

void followShowing(const View& view, Timer& timer) {
    if (!timer.isValid()) return;
    const bool waiting = timer.fireDate() == Date::distantFuture();
    const bool shown = isShownInWindow(view);
    if (shown && waiting) timer.setFireDate(Clock::current().now().byAdding(timer.timeInterval()));
    else if (!shown && !waiting) timer.setFireDate(Date::distantFuture());
}

}  // namespace

void runTimerWhileShown(View& view, const Ref<Timer>& timer) {
    Weak<View> weakView = view.self<View>();
    Weak<Timer> weakTimer = timer;
    watch(&view, [weakView, weakTimer] {
        auto v = weakView.lock();
        auto t = weakTimer.lock();
        if (v && t) followShowing(*v, *t);
    });
    followShowing(view, *timer);
}

bool stepOrWait(const View& view, Timer& timer) {
    if (isShownInWindow(view)) return true;
    timer.setFireDate(Date::distantFuture());
    return false;
}

}  // namespace pf::shown
