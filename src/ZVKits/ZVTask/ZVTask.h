// The base of every background job (a server request, a download, an upload, a login...). A
// task runs on the engine thread "ZVTE", parses on a global work queue, and reports each
// ZVTaskResult to its observer, an Action (weak target and member function) called with
// (result, context) on the main thread, in report order. A subtask reports to its parent on
// "ZVTE" instead. A cancelled or detached task delivers nothing more.
//
// Subclasses override run() and cancel(), calling the base operation first.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/Action.h"
#include "pf/runtime/DispatchQueue.h"

class ZVTaskFacade;

class ZVTask : public pf::Object {
public:
    // initWithObserver:selector:context: — the observer (held weakly) and its operation are the
    // Action; the context is kept and handed back with every result.
    ZVTask(pf::Action observer, pf::Value context);
    ~ZVTask() override;

    // A new handle for this task on every call.
    pf::Ref<ZVTaskFacade> facade();

    // The global queue on which the task parses what it received (by priority).
    pf::DispatchQueue& work_dispatch_queue() const;

    virtual void run();     // registers the task as running
    virtual void cancel();  // clears the observer and unregisters the task

    // Calls the observer now with (result, context); nothing when there is none.
    void notifyWithResult(const pf::Ref<ZVTaskResult>& result);
    // The only way a task reports, from the engine thread or a work queue: to the parent on
    // "ZVTE" for a subtask, otherwise on the main queue. `finished` ends the task.
    void notifyWithResultInWorkThread(const pf::Ref<ZVTaskResult>& result, bool finished);

    pf::Action observer() const;
    void setObserver(pf::Action observer);
    const pf::Value& context() const { return context_; }
    int32_t priority() const { return priority_.load(); }
    void setPriority(int32_t priority) { priority_.store(priority); }
    bool isSubtask() const { return isSubtask_.load(); }
    // Cancelled, or its last result has reached the observer: nothing more comes from it.
    bool isFinished() const { return finished_.load(); }
    void setIsSubtask(bool subtask) { isSubtask_.store(subtask); }

private:
    mutable std::mutex observerLock_;
    pf::Action observer_;
    const pf::Value context_;
    std::atomic<int32_t> priority_{0};
    std::atomic<bool> isSubtask_{false};
    std::atomic<bool> finished_{false};
};
