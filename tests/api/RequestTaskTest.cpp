#include <regex>

#include "api/ApiNotifications.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "api/ApiConfiguration.h"
#include "api/ApiServices.h"
#include "api/AuthorSession.h"
#include "api/DataEngine.h"
#include "api/ErrorUtil.h"
#include "api/HTTPRequestTask.h"
#include "api/DeviceInitIdRefetcher.h"
#include "api/RunInfo.h"
#include "pf/foundation/Crypto.h"
#include "model/JVUser.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/Activity.h"
#include "pf/runtime/Clock.h"
#include "support/api/ApiServerFixture.h"
#include "support/runtime/Threads.h"
#include "support/runtime/Idle.h"

#include <chrono>
#include <thread>

using namespace apitest;

namespace {

constexpr const char* kKey = "000102030405060708090A0B0C0D0E0F";

class RequestTaskTest : public ApiServerTest {
protected:
    pf::Ref<ZVTaskFacade> get(const std::string& path, const std::string& parser = "JovaResponseParser") {
        return hub->startRequestTaskWithUrl(APIBaseURL() + path, DataEngine::GET, {}, 0, parser,
                                            pf::Action(observer, &Observer::onResult), pf::Value());
    }
    void signIn(int32_t loginType, const std::string& username, const std::string& password) {
        auto user = pf::make<JVUser>();
        user->setUserId("u1");
        user->setNickname("nick");
        user->setLoginType(loginType);
        user->setUsername(username);
        user->setPassword(password);
        ApiServices::currentRunInfo().setUser(user);
        ApiServices::currentRunInfo().setDeviceInitId("INIT-1");
        ApiServices::currentRunInfo().setEncryptedKey(kKey);
    }
    void addCookie(const std::string& setCookie) {
        auto cookie = pf::HttpCookie::parse(setCookie, server.url("/"), pf::Clock::current().now());
        ASSERT_TRUE(cookie);
        pf::CookieStorage::shared().setCookie(*cookie);
    }
    pf::Ref<DataEngine> hub = pf::make<DataEngine>();
};

}  // namespace

TEST_F(RequestTaskTest, ClientHeaders) {
    server.respond("/a.json", json(R"({"resCode":0})"));
    addCookie("x-anticsrf=token-1; Path=/");
    get("/a.json");
    get("/a.json");
    ASSERT_TRUE(pump([&] { return observer->calls == 2; }));
    auto requests = server.requestsTo("/a.json");
    ASSERT_EQ(requests.size(), 2u);
    std::string agent = requests[0].header("X-User-Agent");
    EXPECT_TRUE(std::regex_match(
        agent,
        std::regex(R"(Jova/4\.2\.0 \(iPhone; [^;]+; iPhone; cc_appstore; [0-9A-F]{32}; com\.k5\.community\) 1\.2\.0)")))
        << agent;
    EXPECT_EQ(requests[1].header("X-User-Agent"), agent);
    EXPECT_EQ(requests[0].header("X-AntiCsrf"), "token-1");
    EXPECT_FALSE(requests[0].hasHeader("K5-Authorization"));
}

TEST_F(RequestTaskTest, AnEmptyAntiCsrfCookieSendsNoHeader) {
    server.respond("/a.json", json(R"({"resCode":0})"));
    addCookie("X-AntiCsrf=; Path=/");
    get("/a.json");
    ASSERT_TRUE(pump([&] { return observer->calls == 1; }));
    EXPECT_FALSE(server.requestsTo("/a.json")[0].hasHeader("X-AntiCsrf"));
}

TEST_F(RequestTaskTest, ServerErrorStatusIsParsedAsUsual) {
    server.respond("/a.json", json(R"({"resCode":0,"data":{"v":1}})", 500));
    server.respond("/b.json", json(R"({"resCode":7,"resReason":"seven"})"));
    get("/a.json");
    get("/b.json");
    ASSERT_TRUE(pump([&] { return observer->calls == 2; }));
    int successes = 0, sevens = 0;
    for (auto& r : observer->results) {
        if (r->isSuccess() && r->data()["v"].intValue() == 1) ++successes;
        if (r->isFail() && r->error()->code() == 7) ++sevens;
    }
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(sevens, 1);
}

