#include "pf/ui/ShownWatch.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "pf/runtime/Clock.h"
#include "pf/ui/Animator.h"
#include "pf/ui/Window.h"

namespace pf::shown {

namespace {

// Few at any time (what spins or flickers right now), so each change looks through them all.
std::vector<std::pair<const View*, std::function<void()>>>& watchers() {
    static auto* list = new std::vector<std::pair<const View*, std::function<void()>>>();
    return *list;
}

}  // namespace

bool isShownInWindow(const View& view) {
    const View* v = &view;
    for (Ref<View> up; ; v = up.get()) {
        if (v->isHidden()) return false;
        up = v->superview();
        if (!up) return dynamic_cast<const Window*>(v) != nullptr;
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
    std::vector<std::function<void()>> told;
    for (const auto& [v, fn] : watchers())
        if (v->isDescendantOf(&root)) told.push_back(fn);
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
