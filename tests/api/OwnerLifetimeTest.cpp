// The guarantee every owner relies on: what it started and put into its lifetime (a request of
// the hub, a timer, an observer, a delayed call) never calls it once it is gone or cleared.
#include "ZVKits/ZVTask/ZVRunningTasks.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/ApiNotifications.h"
#include "api/DataEngine.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Timer.h"
#include "support/api/ApiServerFixture.h"
#include "support/runtime/Idle.h"

using namespace apitest;

namespace {

class Owner : public pf::Object {
public:
    explicit Owner(int* calls) : calls_(calls) {}

    void start(DataEngine& hub) {
        lifetime.add(hub.requestInfoWithId("42", pf::Action(self<Owner>(), &Owner::onResult), pf::Value()));
        lifetime.add(pf::Timer::scheduled(1.0, true, [this](pf::Timer&) { ++*calls_; }));
        lifetime.observe(kNotificationOfUnreadInfoCount, {}, [this](const pf::Notification&) { ++*calls_; });
        lifetime.performAfterDelay(0.5, [this] { ++*calls_; });
    }
    void onResult(pf::Ref<ZVTaskResult>, pf::Value) { ++*calls_; }

    pf::Lifetime lifetime;

private:
    int* calls_;
};

class OwnerLifetimeTest : public ApiServerTest {
protected:
    void SetUp() override {
        ApiServerTest::SetUp();
        hub = DataEngine::create();
        // A reply slow enough to be outstanding when the owner goes.
        server.respond("/info/getInfoDetail.json",
                       {.body = R"({"resCode":0,"data":{}})", .contentType = "application/json", .delay = 1.0});
    }
    // Everything the owner started gets its chance to call.
    void provoke() {
        pf::NotificationCenter::defaultCenter().post(kNotificationOfUnreadInfoCount);
        pftest::fastForwardBy(3.0);
    }
    pf::Ref<DataEngine> hub;
    int calls = 0;
};

TEST_F(OwnerLifetimeTest, NothingCallsAnOwnerDestroyedWithEverythingOutstanding) {
    auto owner = pf::make<Owner>(&calls);
    owner->start(*hub);
    owner.reset();
    provoke();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ZVRunningTasks::sharedInstance().count(), 0u);  // the request was cancelled
}

TEST_F(OwnerLifetimeTest, NothingCallsAClearedOwner) {
    auto owner = pf::make<Owner>(&calls);
    owner->start(*hub);
    owner->lifetime.clear();
    provoke();
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ZVRunningTasks::sharedInstance().count(), 0u);
}

TEST_F(OwnerLifetimeTest, AnOwnerThatStaysHearsEverything) {
    auto owner = pf::make<Owner>(&calls);
    owner->start(*hub);
    provoke();
    // The reply, the observer, the delayed call and the 1 s timer three times.
    EXPECT_EQ(calls, 1 + 1 + 1 + 3);
}

}  // namespace
