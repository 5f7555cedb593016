/*
 * Tests push registration through JovaActionOnLoginManager and RegisterPushDeviceTask against a
 * scripted server. RecordingServices takes the manager's account-change services and logs each
 * call as a string, so a test can compare the whole sequence. SetUp installs it and scripts a 200
 * answer for both register and unregister. change() sets the run info's user before telling the
 * manager, and waitRequests() waits for n requests and settles before reading them. The tests
 * cover the query's order and escaping, the platform choice, moving the registration between
 * accounts, a missing or late token, the SNS token hand-over and the login notification.
 */
#include "AppTestSupport.h"
#include "api/ApiNotifications.h"

#include <optional>
#include <set>

#include "api/ApiServices.h"
#include "pf/runtime/NotificationCenter.h"

#include "api/IdentifierAddition.h"
#include "api/RunInfo.h"
#include "app/JovaActionOnLoginManager.h"
#include "app/RegisterPushDeviceTask.h"
#include "config/BuildInfo.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Device.h"
#include "model/JVUser.h"
#include "support/base/Installed.h"

namespace {

// Records calls in order. isSharePlatformAuthorized answers from the authorized set, which a test
// fills.
class RecordingServices : public AccountChangeServices {
public:
    void scopeShareLibraryToUser(const std::optional<std::string>& userId) override {
        // A nullopt id is logged as "nil", so "scope:nil" marks a sign-out.
        calls.push_back("scope:" + userId.value_or("nil"));
    }
    bool isSharePlatformAuthorized(int32_t platformId) override { return authorized.count(platformId) > 0; }
    void handAccessTokenToSharePlatform(int32_t platformId, const std::string& text) override {
        calls.push_back("token:" + std::to_string(platformId) + ":" + text);
    }
    void startSNSAccountSync() override { calls.push_back("sync"); }
    void refreshUnreadCounts(bool inBetsCenter) override { calls.push_back(inBetsCenter ? "unread+bets" : "unread"); }
    void resetPrivateMessageStore() override { calls.push_back("messages"); }
    std::set<int32_t> authorized;
    std::vector<std::string> calls;
};

// By default this is a plain login. The SNS test passes the username as the SNS uid and the
// password as the access token.
pf::Ref<JVUser> user(const std::string& id, int32_t loginType = 0, const std::string& username = "name",
                     const std::string& password = "secret") {
    auto u = pf::make<JVUser>();
    u->setUserId(id);
    u->setLoginType(loginType);
    u->setUsername(username);
    u->setPassword(password);
    return u;
}

class PushRegistrationTest : public apptest::ServiceTest {
protected:
    void SetUp() override {
        ServiceTest::SetUp();
        // Installed while the test runs. TearDown resets it before the base class tears down.
        services_.emplace(&JovaActionOnLoginManager::setServices, &JovaActionOnLoginManager::services, services);
        server.respond("/pns/service/register", apptest_json("{\"resCode\":200}"));
        server.respond("/pns/service/unregister", apptest_json("{\"resCode\":200}"));
    }
    void TearDown() override {
        services_.reset();
        ServiceTest::TearDown();
    }
    static pftest::ScriptedResponse apptest_json(const std::string& body) {
        return {.body = body, .contentType = "application/json"};
    }
    // Signs `u` in (nullptr: nobody) and tells the manager.
    void change(pf::Ref<JVUser> u) {
        ApiServices::currentRunInfo().setUser(u);
        manager->accountDidChange();
    }
    // Settles after the wait, so work that follows the requests has finished before they are read.
    std::vector<pftest::RecordedRequest> waitRequests(size_t n) {
        server.waitForRequests(n);
        settle();
        return server.requests();
    }

