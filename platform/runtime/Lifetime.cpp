/*
 * Implements the owner's list of things to stop. Each held thing becomes an Entry with an
 * identity, a stop function and an optional ended test, kept in insertion order under one mutex.
 * insert() first sweeps out entries whose ended test reports true. remove() drops entries by
 * identity without stopping them. clear() swaps the whole list out and runs the stops newest first
 * with no lock held. The observe and track helpers wrap notification registrations and Actions in
 * such entries.
 */
#include "pf/runtime/Lifetime.h"

#include <algorithm>
#include <atomic>
#include <iterator>
#include <memory>

#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Timer.h"

namespace pf {

Lifetime::Lifetime() = default;

Lifetime::~Lifetime() { clear(); }

void Lifetime::insert(Entry entry) {
    std::vector<Entry> ended;  // destroyed outside the lock: they may hold the last reference
    std::lock_guard lock(mutex_);
    // stable_partition keeps the live entries at the front in their original order, so clear()
    // still stops them in reverse order of adding; an entry with no ended test always stays.
    auto it =
        std::stable_partition(entries_.begin(), entries_.end(), [](const Entry& e) { return !e.ended || !e.ended(); });
    // The swept entries move into the local vector, which is declared before the lock guard and so
    // is destroyed only after the lock is released.
    std::move(it, entries_.end(), std::back_inserter(ended));
    entries_.erase(it, entries_.end());
    entries_.push_back(std::move(entry));
}

void Lifetime::onClear(std::function<void()> fn) {
    if (!fn) return;
    // With no identity, remove() never matches this entry, and with no ended test it is held until
    // clear() runs it.
    insert(Entry{nullptr, std::move(fn), {}});
}

void Lifetime::remove(const void* thing) {
    // A null address would match every entry that has no identity (onClear, track and
    // function-free entries), so it is rejected.
    if (!thing) return;
    std::vector<Entry> gone;
    std::lock_guard lock(mutex_);
    auto it = std::stable_partition(entries_.begin(), entries_.end(),
                                    [thing](const Entry& e) { return e.identity != thing; });
    std::move(it, entries_.end(), std::back_inserter(gone));
    entries_.erase(it, entries_.end());
}

Action Lifetime::track(Action action) {
    if (action.isNull()) return action;
    // At clear() the stop detaches the captured copy; once isDetached() reports true, the entry is
    // swept at the next insert.
    insert(Entry{nullptr, [action]() mutable { action.detach(); }, [action] { return action.isDetached(); }});
    return action;
}

void Lifetime::observe(const std::string& name, const Value& object, std::function<void(const Notification&)> fn) {
    observe(NotificationCenter::defaultCenter(), name, object, std::move(fn));
}

void Lifetime::observe(NotificationCenter& center, const std::string& name, const Value& object,
                       std::function<void(const Notification&)> fn) {
    // The center keeps a function observer while its token lives; the token is removed at
    // clear(), and the flag stops a post already in progress on another thread from calling in.
    auto live = std::make_shared<std::atomic<bool>>(true);
    Ref<Object> token = center.addObserverForName(name, object, [live, fn = std::move(fn)](const Notification& n) {
        if (live->load()) fn(n);
    });
    // A center owned by a Ref may be gone by then; the default center lives for the process.
    Weak<Object> owned = center.weak_from_this();
    // isOwned records whether a Ref owned the center at registration. At clear(), an expired weak
    // pointer then means the center is gone and removal is skipped; a center never owned by a Ref
    // is reached through raw.
    const bool isOwned = !owned.expired();
    NotificationCenter* raw = &center;
    insert(Entry{token.get(),
                 [live, token, owned, isOwned, raw] {
                     // Cleared first, so a post already under way on another thread skips fn even
                     // when the removal below is skipped.
                     live->store(false);
                     Ref<Object> keep = owned.lock();
                     if (isOwned && !keep) return;
                     raw->removeObserver(token.get());
                 },
                 {}});
}

void Lifetime::observe(const Action& action, const std::string& name, const Value& object) {
    NotificationCenter::defaultCenter().addObserver(track(action), name, object);
}

Ref<Timer> Lifetime::performAfterDelay(double delay, std::function<void()> fn) {
    return add(Timer::scheduled(delay, false, [fn = std::move(fn)](Timer&) { fn(); }));
}

void Lifetime::clear() {
    std::vector<Entry> entries;
    {
        std::lock_guard lock(mutex_);
        entries.swap(entries_);
    }
    // Newest first. No lock is held, so a stop that calls insert() or remove() on this Lifetime
    // does not deadlock.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        if (it->stop) it->stop();
}

size_t Lifetime::size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}

}  // namespace pf
