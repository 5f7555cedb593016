// Sessions, the re-login header, the points grant, forced update, fault injection, the request log
// and the transport rules of the local portal.
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

// Login bodies for the two demo accounts, with the password sent as PortalTestClient::md5 of the
// plain one; the re-login header further down URL-encodes that same digest instead.
const std::string kYunzhong = "type=0&username=yunzhong&password=" + PortalTestClient::md5("k5demo123");
const std::string kXiaomei = "type=0&username=xiaomei&password=" + PortalTestClient::md5("k5demo456");

// Each test gets a portal of its own and a client bound to it. The client is declared after the
// portal, so portal.get() is valid when the client is built, because members are initialised in
// declaration order.
class PortalSession : public ::testing::Test {
protected:
    // Every test starts with a device key, because login sends client.initId, as the request log
    // test shows.
    void SetUp() override { ASSERT_TRUE(client.fetchDeviceKey()); }
    // An ASSERT failing inside this helper returns from the helper only, and the test body then
    // goes on with an unsigned client.
    void signIn(const std::string& body) {
        auto reply = client.login(body);
        ASSERT_EQ(reply.resCode(), 0) << reply.body;
    }
    RunningPortal portal;
    PortalTestClient client{portal.get()};
};

// resCode 11 is the answer for a missing or unusable session: first with no login at all, then
// with the cookie but not the X-AntiCsrf header, then with a forged K5SESSION value.
TEST_F(PortalSession, SessionCallsNeedTheCookieAndItsAntiCsrfHeader) {
    for (const char* path :
         {"/info/getUnReadInfoCount.json", "/message/unread_count.json", "/guessing/givePoints.json"})
        EXPECT_EQ(client.api(path).resCode(), 11) << path;
    signIn(kYunzhong);
    client.sendAntiCsrf = false;
    EXPECT_EQ(client.api("/info/getUnReadInfoCount.json").resCode(), 11);
    client.sendAntiCsrf = true;
    EXPECT_EQ(client.api("/info/getUnReadInfoCount.json").resCode(), 0);
    client.cookies["K5SESSION"] = "forged";
    EXPECT_EQ(client.api("/info/getUnReadInfoCount.json").resCode(), 11);
}

TEST_F(PortalSession, ExpiredSessionAnswers11UntilTheReloginHeaderSignsIn) {
    signIn(kYunzhong);
    // Expiring sessions on the portal's side turns the cookies the client still holds into a 11
    // answer.
    auto expire = client.sendControl("POST", "/control/sessions/expire", "{}");
    ASSERT_EQ(expire.status, 200) << expire.body;
    EXPECT_EQ(client.api("/info/getUnReadInfoCount.json").resCode(), 11);

    // The application drops the cookies, keeps its old X-AntiCsrf header, and adds the re-login.
    std::string staleCsrf = client.cookies["X-AntiCsrf"];
    // With the cookies gone, only the K5-Authorization header can sign in, while the stale
    // X-AntiCsrf header rides along and must not block it.
    client.cookies.clear();
    std::string relogin =
        "type=0&username=yunzhong&password=" + PortalTestClient::urlEncode(PortalTestClient::md5("k5demo123"));
    // One round trip signs in and answers the original call, so its data comes back directly; the
    // reply also sets fresh cookies and a new X-AntiCsrf value.
    auto reply = client.api("/info/getUnReadInfoCount.json", {},
                            {{"K5-Authorization", client.authorization(relogin)}, {"X-AntiCsrf", staleCsrf}});
    ASSERT_EQ(reply.resCode(), 0) << reply.body;
    EXPECT_EQ(reply.data()["count"].intValue(), 3);
    EXPECT_FALSE(client.cookies["K5SESSION"].empty());
    EXPECT_NE(client.cookies["X-AntiCsrf"], staleCsrf);
    EXPECT_EQ(client.api("/info/getUnReadInfoCount.json").resCode(), 0);  // the new cookies carry on

    // The second-to-last log entry is the header-authorised call, which is logged under user
    // 10001. Only that its K5-Authorization header is non-empty is checked, and a withheld marker
    // would also pass.
    auto log = portal->requestLog();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2].userId, "10001");
    EXPECT_FALSE(log[log.size() - 2].header("k5-authorization").empty());
}