TEST_F(RequestTaskTest, UnknownOrMissingParserIsAnsweredWithAFailure) {
    server.respond("/a.json", json(R"({"resCode":0})"));
    get("/a.json", "NoSuchParser");
    get("/a.json", "JVUser");
    get("/a.json", "");
    ASSERT_TRUE(pump([&] { return observer->calls == 3; }));
    for (auto& r : observer->results) {
        ASSERT_TRUE(r && r->isFail());
        EXPECT_EQ(r->error()->code(), 999);
    }
}

// A success reply its parser finds no result in (no "data", or "data" of another shape) reaches
// the observer as the malformed-reply failure: every observer reads the result it is given.
TEST_F(RequestTaskTest, ASuccessThatParsesToNothingIsTheMalformedReplyFailure) {
    const struct {
        const char* parser;
        const char* body;
    } cases[] = {
        {"KeyResponseParser", R"({"resCode":0})"},
        {"LoginResponseParser", R"({"resCode":0,"resReason":""})"},
        {"MentionResponseParser", R"({"resCode":0})"},
        {"MentionResponseParser", R"({"resCode":0,"data":null})"},
        {"SearchSAndCResponseParser", R"({"resCode":0})"},
        {"SubjectsTipResponseParser", R"({"resCode":0})"},
        {"SubjectsTipResponseParser", R"({"resCode":0,"data":[{"subjectName":"s"}]})"},
        {"InputTipStringResponseParser", R"({"resCode":0,"data":{}})"},
        {"InputTipStringResponseParser", R"({"resCode":0,"data":{"list":{"a":"b"}}})"},
    };
    int calls = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.parser) + " " + c.body);
        server.respond("/a.json", json(c.body));
        get("/a.json", c.parser);
        ASSERT_TRUE(pump([&] { return observer->calls == calls + 1; }));
        const auto& r = observer->results[size_t(calls++)];
        if (!r || !r->isFail()) {
            ADD_FAILURE() << (r ? "a success" : "no result");
            continue;
        }
        EXPECT_EQ(r->error()->domain(), "kJovaResponseErrorDomain");
        EXPECT_EQ(r->error()->code(), 999) << "the malformed reply's code";
    }
}

TEST_F(RequestTaskTest, TransportFailure) {
    hub->startRequestTaskWithUrl("https://127.0.0.1:1/x.json", DataEngine::GET, {}, 0, "JovaResponseParser",
                                 pf::Action(observer, &Observer::onResult), pf::Value());
    ASSERT_TRUE(pump([&] { return observer->calls == 1; }));
    const auto& r = observer->results[0];
    ASSERT_TRUE(r->isFail());
    EXPECT_EQ(r->error()->domain(), "kZVHTTPConnectionErrorDomain");
    EXPECT_EQ(r->error()->localizedDescription(), "网络不给力哇");
}

// Code 11: the request is sent again once, signed in silently through "K5-Authorization",
// whose enciphered body depends on the login type.
TEST_F(RequestTaskTest, SilentReloginSendsTheEncipheredBodyOnce) {
    const struct {
        int32_t type;
        const char* username;
        const char* password;
        std::string body;
    } cases[] = {
        {5, "guest", "", "type=5"},
        {0, "a&b", "abc", "type=0&username=a%26b&password=900150983cd24fb0d6963f7d28e17f72"},
        {4, "13800000000", "abc", "type=4&username=13800000000&password=900150983cd24fb0d6963f7d28e17f72"},
        {2, "weibo-uid", "AbC123-_.~", "type=2&username=weibo-uid&password=AbC123-_.~"},
    };
    server.respond("/data.json", [](const pftest::RecordedRequest& r) {
        return r.hasHeader("K5-Authorization") ? json(R"({"resCode":0,"data":{"again":true}})")
                                               : json(R"({"resCode":11})");
    });
    int expectedCalls = 0;
    for (const auto& c : cases) {
        server.clearRequests();
        signIn(c.type, c.username, c.password);
        addCookie("X-AntiCsrf=t; Path=/");
        get("/data.json");
        ++expectedCalls;
        ASSERT_TRUE(pump([&] { return observer->calls == expectedCalls; })) << c.type;
        const auto& result = observer->results.back();
        ASSERT_TRUE(result && result->isSuccess()) << c.type;
        EXPECT_TRUE(result->data()["again"].boolValue());

        auto requests = server.requestsTo("/data.json");
        ASSERT_EQ(requests.size(), 2u) << c.type;
        std::string auth = requests[1].header("K5-Authorization");
        std::smatch m;
        ASSERT_TRUE(std::regex_match(auth, m, std::regex("initId=INIT-1&encrypt=([0-9A-F]+)"))) << auth;
        EXPECT_EQ(decrypt(m[1], kKey), c.body) << c.type;
        // The anti-forgery header of the first send stays; the server's cookies were dropped.
        EXPECT_EQ(requests[1].header("X-AntiCsrf"), "t");
        EXPECT_FALSE(requests[1].hasHeader("Cookie"));
    }
}

