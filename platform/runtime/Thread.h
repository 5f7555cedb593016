// A named thread with its own run loop: the task engine's thread, the tool download thread.
// The thread runs its loop until cancel(); work is handed to it with perform() (don't wait) or
// performAndWait() (wait; runs inline when the caller is that thread, so a thread asking itself
// never dead-locks). The name is set on the system thread (first 15 bytes, as Linux allows) and
// kept whole for Thread::currentName(). The priority is stored as 0.0 (lowest) to 1.0 (highest)
// and applied as a nice value, best-effort: raising it above normal needs privileges we do not
// assume.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "foundation/Object.h"
#include "runtime/RunLoop.h"

namespace pf {

class Thread : public Object {
public:
    // A started thread.
    static Ref<Thread> start(std::string name, double priority = 0.5);

    explicit Thread(std::string name, double priority = 0.5);
    ~Thread() override;   // cancels and joins (detaches when the last Ref goes on the thread itself)

    void start();                 // once
    void cancel();                // its loop stops and the thread ends; pending performs are dropped
    void join();                  // waits for the end; no-op on the thread itself
    bool isRunning() const { return running_; }
    bool isCancelled() const { return cancelled_; }
    bool isFinished() const { return finished_; }

    RunLoop& runLoop() { return *loop_; }   // valid from construction on, for the Thread's life
    std::shared_ptr<RunLoop> runLoopShared() { return loop_; }
    void perform(std::function<void()> fn) { loop_->perform(std::move(fn)); }
    void performAndWait(const std::function<void()>& fn) { loop_->performAndWait(fn); }
    bool isCurrent() const { return loop_->isCurrent(); }

    const std::string& name() const { return name_; }
    double priority() const { return priority_; }
    void setPriority(double priority);   // applies at once when running

    static std::string currentName();     // "main" on the main thread when it has no other name
    static void setCurrentName(const std::string& name);
    static bool isMainThread();
    // Applies a 0..1 priority to the calling thread, best-effort.
    static void applyCurrentPriority(double priority);

private:
    void body();

    std::string name_;
    std::atomic<double> priority_;
    std::shared_ptr<RunLoop> loop_;
    std::thread thread_;
    std::mutex startMutex_;
    std::atomic<bool> started_{false};
    std::atomic<bool> running_{false};
    std::atomic<bool> cancelled_{false};
    std::atomic<bool> finished_{false};
    std::atomic<int> tid_{0};
};

}  // namespace pf
