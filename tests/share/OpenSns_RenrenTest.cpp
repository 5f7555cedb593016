/*
 * Drives OpenSns_Renren against a local test HTTP server through the PlatformTest fixture, whose
 * observer turns each callback into a short text event such as "success:5:13". The tests cover the
 * token login that binds only after a profile request, and status and feed posting with their
 * length limits and argument checks. They also cover a feed whose picture upload must succeed
 * before the held entry is sent, and how error replies map to codes and to losing the binding.
 * Friend-list paging and the MD5 signature of the older API close the file.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "pf/foundation/Text.h"
#include "pf/net/HttpConfiguration.h"
#include "share/OpenPlatform/OAuth2/OpenSns_Renren.h"
#include "share/OpenPlatform/OPF_User.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"
#include "support/share/PlatformTest.h"
#include "support/net/TestHttpServer.h"

using namespace sharetest;

namespace {

// For operation 19, which GetFriendList reports below, the event records the user count and
// whether more pages follow. It also records the first user's uid, nickname and picture URL. Every
// other operation goes to the recording observer unchanged.
class FriendCounter : public RecordingObserver {
public:
    using RecordingObserver::RecordingObserver;
    void onOPSuccess(OpenPlatformBase& p, int32_t op, const pf::Value& r) override {
        if (op != 19) return RecordingObserver::onOPSuccess(p, op, r);
        // A reply without an array counts as zero users and the last page rather than failing.
        auto users = r["array"].asArray();
        std::string text =
            pf::format("friends:%zu:%s", users ? users->size() : 0, r["hasNext"].boolValue() ? "more" : "last");
        if (users && users->size() > 0) {
            auto u = pf::cast<OPF_User>((*users)[0].asObject());
            text += ":" + u->uid + "," + u->nickname + "," + u->headImageUrl;
        }
        events.list.push_back(text);
    }
};

class Renren : public PlatformTest<OpenSns_Renren, FriendCounter> {
protected:
    // The account row is type 5 with key rk and secret rs. The fixture stores token rt and user id
    // 99, which the requests below must carry.
    Renren()
        : PlatformTest({5, "人人网", "rk", "rs", "https://graph.site.test/oauth/login_success.html", true}, "rt",
                       "99") {
        notifications.reset();
    }
    // API requests go to the local server while the auth base stays at the callback's host, so the
    // authorize address checked below is fixed text.
    void pointHostsAtServer() override {
        hosts.pointServiceAt("ShareRenrenApiBase", server.baseUrl());
        hosts.pointServiceAt("ShareRenrenAuthBase", "https://graph.site.test");
    }
};

TEST_F(Renren, LoginTokenTextBindsThroughTheProfile) {
    auto p = platform(false);
    // The authorize address asks for the token in the redirect (response_type=token) with the
    // touch display and five scopes. The redirect address is passed unescaped.
    EXPECT_EQ(p->getAuthorizeUrl(),
              "https://graph.site.test/oauth/authorize?client_id=rk&response_type=token&redirect_uri="
              "https://graph.site.test/oauth/login_success.html&display=touch&scope=status_update,publish_feed,"
              "read_user_request,photo_upload,read_user_photo");
    server.respond(
        "/v2/user/login/get",
        {.body =
             R"({"response":{"id":12,"name":"Fay","avatar":[{"size":"TINY","url":"t"},{"size":"HEAD","url":"h"},{"size":"LARGE","url":"l"}]}})"});
    // The token text supplies only the token. Login is reported after the profile reply gives the
    // uid 12, and the HEAD entry is chosen from the TINY, HEAD and LARGE avatars.
    p->OnAccessTokenRet("access_token=abc&uid=12");  // the form a Renren login hands over
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list, std::vector<std::string>{"login:5"});
    auto stored = OpenDataManager::instance(std::string("me"))->getAccountInfo(5);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->uid, "12");
    EXPECT_EQ(stored->imageUrl, "h");
    EXPECT_EQ(stored->accessToken, "abc");
}

TEST_F(Renren, StatusAndFeedLimitsAndChecks) {
    server.respond("/v2/status/put", {.body = R"({"response":1})"});
    auto p = platform();
    std::string longText;
    // 300 characters of one UTF-16 unit each are cut to 240 units before sending.
    for (int i = 0; i < 300; ++i) longText += "字";
    p->PostStatus(longText);
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "success:5:13");
    auto status = server.requestsTo("/v2/status/put").at(0);
    EXPECT_EQ(status.method, "POST");
    EXPECT_EQ(pf::text::utf16Length(status.param("content")), 240);
    EXPECT_EQ(status.param("access_token"), "rt");

    events.list.clear();
    // With no link and no picture data the feed fails at once with -3, so the event is already
    // present without waiting.
    p->PostNewFeed(std::string("m"), std::string("t"), std::nullopt, std::string("d"), std::optional<std::string>());
    EXPECT_EQ(events.list, std::vector<std::string>{"error:5:14:-3:缺少参数"});
    auto unbound = platform(false);
    // An unbound platform rejects both the feed and the status synchronously with -6, one event
    // each.
    unbound->clearAuthInfo();
    unbound->setObserver(observer);
    events.list.clear();
    unbound->PostNewFeed(std::string("m"), std::string("t"), std::string("u"), std::string("d"),
                         std::optional<std::string>());
    unbound->PostStatus(std::string("x"));
    EXPECT_EQ(events.list, (std::vector<std::string>(2, "error:5:13:-6:auth fail")));
}

TEST_F(Renren, FeedWithPictureUploadsFirstThenPostsTheHeldEntry) {
    int uploads = 0;
    server.respond("/v2/photo/upload", [&](const pftest::RecordedRequest&) {
        // The first upload reply has no response, so operation 18 fails with a parse error and the
        // feed stays held. The second reply lists three sizes, and the MAIN one becomes the feed's
        // imageUrl.
        if (uploads++ == 0) return pftest::ScriptedResponse{.body = R"({"nothing":1})"};
        return pftest::ScriptedResponse{
            .body =
                R"({"response":{"images":[{"size":"TINY","url":"u1"},{"size":"MAIN","url":"u2"},{"size":"LARGE","url":"u3"}]}})"};
    });
    server.respond("/v2/feed/put", {.body = R"({"response":{"id":1}})"});
    auto p = platform();
    std::string title(40, 'T');
    p->PostNewFeed(std::string("msg"), title, std::string("https://l"), std::string("desc"),
                   std::optional<pf::Data>(pf::Data::fromString("JPEG")));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "error:5:18:-1:返回结果解析错误");
    EXPECT_TRUE(p->isPostContentHold());
    // Uploading again releases the held feed, so two successes follow in order: 18 for the upload,
    // then 13 for the feed.
    p->UploadPic(pf::Data::fromString("JPEG2"));
    ASSERT_TRUE(events.waitFor(3));
    EXPECT_EQ(events.list.at(1), "success:5:18");
    EXPECT_EQ(events.list.at(2), "success:5:13");
    auto upload = server.requestsTo("/v2/photo/upload").at(0);
    // The upload authenticates with a Bearer header and sends the picture as the multipart part
    // "file", with no access_token part.
    EXPECT_EQ(upload.header("Authorization"), "Bearer rt");
    ASSERT_TRUE(upload.part("file"));
    EXPECT_FALSE(upload.part("access_token"));
    auto feed = server.requestsTo("/v2/feed/put").at(0);
    EXPECT_EQ(feed.param("imageUrl"), "u2");
    // The 40-character title is cut to 30.
    EXPECT_EQ(feed.param("title"), std::string(30, 'T'));
    EXPECT_EQ(feed.param("targetUrl"), "https://l");
}

TEST_F(Renren, ErrorReplies) {
    const struct {
        int status;
        const char* body;
        const char* event;
        bool staysBound;
    } cases[] = {
        {500, R"({"response":{}})", "error:5:13:-1:其他错误", true},
        {502, "<html>bad gateway</html>", "error:5:13:-1:其他错误", true},
        {200, "not json", "error:5:13:-1:其他错误", true},
        {401, "<html>no</html>", "error:5:13:-6:认证失败", false},
        {200, R"({"error":{"error":"invalid_request.FEED_PARAM_TARGETURL_INVALID","message":"bad url"}})",
         "error:5:13:-3:bad url", true},
        {200, R"({"error":{"error":"invalid_token.EXPIRED-TOKEN","message":"expired"}})", "error:5:13:-6:expired",
         false},
        {200, R"({"error":{"error":"other","message":"no"}})", "error:5:13:-1:no", true},
    };
    // Each row posts through a fresh platform. Status 401 and an invalid_token error drop the
    // binding; every other failure keeps it. A recognised error prefix takes its own code with the
    // server's message, while an unrecognised one keeps -1 with that message.
    for (const auto& c : cases) {
        events.list.clear();
        server.respond("/v2/status/put", {.status = c.status, .body = c.body});
        auto p = platform();
        p->PostStatus(std::string("s"));
        ASSERT_TRUE(events.waitFor(1)) << c.body;
        EXPECT_EQ(events.list.at(0), c.event) << c.body;
        EXPECT_EQ(p->authorized(), c.staysBound) << c.body;
    }
}

TEST_F(Renren, FriendListHasMoreWhenAFullPageCame) {
    // Builds a reply of n friends with ids counting from 0, each with a single MAIN avatar.
    auto page = [](int n) {
        std::string body = R"({"response":[)";
        for (int i = 0; i < n; ++i)
            body += std::string(i ? "," : "") + R"({"id":)" + std::to_string(i) +
                    R"(,"name":"f","avatar":[{"size":"MAIN","url":"m"}]})";
        return body + "]}";
    };
    auto p = platform();
    server.respond("/v2/user/friend/list", {.body = page(100)});
    // A page holding exactly pageSize entries (100 of 100) reports more; 99 reports the last page.
    p->GetFriendList(100, 1);
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "friends:100:more:0,f,m");
    server.respond("/v2/user/friend/list", {.body = page(99)});
    p->GetFriendList(100, 2);
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.list.at(1), "friends:99:last:0,f,m");
    auto req = server.requestsTo("/v2/user/friend/list").at(1);
    EXPECT_EQ(req.param("pageNumber"), "2");
    EXPECT_EQ(req.param("pageSize"), "100");
    EXPECT_EQ(req.param("userId"), "99");
}

TEST_F(Renren, RequestSignatureOfTheOlderApi) {
    auto p = platform();
    // The keys are sorted and each key=value is joined with no separator. The secret rs is
    // appended and the whole string is hashed. The entry n, whose value is a number, does not
    // appear in the string.
    EXPECT_EQ(p->calcSig({{"b", "2"}, {"A", "1"}, {"n", 5}}), OpenPlatformUtils::md5HexDigest("A=1b=2rs"));
}

}  // namespace
