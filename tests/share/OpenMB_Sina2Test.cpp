/*
 * Drives OpenMB_Sina2 against the test server as platform 1, with consumer key sk, secret ss,
 * stored token st and uid 77. The API base and a separate upload base at /up both point at the
 * same server, while the site host stays fixed and is used for profile links. The tests follow the
 * code grant from callback through token exchange to profile, the failures that stop it before any
 * request, how post replies map to event codes and unbinding, multipart picture posts, and the
 * following and friend-list calls.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "pf/net/HttpConfiguration.h"
#include "share/OpenPlatform/OAuth2/OpenMB_Sina2.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/share/PlatformTest.h"
#include "support/net/TestHttpServer.h"

using namespace sharetest;

namespace {

class Sina : public PlatformTest<OpenMB_Sina2> {
protected:
    Sina() : PlatformTest({1, "新浪微博", "sk", "ss", "https://web.site.test/oauth2callback", true}, "st", "77") {}
    void pointHostsAtServer() override {
        hosts.pointServiceAt("ShareSinaApiBase", server.baseUrl());
        hosts.pointServiceAt("ShareSinaUploadBase", server.baseUrl() + "/up");
        hosts.pointServiceAt("ShareSinaSite", "https://weibo.site.test");
    }
};

TEST_F(Sina, CodeGrantStoresTheAccountBeforeTheProfile) {
    auto p = platform(false);
    EXPECT_EQ(p->getAuthorizeUrl(), server.url("/oauth2/authorize") +
                                        "?client_id=sk&response_type=code&redirect_uri=https%3A%2F%2Fweb.site.test%2F"
                                        "oauth2callback&display=mobile&scope=follow_app_official_microblog");
    server.respond("/oauth2/access_token", {.body = R"({"access_token":"AT","uid":"5","expires_in":1})"});
    // Set by the bind-notification observer from what the store holds when the notification fires,
    // which proves the account is saved before the profile reply is applied.
    bool storedBeforeProfile = false;
    server.respond("/2/users/show.json", [&](const pftest::RecordedRequest&) {
        return pftest::ScriptedResponse{.body = R"({"id":5,"screen_name":"Gus","avatar_large":"https://a/5"})"};
    });
    auto token = pf::NotificationCenter::defaultCenter().addObserverForName(
        OpenPlatformBase::kBindOkNotification, pf::Value(), [&](const pf::Notification&) {
            storedBeforeProfile = bool(OpenDataManager::instance(std::string("me"))->getAccountInfo(1));
        });
    EXPECT_TRUE(OpenPlatformFactory::instance().OnAuthShouldStartNtf(
        1, callbackOfPage(*p, events, "https://web.site.test/oauth2callback?code=C1")));
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.list, (std::vector<std::string>{"Notification_Opt_BindOk:1", "login:1"}));
    EXPECT_TRUE(storedBeforeProfile);
    auto exchange = server.requestsTo("/oauth2/access_token").at(0);
    // The code is exchanged by POST, as a form carrying client_secret and grant_type
    // authorization_code.
    EXPECT_EQ(exchange.method, "POST");
    EXPECT_EQ(exchange.param("code"), "C1");
    EXPECT_EQ(exchange.param("client_secret"), "ss");
    EXPECT_EQ(exchange.param("grant_type"), "authorization_code");
    // The secret and the code travel in the body only.
    EXPECT_EQ(exchange.query, "");
    EXPECT_EQ(exchange.header("Content-Type"), "application/x-www-form-urlencoded");
    auto profile = server.requestsTo("/2/users/show.json").at(0);
    // The profile is looked up by the uid from the token reply; its screen_name and id then fill
    // the stored nickname and user URL.
    EXPECT_EQ(profile.param("uid"), "5");
    auto stored = OpenDataManager::instance(std::string("me"))->getAccountInfo(1);
    EXPECT_EQ(stored->nickName, "Gus");
    EXPECT_EQ(stored->userUrl, "https://weibo.site.test/5");
}

TEST_F(Sina, CallbacksAndTokenRepliesThatFail) {
    auto p = platform(false);
    // authLogin runs first so pendingState holds the state the callback must echo; the callback
    // carries either that state or a forged one.
    auto answer = [&](const std::string& callback, bool withState) {
        p->authLogin();
        p->OnAuthoriztionRet(callback + (withState ? "&state=" + p->pendingState() : "&state=forged"));
    };
    answer("https://web.site.test/oauth2callback?error_code=21330", true);
    answer("https://web.site.test/oauth2callback?x=1", true);
    answer("https://web.site.test/oauth2callback?code=C1", false);
    // A token reply that has a uid but no access_token.
    p->OnAccessTokenRet(R"({"uid":"5"})");
    std::vector<std::string> errors;
    // authLogin records authorize: events; these are dropped so only the errors remain.
    for (const auto& e : events.list)
        if (e.rfind("authorize:", 0) != 0) errors.push_back(e);
    // The errors in call order: an error_code in the callback gives -22, a callback with no code
    // -1, a forged state -3, and the tokenless reply -6.
    EXPECT_EQ(errors, (std::vector<std::string>{"error:1:1:-22:参数错误", "error:1:1:-1:参数错误",
                                                "error:1:1:-3:参数错误", "error:1:1:-6:认证失败"}));
    EXPECT_FALSE(OpenDataManager::instance(std::string("me"))->getAccountInfo(1));
    EXPECT_EQ(OpenDataManager::instance(std::string("me"))->getOAuthVersion(1), 2);
    // None of the four reached the server, not even the forged-state callback that did carry a
    // code.
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(Sina, ErrorReplies) {
    const struct {
        int status;
        const char* body;
        const char* event;
        bool staysBound;
    } cases[] = {
        {200, "", "success:1:13", true},
        {201, "{}", "error:1:13:-1:发表微博错误", true},
        {304, "", "error:1:13:-1:微博服务器没有数据返回", true},
        {400, R"({"error":"rate","error_code":20016})", "error:1:13:-8:rate", true},
        {400, R"({"error":"follow","error_code":20506})", "error:1:13:-11:follow", true},
        {403, R"({"error":"repeat","error_code":20019})", "error:1:13:-7:repeat", true},
        {400, R"({"error_code":1})", "error:1:13:-3:解析错误", true},
        {400, R"({"error":"expired","error_code":21327})", "error:1:13:-21:expired", false},
        {400, R"({"error":"denied","error_code":21330})", "error:1:13:-22:denied", false},
        {401, "{}", "error:1:13:-6:认证失败", false},
    };
    for (const auto& c : cases) {
        events.list.clear();
        server.respond("/2/statuses/update.json", {.status = c.status, .body = c.body});
        auto p = platform();
        p->PostContent(std::optional<std::string>("s"));
        // Unbinding records an event of its own before the error, so those cases wait for two.
        size_t expected = c.staysBound ? 1 : 2;
        ASSERT_TRUE(events.waitFor(expected)) << c.status << c.body;
        EXPECT_EQ(events.list.back(), c.event) << c.status << c.body;
        EXPECT_EQ(p->authorized(), c.staysBound) << c.status << c.body;
    }
}

TEST_F(Sina, PicturePostGoesToTheUploadHost) {
    // Registered under /up because the upload base points at baseUrl + /up.
    server.respond("/up/2/statuses/upload.json", {.body = "{}"});
    auto p = platform();
    p->PostContent(std::optional<std::string>("pic"), std::optional<pf::Data>(pf::Data::fromString("JPEG")));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list, std::vector<std::string>{"success:1:13"});
    auto up = server.requestsTo("/up/2/statuses/upload.json").at(0);
    // The picture post is multipart, with the text, the token and the image bytes each in its own
    // part.
    EXPECT_EQ(up.part("status")->content, "pic");
    EXPECT_EQ(up.part("access_token")->content, "st");
    EXPECT_EQ(up.part("pic")->content, "JPEG");
}

TEST_F(Sina, FollowingAndFriendList) {
    server.respond("/2/friendships/show.json", {.body = R"({"target":{"followed_by":true}})"});
    server.respond("/2/friendships/create.json", {.body = R"({"id":1})"});
    server.respond("/2/friendships/friends.json", {.body = R"({"next_cursor":9,"total_number":10,"users":[]})"});
    auto p = platform();
    p->isFollowExistWithUid(std::string("88"));
    ASSERT_TRUE(events.waitFor(1));
    // followed_by true is reported as a trailing 1.
    EXPECT_EQ(events.list.at(0), "success:1:16:1");
    p->CreateFollowWithScreenName(std::string("某人"));
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.list.at(1), "error:1:15:-1:其他错误");  // no "name" in the reply
    p->GetFriendList(250, 2);
    ASSERT_TRUE(events.waitFor(3));
    EXPECT_EQ(events.list.at(2), "success:1:19:");  // next_cursor = total - 1: no more pages
    EXPECT_EQ(server.requestsTo("/2/friendships/show.json").at(0).param("target_id"), "88");
    // source_id is the fixture's uid, 77.
    EXPECT_EQ(server.requestsTo("/2/friendships/show.json").at(0).param("source_id"), "77");
    EXPECT_EQ(server.requestsTo("/2/friendships/create.json").at(0).param("screen_name"), "某人");
    EXPECT_EQ(server.requestsTo("/2/friendships/friends.json").at(0).param("count"), "200");
    // A missing uid fails with -3 at once, so the event is checked without waiting.
    p->isFollowExistWithUid(std::nullopt);
    EXPECT_EQ(events.list.back(), "error:1:16:-3:参数错误");
}

}  // namespace
