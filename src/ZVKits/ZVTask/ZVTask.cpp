#include "ZVKits/ZVTask/ZVTask.h"

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVTask/ZVRunningTasks.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "pf/runtime/Thread.h"

ZVTask::ZVTask(pf::Action observer, pf::Value context) : observer_(std::move(observer)), context_(std::move(context)) {}

ZVTask::~ZVTask() = default;

pf::Ref<ZVTaskFacade> ZVTask::facade() { return ZVTaskFacade::taskFacade(self<ZVTask>()); }

pf::DispatchQueue& ZVTask::work_dispatch_queue() const {
    switch (priority()) {
        case 1: return pf::DispatchQueue::global(pf::DispatchQueue::Priority::High);
        case 2: return pf::DispatchQueue::global(pf::DispatchQueue::Priority::Low);
        case 3: return pf::DispatchQueue::global(pf::DispatchQueue::Priority::Background);
        default: return pf::DispatchQueue::global(pf::DispatchQueue::Priority::Default);
    }
}

void ZVTask::run() {
    // A programming error: tasks run on the engine thread. Said loudly, but the task still runs.
    if (pf::Thread::isMainThread()) ZVConsole::write("The run method in ZVTask should never be called in main thread");
    ZVRunningTasks::sharedInstance().addTask(self<ZVTask>());
}

void ZVTask::cancel() {
    setObserver({});
    finished_ = true;
    ZVRunningTasks::sharedInstance().removeTask(self<ZVTask>());
}

pf::Action ZVTask::observer() const {
    std::lock_guard lock(observerLock_);
    return observer_;
}

void ZVTask::setObserver(pf::Action observer) {
    std::lock_guard lock(observerLock_);
    observer_ = std::move(observer);
}

void ZVTask::notifyWithResult(const pf::Ref<ZVTaskResult>& result) {
    pf::Action target = observer();
    if (target.isNull()) return;
    target(pf::Value(result), context_);
}

void ZVTask::notifyWithResultInWorkThread(const pf::Ref<ZVTaskResult>& result, bool finished) {
    auto me = self<ZVTask>();
    // Finished only once the observer has heard the last result, so an owner that lets go of
    // finished tasks never misses one still on its way.
    auto deliver = [me, result, finished] {
        me->notifyWithResult(result);
        if (finished) me->finished_ = true;
    };
    if (isSubtask()) {
        // Queued even from "ZVTE" itself: the parent hears it on a later pass of its loop.
        ZVTaskEngine::sharedInstance().thread()->perform(std::move(deliver));
    } else {
        pf::DispatchQueue::main().async(std::move(deliver));
    }
    if (finished) ZVRunningTasks::sharedInstance().removeTask(me);
}
