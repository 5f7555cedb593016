// A named thread with its own run loop: the task engine's thread, the tool download thread.
// The thread runs its loop until cancel(); work is handed to it with perform() (don't wait) or
// performAndWait() (wait; runs inline when the caller is that thread, so a thread asking itself
// never dead-locks). The name is set on the system thread (first 15 bytes, as Linux allows) and
// kept whole for Thread::currentName(). The priority is stored as 0.0 (lowest) to 1.0 (highest)
// and applied as a nice value, best-effort: raising it above normal needs privileges we do not
// assume.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "pf/foundation/Object.h"
#include "pf/runtime/RunLoop.h"

namespace pf {

class Thread : public Object {
public:
    // A started thread.
    [[nodiscard]] static Ref<Thread> start(std::string name, double priority = 0.5);

    explicit Thread(std::string name, double priority = 0.5);
    ~Thread() override;  // cancels and joins (detaches when the last Ref goes on the thread itself)

    void start();              // once
    void cancel();             // its loop stops and the thread ends; pending performs are dropped
    void stop() { cancel(); }  // (stop() on its RunLoop only ends the current run; the thread goes on)
    void join();               // waits for the end; no-op on the thread itself
    bool isRunning() const { return state_->running; }
    bool isCancelled() const { return state_->cancelled; }
    bool isFinished() const { return state_->finished; }

    RunLoop& runLoop() { return *state_->loop; }  // valid from construction on, for the Thread's life
    std::shared_ptr<RunLoop> runLoopShared() { return state_->loop; }
    void perform(std::function<void()> fn) { state_->loop->perform(std::move(fn)); }
    void performAndWait(const std::function<void()>& fn) { state_->loop->performAndWait(fn); }
    bool isCurrent() const { return state_->loop->isCurrent(); }

    const std::string& name() const { return state_->name; }
    double priority() const { return state_->priority; }
    void setPriority(double priority);  // applies at once when running

    static std::string currentName();  // "main" on the main thread when it has no other name
    static void setCurrentName(const std::string& name);
    static bool isMainThread();
    // Applies a 0..1 priority to the calling thread, best-effort.
    static void applyCurrentPriority(double priority);

    // Gives the calling thread a signal stack of its own (kept for the thread's life), so that a
    // crash by stack overflow on it can still be recorded. Every pf::Thread and dispatch worker
    // has one; other threads the program starts call it first.
    static void installSignalStack();
    // The process ends: every started Thread but the caller is cancelled; waits until they have
    // finished. False when some still run at the deadline.
    static bool cancelAllAndWait(std::chrono::steady_clock::time_point deadline);

private:
    // Shared with the running thread, which may outlive this object when the last Ref is
    // dropped on the thread itself.
    struct State {
        std::string name;
        std::atomic<double> priority{0.5};
        std::shared_ptr<RunLoop> loop;
        std::atomic<bool> running{false};
        std::atomic<bool> cancelled{false};
        std::atomic<bool> finished{false};
        std::atomic<int> tid{0};
    };
    static void body(std::shared_ptr<State> state);

    std::shared_ptr<State> state_;
    std::thread thread_;
    std::mutex startMutex_;
    bool started_ = false;
};

}  // namespace pf