TEST_F(RequestTaskTest, ASecondCode11EndsTheRequest) {
    server.respond("/data.json", json(R"({"resCode":11})"));
    signIn(0, "alice", "pw");
    NotificationCounter invalid(kNotificationOfAccountInvalid);
    get("/data.json");
    ASSERT_TRUE(pump([&] { return observer->calls == 1; }));
    ASSERT_TRUE(observer->results[0] && observer->results[0]->isFail());
    EXPECT_EQ(observer->results[0]->error()->code(), 999);
    EXPECT_EQ(server.requestsTo("/data.json").size(), 2u);
    EXPECT_EQ(invalid.count, 1);
}

TEST_F(RequestTaskTest, Code11WithoutAUserInvalidatesWithoutResending) {
    server.respond("/data.json", json(R"({"resCode":11})"));
    ApiServices::currentRunInfo().setUser(nullptr);
    NotificationCounter invalid(kNotificationOfAccountInvalid);
    NotificationCounter refetch(kNotificationOfRefetchDeviceInitKey);
    get("/data.json");
    ASSERT_TRUE(pump([&] { return observer->calls == 1; }));
    EXPECT_EQ(observer->results[0]->error()->code(), 999);
    EXPECT_EQ(server.requestsTo("/data.json").size(), 1u);
    EXPECT_EQ(invalid.count, 1);
    EXPECT_EQ(refetch.count, 0);
}

TEST_F(RequestTaskTest, Code11WithoutAKeyPairRenewsItAndInvalidates) {
    server.respond("/data.json", json(R"({"resCode":11})"));
    signIn(0, "alice", "pw");
    ApiServices::currentRunInfo().setEncryptedKey("");
    std::vector<std::string> order;
    NotificationCounter invalid(kNotificationOfAccountInvalid);
    NotificationCounter refetch(kNotificationOfRefetchDeviceInitKey);
    auto a = pf::NotificationCenter::defaultCenter().addObserverForName(
        kNotificationOfAccountInvalid, pf::Value(), [&](const pf::Notification&) { order.push_back("invalid"); });
    auto b = pf::NotificationCenter::defaultCenter().addObserverForName(
        kNotificationOfRefetchDeviceInitKey, pf::Value(), [&](const pf::Notification&) { order.push_back("refetch"); });
    get("/data.json");
    ASSERT_TRUE(pump([&] { return observer->calls == 1; }));
    EXPECT_EQ(observer->results[0]->error()->code(), 999);
    EXPECT_EQ(server.requestsTo("/data.json").size(), 1u);
    EXPECT_EQ(order, (std::vector<std::string>{"refetch", "invalid"}));
    pf::NotificationCenter::defaultCenter().removeObserver(a.get());
    pf::NotificationCenter::defaultCenter().removeObserver(b.get());
}

