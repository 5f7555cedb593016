/*
 * Tests timers and delayed performs against a manual clock. Each clock.advance runs the timers due
 * on the current loop, so the expectations can follow it directly. Repeating timers keep their
 * schedule, a distant-future fire date pauses them, and invalidation is final. Action timers and
 * delayed performs do not keep their targets alive. A delayed perform belongs to the loop of the
 * thread that asked for it, and cancelPreviousPerformRequests reaches only that loop's requests,
 * either by target or by target and key.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

#include "pf/runtime/Action.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Thread.h"
#include "pf/runtime/Timer.h"
#include "support/runtime/ManualClockFixture.h"

using pf::Clock;
using pf::Date;
using pf::Timer;

namespace {

struct Ticker : pf::Object {
    int ticks = 0;
    pf::Ref<Timer> lastTimer;
    void tick(pf::Ref<Timer> t) {
        ++ticks;
        lastTimer = t;
    }
    void ping() { ++ticks; }
};

}  // namespace

// Gives each test the manual clock as clock.
class TimerTest : public pftest::ManualClockTest {};

TEST_F(TimerTest, RepeatingTimerKeepsItsIntervalAndTheLoopKeepsItAlive) {
    const Date start = clock.now();
    std::vector<double> at;
    std::weak_ptr<Timer> weak;
    {
        auto t =
            Timer::scheduled(2.0, true, [&](Timer&) { at.push_back(Clock::current().now().timeIntervalSince(start)); });
        weak = t;
        EXPECT_EQ(t->fireDate(), start.byAdding(2.0));
        EXPECT_DOUBLE_EQ(t->timeInterval(), 2.0);
    }  // no Ref kept by the test
    clock.advance(7.0);
    EXPECT_EQ(at, (std::vector<double>{2.0, 4.0, 6.0}));
    auto t = weak.lock();
    ASSERT_TRUE(t);
    EXPECT_EQ(t->fireDate(), start.byAdding(8.0));
    // Invalidating makes the loop let go, so dropping the last local Ref destroys the timer.
    t->invalidate();
    t.reset();
    EXPECT_TRUE(weak.expired());  // the loop let go
}

TEST_F(TimerTest, PausedTimerDoesNotFireUntilGivenADateAgain) {
    int fired = 0;
    auto t = Timer::scheduled(1.0, true, [&](Timer&) { ++fired; });
    t->setFireDate(Date::distantFuture());
    EXPECT_EQ(t->fireDate(), Date::distantFuture());
    // With a distant-future date, the loop has no next fire date and nothing to wake up for.
    EXPECT_FALSE(pf::RunLoop::current().nextFireDate().has_value());
    clock.advance(10.0);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(t->isValid());
    t->setFireDate(clock.now().byAdding(0.5));
    clock.advance(0.5);
    EXPECT_EQ(fired, 1);
    // The new date was now + 0.5, and the next firing comes one full interval after it.
    clock.advance(1.0);  // and it keeps its interval from the new date
    EXPECT_EQ(fired, 2);
    t->invalidate();
}

TEST_F(TimerTest, InvalidatedTimerNeverFiresAgainNotEvenWhenGivenADate) {
    int fired = 0;
    auto t = Timer::scheduled(1.0, true, [&](Timer& self) {
        // Invalidating itself on the second firing stops the rest of the five-second advance from
        // firing it.
        if (++fired == 2) self.invalidate();  // from inside its own callback
    });
    clock.advance(5.0);
    EXPECT_EQ(fired, 2);
    EXPECT_FALSE(t->isValid());
    t->setFireDate(clock.now().byAdding(1));
    clock.advance(5.0);
    // Neither a new fire date nor an explicit fire() revives an invalid timer, so fired stays at
    // 2.
    t->fire();
    EXPECT_EQ(fired, 2);
}

TEST_F(TimerTest, OneShotTimerFiresOnceThenIsInvalidUnlessItsCallbackRearmsIt) {
    int fired = 0;
    auto once = Timer::scheduled(1.0, false, [&](Timer&) { ++fired; });
    int rearmed = 0;
    // twice fires at 1 and rearms itself for 4, then fires at 4 without rearming. After that it is
    // invalid, just like once.
    auto twice = Timer::scheduled(1.0, false, [&](Timer& self) {
        if (++rearmed < 2) self.setFireDate(Clock::current().now().byAdding(3.0));
    });
    clock.advance(10.0);
    EXPECT_EQ(fired, 1);
    EXPECT_FALSE(once->isValid());
    EXPECT_EQ(rearmed, 2);
    EXPECT_FALSE(twice->isValid());
}

TEST_F(TimerTest, ActionTimerCallsItsTargetWithTheTimerAndStopsWhenTheTargetIsGone) {
    auto ticker = pf::make<Ticker>();
    // tick receives the firing timer, which is checked by comparing lastTimer with t.
    auto t = Timer::scheduled(1.0, true, pf::Action(ticker, &Ticker::tick));
    clock.advance(2.0);
    EXPECT_EQ(ticker->ticks, 2);
    EXPECT_EQ(ticker->lastTimer, t);
    ticker->lastTimer.reset();
    std::weak_ptr<Ticker> gone = ticker;
    ticker.reset();
    EXPECT_TRUE(gone.expired());  // the timer does not keep its target alive
    clock.advance(2.0);           // and firing without it is harmless
    t->invalidate();
}

TEST_F(TimerTest, FireDateSetFromAnotherThreadIsSeenByTheLoop) {
    int fired = 0;
    auto t = Timer::scheduled(100.0, false, [&](Timer&) { ++fired; });
    // A date set from another thread takes effect on the loop's next advance, long before the
    // original 100.
    std::thread([&] { t->setFireDate(Clock::current().now().byAdding(1.0)); }).join();
    clock.advance(1.0);
    EXPECT_EQ(fired, 1);
}

TEST_F(TimerTest, TimerOnARealClockFiresAfterItsIntervalWithoutSleeping) {
    pf::Clock::install(nullptr);  // this one test runs on real time, briefly
    bool fired = false;
    // On real time, the 1 ms timer must fire through runUntil's blocking wait before the 30
    // time-out.
    auto t = Timer::scheduled(0.001, false, [&](Timer&) { fired = true; });
    EXPECT_TRUE(pf::RunLoop::current().runUntil([&] { return fired; }, 30));
}

TEST_F(TimerTest, DelayedPerformRunsOnceWhenDue) {
    auto target = pf::make<Ticker>();
    int ran = 0;
    pf::performAfterDelay(
        target, [&] { ++ran; }, 0.3);
    // It has not run at 0.29 and runs at 0.30, when the clock reaches the delay exactly. It runs
    // only once.
    clock.advance(0.29);
    EXPECT_EQ(ran, 0);
    clock.advance(0.01);
    EXPECT_EQ(ran, 1);
    clock.advance(10);
    EXPECT_EQ(ran, 1);
}

TEST_F(TimerTest, CancelledDelayedPerformNeverRuns) {
    auto a = pf::make<Ticker>();
    auto b = pf::make<Ticker>();
    std::vector<std::string> ran;
    pf::performAfterDelay(
        a, [&] { ran.push_back("a1"); }, 1.0);
    pf::performAfterDelay(
        a, [&] { ran.push_back("a2"); }, 2.0);
    pf::performAfterDelay(
        b, [&] { ran.push_back("b"); }, 1.0);
    clock.advance(0.5);
    // At 0.5 nothing has run yet. Cancelling by a drops both of a's requests and leaves b's.
    pf::cancelPreviousPerformRequests(a);
    clock.advance(5.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"b"}));
}

TEST_F(TimerTest, CancelByKeyLeavesTheTargetsOtherRequests) {
    auto a = pf::make<Ticker>();
    std::vector<std::string> ran;
    pf::performAfterDelay(
        a, [&] { ran.push_back("hide"); }, 1.0, "hide");
    pf::performAfterDelay(
        a, [&] { ran.push_back("save"); }, 1.0, "save");
    // The key limits cancellation to the "hide" request, so "save" still runs.
    pf::cancelPreviousPerformRequests(a, "hide");
    clock.advance(1.0);
    EXPECT_EQ(ran, (std::vector<std::string>{"save"}));
}

TEST_F(TimerTest, DelayedPerformOfAGoneTargetDoesNotRun) {
    auto a = pf::make<Ticker>();
    bool ran = false;
    pf::performAfterDelay(
        a, [&] { ran = true; }, 1.0);
    // Neither the closure request nor the Action request runs once a is gone.
    pf::performAfterDelay(pf::Action(a, &Ticker::ping), 1.0);
    a.reset();
    clock.advance(2.0);
    EXPECT_FALSE(ran);
}

TEST_F(TimerTest, DelayedActionPerformIsCancelledThroughItsTarget) {
    auto a = pf::make<Ticker>();
    pf::performAfterDelay(pf::Action(a, &Ticker::ping), 1.0);
    pf::performAfterDelay(pf::Action(a, &Ticker::ping), 3.0);
    clock.advance(1.0);
    EXPECT_EQ(a->ticks, 1);
    // The first request has already fired. Cancelling drops the one due at 3.0, so requests made
    // through an Action are cancelled by their target too.
    pf::cancelPreviousPerformRequests(a);
    clock.advance(5.0);
    EXPECT_EQ(a->ticks, 1);
}

TEST_F(TimerTest, TimerScheduledFromMainOnAWorkersLoopFiresOnTheWorker) {
    auto worker = pf::Thread::start("timer.worker");
    std::atomic<bool> fired{false}, onWorker{false};
    // The last argument chooses the loop. The timer is created on main but fires on the worker
    // once the clock passes 2.0.
    auto t = Timer::scheduled(
        2.0, false,
        [&](Timer&) {
            onWorker = worker->isCurrent();
            fired = true;
        },
        worker->runLoop());
    clock.advance(2.0);
    EXPECT_TRUE(pftest::runUntil([&] { return fired.load(); }));
    EXPECT_TRUE(onWorker);
}

TEST_F(TimerTest, DelayedPerformsBelongToTheRunLoopOfTheThreadThatAsked) {
    auto worker = pf::Thread::start("delay.worker");
    auto target = pf::make<Ticker>();
    std::atomic<int> ran{0};
    worker->performAndWait([&] {
        pf::performAfterDelay(
            target, [&] { ++ran; }, 1.0);
    });
    // The request belongs to the worker's loop, so cancelling it here leaves it in place, and it
    // runs once.
    pf::cancelPreviousPerformRequests(target);  // on main: not main's request, so nothing to cancel
    clock.advance(1.0);
    EXPECT_TRUE(pftest::runUntil([&] { return ran == 1; }));

    worker->performAndWait([&] {
        pf::performAfterDelay(
            target, [&] { ++ran; }, 1.0);
        // Scheduled and cancelled on the worker, this request never runs, so ran stays at 1.
        pf::cancelPreviousPerformRequests(target);
    });
    clock.advance(5.0);
    worker->performAndWait([] {});  // two turns: the one woken by advance() has fired its timers
    worker->performAndWait([] {});
    EXPECT_EQ(ran, 1);
}
