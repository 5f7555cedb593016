/*
 * Tests DispatchQueue (the main, global-priority and serial queues), DispatchGroup and
 * dispatchOnce. Main-queue blocks run on the main run loop, interleaved in order with RunLoop
 * performs, and only when that loop turns. Global queues run blocks on a shared pool of worker
 * threads bounded by poolLimit. Serial queues run one block at a time in submission order. sync
 * runs inline when already on the target queue and otherwise waits, and after-delays follow the
 * installed Clock. Several tests use blocks that spin until others have started, so they can pass
 * only if enough threads run at once.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "pf/runtime/DispatchGroup.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Thread.h"
#include "support/runtime/ManualClockFixture.h"

using pf::DispatchGroup;
using pf::DispatchQueue;
using pf::RunLoop;

TEST(DispatchQueue, MainQueueBlocksRunInOrderInterleavedWithRunLoopPerforms) {
    std::vector<int> order;
    DispatchQueue::main().async([&] { order.push_back(1); });
    RunLoop::main().perform([&] { order.push_back(2); });
    DispatchQueue::main().async([&] { order.push_back(3); });
    std::thread([&] {
        // Blocks posted from another thread join the same FIFO, after those already posted from
        // main.
        DispatchQueue::main().async([&] { order.push_back(4); });
        DispatchQueue::main().async([&] { order.push_back(5); });
    }).join();
    // async to main never runs inline, even when called on the main thread.
    EXPECT_TRUE(order.empty());  // nothing runs until the main loop turns
    // Turning the main loop runs the queued blocks. The order 1 to 5 shows that main-queue blocks
    // and performs share one queue.
    pftest::drainRunLoop();
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(DispatchQueue, MainQueueIsCurrentOnlyOnTheMainThread) {
    EXPECT_TRUE(DispatchQueue::main().isCurrent());
    EXPECT_EQ(DispatchQueue::current(), &DispatchQueue::main());
    bool onWorker = true;
    std::thread([&] { onWorker = DispatchQueue::main().isCurrent(); }).join();
    EXPECT_FALSE(onWorker);
}

TEST(DispatchQueue, SyncToMainFromAWorkerRunsOnMainAndWaits) {
    std::atomic<bool> ranOnMain{false}, workerDone{false};
    std::thread worker([&] {
        DispatchQueue::main().sync([&] { ranOnMain = pf::Thread::isMainThread(); });
        workerDone = true;
    });
    // runUntil keeps the main loop turning. The worker's sync needs this: its block can only run
    // when main turns, and until then the worker waits.
    EXPECT_TRUE(pftest::runUntil([&] { return workerDone.load(); }));
    worker.join();
    EXPECT_TRUE(ranOnMain);
    bool inlineRan = false;
    // sync called from the main thread runs the block at once.
    DispatchQueue::main().sync([&] { inlineRan = true; });  // on main: inline
    EXPECT_TRUE(inlineRan);
}

TEST(DispatchQueue, GlobalQueuesRunBlocksOnPoolThreadsConcurrently) {
    // Two blocks that wait for each other can only finish if they run at the same time.
    std::atomic<int> arrived{0};
    std::atomic<int> finished{0};
    std::atomic<bool> offMain{true};
    // One block goes to each of two priorities, and each spins until both have arrived, so they
    // must run on separate threads.
    for (auto p : {DispatchQueue::Priority::High, DispatchQueue::Priority::Background}) {
        DispatchQueue::global(p).async([&] {
            if (pf::Thread::isMainThread()) offMain = false;
            ++arrived;
            while (arrived < 2) std::this_thread::yield();
            ++finished;
        });
    }
    EXPECT_TRUE(pftest::runUntil([&] { return finished == 2; }));
    EXPECT_TRUE(offMain);
    EXPECT_GE(DispatchQueue::poolLimit(), 2u);
    // global() with no argument is the Default-priority queue.
    EXPECT_EQ(&DispatchQueue::global(), &DispatchQueue::global(DispatchQueue::Priority::Default));
    EXPECT_EQ(DispatchQueue::global(DispatchQueue::Priority::Low).label(), "global.low");
}

TEST(DispatchQueue, ABurstOfBlocksGetsAWorkerEachUpToThePoolLimit) {
    // Blocks submitted at once from the main thread, each waiting until all have begun: every one
    // needs a worker of its own, made by the workers as they start rather than by the submitter.
    const size_t count = DispatchQueue::poolLimit();
    std::atomic<size_t> arrived{0}, finished{0};
    for (size_t i = 0; i < count; ++i)
        DispatchQueue::global().async([&] {
            ++arrived;
            while (arrived < count) std::this_thread::yield();
            ++finished;
        });
    EXPECT_TRUE(pftest::runUntil([&] { return finished == count; }));
    // And one more afterwards finds a worker, busy or idle.
    std::atomic<bool> ran{false};
    DispatchQueue::global().async([&] { ran = true; });
    EXPECT_TRUE(pftest::runUntil([&] { return ran.load(); }));
}

TEST(DispatchQueue, SerialQueueRunsOneBlockAtATimeInOrder) {
    auto q = DispatchQueue::serial("com.example.serial");
    // The queue runs one block at a time, so order needs no mutex.
    std::vector<int> order;  // no lock: the queue is the lock
    std::atomic<int> running{0};
    std::atomic<bool> overlapped{false};
    std::atomic<bool> seesItself{true};
    std::vector<std::thread> producers;
    std::mutex submitOrder;  // a global order of submission to compare with
    std::vector<int> submitted;
    for (int t = 0; t < 4; ++t) {
        producers.emplace_back([&, t] {
            for (int i = 0; i < 100; ++i) {
                // Holding the lock around both the push and the async makes submitted record the
                // same order in which the blocks reach q.
                std::lock_guard lock(submitOrder);
                int v = t * 1000 + i;
                submitted.push_back(v);
                q->async([&, v] {
                    if (++running > 1) overlapped = true;
                    // Inside a block, both isCurrent() and current() must name this queue.
                    if (!q->isCurrent() || DispatchQueue::current() != q.get()) seesItself = false;
                    order.push_back(v);
                    --running;
                });
            }
        });
    }
    for (auto& p : producers) p.join();
    // On a serial queue an empty sync returns only after all earlier blocks have run.
    q->sync([] {});
    EXPECT_FALSE(overlapped);
    EXPECT_TRUE(seesItself);
    EXPECT_EQ(order, submitted);
    EXPECT_FALSE(q->isCurrent());
}

TEST(DispatchQueue, SerialSyncRunsAfterQueuedBlocksAndInlineWhenAlreadyOnTheQueue) {
    auto q = DispatchQueue::serial("sync.q");
    std::vector<std::string> steps;
    std::atomic<bool> gate{false};
    // This block holds q until opener sets gate, so the sync below must queue behind it.
    q->async([&] {
        while (!gate) std::this_thread::yield();
        steps.push_back("first");
    });
    std::thread opener([&] { gate = true; });
    q->sync([&] {
        steps.push_back("sync");
        // A sync on the queue already running runs inline; waiting there would block the queue on
        // itself.
        q->sync([&] { steps.push_back("nested"); });  // already on q: inline, no dead-lock
    });
    opener.join();
    q->async([&] { steps.push_back("after"); });
    q->sync([] {});
    EXPECT_EQ(steps, (std::vector<std::string>{"first", "sync", "nested", "after"}));
}

TEST(DispatchQueue, BlocksWaitingOnABusySerialQueueDoNotStarveIt) {
    // More blocks than pool workers sync to one serial queue whose own blocks need a worker too.
    const int n = int(DispatchQueue::poolLimit()) * 2;
    auto target = DispatchQueue::serial("shared.target");
    std::atomic<bool> gate{false};
    std::atomic<int> done{0}, targetWork{0};
    // The gated block occupies target while the global blocks pile up in sync waits. done reaching
    // n shows that blocked waiters do not keep target's own blocks from getting a worker.
    target->async([&] {
        while (!gate) std::this_thread::yield();
        ++targetWork;
    });
    for (int i = 0; i < n; ++i) {
        DispatchQueue::global().async([&] {
            target->async([&] { ++targetWork; });
            target->sync([&] { ++done; });
        });
    }
    gate = true;
    EXPECT_TRUE(pftest::runUntil([&] { return done == n; }, 60));
    target->sync([] {});
    // n async increments plus the gated block make n + 1.
    EXPECT_EQ(targetWork, n + 1);
}

TEST(DispatchQueue, AfterOnTheMainQueueFollowsTheClock) {
    pftest::ManualClockFixture clock;
    std::vector<int> order;
    // Scheduled out of order; the blocks run by the clock, so the 1.0 delay comes first.
    DispatchQueue::main().after(2.0, [&] { order.push_back(2); });
    DispatchQueue::main().after(1.0, [&] { order.push_back(1); });
    // At 1.5 only the 1.0 delay is due; 0.5 more reaches 2.0.
    clock.advance(1.5);
    EXPECT_EQ(order, (std::vector<int>{1}));
    clock.advance(0.5);
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

TEST(DispatchQueue, AfterOnAWorkerQueueRunsThereOnceTheClockPassesTheDelay) {
    pftest::ManualClockFixture clock;
    auto q = DispatchQueue::serial("after.q");
    std::atomic<bool> ran{false}, onQueue{false};
    q->after(30.0, [&] {
        onQueue = q->isCurrent();
        ran = true;
    });
    clock.advance(29.0);
    // A sync round trip gives q a turn, showing the block has not run one second early.
    q->sync([] {});
    EXPECT_FALSE(ran);
    clock.advance(1.0);
    EXPECT_TRUE(pftest::runUntil([&] { return ran.load(); }));
    EXPECT_TRUE(onQueue);
}

TEST(DispatchGroup, NotifiesOnceAllItsWorkIsDone) {
    DispatchGroup group;
    std::atomic<int> work{0};
    int notified = 0;
    int workAtNotify = -1;
    auto serial = DispatchQueue::serial("group.serial");
    // 20 global + 5 serial + 1 main blocks, plus the one entered by hand, make 27 increments in
    // all.
    for (int i = 0; i < 20; ++i) group.async(DispatchQueue::global(), [&] { ++work; });
    for (int i = 0; i < 5; ++i) group.async(*serial, [&] { ++work; });
    group.async(DispatchQueue::main(), [&] { ++work; });
    // enter comes before notify, so the group is not empty when notify is registered.
    group.enter();  // work that reports by hand
    std::thread manual([&] {
        ++work;
        group.leave();
    });
    group.notify(DispatchQueue::main(), [&] {
        ++notified;
        workAtNotify = work;
    });
    // The notify block runs on main, so runUntil must turn the main loop.
    EXPECT_TRUE(pftest::runUntil([&] { return notified > 0; }));
    manual.join();
    // 27 shows that notify ran only after every piece of work had finished.
    EXPECT_EQ(workAtNotify, 27);
    pftest::drainRunLoop();
    EXPECT_EQ(notified, 1);
    EXPECT_EQ(group.pending(), 0);

    // A notify on an empty group goes out at once; an extra leave() is ignored.
    group.leave();
    group.notify(DispatchQueue::main(), [&] { ++notified; });
    pftest::drainRunLoop();
    EXPECT_EQ(notified, 2);
}

TEST(DispatchGroup, WaitReturnsWhenEmptyAndTimesOutOnTheClock) {
    DispatchGroup group;
    std::atomic<bool> release{false};
    group.async(DispatchQueue::global(), [&] {
        while (!release) std::this_thread::yield();
    });
    {
        pftest::ManualClockFixture clock;
        std::atomic<bool> timedOut{false}, returned{false};
        std::thread waiter([&] {
            // wait returns false on a time-out, so timedOut is its negation.
            timedOut = !group.wait(5.0);
            returned = true;
        });
        // The time-out is on the clock, not on real time: it passes only as the clock moves.
        EXPECT_TRUE(pftest::runUntil([&] {
            // Each poll moves the clock 0.5, so the 5.0 time-out passes after at least ten polls.
            clock.advance(0.5);
            return returned.load();
        }));
        waiter.join();
        EXPECT_TRUE(timedOut);
    }
    release = true;
    // With no argument, wait blocks until the group is empty.
    group.wait();
    EXPECT_EQ(group.pending(), 0);
    // On an empty group, wait(0.0) returns true at once.
    EXPECT_TRUE(group.wait(0.0));
}

TEST(DispatchQueue, OnceRunsExactlyOnceUnderConcurrency) {
    pf::OnceFlag flag;
    std::atomic<int> runs{0};
    std::vector<std::thread> threads;
    // Eight threads race on one flag; the counter shows that only one run happened.
    for (int i = 0; i < 8; ++i) threads.emplace_back([&] { pf::dispatchOnce(flag, [&] { ++runs; }); });
    for (auto& t : threads) t.join();
    EXPECT_EQ(runs, 1);
}
