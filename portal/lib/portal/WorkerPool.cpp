#include "portal/WorkerPool.h"

namespace portal {

WorkerPool::WorkerPool(size_t maxThreads, std::function<void()> onSaturated)
    : maxThreads_(maxThreads ? maxThreads : 1), onSaturated_(std::move(onSaturated)) {}

WorkerPool::~WorkerPool() { shutdown(); }

void WorkerPool::enqueue(std::function<void()> job) {
    bool saturated = false;
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        jobs_.push_back(std::move(job));
        // Jobs already waiting count against the idle threads that will take them.
        if (idle_ < jobs_.size() && threads_.size() < maxThreads_) {
            threads_.emplace_back([this] { work(); });
        } else {
            saturated = idle_ < jobs_.size();
            wake_.notify_one();
        }
    }
    if (saturated && onSaturated_) onSaturated_();
}

void WorkerPool::shutdown() {
    std::vector<std::thread> threads;
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        threads.swap(threads_);
    }
    wake_.notify_all();
    for (auto& t : threads)
        if (t.joinable()) t.join();
}

bool WorkerPool::saturated() const {
    std::lock_guard lock(mutex_);
    // Jobs without an idle thread wait for a new one, unless the ceiling is reached.
    return idle_ < jobs_.size() && threads_.size() >= maxThreads_;
}

size_t WorkerPool::threadCount() const {
    std::lock_guard lock(mutex_);
    return threads_.size();
}

void WorkerPool::work() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(mutex_);
            ++idle_;
            wake_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
            --idle_;
            if (jobs_.empty()) return;  // stopping, and nothing left to run
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        job();
    }
}

}  // namespace portal
