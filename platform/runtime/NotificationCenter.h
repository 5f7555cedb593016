// The notification center hands a posted notification to every observer registered for its
// name (or for all names) and for its object (or for any object). post() calls the observers
// synchronously on the posting thread, in the order they were added. Observers are not retained:
// one that is gone is skipped (and forgotten). An observer added during a post is not called in
// that post; one removed during a post is not called after its removal. Thread-safe; no lock is
// held while observers run, so an observer may post, add and remove.
//
// Objects match by identity when they are objects (Ref<Object>), by value otherwise; a Null
// object in a registration means any object, an empty name means every name.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/Action.h"
#include "pf/runtime/Notification.h"

namespace pf {

class NotificationCenter : public Object {
public:
    static NotificationCenter& defaultCenter();

    // The action's target is the observer; it is called with the Ref<Notification>.
    void addObserver(const Action& action, const std::string& name, const Value& object = {});
    template <class T, class M>
    void addObserver(const Ref<T>& observer, M method, const std::string& name, const Value& object = {}) {
        addObserver(Action(observer, method), name, object);
    }
    // A function observer; it stays registered as long as the returned token lives (or until
    // removeObserver(token)).
    [[nodiscard]] Ref<Object> addObserverForName(const std::string& name, const Value& object,
                                                 std::function<void(const Notification&)> fn);

    // By the observer's address, so a destructor may pass `this`.
    void removeObserver(const void* observer);
    void removeObserver(const void* observer, const std::string& name, const Value& object = {});
    template <class T>
    void removeObserver(const Ref<T>& observer) {
        removeObserver(static_cast<const void*>(observer.get()));
    }
    template <class T>
    void removeObserver(const Ref<T>& observer, const std::string& name, const Value& object = {}) {
        removeObserver(static_cast<const void*>(observer.get()), name, object);
    }

    void post(const Ref<Notification>& notification);
    void post(const std::string& name, const Value& object = {}, const Dictionary& userInfo = {});
    // Posts on the main queue (later, on the main thread), from any thread.
    void postOnMainQueue(const std::string& name, const Value& object = {}, const Dictionary& userInfo = {});

    size_t observerCount() const;  // registrations whose observer is still alive

    struct Entry;
    NotificationCenter();
    ~NotificationCenter() override;

private:
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<Entry>> entries_;
};

}  // namespace pf
