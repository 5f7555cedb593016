/*
 * Stores each registration as a shared Entry holding an Action, the observer address used for
 * removal, a name filter and an object filter. post() prunes entries whose Action is no longer
 * valid and copies the matching ones under the lock, then calls them with no lock held. Every
 * removal sets the removed flag under the lock, so a removal made during that call-out stops later
 * calls. addObserverForName wraps a function in an Action whose target is a fresh token object, so
 * the registration lasts as long as the token.
 */
#include "pf/runtime/NotificationCenter.h"

#include <algorithm>
#include <atomic>

#include "pf/runtime/DispatchQueue.h"

namespace pf {

struct NotificationCenter::Entry {
    Action action;
    const void* observer = nullptr;
    std::string name;  // empty: every name
    // The object to match: by address when it is an object (never retained), by value otherwise.
    bool anyObject = true;
    const void* objectAddress = nullptr;
    Value objectValue;
    // Atomic because post() reads it outside the lock while a removal on another thread sets it
    // under the lock.
    std::atomic<bool> removed{false};
};

namespace {

struct ObserverToken : Object {};

bool objectMatches(const NotificationCenter::Entry& e, const Value& posted) {
    if (e.anyObject) return true;
    // An object registration never matches a non-object Value, and a value registration never
    // matches an object; for example, a registration for the number 3 matches a posted 3 but no
    // Ref.
    if (e.objectAddress) return posted.isObject() && posted.asObject().get() == e.objectAddress;
    return !posted.isObject() && e.objectValue == posted;
}

void setObject(NotificationCenter::Entry& e, const Value& object) {
    // For a Null object, objectAddress stays null, objectValue stays empty and anyObject is true.
    e.anyObject = object.isNull();
    if (object.isObject()) {
        e.objectAddress = object.asObject().get();
    } else if (!object.isNull()) {
        e.objectValue = object;
    }
}

bool sameObject(const NotificationCenter::Entry& e, const Value& object) {
    if (object.isNull()) return true;  // removal without an object matches every object
    // A registration for any object is removed only by a removal that also names no object.
    if (e.anyObject) return false;
    if (object.isObject()) return e.objectAddress == object.asObject().get();
    return !e.objectAddress && e.objectValue == object;
}
}  // namespace

NotificationCenter::NotificationCenter() = default;
NotificationCenter::~NotificationCenter() = default;

NotificationCenter& NotificationCenter::defaultCenter() {
    // Never freed, so posts made during static destruction still reach a live center.
    static auto* c = new Ref<NotificationCenter>(make<NotificationCenter>());
    return **c;
}

void NotificationCenter::addObserver(const Action& action, const std::string& name, const Value& object) {
    // An Action that is not valid is never registered.
    if (!action.isValid()) return;
    auto e = std::make_shared<Entry>();
    e->action = action;
    // The target's address is the key that removeObserver(observer) matches later.
    e->observer = action.targetAddress();
    e->name = name;
    setObject(*e, object);
    std::lock_guard lock(mutex_);
    entries_.push_back(std::move(e));
}

Ref<Object> NotificationCenter::addObserverForName(const std::string& name, const Value& object,
                                                   std::function<void(const Notification&)> fn) {
    auto token = make<ObserverToken>();
    // The Action targets the token. Once the caller drops every Ref to the token, the Action stops
    // being valid and the next post forgets the entry.
    addObserver(Action(token,
                       [fn = std::move(fn)](const Ref<Notification>& n) {
                           if (n) fn(*n);
                       }),
                name, object);
    return token;
}

void NotificationCenter::removeObserver(const void* observer) {
    std::vector<std::shared_ptr<Entry>> gone;  // released outside the lock
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        // Every registration of this observer goes, whatever its name or object.
        if ((*it)->observer == observer) {
            (*it)->removed = true;
            gone.push_back(std::move(*it));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationCenter::removeObserver(const void* observer, const std::string& name, const Value& object) {
    std::vector<std::shared_ptr<Entry>> gone;
    std::lock_guard lock(mutex_);
    for (auto it = entries_.begin(); it != entries_.end();) {
        const Entry& e = **it;
        // An empty name matches all names, and a Null object matches all objects through
        // sameObject.
        if (e.observer == observer && (name.empty() || e.name == name) && sameObject(e, object)) {
            (*it)->removed = true;
            gone.push_back(std::move(*it));
            it = entries_.erase(it);
        } else {
            ++it;
        }
    }
}

void NotificationCenter::post(const Ref<Notification>& notification) {
    if (!notification) return;
    std::vector<std::shared_ptr<Entry>> matching;
    std::vector<std::shared_ptr<Entry>> dead;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end();) {
            auto& e = *it;
            if (!e->action.isValid()) {
                // The observer is gone: forget it.
                e->removed = true;
                dead.push_back(std::move(e));
                it = entries_.erase(it);
                continue;
            }
            if ((e->name.empty() || e->name == notification->name()) && objectMatches(*e, notification->object()))
                matching.push_back(e);
            ++it;
        }
    }
    for (auto& e : matching) {
        // Checked just before each call, so an observer removed by an earlier observer in this
        // same post is skipped.
        if (e->removed) continue;
        e->action(notification);
    }
}

void NotificationCenter::post(const std::string& name, const Value& object, const Dictionary& userInfo) {
    post(make<Notification>(name, object, userInfo));
}

void NotificationCenter::postOnMainQueue(const std::string& name, const Value& object, const Dictionary& userInfo) {
    auto n = make<Notification>(name, object, userInfo);
    // The center is captured through self<>() so that it stays alive until the queued post runs on
    // the main thread.
    DispatchQueue::main().async([center = self<NotificationCenter>(), n] { center->post(n); });
}

size_t NotificationCenter::observerCount() const {
    std::lock_guard lock(mutex_);
    // Only registrations whose Action is still valid are counted, so dead ones not yet pruned by a
    // post are excluded.
    return size_t(std::count_if(entries_.begin(), entries_.end(),
                                [](const std::shared_ptr<Entry>& e) { return e->action.isValid(); }));
}

}  // namespace pf
