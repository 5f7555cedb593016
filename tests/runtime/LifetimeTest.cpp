#include "pf/runtime/Lifetime.h"

#include <gtest/gtest.h>

#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Thread.h"
#include "pf/runtime/Timer.h"
#include "support/runtime/Idle.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

// An owner in the shape every screen and manager has: what it starts goes into its lifetime.
class Owner : public pf::Object {
public:
    explicit Owner(int* calls) : calls_(calls) {}

    void startEverything() {
        pf::Weak<Owner> weak = weakSelf<Owner>();
        lifetime.add(pf::Timer::scheduled(1.0, true, [this](pf::Timer&) { ++*calls_; }));
        lifetime.observe("LifetimeTestNotification", {}, [this](const pf::Notification&) { ++*calls_; });
        lifetime.observe(pf::Action(self<Owner>(), &Owner::onNotification), "LifetimeTestNotification");
        lifetime.performAfterDelay(0.5, [this] { ++*calls_; });
        tracked = lifetime.track(pf::Action::withoutTarget([this] { ++*calls_; }));
    }
    void onNotification() { ++*calls_; }

    pf::Action tracked;
    pf::Lifetime lifetime;

private:
    int* calls_;
};

struct Outstanding {
    pftest::ManualClockFixture clock;
    int calls = 0;

    // Fires and posts everything the owner started, as if it were still there.
    void provoke(const pf::Action& tracked) {
        pf::NotificationCenter::defaultCenter().post("LifetimeTestNotification");
        tracked();
        pftest::fastForwardBy(5.0);
    }
};

TEST(Lifetime, NothingCallsBackOnceTheOwnerIsDestroyed) {
    Outstanding t;
    const size_t timersBefore = pf::RunLoop::main().timers().size();
    auto owner = pf::make<Owner>(&t.calls);
    owner->startEverything();
    pf::Action tracked = owner->tracked;
    size_t observersBefore = pf::NotificationCenter::defaultCenter().observerCount();
    owner.reset();
    t.provoke(tracked);
    EXPECT_EQ(t.calls, 0);
    EXPECT_LT(pf::NotificationCenter::defaultCenter().observerCount(), observersBefore);
    EXPECT_EQ(pf::RunLoop::main().timers().size(), timersBefore);
}

TEST(Lifetime, ClearStopsEverythingWhileTheOwnerLives) {
    Outstanding t;
    auto owner = pf::make<Owner>(&t.calls);
    owner->startEverything();
    owner->lifetime.clear();
    EXPECT_TRUE(owner->lifetime.empty());
    t.provoke(owner->tracked);
    EXPECT_EQ(t.calls, 0);
    EXPECT_TRUE(owner->tracked.isDetached());
}

TEST(Lifetime, WithoutClearEverythingStillCalls) {
    // The control case for the two above: each thing the owner started does call it.
    Outstanding t;
    auto owner = pf::make<Owner>(&t.calls);
    owner->startEverything();
    t.provoke(owner->tracked);
    // Two observers and the tracked action once each, the delayed call once, the 1 s timer five times.
    EXPECT_EQ(t.calls, 2 + 1 + 1 + 5);
}

TEST(Lifetime, UsableAgainAfterClear) {
    pftest::ManualClockFixture clock;
    pf::Lifetime lifetime;
    int fired = 0;
    lifetime.performAfterDelay(1.0, [&] { ++fired; });
    lifetime.clear();
    lifetime.performAfterDelay(1.0, [&] { ++fired; });
    pftest::fastForwardBy(2.0);
    EXPECT_EQ(fired, 1);
}

TEST(Lifetime, LetsGoOfWhatEndedByItself) {
    pftest::ManualClockFixture clock;
    pf::Lifetime lifetime;
    for (int i = 0; i < 10; ++i) {
        lifetime.performAfterDelay(0.1, [] {});
        pftest::fastForwardBy(0.2);
    }
    // Each delayed call had fired before the next was added: only the last is still held.
    EXPECT_EQ(lifetime.size(), 1u);
}

TEST(Lifetime, RemoveLeavesTheThingRunning) {
    pftest::ManualClockFixture clock;
    pf::Lifetime lifetime;
    int fired = 0;
    auto timer = lifetime.performAfterDelay(1.0, [&] { ++fired; });
    lifetime.remove(timer);
    lifetime.clear();
    pftest::fastForwardBy(1.0);
    EXPECT_EQ(fired, 1);
}

TEST(Lifetime, ClearStopsATimerOfAnotherThread) {
    pftest::ManualClockFixture clock;
    auto worker = pf::Thread::start("lifetime.worker");
    pf::Lifetime lifetime;
    std::atomic<int> fired{0};
    worker->performAndWait([&] { lifetime.add(pf::Timer::scheduled(1.0, true, [&](pf::Timer&) { ++fired; })); });
    pftest::fastForwardBy(2.0);
    EXPECT_EQ(fired.load(), 2);
    lifetime.clear();
    pftest::fastForwardBy(3.0);
    EXPECT_EQ(fired.load(), 2);
    worker->cancel();
    worker->join();
}

}  // namespace
