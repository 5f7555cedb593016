/*
 * Tests per-thread run loops. Each thread has one loop, and main() is always the main thread's
 * loop. Performs from any thread run first-in first-out, can be nested, and are woken up through a
 * descriptor. File-descriptor sources are polled for readability and writability, and can be
 * removed during a turn. Several tests inspect waitDescriptors(), whose first entry is the wake-up
 * descriptor written by cross-thread performs. runPending and runOnce return whether a turn
 * handled anything, which is how the tests tell an idle turn from a busy one.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Thread.h"
#include "support/runtime/ManualClockFixture.h"

using pf::Date;
using pf::RunLoop;

// Even when a worker asks for main() first, it gets the main thread's loop, and isCurrent is false
// from the worker's side.
TEST(RunLoop, MainIsTheProcessMainThreadsLoopWhoeverAsksFirst) {
    RunLoop* fromWorker = nullptr;
    bool workerSeesItCurrent = true;
    std::thread([&] {
        fromWorker = &RunLoop::main();
        workerSeesItCurrent = RunLoop::main().isCurrent();
    }).join();
    EXPECT_EQ(fromWorker, &RunLoop::main());
    EXPECT_FALSE(workerSeesItCurrent);
    EXPECT_EQ(&RunLoop::current(), &RunLoop::main());
    EXPECT_TRUE(RunLoop::main().isCurrent());
    EXPECT_TRUE(RunLoop::main().isMain());
}

TEST(RunLoop, EachThreadHasItsOwnLoop) {
    RunLoop* a = nullptr;
    RunLoop* a2 = nullptr;
    std::thread([&] {
        a = &RunLoop::current();
        a2 = &RunLoop::current();
        EXPECT_TRUE(a->isCurrent());
        EXPECT_FALSE(a->isMain());
    }).join();
    // Repeated calls to current() on one thread return the same loop.
    EXPECT_EQ(a, a2);
    EXPECT_NE(a, &RunLoop::main());
}

// Four producers each queue 200 performs, and the interleaving between producers is arbitrary. The
// check therefore only requires each producer's own values to rise.
TEST(RunLoop, PerformsRunFirstInFirstOutAcrossThreads) {
    pftest::ManualClockFixture clock;
    std::vector<int> order;
    std::vector<std::thread> producers;
    constexpr int kThreads = 4, kEach = 200;
    for (int t = 0; t < kThreads; ++t) {
        producers.emplace_back([&order, t] {
            for (int i = 0; i < kEach; ++i) RunLoop::main().perform([&order, t, i] { order.push_back(t * 1000 + i); });
        });
    }
    for (auto& p : producers) p.join();
    pftest::drainRunLoop();
    ASSERT_EQ(order.size(), size_t(kThreads * kEach));
    // Each producer's performs run in the order it handed them over.
    std::vector<int> last(kThreads, -1);
    // Each value is t*1000+i, so v/1000 is the producer and v%1000 its index. For example, 2005 is
    // producer 2's sixth perform. last starts at -1, so index 0 passes.
    for (int v : order) {
        EXPECT_GT(v % 1000, last[v / 1000]);
        last[v / 1000] = v % 1000;
    }
}

// Performs 2 and 3 are queued before draining. The nested runPending inside perform 1 runs them,
// and the outer turn must then neither skip nor repeat them.
TEST(RunLoop, NestedRunInsideACallbackContinuesTheQueueInOrder) {
    pftest::ManualClockFixture clock;
    std::vector<int> order;
    RunLoop& loop = RunLoop::current();
    loop.perform([&] {
        order.push_back(1);
        loop.runPending();  // runs 2 and 3 now, nested
        order.push_back(4);
    });
    loop.perform([&] { order.push_back(2); });
    loop.perform([&] { order.push_back(3); });
    pftest::drainRunLoop();
    // Neither skipped nor run twice by the outer turn.
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4}));
}

TEST(RunLoop, PerformQueuedDuringATurnRunsInTheNextTurn) {
    RunLoop& loop = RunLoop::current();
    int runs = 0;
    // again re-posts itself until runs reaches 3. Each runPending returns true when it ran
    // something, and runs only the performs queued before the turn began.
    std::function<void()> again = [&] {
        if (++runs < 3) loop.perform(again);
    };
    loop.perform(again);
    EXPECT_TRUE(loop.runPending());
    EXPECT_EQ(runs, 1);  // the re-posted one waits: a self-feeding perform cannot starve the loop
    EXPECT_TRUE(loop.runPending());
    EXPECT_EQ(runs, 2);
    EXPECT_TRUE(loop.runPending());
    EXPECT_EQ(runs, 3);
    // The third run did not re-post, so the fourth turn finds nothing and returns false.
    EXPECT_FALSE(loop.runPending());
}

// On the loop's own thread the loop is awake, so a perform handed over there costs no write to
// its wake-up descriptor (nor a read and one more poll to clear it); the loop runs it all the same
// before it next waits.
TEST(RunLoop, APerformFromTheLoopsOwnThreadRunsWithoutAWakeUp) {
    RunLoop& loop = RunLoop::current();
    // Empties the queue first, so the poll below sees only the effect of the perform added next.
    loop.runPending();
    bool ran = false;
    loop.perform([&] { ran = true; });
    pollfd wake{loop.waitDescriptors().front().fd, POLLIN, 0};
    // A zero-timeout poll returning 0 shows that nothing was written to the wake-up descriptor.
    EXPECT_EQ(::poll(&wake, 1, 0), 0);
    EXPECT_TRUE(loop.runUntil([&] { return ran; }, 5));
}

TEST(RunLoop, RunOnceAnswersWhetherASourceWasHandled) {
    pftest::ManualClockFixture clock;
    RunLoop& loop = RunLoop::current();
    // With a deadline in the past, the call returns at once without handling anything.
    EXPECT_FALSE(loop.runOnce(Date::distantPast()));
    EXPECT_FALSE(loop.runOnce(clock.now()));  // a deadline already reached never waits
    bool ran = false;
    loop.perform([&] { ran = true; });
    // A queued perform counts as a handled source, so the call returns true without waiting for
    // the distant deadline.
    EXPECT_TRUE(loop.runOnce(Date::distantFuture()));
    EXPECT_TRUE(ran);
}

TEST(RunLoop, APerformFromAnotherThreadWakesAWaitingLoop) {
    std::atomic<bool> ran{false};
    std::thread producer([&] { RunLoop::main().perform([&] { ran = true; }); });
    // Blocks in poll until the perform arrives; the time-out only guards against a hang.
    EXPECT_TRUE(RunLoop::main().runUntil([&] { return ran.load(); }, 30));
    producer.join();
}

TEST(RunLoop, StopFromAnotherThreadEndsRun) {
    std::atomic<bool> started{false};
    std::thread stopper([&] {
        while (!started) std::this_thread::yield();
        // stop is called only after the loop has run the perform that sets started. That ensures
        // it arrives while run() is active.
        RunLoop::main().stop();
    });
    RunLoop::main().perform([&] { started = true; });
    RunLoop::main().run();  // returns only through stop()
    stopper.join();
    EXPECT_TRUE(started);
}

// Runs for 0.2 with a condition that never holds. The thread's user and system CPU time must rise
// by less than 0.05, which would fail if the loop polled without blocking.
TEST(RunLoop, AnIdleLoopSleepsInsteadOfSpinning) {
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    EXPECT_FALSE(RunLoop::current().runUntil([] { return false; }, 0.2));
    getrusage(RUSAGE_THREAD, &after);
    // Adds user and system time, converting microseconds into seconds.
    auto cpu = [](const rusage& r) {
        return double(r.ru_utime.tv_sec + r.ru_stime.tv_sec) + double(r.ru_utime.tv_usec + r.ru_stime.tv_usec) / 1e6;
    };
    EXPECT_LT(cpu(after) - cpu(before), 0.05);
}

TEST(RunLoop, PerformAndWaitRunsOnTheLoopsThreadOrInlineOnItsOwn) {
    auto worker = pf::Thread::start("rl.worker");
    std::atomic<bool> onWorker{false};
    // Handed to a worker's loop, the block runs on the worker, and the caller is blocked until it
    // has finished.
    worker->runLoop().performAndWait([&] { onWorker = worker->isCurrent(); });
    EXPECT_TRUE(onWorker);

    bool inlineRan = false;
    RunLoop::current().performAndWait([&] { inlineRan = true; });
    EXPECT_TRUE(inlineRan);  // no turn of the loop needed, no dead-lock
}

TEST(RunLoop, PerformAndWaitOnAnEndedLoopReturnsWithoutRunning) {
    auto worker = pf::Thread::start("rl.ended");
    worker->cancel();
    worker->join();
    bool ran = false;
    // Once the worker has been cancelled and joined, performAndWait returns without blocking and
    // never runs the block.
    worker->runLoop().performAndWait([&] { ran = true; });
    EXPECT_FALSE(ran);
}

namespace {

// A non-blocking, close-on-exec pipe whose open ends are closed when it goes out of scope.
struct Pipe {
    int r = -1, w = -1;
    Pipe() {
        int fds[2];
        EXPECT_EQ(pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0);
        r = fds[0];
        w = fds[1];
    }
    ~Pipe() {
        if (r >= 0) close(r);
        if (w >= 0) close(w);
    }
};

}  // namespace

TEST(RunLoop, FdSourceFiresOnReadabilityAndMayRemoveItself) {
    Pipe p;
    RunLoop& loop = RunLoop::current();
    std::string got;
    int calls = 0;
    RunLoop::SourceId id = 0;
    // The callback reads what is waiting and then removes its own source from inside the call. id
    // is assigned before any turn runs, so the callback sees the real id.
    id = loop.addFdSource(p.r, true, false, [&](bool readable, bool writable) {
        ++calls;
        EXPECT_TRUE(readable);
        EXPECT_FALSE(writable);
        char buf[16];
        ssize_t n = read(p.r, buf, sizeof buf);
        if (n > 0) got.append(buf, size_t(n));
        loop.removeFdSource(id);
    });
    EXPECT_FALSE(loop.runPending());  // nothing to read yet
    std::thread writer([&] { ASSERT_EQ(write(p.w, "hi", 2), 2); });
    EXPECT_TRUE(loop.runUntil([&] { return calls > 0; }, 30));
    writer.join();
    EXPECT_EQ(got, "hi");
    // Data is waiting again, but the source is gone, so the turn has nothing to handle.
    ASSERT_EQ(write(p.w, "again", 5), 5);
    EXPECT_FALSE(loop.runPending());  // removed: not called again
    EXPECT_EQ(calls, 1);
}

TEST(RunLoop, FdSourceReportsWritabilityAsAskedAndHangUpAsReadable) {
    int sv[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, sv), 0);
    RunLoop& loop = RunLoop::current();
    int writableCalls = 0, readableCalls = 0;
    // The socket is asked only for writability. A freshly connected socket is writable at once, so
    // one turn makes one writable call.
    auto id = loop.addFdSource(sv[0], false, true, [&](bool readable, bool writable) {
        if (writable) ++writableCalls;
        if (readable) ++readableCalls;
    });
    EXPECT_TRUE(loop.runPending());
    EXPECT_EQ(writableCalls, 1);
    EXPECT_EQ(readableCalls, 0);

    loop.updateFdSource(id, true, false);
    EXPECT_FALSE(loop.runPending());  // connected, nothing to read, writability no longer asked
    // Once the peer has closed, sv[0] is at end of file, and the source reports that as readable.
    close(sv[1]);                     // the peer hangs up
    EXPECT_TRUE(loop.runPending());
    EXPECT_EQ(readableCalls, 1);
    EXPECT_EQ(writableCalls, 1);
    loop.removeFdSource(id);
    close(sv[0]);
}

TEST(RunLoop, FdSourceAddedFromAnotherThreadRunsOnTheLoopsThread) {
    Pipe p;
    auto worker = pf::Thread::start("rl.fd");
    std::atomic<bool> onWorker{false};
    std::atomic<int> calls{0};
    // Added from main to the worker's loop. The callback drains the pipe and records whether it
    // ran on the worker.
    auto id = worker->runLoop().addFdSource(p.r, true, false, [&](bool, bool) {
        char c;
        while (read(p.r, &c, 1) == 1) {
        }
        onWorker = worker->isCurrent();
        ++calls;
    });
    ASSERT_EQ(write(p.w, "x", 1), 1);
    EXPECT_TRUE(pftest::runUntil([&] { return calls > 0; }));
    EXPECT_TRUE(onWorker);
    worker->runLoop().removeFdSource(id);
    worker->performAndWait([] {});  // the removal is seen before the pipe closes
}

// Both pipes become readable in the same poll. a's callback runs first and removes b. b's
// readiness was already reported, but it must be skipped for the rest of that turn.
TEST(RunLoop, ASourceRemovedByAnotherCallbackInTheSameTurnIsNotCalled) {
    Pipe a, b;
    RunLoop& loop = RunLoop::current();
    std::vector<std::string> calls;
    RunLoop::SourceId idB = 0;
    auto idA = loop.addFdSource(a.r, true, false, [&](bool, bool) {
        calls.push_back("a");
        loop.removeFdSource(idB);
    });
    idB = loop.addFdSource(b.r, true, false, [&](bool, bool) { calls.push_back("b"); });
    ASSERT_EQ(write(a.w, "x", 1), 1);
    ASSERT_EQ(write(b.w, "x", 1), 1);  // both ready in one poll
    EXPECT_TRUE(loop.runPending());
    EXPECT_EQ(calls, (std::vector<std::string>{"a"}));
    loop.removeFdSource(idA);
}
