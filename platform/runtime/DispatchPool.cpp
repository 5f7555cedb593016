#include "pf/runtime/DispatchPool.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#if __has_include(<mimalloc.h>)
#include <mimalloc.h>
#define PF_HAS_MIMALLOC 1
#endif

#include "pf/runtime/Activity.h"
#include "pf/runtime/ProcessExit.h"
#include "pf/runtime/Thread.h"

// Weak: libraries do not link the allocator; the programs that do (see platform/allocator) provide it.
#ifdef PF_HAS_MIMALLOC
#pragma weak mi_collect
#pragma weak mi_option_set
#endif

namespace pf::dispatch_detail {

namespace {

thread_local bool tlsIsWorker = false;

// Memory a thread frees stays with that thread's heap until the thread allocates again, and a
// block freed by another thread (a decoded picture dropped by the main thread) waits for its owner
// to collect it. A worker at rest would hold all of that for good, so after a while of rest it
// hands it back. The allocator's calls are there when the program links mimalloc.
constexpr auto kRestBeforeReleasing = std::chrono::seconds(1);

// The allocator returns freed pages to the system only a while after the free, so that a burst
// (the start) reuses them without faulting them in again, and only when the thread owning them
// next touches its heap. Our workers and loops fall idle right after their work, so for them that
// moment never came: every picture decoded, cached and evicted while browsing stayed resident.
// Once a worker has been at rest the burst is over, and from then on freed pages go back at once.
void returnFreedPagesAtOnce() {
#ifdef PF_HAS_MIMALLOC
    static std::once_flag once;
    std::call_once(once, [] {
        if (!mi_option_set) return;
        mi_option_set(mi_option_decommit_delay, 0);
        mi_option_set(mi_option_segment_decommit_delay, 0);
    });
#endif
}

void releaseFreedMemory() {
    returnFreedPagesAtOnce();
#ifdef PF_HAS_MIMALLOC
    if (mi_collect) mi_collect(false);
#endif
}

// Blocks waiting for or running on a worker (a serial queue's drain counts as one block).
Activity& jobsActivity() {
    static Activity& a = Activity::named("dispatch blocks");
    return a;
}

class Pool {
public:
    static Pool& shared() {
        static auto* p = new Pool;  // never destroyed: workers may outlive static destruction
        return *p;
    }

    void submit(int priority, std::function<void()> job) {
        std::unique_lock lock(m_);
        if (closed_) return;
        jobsActivity().begin();
        jobs_[size_t(std::clamp(priority, 0, 3))].push_back(std::move(job));
        // An idle worker already woken for an earlier job cannot take this one too.
        if (idle_ > signalled_) {
            ++signalled_;
            cv_.notify_one();
        } else if (starting_ == 0) {
            spawnIfRoomLocked();
        }
        // Otherwise a worker is starting: it makes the next one if jobs are still waiting, so a
        // burst of jobs (a start submits a dozen) costs the submitting thread, often the main
        // one, a single thread's creation rather than one per job.
    }

    void blocking(bool begins) {
        std::lock_guard lock(m_);
        if (begins) {
            ++blocked_;
            if (idle_ <= signalled_ && hasJobsLocked()) spawnIfRoomLocked();
        } else {
            --blocked_;
        }
    }

    bool close(std::chrono::steady_clock::time_point deadline) {
        std::unique_lock lock(m_);
        closed_ = true;
        for (auto& q : jobs_) {
            for (size_t i = 0; i < q.size(); ++i) jobsActivity().end();
            q.clear();
        }
        cv_.notify_all();
        // A job that ends the process from a worker does not wait for itself.
        const size_t own = tlsIsWorker ? 1 : 0;
        return doneCv_.wait_until(lock, deadline, [&] { return running_ <= own; });
    }

    const size_t limit = std::max<size_t>(8, 2 * std::max(1u, std::thread::hardware_concurrency()));

private:
    // A hard cap even for blocked workers, so a runaway wait chain fails visibly, not by
    // exhausting the process.
    static constexpr size_t kHardLimit = 512;

    size_t queuedLocked() const {
        size_t queued = 0;
        for (const auto& q : jobs_) queued += q.size();
        return queued;
    }

    bool hasJobsLocked() const { return queuedLocked() > 0; }

    void spawnIfRoomLocked() {
        if (threads_ - blocked_ >= limit || threads_ >= kHardLimit) return;
        ++threads_;
        ++starting_;
        ProcessExit::backgroundWorkStarted();
        try {
            std::thread([this, index = threads_] { work(index); }).detach();
        } catch (...) {
            --threads_;
            --starting_;
            throw;
        }
    }

    void work(size_t index) {
        tlsIsWorker = true;
        Thread::setCurrentName("pf.pool." + std::to_string(index));
        Thread::installSignalStack();
        std::unique_lock lock(m_);
        --starting_;
        bool holdsFreedMemory = false;
        for (;;) {
            std::function<void()> job;
            for (auto& q : closed_ ? empty_ : jobs_) {
                if (!q.empty()) {
                    job = std::move(q.front());
                    q.pop_front();
                    break;
                }
            }
            // Jobs left with no idle worker to take them: more workers are made here, off the
            // thread that submitted them (see submit). Each new worker makes up to two, so the
            // workers for a burst (a start queues a dozen jobs) come in a few thread creations'
            // time rather than one after the other.
            for (int made = 0; made < 2 && job && idle_ <= signalled_ && queuedLocked() > starting_; ++made) {
                const size_t before = threads_;
                try {
                    spawnIfRoomLocked();
                } catch (...) {
                    break;  // no thread to be had: the jobs wait for a worker that is running
                }
                if (threads_ == before) break;  // at the limit
            }
            if (!job) {
                ++idle_;
                bool rested = false;
                if (holdsFreedMemory) rested = cv_.wait_for(lock, kRestBeforeReleasing) == std::cv_status::timeout;
                else cv_.wait(lock);
                --idle_;
                if (rested && signalled_ == 0) {
                    holdsFreedMemory = false;
                    lock.unlock();
                    releaseFreedMemory();
                    lock.lock();
                    continue;
                }
                if (signalled_ > 0) --signalled_;
                continue;
            }
            holdsFreedMemory = true;
            ++running_;
            lock.unlock();
            job();
            job = nullptr;
            jobsActivity().end();
            lock.lock();
            if (--running_ == 0 && closed_) doneCv_.notify_all();
        }
    }

    std::mutex m_;
    std::condition_variable cv_;
    std::condition_variable doneCv_;
    std::array<std::deque<std::function<void()>>, 4> jobs_;
    std::array<std::deque<std::function<void()>>, 4> empty_;
    bool closed_ = false;
    size_t running_ = 0;
    size_t threads_ = 0;
    size_t idle_ = 0;
    size_t blocked_ = 0;
    size_t signalled_ = 0;  // idle workers woken but not yet running
    size_t starting_ = 0;   // workers made that have not yet looked for a job
};

}  // namespace

void submit(int priority, std::function<void()> job) { Pool::shared().submit(priority, std::move(job)); }

size_t poolLimit() { return Pool::shared().limit; }

bool closePool(std::chrono::steady_clock::time_point deadline) { return Pool::shared().close(deadline); }

BlockingScope::BlockingScope() : counted_(tlsIsWorker) {
    if (counted_) Pool::shared().blocking(true);
}

BlockingScope::~BlockingScope() {
    if (counted_) Pool::shared().blocking(false);
}

}  // namespace pf::dispatch_detail