// A failing re-login header answers with the code that login gives for the same body. "type=5"
// expects 0, matching its use as a sign-in in the points test.
TEST_F(PortalSession, ReloginHeaderFailuresCarryTheLoginCodes) {
    const struct {
        std::string body;
        int code;
    } cases[] = {
        {"type=0&username=yunzhong&password=" + PortalTestClient::md5("changed"), 104},
        {"type=0&username=frozen&password=" + PortalTestClient::md5("k5demo000"), 105},
        {"type=2&username=sina_20001&password=revoked", 108},
        {"type=5", 0},
    };
    for (const auto& c : cases) {
        client.cookies.clear();
        auto reply =
            client.api("/info/getUnReadInfoCount.json", {}, {{"K5-Authorization", client.authorization(c.body)}});
        EXPECT_EQ(reply.resCode(), c.code) << c.body;
    }
    client.cookies.clear();
    // An initId the portal never issued gives 14, apart from every login code.
    auto unknownKey = client.api("/info/getUnReadInfoCount.json", {},
                                 {{"K5-Authorization", "initId=unknown&encrypt=" + client.encrypt("type=5")}});
    EXPECT_EQ(unknownKey.resCode(), 14);
}

TEST_F(PortalSession, LogoutEndsTheSession) {
    signIn(kYunzhong);
    std::string cookie = client.cookies["K5SESSION"], csrf = client.cookies["X-AntiCsrf"];
    // Logout takes the initId and empties the client's cookie jar.
    EXPECT_EQ(client.api("/login/switch_logout.json", {{"initId", client.initId}}).resCode(), 0);
    EXPECT_TRUE(client.cookies.empty());
    // Restoring the old cookies still gives 11, so the session ended on the portal, not only in
    // the client.
    client.cookies = {{"K5SESSION", cookie}, {"X-AntiCsrf", csrf}};  // a client that kept them anyway
    EXPECT_EQ(client.api("/info/getUnReadInfoCount.json").resCode(), 11);
}

TEST_F(PortalSession, PointsAreGrantedOncePerDay) {
    // The first grant of the day to an account with 15 points is type 2, worth 200, for 15 + 200 =
    // 215. A second call gives 0 and leaves 215. The share grant (type 6) adds 10, and a fresh
    // login reports 225.
    signIn(kXiaomei);  // 15 points: the low-points grant
    auto first = client.api("/guessing/givePoints.json");
    ASSERT_EQ(first.resCode(), 0) << first.body;
    EXPECT_EQ(first.data()["givePoints"].longLongValue(), 200);
    EXPECT_EQ(first.data()["type"].intValue(), 2);
    EXPECT_EQ(first.data()["points"].longLongValue(), 215);
    auto second = client.api("/guessing/givePoints.json");
    EXPECT_EQ(second.data()["givePoints"].longLongValue(), 0);
    EXPECT_EQ(second.data()["points"].longLongValue(), 215);
    auto share = client.api("/guessing/givePoints.json", {{"type", "6"}});
    EXPECT_EQ(share.data()["givePoints"].longLongValue(), 10);
    EXPECT_EQ(client.login(kXiaomei).data()["integration"].longLongValue(), 225);

    // An account with enough points gets the type 1 grant of 10.
    signIn(kYunzhong);  // enough points: the ordinary daily grant
    auto daily = client.api("/guessing/givePoints.json");
    EXPECT_EQ(daily.data()["givePoints"].longLongValue(), 10);
    EXPECT_EQ(daily.data()["type"].intValue(), 1);

    // "type=5" signs in but cannot get points: it is answered 2004.
    signIn("type=5");
    EXPECT_EQ(client.api("/guessing/givePoints.json").resCode(), 2004);
}

TEST_F(PortalSession, ControlEndpointSetsCountsAndPoints) {
    signIn(kYunzhong);
    // Only the count keys named in the JSON change for user 10001; praiseCount keeps its 5.
    auto set =
        client.sendControl("POST", "/control/unread", R"({"userId":"10001","counts":{"count":0,"letterCount":9}})");
    ASSERT_EQ(set.status, 200) << set.body;
    EXPECT_EQ(client.api("/info/getUnReadInfoCount.json").data()["count"].intValue(), 0);
    auto counts = client.api("/message/unread_count.json", {{"type", "255"}, {"dynamicType", "2"}});
    EXPECT_EQ(counts.data()["letterCount"].intValue(), 9);
    EXPECT_EQ(counts.data()["praiseCount"].intValue(), 5);  // untouched

    // Setting user 10001 to 5 points makes the next grant the low-points kind: type 2, 5 + 200 =
    // 205.
    ASSERT_EQ(client.sendControl("POST", "/control/points", R"({"userId":"10001","points":5})").status, 200);
    auto grant = client.api("/guessing/givePoints.json");
    EXPECT_EQ(grant.data()["type"].intValue(), 2);
    EXPECT_EQ(grant.data()["points"].longLongValue(), 205);
}

