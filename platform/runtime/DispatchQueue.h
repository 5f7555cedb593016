// Dispatch queues hand work to threads without naming them:
//  - DispatchQueue::main(): blocks run on the main run loop, first in, first out, interleaved in
//    order with RunLoop::main().perform().
//  - DispatchQueue::global(priority): concurrent queues on one bounded pool of worker threads;
//    a free worker takes the oldest block of the highest priority waiting.
//  - DispatchQueue::serial(label): private queues running one block at a time, in order, on the
//    pool (no thread of their own).
// sync() runs the block and returns when it is done; on a serial queue it runs on the calling
// thread once the queue reaches it (inline when already on that queue), on the main queue
// inline when called on the main thread. after(delay) is a timer read on pf::Clock.
// A block of the pool that blocks (sync to a busy serial queue, DispatchGroup::wait) tells the
// pool, which may start another worker meanwhile, so waits do not starve the work they wait
// for. Pool threads never turn their run loops: timers and delayed performs belong on the main
// loop or a pf::Thread, and after() is the way to delay a block.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "pf/foundation/Object.h"

namespace pf {

class DispatchGroup;

class DispatchQueue : public Object {
public:
    enum class Priority { High, Default, Low, Background };
    enum class Kind { Main, Concurrent, Serial };

    static DispatchQueue& main();
    static DispatchQueue& global(Priority priority = Priority::Default);
    static Ref<DispatchQueue> serial(std::string label, Priority priority = Priority::Default);
    // The queue whose block is running on this thread, or null (main: the main queue).
    static DispatchQueue* current();

    void async(std::function<void()> fn);
    void sync(const std::function<void()>& fn);
    void after(double delaySeconds, std::function<void()> fn);
    void async(DispatchGroup& group, std::function<void()> fn);

    const std::string& label() const { return label_; }
    Kind kind() const { return kind_; }
    Priority priority() const { return priority_; }
    bool isCurrent() const;  // a block of this queue is running on the calling thread

    struct SerialState;
    DispatchQueue(std::string label, Kind kind, Priority priority);  // use the factories
    ~DispatchQueue() override;

    // The bounded worker pool behind the global and serial queues.
    static size_t poolLimit();

private:
    void scheduleSerialDrain();
    void releaseSerial();
    void drainSerial();

    std::string label_;
    Kind kind_;
    Priority priority_;
    std::shared_ptr<SerialState> serial_;
};

// Once-only initialisation.
using OnceFlag = std::once_flag;
template <class F>
void dispatchOnce(OnceFlag& flag, F&& fn) {
    std::call_once(flag, std::forward<F>(fn));
}

}  // namespace pf
