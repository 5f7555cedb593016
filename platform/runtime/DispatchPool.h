// The worker pool behind the global and serial dispatch queues (internal to the runtime).
// Workers start on demand up to a limit; a worker about to block (sync to a busy serial queue,
// DispatchGroup::wait) says so with a BlockingScope, and the pool may start one more worker
// meanwhile, so waiting blocks cannot starve the work they wait for.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace pf::dispatch_detail {

void submit(int priority, std::function<void()> job);  // 0 high .. 3 background
size_t poolLimit();
// The process ends: no job starts from now on (queued ones are dropped); waits until the jobs
// running elsewhere have returned. False when some still run at the deadline.
bool closePool(std::chrono::steady_clock::time_point deadline);

struct BlockingScope {
    BlockingScope();
    ~BlockingScope();
    BlockingScope(const BlockingScope&) = delete;
    BlockingScope& operator=(const BlockingScope&) = delete;

private:
    bool counted_;
};

}  // namespace pf::dispatch_detail