TEST_F(PortalSession, OldClientsAreToldToUpdate) {
    // Versions are compared part by part, not as strings: "2.9" is older than "2.10" (as text it
    // would sort after it), while "2.10" and "3.0.1" pass.
    auto set = client.sendControl("POST", "/control/settings", R"({"minClientVersion":"2.10"})");
    ASSERT_EQ(set.status, 200);
    auto agent = [](const std::string& version) {
        return PortalTestClient::Headers{
            {"X-User-Agent", "Jova/" + version + " (iPhone; 7.1; iPhone; cc_appstore; DEV; cc.k5.jova) 1.2.0"}};
    };
    auto old = client.api("/login/id_key_get.json", {}, agent("2.9"));
    EXPECT_EQ(old.resCode(), 15);
    // A forced update is resCode 15, with an updateUrl under the portal's own origin.
    EXPECT_EQ(old.data()["updateUrl"].stringValue(), portal->origin() + "/static/update.html");
    EXPECT_EQ(client.api("/login/id_key_get.json", {}, agent("2.10")).resCode(), 0);
    EXPECT_EQ(client.api("/login/id_key_get.json", {}, agent("3.0.1")).resCode(), 0);
    // An empty minimum turns the version check off, so even 1.0 passes.
    portal->setMinimumClientVersion("");
    EXPECT_EQ(client.api("/login/id_key_get.json", {}, agent("1.0")).resCode(), 0);
}

