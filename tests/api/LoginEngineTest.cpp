/*
 * Drives the login engine against a scripted local API server and checks what it sends and what
 * the delegate, the current run info and the notifications observe. Every login needs an init id
 * and key pair. The fixture serves INIT-1 with kKey1 on the first key request and INIT-2 with
 * kKey2 on every later one, and tests either seed a pair into the run info or let the engine fetch
 * one. Login bodies arrive encrypted in the encrypt parameter, and body() deciphers them with the
 * key that matches their initId. Each test waits for the asynchronous engine by pumping until the
 * delegate has recorded enough events.
 */
#include <regex>

#include "api/ApiNotifications.h"
#include "ZVKits/ZVFoundation/Security.h"
#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "api/DeviceInitIdRefetcher.h"
#include "api/LoginEngine.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"
#include "support/api/ApiServerFixture.h"

using namespace apitest;

namespace {

constexpr const char* kKey1 = "00112233445566778899AABBCCDDEEFF";
constexpr const char* kKey2 = "FFEEDDCCBBAA99887766554433221100";

// Turns each callback into one string in arrival order, so a test can compare the whole sequence.
// Failures carry their error code, e.g. "fail 104".
class Delegate : public pf::Object, public LoginEngineDelegate {
public:
    void loginDidSuccess() override { events.push_back("success"); }
    void loginDidFail(const pf::Error& error) override { events.push_back("fail " + std::to_string(error.code())); }
    void loginNeedsRegister() override { events.push_back("register"); }
    void loginNeedsChangeNickname() override { events.push_back("nickname"); }
    std::vector<std::string> events;
};

class LoginEngineTest : public ApiServerTest {
protected:
    void SetUp() override {
        ApiServerTest::SetUp();
        DeviceInitIdRefetcher::sharedInstance();
        // The key pair the server hands out; each key request gets the next one.
        server.respond("/login/id_key_get.json", [this](const pftest::RecordedRequest&) {
            // The counter is atomic because both the server's handler and the test body touch it.
            // A test that presets it to 1 makes the first key request it triggers hand out INIT-2.
            int n = ++keyRequests;
            return json(
                n == 1 ? std::string(R"({"resCode":0,"data":{"initId":"INIT-1","encryptedKey":")") + kKey1 + "\"}}"
                       : std::string(R"({"resCode":0,"data":{"initId":"INIT-2","encryptedKey":")") + kKey2 + "\"}}");
        });
    }
    // Resets the engine before every attempt, then sets the delegate and model again before
    // asyncLogin starts the request. This lets one test run several attempts in a row.
    void login(uint32_t type, const std::string& username, const std::string& password) {
        engine->reset();
        engine->setDelegate(delegate);
        auto model = LoginModel::modelWithType(type);
        model->setUsername(username);
        model->setPassword(password);
        engine->setLoginModel(model);
        engine->asyncLogin();
    }
    // Waits for at least n events in total, not n new ones, so successive attempts in one test
    // pass 1, 2, 3 and so on. It returns false if the pump gives up first.
    bool pumpUntilDelegateHears(size_t n = 1) {
        return pump([&] { return delegate->events.size() >= n; });
    }
    // The body of a recorded login request, deciphered under the key of its init id.
    std::string body(const pftest::RecordedRequest& r) {
        // Any initId other than INIT-1 is taken to be INIT-2, matching the only two pairs the
        // fixture serves.
        return decrypt(r.param("encrypt"), r.param("initId") == "INIT-1" ? kKey1 : kKey2);
    }

    std::atomic<int> keyRequests{0};
    pf::Ref<LoginEngine> engine = pf::make<LoginEngine>();
    pf::Ref<Delegate> delegate = pf::make<Delegate>();
};

}  // namespace