    std::shared_ptr<RecordingServices> services = std::make_shared<RecordingServices>();
    // Each test gets its own manager, so lastUserId starts empty.
    pf::Ref<JovaActionOnLoginManager> manager = JovaActionOnLoginManager::create();

private:
    std::optional<pftest::Installed> services_;
};

// The register query must keep this exact order: pgv is the user id, uid the device token and
// screenPix 320/screen height. Only the part up to osVersion= is compared, because the OS
// version's value follows it.
TEST_F(PushRegistrationTest, RegisterQueryInItsOrder) {
    std::string url = RegisterPushDeviceTask::requestURL(std::string("1001"), "abcdef0123", false);
    std::string query = url.substr(url.find('?') + 1);
    std::string expected = "uid=abcdef0123&productId=6&version=" + pf::Bundle::main().bundleVersion() +
                           "&os=ios&platform=iphone&screenPix=320/" +
                           std::to_string(int(pf::Device::current().screenHeight())) +
                           "&deviceId=&newDeviceId=" + IdentifierAddition::uniqueGlobalDeviceIdentifier() +
                           "&thirdparty=" + BuildInfo::getAppChannelString() + "&pgv=1001&protocol=1.2.0&osVersion=";
    EXPECT_EQ(query.substr(0, expected.size()), expected);
    EXPECT_EQ(url.substr(0, url.find('?')), server.baseUrl() + "/pns/service/register");

    // With no user, pgv is "anonymous".
    EXPECT_NE(RegisterPushDeviceTask::requestURL(std::nullopt, "t", false).find("&pgv=anonymous&"), std::string::npos);
    // Unregister carries only uid, productId and version, nothing about the user.
    std::string unregister = RegisterPushDeviceTask::requestURL(std::string("1001"), "t", true);
    EXPECT_EQ(unregister, server.baseUrl() + "/pns/service/unregister?uid=t&productId=6&version=" +
                              pf::Bundle::main().bundleVersion());
    // Outside values cannot add query parts of their own.
    EXPECT_EQ(RegisterPushDeviceTask::requestURL(std::string("1&pgv=x"), "t", false).find("&pgv=x"), std::string::npos);
}

// "ipad" only when family 2 is listed and either it is the only family or pad is true. No
// families, or family 1 alone, give "iphone".
TEST(PushPlatform, FromDeviceFamilies) {
    const struct {
        pf::Value families;
        bool pad;
        const char* platform;
    } cases[] = {
        {pf::Value(), true, "iphone"},
        {pf::Value(pf::Array{}), true, "iphone"},
        {pf::Value(pf::Array{1}), true, "iphone"},
        {pf::Value(pf::Array{2}), false, "ipad"},
        {pf::Value(pf::Array{1, 2}), true, "ipad"},
        {pf::Value(pf::Array{1, 2}), false, "iphone"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RegisterPushDeviceTask::platformForDeviceFamilies(c.families, c.pad), c.platform) << c.platform;
}

TEST_F(PushRegistrationTest, SwitchingAccountsMovesTheRegistration) {
    // The token is stored before the first login, so that login registers at once.
    JovaActionOnLoginManager::setPushDeviceToken("a1b2c3");
    EXPECT_EQ(JovaActionOnLoginManager::pushDeviceToken(), "a1b2c3");

    change(user("A"));
    auto requests = waitRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/pns/service/register");
    EXPECT_EQ(requests[0].param("pgv"), "A");
    EXPECT_EQ(requests[0].param("uid"), "a1b2c3");

    change(user("A"));  // the same id again does nothing
    server.clearRequests();
    // Switching from A to B unregisters the old token and registers B. The two may arrive in
    // either order, so the paths are compared as a set.
    change(user("B"));
    requests = waitRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    std::set<std::string> paths{requests[0].path, requests[1].path};
    EXPECT_EQ(paths, (std::set<std::string>{"/pns/service/unregister", "/pns/service/register"}));
    for (const auto& r : requests) {
        if (r.path == "/pns/service/unregister") {
            EXPECT_EQ(r.query, "uid=a1b2c3&productId=6&version=" + pf::Bundle::main().bundleVersion());
        } else {
            EXPECT_EQ(r.param("pgv"), "B");
        }
    }
    EXPECT_EQ(manager->lastUserId(), std::optional<std::string>("B"));

    server.clearRequests();
    // Signing out also sends two requests. The register one is for "anonymous", and lastUserId
    // becomes empty.
    change(nullptr);
    requests = waitRequests(2);
    ASSERT_EQ(requests.size(), 2u);
    for (const auto& r : requests) {
        if (r.path == "/pns/service/register") {
            EXPECT_EQ(r.param("pgv"), "anonymous");
        }
    }
    EXPECT_FALSE(manager->lastUserId());
}

// With no token, no request is sent. The account is still noted, the unread count drops from 7 to
// 0, and the services run in the order scope, sync, unread, messages.
TEST_F(PushRegistrationTest, NoTokenNoRequestButTheAccountIsNoted) {
    ApiServices::currentRunInfo().setUnreadMessageCount(7);
    change(user("A"));
    settle();
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(manager->lastUserId(), std::optional<std::string>("A"));
    EXPECT_EQ(ApiServices::currentRunInfo().unreadMessageCount(), 0);
    EXPECT_EQ(services->calls, (std::vector<std::string>{"scope:A", "sync", "unread", "messages"}));
}

TEST_F(PushRegistrationTest, TokenArrivingAfterTheLoginRegistersThatAccount) {
    // A token that arrives before any login is only stored. It is then cleared to "", so the login
    // that follows has no token and sends nothing.
    manager->didReceivePushDeviceToken("early");  // before any login: stored only
    settle();
    EXPECT_EQ(server.requestCount(), 0u);
    JovaActionOnLoginManager::setPushDeviceToken("");
    change(user("A"));
    settle();
    EXPECT_EQ(server.requestCount(), 0u);

    // A new token after the login registers the current account and replaces the stored token.
    manager->didReceivePushDeviceToken("beef");
    auto requests = waitRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].param("pgv"), "A");
    EXPECT_EQ(requests[0].param("uid"), "beef");
    EXPECT_EQ(JovaActionOnLoginManager::pushDeviceToken(), "beef");

