/*
 * Tests pf::Clock, the process-wide time source, and ManualClockFixture, which swaps in a manual
 * clock for the length of a scope. Under the manual clock, time moves only through advance.
 * advance fires due timers in fire-date order, with the clock showing each timer's own fire date
 * while it runs. It also wakes other run loops so that their timers fire on their own threads. set
 * moves wall time only, leaving monotonic time and timer schedules where they were.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Thread.h"
#include "pf/runtime/Timer.h"
#include "support/runtime/ManualClockFixture.h"

using pf::Clock;
using pf::Date;
using pf::Timer;

TEST(Clock, RealClockIsInstalledByDefaultAndMonotonic) {
    EXPECT_FALSE(Clock::current().isManual());
    double a = Clock::current().monotonic();
    double b = Clock::current().monotonic();
    EXPECT_LE(a, b);
    // A sanity bound on the real wall clock: seconds since 1970 must exceed 1.6e9.
    EXPECT_GT(Clock::current().now().secondsSince1970, 1.6e9);
}

TEST(Clock, FixtureInstallsManualClockAndPutsTheRealOneBack) {
    {
        pftest::ManualClockFixture clock(Date(1000.0));
        EXPECT_TRUE(Clock::current().isManual());
        EXPECT_EQ(Clock::current().now(), Date(1000.0));
        clock.advance(2.5);
        EXPECT_EQ(Clock::current().now(), Date(1002.5));
        // Under the manual clock, monotonic time starts equal to the wall date, so both read
        // 1002.5 here.
        EXPECT_EQ(Clock::current().monotonic(), 1002.5);
        clock.advance(-5);  // time never runs backwards through advance
        EXPECT_EQ(Clock::current().now(), Date(1002.5));
    }
    // Leaving the fixture's scope puts the real clock back.
    EXPECT_FALSE(Clock::current().isManual());
}

TEST(Clock, AdvanceFiresDueTimersInFireDateOrderEachSeeingItsFireDate) {
    pftest::ManualClockFixture clock;
    const Date start = clock.now();
    std::vector<std::pair<int, double>> fired;  // (timer, now - start)
    auto record = [&](int id) {
        // Each callback records the clock as it stands during its call, so the pairs show both the
        // firing order and that now equals the timer's own fire date, not the end of the advance.
        return [&fired, id, start](Timer&) { fired.emplace_back(id, Clock::current().now().timeIntervalSince(start)); };
    };
    // Scheduled out of order; one at the same date as another fires after it (scheduling order).
    auto t3 = Timer::scheduled(3.0, false, record(3));
    auto t1 = Timer::scheduled(1.0, false, record(1));
    auto t2 = Timer::scheduled(2.0, false, record(2));
    auto t2b = Timer::scheduled(2.0, false, record(22));
    auto t9 = Timer::scheduled(9.0, false, record(9));

    // 0.5 is before every fire date, so nothing fires yet.
    clock.advance(0.5);
    EXPECT_TRUE(fired.empty());
    clock.advance(2.5);  // to 3.0: 1, 2, 22 and 3 become due
    const std::vector<std::pair<int, double>> expected = {{1, 1.0}, {2, 2.0}, {22, 2.0}, {3, 3.0}};
    EXPECT_EQ(fired, expected);
    EXPECT_EQ(clock.now(), start.byAdding(3.0));
    // t9's fire date of 9.0 lies beyond the 3.0 reached, so it stays scheduled and valid.
    EXPECT_TRUE(t9->isValid());
}

TEST(Clock, TimersScheduledByACallbackInsideTheSpanFireInTheSameAdvance) {
    pftest::ManualClockFixture clock;
    const Date start = clock.now();
    std::vector<double> at;
    std::function<void(Timer&)> chain = [&](Timer&) {
        at.push_back(Clock::current().now().timeIntervalSince(start));
        // Each callback reschedules itself 1.5 later until four entries exist, giving fire dates
        // 1.0, 2.5, 4.0 and 5.5.
        if (at.size() < 4) Timer::scheduled(1.5, false, chain);
    };
    Timer::scheduled(1.0, false, chain);
    clock.advance(5.0);  // 1.0, 2.5, 4.0; the fourth (5.5) is not yet due
    EXPECT_EQ(at, (std::vector<double>{1.0, 2.5, 4.0}));
    // Moving from 5.0 to 5.5 reaches the fourth fire date.
    clock.advance(0.5);
    EXPECT_EQ(at.size(), 4u);
}

TEST(Clock, AdvanceWakesOtherLoopsWhichFireTheirOwnTimers) {
    pftest::ManualClockFixture clock;
    auto worker = pf::Thread::start("clock.worker");
    std::atomic<int> fired{0};
    std::atomic<bool> onWorker{false};
    // performAndWait ensures the timer sits on the worker's loop before the clock moves.
    worker->performAndWait([&] {
        Timer::scheduled(5.0, false, [&](Timer&) {
            onWorker = worker->isCurrent();
            ++fired;
        });
    });
    clock.advance(4.0);
    // Nothing is due on the worker: give it a real chance to (wrongly) fire.
    worker->performAndWait([] {});
    EXPECT_EQ(fired, 0);
    clock.advance(1.0);
    // The timer fires on the worker thread, so the main thread polls until the count changes.
    EXPECT_TRUE(pftest::runUntil([&] { return fired == 1; }));
    EXPECT_TRUE(onWorker);
    worker->cancel();
    worker->join();
}

TEST(Clock, SetChangesWallTimeOnlyAndLeavesTimersWhereTheyAre) {
    pftest::ManualClockFixture clock(Date(5000.0));
    int fired = 0;
    auto t = Timer::scheduled(10.0, false, [&](Timer&) { ++fired; });
    // Wall time goes back by 1000 while monotonic time stays at 5000. The fire date is reported in
    // wall time: 4000 + 10.
    clock->set(Date(4000.0));  // the user set the device's clock back
    EXPECT_EQ(clock.now(), Date(4000.0));
    EXPECT_EQ(clock->monotonic(), 5000.0);
    EXPECT_EQ(t->fireDate(), Date(4010.0));
    // Nine seconds bring monotonic time to 5009, one short of the timer's 5010.
    clock.advance(9.0);
    EXPECT_EQ(fired, 0);
    clock.advance(1.0);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(clock.now(), Date(4010.0));
}