TEST_F(RequestTaskTest, RejectionAfterReloginInvalidatesAndFailsWithoutAMessage) {
    server.respond("/data.json", [](const pftest::RecordedRequest& r) {
        return r.hasHeader("K5-Authorization") ? json(R"({"resCode":105,"resReason":"frozen"})")
                                               : json(R"({"resCode":11})");
    });
    signIn(0, "alice", "pw");
    NotificationCounter invalid(kNotificationOfAccountInvalid);
    get("/data.json");
    ASSERT_TRUE(pump([&] { return observer->calls == 1; }));
    ASSERT_TRUE(observer->results[0]);
    EXPECT_FALSE(observer->results[0]->isSuccess());
    EXPECT_TRUE(ErrorUtil::isWithoutResult(observer->results[0]->error())) << "a failure without a message";
    EXPECT_EQ(invalid.count, 1);
    EXPECT_EQ(ApiServices::currentRunInfo().forceLoginReason(), "当前帐号已被冻结");
}

TEST_F(RequestTaskTest, RejectionWithoutReloginIsAnOrdinaryFailure) {
    server.respond("/data.json", json(R"({"resCode":105,"resReason":"frozen"})"));
    signIn(0, "alice", "pw");
    NotificationCounter invalid(kNotificationOfAccountInvalid);
    get("/data.json");
    ASSERT_TRUE(pump([&] { return observer->calls == 1; }));
    ASSERT_TRUE(observer->results[0] && observer->results[0]->isFail());
    EXPECT_EQ(observer->results[0]->error()->localizedDescription(), "该用户已被锁定");
    EXPECT_EQ(invalid.count, 0);
}

// Several requests answered 14 lead to one device-key request; the failures arrive after the
// renewal was asked for, and the new pair is stored.
TEST_F(RequestTaskTest, Code14RenewsTheKeyOnce) {
    DeviceInitIdRefetcher::sharedInstance();
    server.respond("/data.json", json(R"({"resCode":14,"resReason":"key"})"));
    server.respond(
        "/login/id_key_get.json",
        json(R"({"resCode":0,"data":{"initId":"INIT-2","encryptedKey":"FFEEDDCCBBAA99887766554433221100"}})"));
    signIn(0, "alice", "pw");
    NotificationCounter refetch(kNotificationOfRefetchDeviceInitKey);
    int refetchesSeenByObserver = -1;
    struct Probe : pf::Object {
        NotificationCounter* counter;
        int* seen;
        void onResult(pf::Ref<ZVTaskResult>, pf::Value) { *seen = counter->count; }
    };
    auto probe = pf::make<Probe>();
    probe->counter = &refetch;
    probe->seen = &refetchesSeenByObserver;
    hub->startRequestTaskWithUrl(APIBaseURL() + "/data.json", DataEngine::GET, {}, 0, "JovaResponseParser",
                                 pf::Action(probe, &Probe::onResult), pf::Value());
    get("/data.json");
    get("/data.json");
    ASSERT_TRUE(pump([&] { return observer->calls == 2 && refetchesSeenByObserver >= 0; }));
    EXPECT_GE(refetchesSeenByObserver, 1);
    for (auto& r : observer->results) EXPECT_EQ(r->error()->code(), 14);
    ASSERT_TRUE(pump([&] { return ApiServices::currentRunInfo().deviceInitId() == "INIT-2"; }));
    EXPECT_EQ(ApiServices::currentRunInfo().encryptedKey(), "FFEEDDCCBBAA99887766554433221100");
    EXPECT_EQ(refetch.count, 3);
    EXPECT_EQ(server.requestsTo("/login/id_key_get.json").size(), 1u);
}

