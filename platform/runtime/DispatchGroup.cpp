/*
 * Keeps a count of outstanding work in a State shared by every copy of the group and by each block
 * started with async. enter raises the count under the mutex; leave lowers it and, on reaching
 * zero, takes the queued notify blocks, wakes every waiter and then dispatches those blocks.
 * notify either queues its block until the count reaches zero or dispatches it at once. wait
 * sleeps on the condition variable until the count is zero.
 */
#include "pf/runtime/DispatchGroup.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <utility>
#include <vector>

#include "pf/runtime/Clock.h"
#include "pf/runtime/DispatchPool.h"

namespace pf {

struct DispatchGroup::State {
    std::mutex m;
    std::condition_variable cv;
    int count = 0;
    std::vector<std::pair<Ref<DispatchQueue>, std::function<void()>>> notifies;

    void leave() {
        std::vector<std::pair<Ref<DispatchQueue>, std::function<void()>>> ready;
        {
            std::lock_guard lock(m);
            // Returning here keeps the count from going below zero.
            if (count == 0) return;  // an unbalanced leave(); ignored
            if (--count > 0) return;
            ready.swap(notifies);
            cv.notify_all();
        }
        // The notify blocks are dispatched after the mutex is released, so no queue's async runs
        // while m is held.
        for (auto& [queue, fn] : ready) queue->async(std::move(fn));
    }
};

DispatchGroup::DispatchGroup() : state_(std::make_shared<State>()) {}

void DispatchGroup::enter() {
    std::lock_guard lock(state_->m);
    ++state_->count;
}

void DispatchGroup::leave() { state_->leave(); }

void DispatchGroup::async(DispatchQueue& queue, std::function<void()> fn) {
    // Entering before queueing means a notify added right after this call sees a count of at least
    // 1 and waits for this block.
    enter();
    queue.async([state = state_, fn = std::move(fn)] {
        // Leaves even when the block throws, or the group would never notify.
        struct Leave {
            State* s;
            ~Leave() { s->leave(); }
        } leave{state.get()};
        fn();
    });
}

void DispatchGroup::notify(DispatchQueue& queue, std::function<void()> fn) {
    {
        std::lock_guard lock(state_->m);
        if (state_->count > 0) {
            // Holding a Ref keeps the queue alive until the notify block is dispatched.
            state_->notifies.emplace_back(queue.self<DispatchQueue>(), std::move(fn));
            return;
        }
    }
    queue.async(std::move(fn));
}

void DispatchGroup::wait() {
    // Tells the pool that a worker is blocked, so it may start another worker for the work being
    // waited on.
    dispatch_detail::BlockingScope blocking;
    std::unique_lock lock(state_->m);
    state_->cv.wait(lock, [&] { return state_->count == 0; });
}

bool DispatchGroup::wait(double timeoutSeconds) {
    Clock& clock = Clock::current();
    const double deadline = clock.monotonic() + timeoutSeconds;
    dispatch_detail::BlockingScope blocking;
    std::unique_lock lock(state_->m);
    for (;;) {
        if (state_->count == 0) return true;
        // Every pass reads the clock again, so time advanced by hand on another thread is noticed.
        const double left = deadline - Clock::current().monotonic();
        if (left <= 0) return false;
        // A manual clock moves without notifying us; look again now and then.
        const double slice = Clock::current().isManual() ? 0.005 : left;
        state_->cv.wait_for(lock, std::chrono::duration<double>(slice));
    }
}

int DispatchGroup::pending() const {
    std::lock_guard lock(state_->m);
    return state_->count;
}

}  // namespace pf
