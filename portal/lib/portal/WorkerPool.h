// The portal's workers: a thread per connection being served, made when every thread is busy, up
// to a ceiling, and kept for the next connection. The library's fixed pool holds a thread for
// each kept-alive or silent connection until its idle time runs out, so a handful of idle
// clients would stall everyone else; here they only hold threads of their own, and a job that
// finds every thread taken at the ceiling calls `onSaturated` (which closes the connection that
// has gone longest without a byte, so that its thread takes the job).
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace portal {

class WorkerPool {
public:
    static constexpr size_t kDefaultMaxThreads = 256;

    explicit WorkerPool(size_t maxThreads = kDefaultMaxThreads, std::function<void()> onSaturated = {});
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    // Runs `job` on an idle thread, a new one when none is idle and the ceiling allows, or
    // else on the first thread to come free.
    void enqueue(std::function<void()> job);
    // Runs what is queued, then ends and joins every thread; later jobs are dropped.
    void shutdown();

    size_t threadCount() const;
    // Jobs are waiting that no idle thread will take, and no thread may be added.
    bool saturated() const;

private:
    void work();

    const size_t maxThreads_;
    const std::function<void()> onSaturated_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> jobs_;
    std::vector<std::thread> threads_;
    size_t idle_ = 0;
    bool stopping_ = false;
};

}  // namespace portal
