/*
 * Drives OpenMB_ZV2 against the test server as platform 0, with client id client0, stored token
 * tok and uid 42. FriendsObserver records friend-list successes as one readable line of each
 * user's fields. The tests cover the implicit-grant callback with its profile lookup, how post
 * replies map to event codes and when the account is unbound, the two-step picture post that
 * uploads first and then posts the text with the returned address, and cursor paging of the friend
 * list.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "pf/net/HttpConfiguration.h"
#include "share/OpenPlatform/OAuth2/OpenMB_ZV2.h"
#include "share/OpenPlatform/OPF_User.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/share/PlatformTest.h"
#include "support/net/TestHttpServer.h"

using namespace sharetest;

namespace {

class FriendsObserver : public RecordingObserver {
public:
    using RecordingObserver::RecordingObserver;
    // Only op 19, the one GetFriendList reports on, is reformatted; every other op keeps the base
    // recording. hasNext picks more or last. Each user is cast to OPF_User and appended after a
    // bar as uid, nickname, atName, profileUrl, headImageUrl.
    void onOPSuccess(OpenPlatformBase& p, int32_t op, const pf::Value& r) override {
        if (op != 19) return RecordingObserver::onOPSuccess(p, op, r);
        std::string text = std::string("friends:") + (r["hasNext"].boolValue() ? "more" : "last");
        if (const pf::Array* users = r["array"].asArray())
            for (const auto& u : *users) {
                auto user = pf::cast<OPF_User>(u.asObject());
                text += "|" + user->uid + "," + user->nickname + "," + user->atName + "," + user->profileUrl + "," +
                        user->headImageUrl;
            }
        events.list.push_back(text);
    }
};

class MakersMicroblog : public PlatformTest<OpenMB_ZV2, FriendsObserver> {
protected:
    MakersMicroblog()
        : PlatformTest({0, "星港微博", "client0", "secret0", "https://web.site.test/oauth2callback", true}, "tok",
                       "42") {
        // With notifications reset, the events expected here carry no Notification_Opt_ entries: a
        // bind yields only login:0, and an unbind adds no event of its own.
        notifications.reset();
    }
    void pointHostsAtServer() override {
        hosts.pointServiceAt("ShareZVMicroblogApiBase", server.baseUrl());
        hosts.pointServiceAt("ShareZVMicroblogSite", "https://t.site.test/");
    }
};

TEST_F(MakersMicroblog, AuthorisationPageAndProfile) {
    auto p = platform(false);
    EXPECT_EQ(p->getAuthorizeUrl(), server.url("/oauth2/authorize") +
                                        "?client_id=client0&response_type=token&display=mobile&redirect_uri="
                                        "https%3A%2F%2Fweb.site.test%2Foauth2callback&format=json");
    server.respond("/account/verify_credentials.json",
                   {.body = R"({"id":7,"name":"Dee","profile_image_url":"https://i/7.png"})"});
    EXPECT_TRUE(OpenPlatformFactory::instance().OnAuthShouldStartNtf(
        0, callbackOfPage(*p, events, "https://web.site.test/oauth2callback#access_token=T0&expires_in=9")));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list, std::vector<std::string>{"login:0"});
    auto stored = OpenDataManager::instance(std::string("me"))->getAccountInfo(0);
    ASSERT_TRUE(stored);
    // The numeric id 7 is stored as the uid string, and the access token from the fragment is sent
    // with the profile lookup.
    EXPECT_EQ(stored->uid, "7");
    EXPECT_EQ(stored->nickName, "Dee");
    EXPECT_FALSE(stored->userUrl.has_value());  // no screen name
    EXPECT_EQ(stored->imageUrl, "https://i/7.png");
    EXPECT_EQ(server.requestsTo("/account/verify_credentials.json").at(0).param("access_token"), "T0");
}

TEST_F(MakersMicroblog, ErrorReplies) {
    const struct {
        int status;
        const char* body;
        const char* event;
    } cases[] = {
        {200, "not json", "success:0:13"},
        {201, "{}", "error:0:13:-1:"},
        {201, "not json", "error:0:13:-3:其他错误"},
        {400, R"({"message_code":40320,"error":"too long"})", "error:0:13:-12:微博长度超过限制"},
        {403, R"({"message_code":40306})", "error:0:13:-12:操作错误"},
        {400, R"({"message_code":40324})", "error:0:13:-7:操作错误"},
        {400, R"({"message_code":1})", "error:0:13:-1:操作错误"},
        {500, "{}", "error:0:13:-1:其他错误"},
        {401, R"({"error_code":5})", "error:0:13:-1:认证失败"},
        {401, R"({"error_code":401})", "error:0:13:-6:认证失败"},
    };
    for (const auto& c : cases) {
        events.list.clear();
        server.respond("/statuses/update.json", {.status = c.status, .body = c.body});
        auto p = platform();
        p->PostContent(std::optional<std::string>("hello"));
        // Unbinding adds no event here, so each case waits for exactly one.
        ASSERT_TRUE(events.waitFor(1)) << c.status << c.body;
        EXPECT_EQ(events.list.at(0), c.event) << c.status << c.body;
        EXPECT_EQ(p->authorized(), c.status != 401) << c.status << c.body;  // every 401 unbinds
    }
    auto post = server.requestsTo("/statuses/update.json").at(0);
    EXPECT_EQ(post.param("status"), "hello");
    EXPECT_EQ(post.param("access_token"), "tok");
}

TEST_F(MakersMicroblog, PicturePostUploadsThenPostsTheTextWithTheAddress) {
    const struct {
        const char* uploadReply;
        const char* posted;
    } cases[] = {
        {R"({"upload_image_url":"https://img/1.jpg"})", "hi\r\nhttps://img/1.jpg"},
        {R"({"upload_image_url":5})", "hi"},
        {R"({})", "hi"},
    };
    server.respond("/statuses/update.json", {.body = "{}"});
    for (const auto& c : cases) {
        events.list.clear();
        // Requests are cleared each round so at(0) below is this round's upload and post; the
        // update.json reply stays set across rounds.
        server.clearRequests();
        server.respond("/statuses/upload.json", {.body = c.uploadReply});
        auto p = platform();
        p->PostContent(std::optional<std::string>("hi"), std::optional<pf::Data>(pf::Data::fromString("JPEG")));
        // holdContent keeps the text from PostContent until the second step ends, and is empty
        // afterwards.
        EXPECT_EQ(p->holdContent(), "hi");
        ASSERT_TRUE(events.waitFor(1)) << c.uploadReply;
        EXPECT_EQ(events.list, std::vector<std::string>{"success:0:13"});
        EXPECT_FALSE(p->holdContent().has_value());
        auto upload = server.requestsTo("/statuses/upload.json").at(0);
        ASSERT_TRUE(upload.part("pic"));
        EXPECT_EQ(upload.part("pic")->content, "JPEG");
        EXPECT_EQ(upload.part("access_token")->content, "tok");
        // A string upload_image_url is joined to the text with CRLF; a number or no field leaves
        // the text alone.
        EXPECT_EQ(server.requestsTo("/statuses/update.json").at(0).param("status"), c.posted);
    }
}

TEST_F(MakersMicroblog, FriendListPagesByCursor) {
    server.respond("/statuses/friends.json",
                   {.body = R"({"next_cursor":31,"users":[{"id":5,"name":"Eve","profile_image_url":"https://i/5"}]})"});
    auto p = platform();
    // With 30 per page, both expected cursors fit (page - 1) * 30 + 1 taking the second argument
    // as the page: 61 for 3 and 1 for 1.
    EXPECT_EQ(p->maxCountPerPageOfFriendsList(), 30);
    p->GetFriendList(50, 3);
    ASSERT_TRUE(events.waitFor(1));
    // A next_cursor in the reply gives more; atName repeats the name, and profileUrl joins the
    // site with the id.
    EXPECT_EQ(events.list.at(0), "friends:more|5,Eve,Eve,https://t.site.test/5,https://i/5");
    p->GetFriendList(10, 1);
    ASSERT_TRUE(events.waitFor(2));
    auto reqs = server.requestsTo("/statuses/friends.json");
    EXPECT_EQ(reqs.at(0).param("cursor"), "61");
    EXPECT_EQ(reqs.at(1).param("cursor"), "1");
    EXPECT_EQ(reqs.at(0).param("uid"), "42");
    EXPECT_EQ(reqs.at(0).header("Content-Type"), "application/x-www-form-urlencoded");
    auto unbound = platform(false);
    unbound->clearAuthInfo();
    // Without auth info the call fails with -9 at once, so the last event is read without waiting.
    unbound->GetFriendList(10, 1);
    EXPECT_EQ(events.list.back(), "error:0:19:-9:未登录");
}

}  // namespace
