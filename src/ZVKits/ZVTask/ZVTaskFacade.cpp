#include "ZVKits/ZVTask/ZVTaskFacade.h"

#include "ZVKits/ZVTask/ZVTask.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"

pf::Ref<ZVTaskFacade> ZVTaskFacade::taskFacade(const pf::Ref<ZVTask>& task) { return pf::make<ZVTaskFacade>(task); }

ZVTaskFacade::ZVTaskFacade(pf::Ref<ZVTask> task) : task_(task), context_(task ? task->context() : pf::Value()) {}

void ZVTaskFacade::cancel() {
    pf::Ref<ZVTask> t = task();
    if (!t) return;
    // Results already queued to the main thread read the observer when delivered; clearing it
    // here, on the caller's thread, means none of them reaches a caller that has cancelled.
    t->setObserver({});
    ZVTaskEngine::sharedInstance().cancelTask(t);
}

void ZVTaskFacade::setObserver(const pf::Action&) {
    if (pf::Ref<ZVTask> t = task()) t->setObserver({});
}

bool ZVTaskFacade::isFinished() const {
    pf::Ref<ZVTask> t = task();
    return !t || t->isFinished();
}

pf::Ref<ZVTask> ZVTaskFacade::task() const {
    std::lock_guard lock(lock_);
    return task_;
}

void ZVTaskFacade::setTask(pf::Ref<ZVTask> task) {
    std::lock_guard lock(lock_);
    task_ = std::move(task);
}
