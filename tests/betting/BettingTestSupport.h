// What the betting screen tests share: a router that records what the screens open, the signed-in
// demo users of the portal, and the time zone pinned (day keys are local days).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "pf/foundation/DateFormat.h"
#include "support/screens/Hud.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"

namespace bettest {

using pftest::hudText;
using pftest::RecordingRouter;

// The portal fixture with the time zone pinned and a recording router installed.
class BettingScreenTest : public pftest::ScreenTest {
protected:
    explicit BettingScreenTest(pftest::ScreenServer server = pftest::ScreenServer::Portal) : ScreenTest(server) {}
    void SetUp() override {
        pf::DateFormat::setDefaultTimeZone("Asia/Shanghai");
        ScreenTest::SetUp();
    }
    void TearDown() override {
        ScreenTest::TearDown();
        pf::DateFormat::setDefaultTimeZone("");
    }
    // Signs in 云中漫步 (1200 points) or 小梅同学 (15 points).
    void signInYunzhong() { ASSERT_TRUE(pftest::signIn(0, "yunzhong", "k5demo123")); }
    void signInXiaomei() { ASSERT_TRUE(pftest::signIn(0, "xiaomei", "k5demo456")); }
    size_t requests(const std::string& apiPath) {
        size_t n = 0;
        for (const auto& r : portal().get().requestLog())
            if (r.apiPath == apiPath) ++n;
        return n;
    }
    std::shared_ptr<RecordingRouter> router = std::make_shared<RecordingRouter>();
    ScreenServices::Replacement routing{{.router = router}};
};

}  // namespace bettest
