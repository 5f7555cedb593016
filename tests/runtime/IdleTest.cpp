// runUntilIdle and fastForwardBy: the waits every test uses instead of sleeping.
#include "support/runtime/Idle.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "pf/runtime/Activity.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/Thread.h"
#include "pf/runtime/Timer.h"
#include "support/runtime/ManualClockFixture.h"
#include "support/runtime/Threads.h"

namespace {

TEST(Idle, WaitsForWorkThatHopsBetweenThreads) {
    // A thread hands work to the pool, which hands the result to the main loop: the hop that
    // the request task makes. Idle only once the last hop has run.
    auto worker = pf::Thread::start("idle.worker");
    bool shown = false;
    worker->perform([&shown] {
        pf::DispatchQueue::global().async([&shown] { pf::DispatchQueue::main().async([&shown] { shown = true; }); });
    });
    EXPECT_TRUE(pftest::runUntilIdle());
    EXPECT_TRUE(shown);
    EXPECT_EQ(pftest::busyDescription(), "");
    worker->cancel();
    worker->join();
}

TEST(Idle, CountsWorkByKind) {
    pf::Activity& kind = pf::Activity::named("idle test work");
    {
        pf::Activity::Token token(kind);
        EXPECT_FALSE(pf::Activity::isIdle());
        EXPECT_TRUE(pf::Activity::isIdle({"idle test work"}));
        EXPECT_NE(pftest::busyDescription().find("idle test work 1"), std::string::npos);
    }
    EXPECT_EQ(kind.count(), 0);
}

TEST(Idle, ADueTimerOfAnotherLoopIsWork) {
    pftest::ManualClockFixture clock;
    auto worker = pf::Thread::start("idle.timer");
    std::atomic<bool> fired{false};
    worker->performAndWait([&] { pf::Timer::scheduled(1.0, false, [&](pf::Timer&) { fired = true; }); });
    pftest::runUntilIdle();
    EXPECT_FALSE(fired.load());
    clock.advance(1.0);  // the worker's timer is due now, on its own thread
    EXPECT_TRUE(pftest::runUntilIdle());
    EXPECT_TRUE(fired.load());
    worker->cancel();
    worker->join();
}

TEST(Idle, FastForwardStepsThroughTimersOfEveryLoopInOrder) {
    pftest::ManualClockFixture clock;
    const double start = clock->monotonic();
    auto worker = pf::Thread::start("idle.steps");
    std::vector<std::pair<std::string, double>> seen;  // touched on the main thread only
    auto note = [&seen, start](std::string what) {
        double at = pf::Clock::current().monotonic() - start;
        pf::DispatchQueue::main().async([&seen, what, at] { seen.push_back({what, at}); });
    };
    worker->performAndWait([&] {
        pf::Timer::scheduled(1.0, false, [note](pf::Timer&) { note("worker 1"); });
        pf::Timer::scheduled(3.0, false, [note](pf::Timer&) { note("worker 3"); });
    });
    pf::Timer::scheduled(2.0, false, [note](pf::Timer&) { note("main 2"); });
    pftest::fastForwardBy(5.0);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], (std::pair<std::string, double>{"worker 1", 1.0}));
    EXPECT_EQ(seen[1], (std::pair<std::string, double>{"main 2", 2.0}));
    EXPECT_EQ(seen[2], (std::pair<std::string, double>{"worker 3", 3.0}));
    EXPECT_DOUBLE_EQ(clock->monotonic() - start, 5.0);
    worker->cancel();
    worker->join();
}

// Times this thread went to sleep.
long voluntarySwitches() {
    std::ifstream status("/proc/thread-self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stol(line.substr(line.find(':') + 1));
    return -1;
}

TEST(Idle, WorkOnAnotherThreadDoesNotWakeTheMainLoop) {
    // A worker taking jobs one at a time, each time going back to rest (its work count back at
    // zero), while the main loop sleeps: nobody waits for idleness, so the main thread sleeps
    // through it and wakes once, for what is handed to it at the end.
    auto worker = pf::Thread::start("idle.quiet");
    constexpr int kJobs = 30;
    std::atomic<int> ran{0};
    std::atomic<bool> handedBack{false};
    const pid_t mainThread = ::gettid();
    std::thread feeder([&] {
        for (int i = 0; i < kJobs; ++i) {
            worker->performAndWait([&ran] { ++ran; });
            // Were the main loop woken, it would have fallen asleep again before the next job.
            while (!pftest::threadAsleep(mainThread)) std::this_thread::yield();
        }
        pf::RunLoop::main().perform([&handedBack] { handedBack = true; });
    });
    const long before = voluntarySwitches();
    while (!handedBack) pf::RunLoop::main().runOnce(pf::Date::distantFuture());
    const long slept = voluntarySwitches() - before;
    feeder.join();
    EXPECT_EQ(ran.load(), kJobs);
    EXPECT_LT(slept, kJobs / 3);
    worker->cancel();
    worker->join();
}

}  // namespace