TEST_F(RequestTaskTest, ForcedUpdateShowsOneAlertAndDeliversNothing) {
    server.respond("/old.json",
                   json(R"({"resCode":15,"resReason":"old","data":{"updateUrl":" https://store.example/app "}})"));
    const pf::Ref<ZVTaskFacade> kept[] = {get("/old.json"), get("/old.json")};
    ASSERT_TRUE(pump([&] { return server.requestsTo("/old.json").size() == 2 && presenter->alerts.size() == 1; }));
    settle();
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(observer->calls, 0);
    const auto& alert = presenter->alerts[0];
    EXPECT_EQ(alert.title, "");
    EXPECT_EQ(alert.message, "当前版本过低，请升级应用");
    EXPECT_EQ(alert.cancel, "取消");
    EXPECT_EQ(alert.others, std::vector<std::string>{"升级"});
    alert.clicked(1);
    EXPECT_EQ(presenter->opened, std::vector<std::string>{"https://store.example/app"});
    EXPECT_EQ(presenter->exits, std::vector<int>{0});
    // The requests keep their tasks for good, as the process ends; this process goes on.
    for (const auto& facade : kept) hub->cancelTask(facade);
}

TEST_F(RequestTaskTest, ForcedUpdateOpensOnlyWebAddresses) {
    server.respond("/old.json", json(R"x({"resCode":15,"data":{"updateUrl":"javascript:alert(1)"}})x"));
    auto kept = get("/old.json");
    ASSERT_TRUE(pump([&] { return presenter->alerts.size() == 1; }));
    presenter->alerts[0].clicked(1);
    EXPECT_EQ(presenter->opened, std::vector<std::string>{ApiConfiguration::appStoreURL()});
    presenter->alerts[0].clicked(0);  // "取消" opens nothing and ends the process too
    EXPECT_EQ(presenter->opened.size(), 1u);
    EXPECT_EQ(presenter->exits, (std::vector<int>{0, 0}));
    hub->cancelTask(kept);
}

TEST_F(RequestTaskTest, CancelledRequestDeliversNothing) {
    server.respond("/slow.json", pftest::ScriptedResponse{.body = R"({"resCode":0})", .delay = 2});
    auto facade = get("/slow.json");
    ASSERT_TRUE(server.waitForRequests(1));
    hub->cancelTask(facade);
    hub->cancelTask(nullptr);
    settle();
    EXPECT_EQ(observer->calls, 0);
}

TEST_F(RequestTaskTest, TimeOutIsFifteenSecondsUnlessGiven) {
    server.respond("/slow.json", pftest::ScriptedResponse{.body = R"({"resCode":0})", .delay = 5});
    auto observer60 = pf::make<Observer>();
    get("/slow.json");
    hub->startRequestTaskWithUrl(APIBaseURL() + "/slow.json", DataEngine::GET, {}, 60, "JovaResponseParser",
                                 pf::Action(observer60, &Observer::onResult), pf::Value());
    ASSERT_TRUE(server.waitForRequests(2));
    clock.advance(15.5);
    ASSERT_TRUE(pump([&] { return observer->calls == 1; }));
    EXPECT_EQ(observer->results[0]->error()->code(), 2017);
    EXPECT_EQ(observer60->calls, 0);
    clock.advance(45);
    ASSERT_TRUE(pump([&] { return observer60->calls == 1; }));
    EXPECT_EQ(observer60->results[0]->error()->code(), 2017);
}

TEST_F(RequestTaskTest, RepliesAreNeverTakenFromTheUrlCache) {
    server.respond("/state.json", pftest::ScriptedResponse{.headers = {{"Cache-Control", "max-age=600"}},
                                                           .body = R"({"resCode":0})",
                                                           .contentType = "application/json"});
    get("/state.json");
    ASSERT_TRUE(pump([&] { return observer->calls == 1; }));
    get("/state.json");
    ASSERT_TRUE(pump([&] { return observer->calls == 2; }));
    EXPECT_EQ(server.requestsTo("/state.json").size(), 2u);
}

// A request given its author's session sends that session's cookies whoever is signed in, keeps
// the reply's cookies to itself, signs in again only as its author and only while the author is
// signed in, and never invalidates another account.
TEST_F(RequestTaskTest, ARequestWithItsAuthorsSessionActsOnlyForItsAuthor) {
    server.respond("/data.json", [](const pftest::RecordedRequest& r) {
        if (r.header("K5-Authorization").empty() && r.header("Cookie").find("K5SESSION=fresh") == std::string::npos)
            return json(R"({"resCode":11})");
        pftest::ScriptedResponse ok = json(R"({"resCode":0,"data":{"v":1}})");
        if (!r.header("K5-Authorization").empty())
            ok.headers.push_back({"Set-Cookie", "K5SESSION=fresh; Path=/; Secure"});
        return ok;
    });
    signIn(0, "other", "pw");  // the account signed in now is not the author
    addCookie("K5SESSION=of-the-other; Path=/");
    auto authorRecord = pf::make<JVUser>();
    authorRecord->setUserId("author");
    authorRecord->setLoginType(0);
    authorRecord->setUsername("writer");
    authorRecord->setPassword("abc");
    pf::HttpCookie stale;
    stale.name = "K5SESSION";
    stale.value = "stale-of-the-author";
    stale.domain = "127.0.0.1";
    stale.hostOnly = true;
    auto send = [&](const pf::Ref<AuthorSession>& session) {
        auto connection = ZVHTTPConnection::connectionWithUrl(APIBaseURL() + "/data.json");
        auto task = pf::make<HTTPRequestTask>(pf::Action(observer, &Observer::onResult), pf::Value());
        task->setConnection(connection);
        task->setResponseParserName("JovaResponseParser");
        task->setAuthorSession(session);
        ZVTaskEngine::sharedInstance().runTask(task);
    };
    NotificationCounter invalid(kNotificationOfAccountInvalid);

    // Signed in: one re-login, as the author, whose new session stays with the request.
    auto session = pf::make<AuthorSession>(authorRecord, std::vector<pf::HttpCookie>{stale}, true);
    send(session);
    ASSERT_TRUE(pump([&] { return observer->calls == 1; }));
    ASSERT_TRUE(observer->results[0] && observer->results[0]->isSuccess());
    auto requests = server.requestsTo("/data.json");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].header("Cookie"), "K5SESSION=stale-of-the-author");
    std::smatch m;
    const std::string auth = requests[1].header("K5-Authorization");
    ASSERT_TRUE(std::regex_match(auth, m, std::regex("initId=INIT-1&encrypt=([0-9A-F]+)"))) << auth;
    EXPECT_EQ(decrypt(m[1], kKey), "type=0&username=writer&password=900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(session->cookies().cookieHeaderForUrl(APIBaseURL()), "K5SESSION=fresh");
    EXPECT_EQ(pf::CookieStorage::shared().cookieHeaderForUrl(APIBaseURL()), "K5SESSION=of-the-other")
        << "the application's own session is left alone";

    // No longer signed in: an expired session ends the request; nobody is signed in or invalidated.
    server.clearRequests();
    send(pf::make<AuthorSession>(authorRecord, std::vector<pf::HttpCookie>{stale}, false));
    ASSERT_TRUE(pump([&] { return observer->calls == 2; }));
    ASSERT_TRUE(observer->results[1] && observer->results[1]->isFail());
    EXPECT_TRUE(AuthorSession::isSignedOutError(observer->results[1]->error()));
    EXPECT_EQ(server.requestsTo("/data.json").size(), 1u);
    EXPECT_EQ(invalid.count, 0);
    EXPECT_EQ(ApiServices::currentRunInfo().user()->userId(), "u1");
    pf::CookieStorage::shared().deleteCookiesForUrl(APIBaseURL());
}

// The outcome's steps on the main thread (here: the key renewal) go there in one closure; the
// worker that parsed the reply does not wait for the main thread to take it.
TEST_F(RequestTaskTest, OutcomeStepsDoNotHoldTheWorker) {
    server.respond("/data.json", json(R"({"resCode":14,"resReason":"key"})"));
    signIn(0, "alice", "pw");
    NotificationCounter refetch(kNotificationOfRefetchDeviceInitKey);
    pf::Activity& running = pf::Activity::named("running tasks");
    const int64_t runningBefore = running.count();
    get("/data.json");
    // Without the main loop turning, the parse queue empties and the outcome waits on main.
    pf::Activity& blocks = pf::Activity::named("dispatch blocks");
    const bool parsed = pftest::holdUntil([&] {
        return server.requestCount() == 1 && blocks.count() == 0 && running.count() == runningBefore + 1 &&
               pf::RunLoop::main().pendingPerformCount() > 0;
    });
    EXPECT_TRUE(parsed) << pftest::busyDescription();
    EXPECT_EQ(refetch.count, 0);
    EXPECT_EQ(observer->calls, 0);
    pftest::runUntilIdle();
    EXPECT_EQ(refetch.count, 1);
    EXPECT_EQ(observer->calls, 1);
}
