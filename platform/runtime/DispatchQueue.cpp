#include "pf/runtime/DispatchQueue.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <deque>
#include <thread>
#include <vector>

#include "pf/runtime/DispatchGroup.h"
#include "pf/runtime/DispatchPool.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Thread.h"
#include "pf/runtime/Timer.h"

namespace pf {

namespace {

// The queues whose blocks run on this thread, innermost last: sync from inside a queue's block
// back to that queue runs inline instead of dead-locking.
thread_local std::vector<const DispatchQueue*> tlsQueues;

struct QueueScope {
    explicit QueueScope(const DispatchQueue* q) { tlsQueues.push_back(q); }
    ~QueueScope() { tlsQueues.pop_back(); }
};

// Timers of after() for queues other than main run here and hand the block to their queue.
RunLoop& timerLoop() {
    static auto* t = [] {
        auto thread = Thread::start("pf.dispatch.timers", 0.75);
        return new Ref<Thread>(std::move(thread));
    }();
    return (*t)->runLoop();
}

}  // namespace

struct DispatchQueue::SerialState {
    // A sync() caller waiting for its turn; the drainer hands the queue over to it.
    struct Handoff {
        std::mutex m;
        std::condition_variable cv;
        bool ready = false;
    };
    struct Item {
        std::function<void()> fn;
        std::shared_ptr<Handoff> handoff;
    };
    std::mutex m;
    std::deque<Item> items;
    bool active = false;  // a drainer or a sync caller owns the queue
};

DispatchQueue::DispatchQueue(std::string label, Kind kind, Priority priority)
    : label_(std::move(label)), kind_(kind), priority_(priority) {
    if (kind_ == Kind::Serial) serial_ = std::make_shared<SerialState>();
}

DispatchQueue::~DispatchQueue() = default;

DispatchQueue& DispatchQueue::main() {
    static auto* q = new Ref<DispatchQueue>(make<DispatchQueue>("main", Kind::Main, Priority::High));
    return **q;
}

DispatchQueue& DispatchQueue::global(Priority priority) {
    static auto* queues = new std::array<Ref<DispatchQueue>, 4>{
        make<DispatchQueue>("global.high", Kind::Concurrent, Priority::High),
        make<DispatchQueue>("global.default", Kind::Concurrent, Priority::Default),
        make<DispatchQueue>("global.low", Kind::Concurrent, Priority::Low),
        make<DispatchQueue>("global.background", Kind::Concurrent, Priority::Background),
    };
    return *(*queues)[size_t(priority)];
}

Ref<DispatchQueue> DispatchQueue::serial(std::string label, Priority priority) {
    return make<DispatchQueue>(std::move(label), Kind::Serial, priority);
}

DispatchQueue* DispatchQueue::current() {
    if (!tlsQueues.empty()) return const_cast<DispatchQueue*>(tlsQueues.back());
    if (Thread::isMainThread()) return &main();
    return nullptr;
}

size_t DispatchQueue::poolLimit() { return dispatch_detail::poolLimit(); }

bool DispatchQueue::isCurrent() const {
    if (kind_ == Kind::Main) return Thread::isMainThread();
    return std::find(tlsQueues.begin(), tlsQueues.end(), this) != tlsQueues.end();
}

void DispatchQueue::async(std::function<void()> fn) {
    switch (kind_) {
        case Kind::Main: RunLoop::main().perform(std::move(fn)); return;
        case Kind::Concurrent:
            dispatch_detail::submit(int(priority_), [q = this, fn = std::move(fn)] {
                QueueScope scope(q);
                fn();
            });
            return;
        case Kind::Serial: {
            bool start = false;
            {
                std::lock_guard lock(serial_->m);
                serial_->items.push_back({std::move(fn), nullptr});
                if (!serial_->active) start = serial_->active = true;
            }
            if (start) scheduleSerialDrain();
            return;
        }
    }
}

void DispatchQueue::scheduleSerialDrain() {
    dispatch_detail::submit(int(priority_), [q = self<DispatchQueue>()] { q->drainSerial(); });
}

void DispatchQueue::drainSerial() {
    // A bounded batch, then back into the pool, so one busy queue cannot hold a worker forever.
    for (int n = 0; n < 64; ++n) {
        SerialState::Item item;
        {
            std::lock_guard lock(serial_->m);
            if (serial_->items.empty()) {
                serial_->active = false;
                return;
            }
            if (serial_->items.front().handoff) break;
            item = std::move(serial_->items.front());
            serial_->items.pop_front();
        }
        QueueScope scope(this);
        item.fn();
    }
    releaseSerial();
}

void DispatchQueue::releaseSerial() {
    std::shared_ptr<SerialState::Handoff> handoff;
    {
        std::lock_guard lock(serial_->m);
        if (serial_->items.empty()) {
            serial_->active = false;
            return;
        }
        if (serial_->items.front().handoff) {
            handoff = std::move(serial_->items.front().handoff);
            serial_->items.pop_front();
        }
    }
    if (!handoff) {
        scheduleSerialDrain();
        return;
    }
    // The queue passes straight to the waiting sync() caller, who releases it when done; no
    // worker is needed in between.
    std::lock_guard lock(handoff->m);
    handoff->ready = true;
    handoff->cv.notify_all();
}

void DispatchQueue::sync(const std::function<void()>& fn) {
    if (kind_ == Kind::Main) {
        dispatch_detail::BlockingScope blocking;
        RunLoop::main().performAndWait(fn);
        return;
    }
    if (kind_ == Kind::Concurrent || isCurrent()) {
        QueueScope scope(this);
        fn();
        return;
    }
    std::shared_ptr<SerialState::Handoff> handoff;
    {
        std::lock_guard lock(serial_->m);
        if (serial_->active) {
            // Behind the blocks queued before it; the queue is handed over when they are done.
            handoff = std::make_shared<SerialState::Handoff>();
            serial_->items.push_back({nullptr, handoff});
        } else {
            serial_->active = true;
        }
    }
    if (handoff) {
        dispatch_detail::BlockingScope blocking;
        std::unique_lock lock(handoff->m);
        handoff->cv.wait(lock, [&] { return handoff->ready; });
    }
    {
        QueueScope scope(this);
        fn();
    }
    releaseSerial();
}

void DispatchQueue::after(double delaySeconds, std::function<void()> fn) {
    if (kind_ == Kind::Main) {
        Timer::scheduled(
            delaySeconds, false, [fn = std::move(fn)](Timer&) { fn(); }, RunLoop::main());
        return;
    }
    Timer::scheduled(
        delaySeconds, false,
        [q = self<DispatchQueue>(), fn = std::move(fn)](Timer&) mutable { q->async(std::move(fn)); }, timerLoop());
}

void DispatchQueue::async(DispatchGroup& group, std::function<void()> fn) { group.async(*this, std::move(fn)); }

}  // namespace pf
