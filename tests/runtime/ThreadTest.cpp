/*
 * Tests Thread, a named thread that runs its own loop. The tests check names and priority as seen
 * from inside the thread, ordered performs that do not wait, performAndWait running inline on the
 * thread itself, and cross-thread round trips. They also cover how stop differs from cancel,
 * performs queued before start, and releasing the last reference from inside the thread.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Thread.h"
#include "support/runtime/ManualClockFixture.h"

using pf::Thread;

TEST(Thread, NameAndMainThreadAreVisibleFromInside) {
    EXPECT_TRUE(Thread::isMainThread());
    EXPECT_EQ(Thread::currentName(), "main");
    // The second argument is the priority. The kernel keeps only 15 bytes of the name, while
    // currentName returns the full string.
    auto t = Thread::start("ZVTE task engine thread", 0.3);  // longer than Linux's 15 bytes
    std::string name;
    bool main = true;
    char kernelName[32] = {};
    t->performAndWait([&] {
        name = Thread::currentName();
        main = Thread::isMainThread();
        pthread_getname_np(pthread_self(), kernelName, sizeof kernelName);
    });
    EXPECT_EQ(name, "ZVTE task engine thread");
    EXPECT_STREQ(kernelName, "ZVTE task engin");
    EXPECT_FALSE(main);
    EXPECT_EQ(t->name(), "ZVTE task engine thread");
    EXPECT_DOUBLE_EQ(t->priority(), 0.3);
    t->setPriority(7.0);
    // 7.0 is stored as 1.0.
    EXPECT_DOUBLE_EQ(t->priority(), 1.0);  // stored clamped to 0..1
}

TEST(Thread, PerformRunsOnTheThreadInOrderWithoutWaiting) {
    auto t = Thread::start("perform.order");
    std::vector<int> order;  // touched only on t
    std::atomic<bool> allOnT{true};
    for (int i = 0; i < 500; ++i) {
        t->perform([&, i] {
            if (!t->isCurrent()) allOnT = false;
            order.push_back(i);
        });
    }
    // Performs run in order, so once this one has returned, all 500 earlier ones have run and
    // order can safely be read here.
    t->performAndWait([] {});  // after the 500, in order
    EXPECT_TRUE(allOnT);
    ASSERT_EQ(order.size(), 500u);
    for (int i = 0; i < 500; ++i) EXPECT_EQ(order[size_t(i)], i);
}

TEST(Thread, PerformAndWaitToItsOwnThreadRunsInline) {
    auto t = Thread::start("self.wait");
    std::vector<std::string> steps;
    t->performAndWait([&] {
        steps.push_back("outer");
        t->performAndWait([&] { steps.push_back("inner"); });  // would dead-lock if queued
        steps.push_back("after");
    });
    EXPECT_EQ(steps, (std::vector<std::string>{"outer", "inner", "after"}));
}

// toA and toB bounce between the two threads until hops reaches 100. The final performAndWait
// calls let the last closure finish before the std::functions it refers to go out of scope.
TEST(Thread, CrossThreadPerformsRoundTrip) {
    auto a = Thread::start("ping");
    auto b = Thread::start("pong");
    std::atomic<int> hops{0};
    std::function<void()> toA, toB;
    toA = [&] {
        if (++hops < 100) b->perform(toB);
    };
    toB = [&] {
        if (++hops < 100) a->perform(toA);
    };
    a->perform(toA);
    EXPECT_TRUE(pftest::runUntil([&] { return hops.load() == 100; }));
    a->performAndWait([] {});
    b->performAndWait([] {});
}

TEST(Thread, StopOnItsLoopEndsOneRunButNotTheThread) {
    auto t = Thread::start("stop.loop");
    // stop, called from inside a perform, ends only the loop's current run. The next
    // performAndWait still completes, so the thread keeps running its loop.
    t->performAndWait([&] { t->runLoop().stop(); });
    std::atomic<bool> ran{false};
    t->performAndWait([&] { ran = true; });
    EXPECT_TRUE(ran);
    EXPECT_TRUE(t->isRunning());
}

TEST(Thread, CancelEndsTheThreadAndLaterPerformsAreDropped) {
    auto t = Thread::start("cancel.me");
    t->performAndWait([] {});
    EXPECT_TRUE(t->isRunning());
    t->cancel();
    t->join();
    EXPECT_TRUE(t->isFinished());
    EXPECT_FALSE(t->isRunning());
    auto witness = std::make_shared<int>(0);
    std::weak_ptr<int> weak = witness;
    // On a finished thread the block is destroyed right away, together with its copy of witness.
    // That is why weak expires as soon as the local copy is reset.
    t->perform([witness] { ++*witness; });
    witness.reset();
    EXPECT_TRUE(weak.expired());  // dropped at once, not kept for a thread that will never run it
}

TEST(Thread, PerformsQueuedBeforeStartRunOnceStarted) {
    // Made without starting it. Its performs wait and run in order once start() is called.
    auto t = pf::make<Thread>("late.start");
    std::atomic<int> n{0};
    t->perform([&] { ++n; });
    t->perform([&] { ++n; });
    EXPECT_FALSE(t->isRunning());
    t->start();
    t->performAndWait([] {});
    EXPECT_EQ(n, 2);
}

TEST(Thread, DroppingTheLastRefOnTheThreadItselfIsSafe) {
    auto t = Thread::start("self.drop");
    std::weak_ptr<Thread> weak = t;
    std::atomic<bool> done{false};
    // The last Ref goes away inside a perform on that very thread.
    t->perform([t, &done]() mutable {
        t.reset();
        done = true;
    });
    t.reset();
    EXPECT_TRUE(pftest::runUntil([&] { return done.load() && weak.expired(); }));
}