// With no stored pair, the engine fetches the key first and sends the login under INIT-1, and a
// guest body is just type=5. The guest becomes the current user and is stored under both the guest
// and current-user records. The account-change and login notifications each fire once.
TEST_F(LoginEngineTest, GuestLoginFetchesTheKeyFirst) {
    server.respond("/login/login.json",
                   json(R"({"resCode":0,"data":{"userId":"g1","nickname":"guest","loginType":5}})"));
    NotificationCounter changed(kNotificationOfAccountDidChange);
    NotificationCounter loggedIn(kNotificationOfLogin);
    login(5, "", "");
    ASSERT_TRUE(pumpUntilDelegateHears());
    EXPECT_EQ(delegate->events, std::vector<std::string>{"success"});

    auto key = server.requestsTo("/login/id_key_get.json");
    ASSERT_EQ(key.size(), 1u);
    EXPECT_EQ(key[0].param("product"), "jova_client");
    EXPECT_EQ(key[0].param("resolution"), "640*1136");
    EXPECT_EQ(key[0].param("appChannel"), "cc_appstore");
    // The device id goes out as 32 upper-case hex characters.
    EXPECT_TRUE(std::regex_match(key[0].param("deviceId"), std::regex("[0-9A-F]{32}")));

    auto logins = server.requestsTo("/login/login.json");
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(logins[0].param("initId"), "INIT-1");
    EXPECT_EQ(body(logins[0]), "type=5");

    RunInfo& info = ApiServices::currentRunInfo();
    EXPECT_EQ(info.deviceInitId(), "INIT-1");
    ASSERT_TRUE(info.user());
    EXPECT_EQ(info.user()->userId(), "g1");
    EXPECT_TRUE(info.isGuestUser());
    EXPECT_EQ(info.users(), nullptr);  // the guest is not an account of the list
    EXPECT_TRUE(RunInfo::storedUserRecord("kKeyOfGuestUser").as<JVUser>());
    EXPECT_EQ(RunInfo::storedUserRecord("kKeyOfCurrentUser").as<JVUser>()->userId(), "g1");
    EXPECT_EQ(changed.count, 1);
    EXPECT_EQ(loggedIn.count, 1);
}

// The handler tells the two attempts apart by the deciphered body's type prefix. With a pair
// seeded, no key request is made at all.
TEST_F(LoginEngineTest, PassportAndSnsBodies) {
    server.respond("/login/login.json", [](const pftest::RecordedRequest& r) {
        return json(std::string(R"({"resCode":0,"data":{"userId":")") +
                    (decrypt(r.param("encrypt"), kKey1).rfind("type=2", 0) == 0 ? "sns" : "pp") +
                    R"(","loginType":0}})");
    });
    ApiServices::currentRunInfo().setDeviceInitId("INIT-1");
    ApiServices::currentRunInfo().setEncryptedKey(kKey1);

    // A username of alice&x=1 shows form escaping: & becomes %26 and = becomes %3D. The type 0
    // password is sent as a fixed digest string rather than as typed.
    login(0, "alice&x=1", "abc");
    ASSERT_TRUE(pumpUntilDelegateHears(1));
    login(2, "weibo-uid-123456", "2.00AbCdEfGhIjKlMnOpQrStUvWxYz-_.~0123456789");
    ASSERT_TRUE(pumpUntilDelegateHears(2));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"success", "success"}));

    auto logins = server.requestsTo("/login/login.json");
    ASSERT_EQ(logins.size(), 2u);
    // The type 2 token goes out unescaped, since all its characters are unreserved in URL
    // encoding.
    EXPECT_EQ(body(logins[0]), "type=0&username=alice%26x%3D1&password=9098b617171e5464c43a69093fed6963");
    EXPECT_EQ(body(logins[1]),
              "type=2&username=weibo-uid-123456&password=2.00AbCdEfGhIjKlMnOpQrStUvWxYz-_.~0123456789");
    EXPECT_EQ(server.requestsTo("/login/id_key_get.json").size(), 0u);

    // Newest account first; the typed name and password are kept with it.
    auto users = ApiServices::currentRunInfo().users();
    ASSERT_TRUE(users);
    ASSERT_EQ(users->size(), 2u);
    EXPECT_EQ(users->at(0)->userId(), "sns");
    EXPECT_EQ(users->at(1)->userId(), "pp");
    EXPECT_EQ(users->at(1)->username(), "alice&x=1");
    EXPECT_EQ(users->at(1)->password(), "abc");
}

