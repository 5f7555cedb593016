// The task engine: one thread named "ZVTE" (highest priority) whose run loop runs every task's
// run and cancel, its connections, their callbacks and time-out timers, and the deliveries of
// subtask results. An exception that escapes work on "ZVTE" is written to the console and
// raised again, so the crash recorder records it.
#pragma once

#include <atomic>

#include "pf/foundation/Object.h"
#include "pf/runtime/Thread.h"

class ZVTask;

class ZVTaskEngine : public pf::Object {
public:
    static ZVTaskEngine& sharedInstance();
    // Starts the engine's thread and sets up its network engine there (libcurl, the TLS trust
    // store) while the program starts, so that the first request goes out at once.
    static void prepareInBackground();

    // Runs the task's run on "ZVTE": directly when called there, otherwise handed over without
    // waiting.
    void runTask(const pf::Ref<ZVTask>& task);
    // The same for the task's cancel.
    void cancelTask(const pf::Ref<ZVTask>& task);

    pf::Ref<pf::Thread> thread() const { return thread_; }
    bool isEngineThread() const;

    ZVTaskEngine();
    ~ZVTaskEngine() override;

private:
    void threadMethod();

    pf::Ref<pf::Thread> thread_;
    std::atomic<bool> quit_{false};
};
