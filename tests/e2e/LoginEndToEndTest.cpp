// Sign-ins through the application's login engine against the local portal: the device key is
// fetched and the login body enciphered by the client, deciphered and checked by the portal, and
// the portal's user becomes the current user. Nothing on either side is scripted.
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "api/ApiServices.h"
#include "api/DeviceInitIdRefetcher.h"
#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "pf/runtime/RunLoop.h"
#include "support/api/SessionAsFound.h"
#include "support/base/SettingsAsFound.h"
#include "support/base/ServiceAddress.h"
#include "support/portal/RunningPortal.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

class Delegate : public pf::Object, public LoginEngineDelegate {
public:
    void loginDidSuccess() override { events.push_back("success"); }
    void loginDidFail(const pf::Error& error) override { events.push_back("fail " + std::to_string(error.code())); }
    void loginNeedsRegister() override { events.push_back("register"); }
    void loginNeedsChangeNickname() override { events.push_back("nickname"); }
    std::vector<std::string> events;
};

class LoginEndToEnd : public ::testing::Test {
    // The key pairs and accounts the logins made go with them, in the session and as stored.
    const pftest::SettingsAsFound settings_;
    const pftest::SessionAsFound session_;

protected:
    void SetUp() override {
        api_.pointServiceAt("APIBaseURL", portal->baseUrl());
        DeviceInitIdRefetcher::sharedInstance();
    }
    void TearDown() override { api_.restore(); }
    pftest::ScopedConfiguration api_;

    // Starts a login and runs the main loop until the delegate has heard the outcome.
    std::string login(uint32_t type, const std::string& username, const std::string& password) {
        size_t heard = delegate->events.size();
        engine->reset();
        engine->setDelegate(delegate);
        auto model = LoginModel::modelWithType(type);
        model->setUsername(username);
        model->setPassword(password);
        engine->setLoginModel(model);
        engine->asyncLogin();
        bool done = pf::RunLoop::main().runUntil([&] { return delegate->events.size() > heard; }, 20.0);
        return done ? delegate->events.back() : "no answer";
    }

    // The calls the portal answered, as "path resCode".
    std::vector<std::string> exchanges() {
        std::vector<std::string> out;
        for (const auto& r : portal->requestLog()) out.push_back(r.apiPath + " " + std::to_string(r.resCode));
        return out;
    }

    pftest::ManualClockFixture clock;
    pftest::RunningPortal portal;
    pf::Ref<LoginEngine> engine = pf::make<LoginEngine>();
    pf::Ref<Delegate> delegate = pf::make<Delegate>();
};

}  // namespace

TEST_F(LoginEndToEnd, GuestSignsInWithAFreshDeviceKey) {
    ASSERT_EQ(login(5, "", ""), "success");
    EXPECT_EQ(exchanges(), (std::vector<std::string>{"/login/id_key_get.json 0", "/login/login.json 0"}));

    RunInfo& info = ApiServices::currentRunInfo();
    ASSERT_TRUE(info.user());
    EXPECT_TRUE(info.isGuestUser());
    EXPECT_EQ(info.user()->loginType(), 5);
    EXPECT_EQ(info.user()->userId(), portal->requestLog().back().userId);
    EXPECT_FALSE(info.user()->userId().empty());
    EXPECT_FALSE(info.deviceInitId().empty());
    EXPECT_EQ(info.deviceInitId(), portal->requestLog().back().params["initId"].stringValue());

    // The same device signs in as the same guest.
    std::string guest = info.user()->userId();
    ASSERT_EQ(login(5, "", ""), "success");
    EXPECT_EQ(info.user()->userId(), guest);
    EXPECT_EQ(exchanges().size(), 3u);  // the stored key pair is used again
}

TEST_F(LoginEndToEnd, SeededPassportUserSignsIn) {
    ASSERT_EQ(login(0, "yunzhong", "wrong"), "fail 104");
    EXPECT_FALSE(ApiServices::currentRunInfo().isLogined());

    ASSERT_EQ(login(0, "yunzhong", "k5demo123"), "success");
    RunInfo& info = ApiServices::currentRunInfo();
    ASSERT_TRUE(info.user());
    EXPECT_FALSE(info.isGuestUser());
    EXPECT_EQ(info.user()->userId(), "10001");
    EXPECT_EQ(info.user()->nickname(), "云中漫步");
    EXPECT_EQ(info.user()->city(), "深圳");
    EXPECT_EQ(info.user()->avatar(), portal->origin() + "/static/avatars/a1.png");
    auto users = info.users();
    ASSERT_TRUE(users);
    ASSERT_EQ(users->size(), 1u);
    EXPECT_EQ(users->at(0)->username(), "yunzhong");
    EXPECT_EQ(portal->requestLog().back().userId, "10001");

    // The portal forgets every device key: the next login is answered 14, the engine fetches a new
    // pair and sends the login again without the delegate hearing of it.
    portal->forgetDeviceKeys();
    ASSERT_EQ(login(0, "xiaomei", "k5demo456"), "success");
    EXPECT_EQ(info.user()->userId(), "10002");
    auto log = exchanges();
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ((std::vector<std::string>(log.end() - 3, log.end())),
              (std::vector<std::string>{"/login/login.json 14", "/login/id_key_get.json 0", "/login/login.json 0"}));
}