// The stale INIT-0 pair is refused with resCode 14. The engine fetches one new pair (INIT-2,
// because keyRequests was preset to 1), resends the login once under it, and stores INIT-2 as the
// run info's init id.
TEST_F(LoginEngineTest, Code14RenewsTheKeyOnceAndResends) {
    ApiServices::currentRunInfo().setDeviceInitId("INIT-0");
    ApiServices::currentRunInfo().setEncryptedKey(kKey1);
    keyRequests = 1;  // the server's next pair is INIT-2
    server.respond("/login/login.json", [](const pftest::RecordedRequest& r) {
        return r.param("initId") == "INIT-2" ? json(R"({"resCode":0,"data":{"userId":"u1","loginType":4}})")
                                             : json(R"({"resCode":14,"resReason":"key"})");
    });
    login(4, "13800000000", "abc");
    ASSERT_TRUE(pumpUntilDelegateHears());
    EXPECT_EQ(delegate->events, std::vector<std::string>{"success"});
    EXPECT_EQ(server.requestsTo("/login/id_key_get.json").size(), 1u);
    auto logins = server.requestsTo("/login/login.json");
    ASSERT_EQ(logins.size(), 2u);
    EXPECT_EQ(logins[1].param("initId"), "INIT-2");
    EXPECT_EQ(body(logins[1]), "type=4&username=13800000000&password=9098b617171e5464c43a69093fed6963");
    EXPECT_EQ(ApiServices::currentRunInfo().deviceInitId(), "INIT-2");
}

// resCode 101 and 102 map to the register and change-nickname callbacks, and any other failure
// reaches loginDidFail with the server's code. None of them signs anyone in.
TEST_F(LoginEngineTest, ServerCodesReachTheDelegate) {
    ApiServices::currentRunInfo().setDeviceInitId("INIT-1");
    ApiServices::currentRunInfo().setEncryptedKey(kKey1);
    const struct {
        const char* reply;
        const char* event;
    } cases[] = {
        {R"({"resCode":101})", "register"},
        {R"({"resCode":102})", "nickname"},
        {R"({"resCode":104,"resReason":"x"})", "fail 104"},
    };
    size_t n = 0;
    for (const auto& c : cases) {
        server.respond("/login/login.json", json(c.reply));
        login(0, "alice", "pw");
        // Events pile up across the loop, so the wait is for the running total.
        ASSERT_TRUE(pumpUntilDelegateHears(++n)) << c.reply;
        EXPECT_EQ(delegate->events.back(), c.event);
    }
    EXPECT_EQ(ApiServices::currentRunInfo().user(), nullptr);
}

TEST_F(LoginEngineTest, ASuccessWithoutItsDataEndsTheAttemptAsAMalformedReply) {
    // The parsers give no result for a success without "data" (or without an account in it);
    // every attempt still ends with the delegate hearing of it, and nobody is signed in.
    const struct {
        const char* what;
        const char* path;
        const char* reply;
        bool pairStored, registering;
    } cases[] = {
        {"key without data", "/login/id_key_get.json", R"({"resCode":0})", false, false},
        {"key with null data", "/login/id_key_get.json", R"({"resCode":0,"data":null})", false, false},
        {"login without data", "/login/login.json", R"({"resCode":0})", true, false},
        {"login with no account", "/login/login.json", R"({"resCode":0,"data":"10001"})", true, false},
        {"registration without data", "/login/mobile_register.json", R"({"resCode":0})", true, true},
    };
    size_t heard = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        server.respond(c.path, json(c.reply));
        // pairStored decides whether the attempt starts from the seeded INIT-1 pair or from a
        // cleared one. A cleared pair sends the engine to the key request first, which is the
        // reply the key rows tamper with.
        ApiServices::currentRunInfo().setDeviceInitId(c.pairStored ? "INIT-1" : "");
        ApiServices::currentRunInfo().setEncryptedKey(c.pairStored ? kKey1 : "");
        engine->reset();
        engine->setDelegate(delegate);
        auto model = LoginModel::modelWithType(4);
        model->setUsername("13800000000");
        model->setPassword("abc");
        engine->setLoginModel(model);
        if (c.registering) engine->asyncRegister();
        else engine->asyncLogin();
        ASSERT_TRUE(pumpUntilDelegateHears(++heard));
        // Every row ends in 999, whether the missing data belongs to the key reply, the login or
        // the registration.
        EXPECT_EQ(delegate->events.back(), "fail 999");
        EXPECT_EQ(ApiServices::currentRunInfo().user(), nullptr);
    }
}

