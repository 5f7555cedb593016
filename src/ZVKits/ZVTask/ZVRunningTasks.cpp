#include "ZVKits/ZVTask/ZVRunningTasks.h"

#include <algorithm>

ZVRunningTasks& ZVRunningTasks::sharedInstance() {
    static ZVRunningTasks* shared = new ZVRunningTasks();
    return *shared;
}

void ZVRunningTasks::addTask(const pf::Ref<ZVTask>& task) {
    if (!task) return;
    std::lock_guard lock(tasksLock_);
    tasks_.push_back(task);
}

void ZVRunningTasks::removeTask(const pf::Ref<ZVTask>& task) {
    if (!task) return;
    std::vector<pf::Ref<ZVTask>> removed;   // released after the lock
    std::lock_guard lock(tasksLock_);
    auto it = std::stable_partition(tasks_.begin(), tasks_.end(), [&](const auto& t) { return t != task; });
    removed.assign(it, tasks_.end());
    tasks_.erase(it, tasks_.end());
}

void ZVRunningTasks::removeAllTasks() {
    std::vector<pf::Ref<ZVTask>> removed;
    std::lock_guard lock(tasksLock_);
    removed.swap(tasks_);
}

bool ZVRunningTasks::containsTask(const ZVTask* task) const {
    std::lock_guard lock(tasksLock_);
    return std::any_of(tasks_.begin(), tasks_.end(), [&](const auto& t) { return t.get() == task; });
}

size_t ZVRunningTasks::count() const {
    std::lock_guard lock(tasksLock_);
    return tasks_.size();
}