    manager->didReceivePushDeviceToken("beef");  // the same token again: nothing new
    settle();
    EXPECT_EQ(server.requestCount(), 1u);
}

// Platform 5 is marked authorized. Login types 2 and 1 hand the token to platforms 1 and 2, one as
// JSON and one as a query string, between scope and sync. Types 3 and 6 hand nothing over, and
// type 5 also skips the sync.
TEST_F(PushRegistrationTest, SnsTokensHandedToUnauthorisedPlatforms) {
    services->authorized.insert(5);
    const struct {
        int32_t loginType;
        std::vector<std::string> calls;
    } cases[] = {
        {2, {"scope:u2", "token:1:{\"access_token\":\"tok\",\"uid\":\"sns\"}", "sync", "unread", "messages"}},
        {1, {"scope:u1", "token:2:access_token=tok&openid=sns", "sync", "unread", "messages"}},
        {3, {"scope:u3", "sync", "unread", "messages"}},  // Renren already authorised
        {6, {"scope:u6", "sync", "unread", "messages"}},  // QQ hands nothing over
        {5, {"scope:u5", "unread", "messages"}},          // a guest starts no sync
    };
    for (const auto& c : cases) {
        services->calls.clear();
        // Each case uses a new id, "u" plus the type, so the manager sees an account change every
        // time.
        change(user("u" + std::to_string(c.loginType), c.loginType, "sns", "tok"));
        EXPECT_EQ(services->calls, c.calls) << c.loginType;
    }
}

// The login notification alone, without accountDidChange, must register the signed-in user.
TEST_F(PushRegistrationTest, LoginNotificationRegisters) {
    JovaActionOnLoginManager::setPushDeviceToken("ff00");
    ApiServices::currentRunInfo().setUser(user("N"));
    pf::NotificationCenter::defaultCenter().post(kNotificationOfLogin);
    auto requests = waitRequests(1);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].param("pgv"), "N");
}

}  // namespace