// The second login with the same user id posts the login notification again but no account change,
// and the accounts list keeps one entry. The toFirstPage flag from setToFirstPageWhenLogined
// travels in the change notification's userInfo.
TEST_F(LoginEngineTest, SameAccountAgainPostsNoAccountChange) {
    ApiServices::currentRunInfo().setDeviceInitId("INIT-1");
    ApiServices::currentRunInfo().setEncryptedKey(kKey1);
    server.respond("/login/login.json", json(R"({"resCode":0,"data":{"userId":"u1","loginType":0}})"));
    NotificationCounter changed(kNotificationOfAccountDidChange);
    NotificationCounter loggedIn(kNotificationOfLogin);
    engine->setToFirstPageWhenLogined(true);
    login(0, "alice", "pw");
    ASSERT_TRUE(pumpUntilDelegateHears(1));
    login(0, "alice", "pw");
    ASSERT_TRUE(pumpUntilDelegateHears(2));
    EXPECT_EQ(changed.count, 1);
    EXPECT_TRUE(changed.userInfos[0]["toFirstPage"].boolValue());
    EXPECT_EQ(loggedIn.count, 2);
    EXPECT_EQ(ApiServices::currentRunInfo().users()->size(), 1u);
}

// With no pair stored, asyncRegister waits for the key fetch and then sends the registration
// exactly once. The space in the nickname is escaped as %20, and the password goes out as the same
// digest string that login uses.
TEST_F(LoginEngineTest, RegistrationWithoutAKeyIsSentWhenTheKeyArrives) {
    server.respond("/login/mobile_register.json", json(R"({"resCode":0,"data":{"userId":"new","loginType":4}})"));
    engine->reset();
    engine->setDelegate(delegate);
    auto model = LoginModel::modelWithType(4);
    model->setUsername("13800000000");
    model->setPassword("abc");
    model->setNickname("two words");
    model->setVerifyCode("1234");
    engine->setLoginModel(model);
    engine->asyncRegister();
    ASSERT_TRUE(pumpUntilDelegateHears());
    EXPECT_EQ(delegate->events, std::vector<std::string>{"success"});
    auto sent = server.requestsTo("/login/mobile_register.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(body(sent[0]),
              "phoneNumber=13800000000&nickname=two%20words&password=9098b617171e5464c43a69093fed6963&verifyCode=1234");
}

// setDontSendNotification suppresses only the account-change notification. The login notification
// still posts, and u5 still becomes the current user.
TEST_F(LoginEngineTest, QuietLoginStillAnnouncesTheLogin) {
    ApiServices::currentRunInfo().setDeviceInitId("INIT-1");
    ApiServices::currentRunInfo().setEncryptedKey(kKey1);
    server.respond("/login/login.json", json(R"({"resCode":0,"data":{"userId":"u5","loginType":0}})"));
    NotificationCounter changed(kNotificationOfAccountDidChange);
    NotificationCounter loggedIn(kNotificationOfLogin);
    engine->reset();
    engine->setDelegate(delegate);
    engine->setDontSendNotification(true);
    engine->setLoginModel(LoginModel::modelWithType(0));
    engine->asyncLogin();
    ASSERT_TRUE(pumpUntilDelegateHears());
    EXPECT_EQ(changed.count, 0);
    EXPECT_EQ(loggedIn.count, 1);
    EXPECT_EQ(ApiServices::currentRunInfo().user()->userId(), "u5");
}

// The default timeout is 30 seconds on the fixture's clock. At 29 s nothing is heard while the
// reply is still 5 s away, and at 30.5 s the delegate hears error 2017. After setTimeout(10),
// advancing 10.5 s is enough, which also shows the timeout survives the reset inside login().
TEST_F(LoginEngineTest, LoginTimesOutAfterThirtySecondsUnlessGiven) {
    ApiServices::currentRunInfo().setDeviceInitId("INIT-1");
    ApiServices::currentRunInfo().setEncryptedKey(kKey1);
    server.respond("/login/login.json", pftest::ScriptedResponse{.body = "{}", .delay = 5});
    login(0, "alice", "pw");
    // Waiting for the request first makes the clock advance only after the attempt has started.
    ASSERT_TRUE(server.waitForRequests(1));
    clock.advance(29);
    pftest::runUntilIdle({.waitForTasks = false, .waitForTransfers = false});  // the reply is still 5 s away
    EXPECT_TRUE(delegate->events.empty());
    clock.advance(1.5);
    ASSERT_TRUE(pumpUntilDelegateHears());
    EXPECT_EQ(delegate->events[0], "fail 2017");

    engine->setTimeout(10);
    login(0, "alice", "pw");
    ASSERT_TRUE(server.waitForRequests(2));
    clock.advance(10.5);
    ASSERT_TRUE(pumpUntilDelegateHears(2));
    EXPECT_EQ(delegate->events[1], "fail 2017");
}
