/*
 * Drives OpenMB_QQ2 against a local test HTTP server through the PlatformTest harness. The fixture
 * sets platform 2 with consumer key qk, secret qs, stored token qt and openid OPENID.
 * pointHostsAtServer sends the API base to the server and leaves the site base at a fixed host
 * used only to build profile URLs. The tests fire authorisation callbacks, posts and friend-list
 * calls, then compare the recorded event strings, the requests the server saw, and what
 * OpenDataManager for uid "me" holds.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "pf/net/HttpConfiguration.h"
#include "share/OpenPlatform/OAuth2/OpenMB_QQ2.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/share/PlatformTest.h"
#include "support/net/TestHttpServer.h"

using namespace sharetest;

namespace {

class TencentWeibo : public PlatformTest<OpenMB_QQ2> {
protected:
    TencentWeibo() : PlatformTest({2, "腾讯微博", "qk", "qs", "https://www.site.test", true}, "qt", "OPENID") {}
    void pointHostsAtServer() override {
        hosts.pointServiceAt("ShareTencentApiBase", server.baseUrl());
        hosts.pointServiceAt("ShareTencentSite", "https://t.site.test");
    }
};

TEST_F(TencentWeibo, CallbackFillsTokenRefreshTokenAndOpenId) {
    server.respond("/api/user/info",
                   {.body = R"({"errcode":0,"data":{"nick":"Hal","openid":"OID","name":"hal","head":"https://h/1"}})"});
    auto p = platform(false);
    // The authorize URL asks for response_type=token, and the redirect address is percent-encoded.
    EXPECT_EQ(p->getAuthorizeUrl(),
              server.url("/cgi-bin/oauth2/authorize") +
                  "?client_id=qk&response_type=token&wap=2&redirect_uri=https%3A%2F%2Fwww.site.test&format=json");
    // The factory routes the page's fragment callback to platform 2; the bind notification is
    // recorded before login.
    EXPECT_TRUE(OpenPlatformFactory::instance().OnAuthShouldStartNtf(
        2,
        callbackOfPage(*p, events,
                       "https://www.site.test/#access_token=a%2Fb&expires_in=1&refresh_token=R&openid=OID&openkey=K")));
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.list, (std::vector<std::string>{"Notification_Opt_BindOk:2", "login:2"}));
    auto info = server.requestsTo("/api/user/info").at(0);
    // The profile query carries oauth_version 2.a, the token, the consumer key and the openid
    // taken from the callback.
    EXPECT_EQ(info.query, "oauth_version=2.a&access_token=a%2Fb&oauth_consumer_key=qk&openid=OID");
    auto stored = OpenDataManager::instance(std::string("me"))->getAccountInfo(2);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->accessToken, "a%2Fb");  // kept as received
    EXPECT_EQ(stored->refreshToken, "R");
    EXPECT_EQ(stored->uid, "OID");
    // userUrl joins the site host with the profile's name, and imageUrl appends /180 to head.
    EXPECT_EQ(stored->userUrl, "https://t.site.test/hal");
    EXPECT_EQ(stored->imageUrl, "https://h/1/180");
}

TEST_F(TencentWeibo, UnreadableProfileReportsTwice) {
    server.respond("/api/user/info", {.body = "not json"});
    auto p = platform(false);
    p->OnAccessTokenRet("access_token=T&openid=O");  // the form a Tencent Weibo login hands over
    ASSERT_TRUE(events.waitFor(2));
    // The parse failure is reported first, then the overall profile failure, and the platform is
    // left unbound.
    EXPECT_EQ(events.list, (std::vector<std::string>{"error:2:-100:-12:获取用户信息数据解析错误",
                                                     "error:2:12:-4:获取用户信息失败"}));
    EXPECT_FALSE(p->authorized());
}

TEST_F(TencentWeibo, ErrorRepliesAndPostBody) {
    const struct {
        int status;
        const char* body;
        const char* event;
        bool staysBound;
    } cases[] = {
        {200, R"({"errcode":0})", "success:2:13", true},
        {200, R"({"errcode":80039})", "success:2:13", true},
        {200, R"({"errcode":4,"msg":"dirty"})", "error:2:13:-3:dirty", true},
        {200, R"({"errcode":36})", "error:2:13:-22:认证失败", false},
        {403, "{}", "error:2:13:-1:微博服务器错误", true},
        {500, "{}", "error:2:13:-1:发表微博错误", true},
        {401, "{}", "error:2:13:-6:认证失败", false},
    };
    for (const auto& c : cases) {
        events.list.clear();
        server.respond("/api/t/add", {.status = c.status, .body = c.body});
        auto p = platform();
        p->PostContent(std::optional<std::string>("t x"));
        // Only errcode 36 and status 401 unbind, which adds an event before the error, so those
        // cases wait for two; errcode 80039 still counts as success.
        ASSERT_TRUE(events.waitFor(c.staysBound ? 1 : 2)) << c.body;
        EXPECT_EQ(events.list.back(), c.event) << c.status << c.body;
        EXPECT_EQ(p->authorized(), c.staysBound) << c.status << c.body;
    }
    // Only the first case's request is read: a form body with the content as t%20x followed by the
    // same auth parameters the profile query carries.
    std::string body = server.requestsTo("/api/t/add").at(0).body;
    EXPECT_EQ(body,
              "access_token=qt&content=t%20x&oauth_version=2.a&access_token=qt&oauth_consumer_key=qk&openid=OPENID");
}

TEST_F(TencentWeibo, AccountOfTheOlderBindingIsUnboundOnce) {
    server.respond("/api/t/add", {.body = R"({"errcode":0})"});
    auto p = platform();
    // A stored OAuth version of 1 makes the post unbind first and report -21 instead of posting.
    OpenDataManager::instance(std::string("me"))->updateOAuthVersion(2, 1);
    p->PostContent(std::optional<std::string>("x"));
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.list,
              (std::vector<std::string>{"Notification_Opt_UnbindOk:2", "error:2:13:-21:old auth version"}));
    EXPECT_FALSE(p->authorized());
}

TEST_F(TencentWeibo, FriendListPaging) {
    server.respond("/api/friends/idollist_s",
                   {.body = R"({"data":{"hasnext":0,"info":[{"openid":"o","nick":"N","name":"nm","head":"h"}]}})"});
    auto p = platform();
    p->GetFriendList(300, 2);
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "success:2:19:");
    auto req = server.requestsTo("/api/friends/idollist_s").at(0);
    // For arguments 300 and 2, the request asks for 200 entries (reqnum) starting at index 300.
    EXPECT_EQ(req.param("reqnum"), "200");
    EXPECT_EQ(req.param("startindex"), "300");
    EXPECT_EQ(req.param("oauth_version"), "2.a");
}

}  // namespace
