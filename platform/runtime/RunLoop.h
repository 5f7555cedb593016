// A run loop waits for work on one thread and runs it: timers, functions handed over from other
// threads (first in, first out), and file descriptors becoming ready. Every thread has at most
// one, created on first use; the main thread's drives the user interface.
//
// RunLoop::main() is the loop of the process's main thread (the thread whose id is the process
// id), whichever thread asks for it first. A loop with nothing to do sleeps in poll() on its
// file descriptors plus an eventfd that perform(), stop() and clock changes write to; it never
// spins. Callbacks run with no lock held, so a callback may run the loop nested (runOnce inside
// a callback) and may add or remove sources, its own included.
//
// Deadlines given as a Date are read on Clock::current(); runUntil's time-out is real elapsed
// time even under a manual clock, because it only guards a test against hanging.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "pf/foundation/Date.h"
#include "pf/foundation/Object.h"

namespace pf {

class Timer;

class RunLoop {
public:
    static RunLoop& main();
    static RunLoop& current();
    // The same loops as shared owners, for objects that must keep a loop alive (timers, threads).
    static std::shared_ptr<RunLoop> mainShared();
    static std::shared_ptr<RunLoop> currentShared();

    ~RunLoop();
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // From any thread; runs in order of arrival on the loop's thread. A loop whose thread has
    // ended drops what it is handed.
    void perform(std::function<void()> fn);
    // Runs `fn` on the loop's thread and returns when it has run: inline when called on that
    // thread; returns without running it when the loop's thread has ended. Two threads waiting
    // on each other this way dead-lock; hand work back with perform() instead.
    void performAndWait(const std::function<void()>& fn);

    // File descriptors (sockets, pipes, libcurl): the callback runs on the loop's thread when the
    // descriptor is readable or writable as asked; a hang-up or error reports as readable (and
    // writable when wanted), so the owner reads the end. Level-triggered. From any thread.
    using SourceId = uint64_t;
    SourceId addFdSource(int fd, bool wantRead, bool wantWrite,
                         std::function<void(bool readable, bool writable)> callback);
    void updateFdSource(SourceId id, bool wantRead, bool wantWrite);
    void removeFdSource(SourceId id);  // safe from inside the callback

    // One turn: runs the performs that were queued when it started, fires the timers that are
    // due, dispatches ready descriptors; when none of that handled anything it waits until
    // something arrives or `until`. True when a source was handled; false at `until` or stop().
    // runOnce(Date::distantPast()) never waits.
    bool runOnce(Date until);
    void run();  // until stop()
    // For tests: turns the loop until `done` (checked after each turn and every 10 ms, as it
    // may become true on another thread) or the time-out times timeoutFactor(); true when done.
    bool runUntil(const std::function<bool()>& done, double timeoutSeconds);
    // The factor on every runUntil time-out: 1, or more in a build that runs several times
    // slower (the sanitizers), which the test main sets once for the whole process.
    static void setTimeoutFactor(double factor);
    static double timeoutFactor();
    // Runs what is ready now, without waiting; answers whether anything was handled.
    bool runPending() { return runOnce(Date::distantPast()); }
    // Makes the innermost run()/runOnce() in progress (or the next one) return. From any thread.
    void stop();
    void wakeUp();

    bool isCurrent() const;
    bool isMain() const;

    // The earliest fire date of this loop's timers; none when it has no running timer.
    std::optional<Date> nextFireDate() const;
    std::optional<double> nextFireMonotonic() const;  // the same, on Clock::monotonic()
    std::vector<Ref<Timer>> timers() const;           // the valid timers scheduled on this loop
    // The earliest fire date, on Clock::monotonic(), of the timers of every loop that has run
    // (so tests can step time from one due timer to the next across threads).
    static std::optional<double> nextFireMonotonicOfAllLoops();

    // For a host that drives this loop from another event loop (the GTK main loop): the
    // descriptors the loop waits on, its own wake-up descriptor first, with poll() event bits.
    // When one is ready, or at nextFireMonotonic(), the host calls runPending().
    struct WaitDescriptor {
        int fd;
        short events;
    };
    std::vector<WaitDescriptor> waitDescriptors() const;
    size_t pendingPerformCount() const;

    struct Impl;

private:
    friend class Timer;
    friend class Thread;
    friend struct RunLoopAccess;
    RunLoop();
    static std::shared_ptr<RunLoop> create();
    // A pf::Thread's loop exists before its thread runs; the thread binds it when it starts.
    void bindToCurrentThread(const std::shared_ptr<RunLoop>& self);
    // The thread has ended: what is pending is dropped and later performs are refused.
    void finish();
    void wakeForSources();
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
