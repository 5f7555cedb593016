// Keeps every started task alive from its run until it finishes or is cancelled, in the order
// the tasks started.
#pragma once

#include <mutex>
#include <vector>

#include "pf/foundation/Object.h"

class ZVTask;

class ZVRunningTasks : public pf::Object {
public:
    static ZVRunningTasks& sharedInstance();

    void addTask(const pf::Ref<ZVTask>& task);
    void removeTask(const pf::Ref<ZVTask>& task);  // every occurrence
    void removeAllTasks();

    bool containsTask(const ZVTask* task) const;
    size_t count() const;

private:
    mutable std::recursive_mutex tasksLock_;
    std::vector<pf::Ref<ZVTask>> tasks_;
};