TEST_F(PortalSession, ControlEndpointInjectsFaultsOnTheNextReplies) {
    signIn(kYunzhong);
    const std::string path = "/info/getUnReadInfoCount.json";
    auto add = [&](const std::string& json) {
        auto r = client.sendControl("POST", "/control/faults", json);
        ASSERT_EQ(r.status, 200) << r.body;
    };

    // count 2 makes the fault answer the next two calls on this path; the third is normal again.
    add(R"({"path":"/info/getUnReadInfoCount.json","count":2,"resCode":11})");
    EXPECT_EQ(client.api(path).resCode(), 11);
    EXPECT_EQ(client.api(path).resCode(), 11);
    EXPECT_EQ(client.api(path).resCode(), 0);

    // "*" matches any path, and the fault's data object becomes the reply's data. The log below
    // lists resCode=15 only once, so the fault without a count served a single reply.
    add(R"({"path":"*","resCode":15,"data":{"updateUrl":"https://update.invalid/"}})");
    auto forced = client.api(path);
    EXPECT_EQ(forced.resCode(), 15);
    EXPECT_EQ(forced.data()["updateUrl"].stringValue(), "https://update.invalid/");

    add(R"({"path":"/info/getUnReadInfoCount.json","malformed":true})");
    auto malformed = client.api(path);
    EXPECT_EQ(malformed.status, 200);
    EXPECT_FALSE(malformed.isJson) << malformed.body;

    // httpStatus changes only the HTTP status; the envelope's resCode still says 0.
    add(R"({"path":"/info/getUnReadInfoCount.json","httpStatus":500,"delayMs":20})");
    auto failedStatus = client.api(path);
    EXPECT_EQ(failedStatus.status, 500);
    EXPECT_EQ(failedStatus.resCode(), 0);  // the envelope itself still says success

    // "cut" drops the connection, so the client sees a transport error instead of a reply.
    add(R"({"path":"/info/getUnReadInfoCount.json","cut":true})");
    EXPECT_TRUE(client.api(path).transportError);

    // DELETE clears this fault before any request takes it, which is why it is missing from the
    // fault list below.
    add(R"({"path":"/info/getUnReadInfoCount.json","resCode":999,"resReason":"维护中"})");
    client.sendControl("DELETE", "/control/faults");
    EXPECT_EQ(client.api(path).resCode(), 0);

    // Log entries carry the fault each reply took, in the order taken; entries without one have an
    // empty "fault".
    auto log = client.sendControl("GET", "/control/log");
    ASSERT_TRUE(log.isJson);
    std::vector<std::string> faults;
    for (const auto& entry : *log.json.asArray())
        if (!entry["fault"].stringValue().empty()) faults.push_back(entry["fault"].stringValue());
    EXPECT_EQ(faults, (std::vector<std::string>{"resCode=11", "resCode=11", "resCode=15", "malformed",
                                                "status=500,delay=20ms", "cut"}));
}

TEST_F(PortalSession, RequestLogShowsWhatTheClientSent) {
    signIn(kYunzhong);
    client.api("/message/unread_count.json", {{"type", "255"}, {"dynamicType", "2"}});
    auto log = portal->requestLog();
    // The three entries are the key fetch in SetUp, the login and the counts call.
    ASSERT_EQ(log.size(), 3u);  // key, login, counts
    EXPECT_EQ(log[0].apiPath, "/login/id_key_get.json");
    EXPECT_EQ(log[1].apiPath, "/login/login.json");
    EXPECT_EQ(log[1].params["initId"].stringValue(), client.initId);
    const auto& counts = log[2];
    // apiPath leaves out the "/api" prefix that path keeps.
    EXPECT_EQ(counts.path, "/api/message/unread_count.json");
    EXPECT_EQ(counts.params["type"].stringValue(), "255");
    // Credential headers are logged as sent, never with their values.
    EXPECT_EQ(counts.header("x-anticsrf"), "(withheld)");
    EXPECT_EQ(counts.header("cookie"), "(withheld)");
    EXPECT_EQ(counts.httpStatus, 200);
    EXPECT_EQ(counts.resCode, 0);
    EXPECT_EQ(counts.userId, "10001");
    portal->clearRequestLog();
    EXPECT_TRUE(portal->requestLog().empty());
}

// An unknown path is still answered with an envelope, with 404 as both the HTTP status and the
// resCode.
TEST_F(PortalSession, UnknownApiPathAnswersAnEnvelopeWith404) {
    auto reply = client.api("/nothing/here.json");
    EXPECT_EQ(reply.status, 404);
    EXPECT_EQ(reply.resCode(), 404);
}

// The fault is queued before the client exists, so the first request takes it and would be held
// for ten minutes.
TEST(PortalTransport, StopDoesNotWaitOutAnInjectedDelay) {
    RunningPortal portal;
    portal::Fault hang;
    hang.delayMs = 600000;
    portal->addFault(hang);
    PortalTestClient client(portal.get());
    std::thread caller([&] { client.api("/login/id_key_get.json"); });
    // The request is held by the portal once it has taken the fault.
    while (portal->pendingFaultCount() > 0) std::this_thread::yield();
    portal->stop();  // would block for ten minutes if the delay were not cut short
    caller.join();
    // The cut-short request is still logged once, with its fault text.
    ASSERT_EQ(portal->requestLog().size(), 1u);
    EXPECT_EQ(portal->requestLog()[0].fault, "delay=600000ms");
}

// Both a transport error and any status other than 200 pass. An empty log shows that nothing
// reached the API.
TEST(PortalTransport, PlainHttpOnTheTlsPortIsRefused) {
    RunningPortal portal;
    auto reply = PortalTestClient::send(
        "GET", "http://127.0.0.1:" + std::to_string(portal->port()) + "/api/login/id_key_get.json");
    EXPECT_FALSE(!reply.transportError && reply.status == 200);
    EXPECT_TRUE(portal->requestLog().empty());
}

TEST(PortalTransport, ClientsThatDoNotTrustTheCaAreRejected) {
    RunningPortal portal;
    // The client now trusts only the second portal's CA, so the first portal's certificate fails
    // the handshake.
    RunningPortal stranger;  // its CA is now the client's extra trusted CA, and the only one
    const std::string path = "/api/login/id_key_get.json";
    EXPECT_TRUE(PortalTestClient::send("GET", portal->origin() + path).transportError);
    EXPECT_EQ(PortalTestClient::send("GET", stranger->origin() + path).status, 200);
}

TEST(PortalTransport, ControlEndpointIsOffWithoutTheFlag) {
    // With default Options every control path answers 404, while the ordinary API still works.
    portal::Options options;  // enableControl stays false
    RunningPortal portal(options);
    PortalTestClient client(portal.get());
    EXPECT_EQ(client.sendControl("GET", "/control/log").status, 404);
    EXPECT_EQ(client.sendControl("POST", "/control/faults", R"({"resCode":11})").status, 404);
    EXPECT_TRUE(client.fetchDeviceKey());
}

TEST(PortalTransport, BasePathIsConfigurable) {
    portal::Options options;
    // The trailing slash of "/v2/" is dropped in baseUrl, and the default "/api" prefix then
    // answers 404.
    options.basePath = "/v2/";
    RunningPortal portal(options);
    EXPECT_EQ(portal->baseUrl(), portal->origin() + "/v2");
    PortalTestClient client(portal.get());
    EXPECT_TRUE(client.fetchDeviceKey());
    EXPECT_EQ(client.getRaw("/api/login/id_key_get.json").status, 404);
}

}  // namespace
}  // namespace pftest
