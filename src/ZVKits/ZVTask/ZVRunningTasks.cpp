/*
 * Holds a strong reference to each running task in a vector guarded by a recursive mutex, and
 * mirrors the number held on a named activity, so that each add begins it once and each removed
 * entry ends it once.
 */
#include "ZVKits/ZVTask/ZVRunningTasks.h"

#include <algorithm>

#include "pf/runtime/Activity.h"

namespace {
// Tests wait for no task to be running before they look.
pf::Activity& runningActivity() {
    static pf::Activity& a = pf::Activity::named("running tasks");
    return a;
}
}  // namespace

ZVRunningTasks& ZVRunningTasks::sharedInstance() {
    // Allocated on first use and never deleted, so the list outlives static destruction at exit.
    static ZVRunningTasks* shared = new ZVRunningTasks();
    return *shared;
}

void ZVRunningTasks::addTask(const pf::Ref<ZVTask>& task) {
    if (!task) return;
    std::lock_guard lock(tasksLock_);
    tasks_.push_back(task);
    runningActivity().begin();
}

void ZVRunningTasks::removeTask(const pf::Ref<ZVTask>& task) {
    if (!task) return;
    std::vector<pf::Ref<ZVTask>> removed;  // released after the lock
    std::lock_guard lock(tasksLock_);
    // stable_partition keeps the other tasks in their start order and moves every entry equal to
    // this task to the end, so duplicates all go at once.
    auto it = std::stable_partition(tasks_.begin(), tasks_.end(), [&](const auto& t) { return t != task; });
    removed.assign(it, tasks_.end());
    tasks_.erase(it, tasks_.end());
    // One end for each removed entry balances the one begin made for each add, whatever the
    // duplicates.
    for (size_t i = 0; i < removed.size(); ++i) runningActivity().end();
}

void ZVRunningTasks::removeAllTasks() {
    std::vector<pf::Ref<ZVTask>> removed;
    std::lock_guard lock(tasksLock_);
    // Swapping empties the list in one step; the taken references drop with removed after the lock
    // is released.
    removed.swap(tasks_);
    for (size_t i = 0; i < removed.size(); ++i) runningActivity().end();
}

bool ZVRunningTasks::containsTask(const ZVTask* task) const {
    std::lock_guard lock(tasksLock_);
    return std::any_of(tasks_.begin(), tasks_.end(), [&](const auto& t) { return t.get() == task; });
}

size_t ZVRunningTasks::count() const {
    std::lock_guard lock(tasksLock_);
    return tasks_.size();
}
