// What an owner (a screen, a list handler, a cell, a manager) has started and must not outlive
// it: requests, timers, notification observers, delayed calls, downloads. The owner holds one
// Lifetime as a member and puts each such thing into it as it starts it; destroying the
// Lifetime, or calling clear(), stops them all (cancel, invalidate, remove, detach), so none of
// them calls the owner again. A screen clears its lifetime when it leaves the navigation stack.
//
//   infoFacade_ = dataEngine().requestInfoWithId(id, pf::Action(self(), &Screen::onInfo), {});
//   lifetime_.add(infoFacade_);                                   // cancelled at clear()
//   lifetime_.add(pf::Timer::scheduled(1.0, true, ...));          // invalidated
//   lifetime_.observe("NotificationOfUnreadMessageCount", {}, [this](const pf::Notification&) {...});
//   lifetime_.performAfterDelay(0.3, [this] { hideTip(); });
//
// add() takes any Ref whose class has invalidate() or cancel() (timers, task facades, downloads,
// connections); what has ended by itself (a timer no longer valid, a finished task) is let go as
// new things come, so a long-lived owner does not pile them up. The Lifetime may be used again
// after clear(). Thread-safe; clear() runs the stops without holding its lock.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/Action.h"
#include "pf/runtime/Notification.h"

namespace pf {

class NotificationCenter;
class Timer;

namespace lifetime_detail {
template <class T>
concept Invalidatable = requires(T& t) {
    t.invalidate();
};
template <class T>
concept Cancellable = requires(T& t) {
    t.cancel();
};
template <class T>
concept ReportsFinished = requires(const T& t) {
    { t.isFinished() } -> std::convertible_to<bool>;
};
template <class T>
concept ReportsValid = requires(const T& t) {
    { t.isValid() } -> std::convertible_to<bool>;
};
}  // namespace lifetime_detail

class [[nodiscard]] Lifetime {
public:
    [[nodiscard]] Lifetime();
    ~Lifetime();  // clear()
    Lifetime(const Lifetime&) = delete;
    Lifetime& operator=(const Lifetime&) = delete;

    // Keeps `thing` until clear(), which invalidates it (a timer) or cancels it. Null is ignored.
    template <class T>
    const Ref<T>& add(const Ref<T>& thing) {
        static_assert(lifetime_detail::Invalidatable<T> || lifetime_detail::Cancellable<T>,
                      "pf::Lifetime::add needs a class with invalidate() or cancel()");
        if (!thing) return thing;
        Entry e;
        e.identity = thing.get();
        if constexpr (lifetime_detail::Invalidatable<T>) {
            e.stop = [thing] { thing->invalidate(); };
        } else {
            e.stop = [thing] { thing->cancel(); };
        }
        if constexpr (lifetime_detail::ReportsFinished<T>) {
            e.ended = [weak = Weak<T>(thing)] {
                auto t = weak.lock();
                return !t || t->isFinished();
            };
        } else if constexpr (lifetime_detail::ReportsValid<T>) {
            e.ended = [weak = Weak<T>(thing)] {
                auto t = weak.lock();
                return !t || !t->isValid();
            };
        }
        insert(std::move(e));
        return thing;
    }

    // Any other clean-up, run once at clear().
    void onClear(std::function<void()> fn);

    // Drops `thing` without stopping it (the owner stopped it itself or handed it on).
    void remove(const void* thing);
    template <class T>
    void remove(const Ref<T>& thing) {
        remove(static_cast<const void*>(thing.get()));
    }

    // An Action that stops calling at clear(); hand it wherever an Action is taken.
    [[nodiscard]] Action track(Action action);

    // Notification observers removed at clear(): a function, or an Action (its target is the
    // observer). On the default center unless another is named.
    void observe(const std::string& name, const Value& object, std::function<void(const Notification&)> fn);
    void observe(NotificationCenter& center, const std::string& name, const Value& object,
                 std::function<void(const Notification&)> fn);
    void observe(const Action& action, const std::string& name, const Value& object = {});

    // A call on the calling thread's run loop after `delay` seconds, dropped by clear().
    Ref<Timer> performAfterDelay(double delay, std::function<void()> fn);

    // Stops everything held, in the reverse order it was added.
    void clear();
    // What is still held (things that ended by themselves are counted until the next add).
    size_t size() const;
    bool empty() const { return size() == 0; }

private:
    struct Entry {
        const void* identity = nullptr;
        std::function<void()> stop;
        std::function<bool()> ended;  // empty: held until clear()
    };
    void insert(Entry entry);

    mutable std::mutex mutex_;
    std::vector<Entry> entries_;
};

}  // namespace pf
