// The caller's handle on a started task: it cancels the task, or detaches from it (the task
// finishes but delivers nothing). A screen keeps one per running request and cancels it before
// asking again and when it goes away.
#pragma once

#include <mutex>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/Action.h"

class ZVTask;

class ZVTaskFacade : public pf::Object {
public:
    static pf::Ref<ZVTaskFacade> taskFacade(const pf::Ref<ZVTask>& task);
    explicit ZVTaskFacade(pf::Ref<ZVTask> task);

    // No result reaches the observer after this returns; the task's own cancel runs on "ZVTE".
    void cancel();
    // Clears the task's observer at once, whatever the argument; the task goes on.
    void setObserver(const pf::Action& observer = {});

    // The task was cancelled or has delivered its last result (a pf::Lifetime lets go of it).
    bool isFinished() const;

    pf::Ref<ZVTask> task() const;
    void setTask(pf::Ref<ZVTask> task);
    const pf::Value& context() const { return context_; }

private:
    mutable std::mutex lock_;
    pf::Ref<ZVTask> task_;
    const pf::Value context_;
};
