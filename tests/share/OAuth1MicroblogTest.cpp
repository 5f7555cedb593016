// The OAuth 1.0a microblog platforms against the test server: signed form and multipart posts,
// profile parsing, and each service's error table (unknown codes are failures).
#include <gtest/gtest.h>

#include <cstdlib>

#include "share/OpenPlatform/OAuth1/OpenMB_Corvane.h"
#include "share/OpenPlatform/OAuth1/OpenMB_QQ.h"
#include "share/OpenPlatform/OAuth1/OpenMB_Sina.h"
#include "share/OpenPlatform/OAuth1/OpenMB_Sohu.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/base/ServiceAddress.h"
#include "support/share/PlatformTest.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

using namespace sharetest;

namespace {

// Every platform of the family under id 3, its hosts on the test server, bound with a token pair.
class OAuth1Microblogs : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* name : {"SohuApiBase", "TencentOAuth1ApiBase", "SinaOAuth1ApiBase", "CorvaneApiBase"})
            hosts_.pointServiceAt(std::string("Share") + name, server.baseUrl());
        std::vector<agentItemInfo> table(10);
        table[3] = {3, "微博", "ck", "cs", "app://callback", true};
        OpenPlatformFactory::instance().LoadWithOpenPlatformParams(table);
        OpenPlatformFactory::setUid(std::string("me"));
        auto a = pf::make<PlatformAccountInfo>();
        a->accessToken = "AT";
        a->tokenSecret = "AS";
        a->uid = "1001";
        a->nickName = "n";
        OpenDataManager::instance(std::string("me"))->update(3, a);
    }
    void TearDown() override {
        OpenDataManager::instance(std::string("me"))->deleteAccount(3);
        OpenPlatformFactory::registerPlatformClass(3, nullptr);
        OpenPlatformFactory::instance().reset();
        hosts_.restore();
    }
    template <class P>
    pf::Ref<P> platform() {
        OpenPlatformFactory::registerPlatformClass(3, [] { return pf::make<P>(); });
        OpenPlatformFactory::instance().reset();
        auto p = pf::cast<P>(OpenPlatformFactory::instance().getOpenPlatformInstance(3));
        p->setObserver(observer);
        events.list.clear();
        return p;
    }

    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted_{server.caFile()};
    pftest::ScopedConfiguration hosts_;
    Events events;
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>(events);
};

struct ReplyCase {
    int status;
    const char* body;
    const char* event;
};

template <class P>
void expectReplies(pftest::TestHttpServer& server, Events& events, const char* path,
                   std::initializer_list<ReplyCase> cases, std::function<pf::Ref<P>()> make) {
    for (const auto& c : cases) {
        server.respond(path, {.status = c.status, .body = c.body, .contentType = "application/json"});
        auto p = make();
        p->PostContent(std::optional<std::string>("你好 & 世界"));
        ASSERT_TRUE(events.waitFor(1)) << c.body;
        EXPECT_EQ(events.list.at(0), c.event) << c.status << " " << c.body;
    }
}

TEST_F(OAuth1Microblogs, SohuPostsASignedFormAndMapsItsCodes) {
    server.respond("/statuses/update.json", {.body = "{}"});
    auto p = platform<OpenMB_Sohu>();
    p->PostContent(std::optional<std::string>("你好 & 世界"));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "success:3:13");
    auto post = server.requestsTo("/statuses/update.json").at(0);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.param("status"), "你好 & 世界");
    EXPECT_EQ(post.param("oauth_token"), "AT");
    EXPECT_FALSE(post.param("oauth_signature").empty());
    EXPECT_FALSE(post.hasHeader("Authorization"));

    expectReplies<OpenMB_Sohu>(server, events, "/statuses/update.json",
                               {{200, R"({"code":400,"error":"dup"})", "error:3:13:-7:操作错误"},
                                {200, R"({"code":489})", "error:3:13:-100:其他错误"},
                                {200, R"({"code":500})", "error:3:13:-1:其他错误"},
                                {500, "{}", "error:3:13:-5:操作错误"}},
                               [&] { return platform<OpenMB_Sohu>(); });
}

TEST_F(OAuth1Microblogs, TencentWeiboMapsRetAndErrcode) {
    expectReplies<OpenMB_QQ>(server, events, "/api/t/add",
                             {{200, R"({"ret":0})", "success:3:13"},
                              {200, R"({"ret":1})", "error:3:13:-5:参数错误"},
                              {200, R"({"ret":2,"errcode":13})", "error:3:13:-7:不能重复发表相同微博"},
                              {200, R"({"ret":2,"errcode":10})", "error:3:13:-8:微博发表频率过快"},
                              {200, R"({"ret":2,"errcode":9})", "error:3:13:-12:内容不合法"},
                              {200, R"({"ret":5})", "error:3:13:-1:其他错误"},
                              {403, "{}", "error:3:13:-5:参数错误"},
                              {200, R"({"ret":3})", "error:3:13:-6:认证失败"}},  // unbinds: last
                             [&] { return platform<OpenMB_QQ>(); });
    auto post = server.requestsTo("/api/t/add").at(0);
    EXPECT_EQ(post.param("content"), "你好 & 世界");
    EXPECT_EQ(post.param("format"), "json");
    EXPECT_EQ(post.param("clientip"), "127.0.0.1");
}

TEST_F(OAuth1Microblogs, ProfilesFillTheAccount) {
    auto qq = platform<OpenMB_QQ>();
    EXPECT_FALSE(qq->OnUserInfoRet(R"({"data":null})"));
    EXPECT_TRUE(qq->OnUserInfoRet(R"({"data":{"nick":"小卡","Head":"https://h/1"}})"));
    EXPECT_EQ(qq->accountInfo()->nickName, "小卡");
    EXPECT_EQ(qq->accountInfo()->imageUrl, "https://h/1");

    auto sina = platform<OpenMB_Sina>();
    EXPECT_TRUE(sina->OnUserInfoRet(R"({"name":"阿杰","id":20001,"profile_image_url":"https://h/2"})"));
    EXPECT_EQ(sina->accountInfo()->uid, "20001");
    EXPECT_TRUE(pf::text::hasSuffix(sina->accountInfo()->userUrl.value_or(""), "/20001"));
}

TEST_F(OAuth1Microblogs, SinaMapsItsErrorTextsAndFollows) {
    expectReplies<OpenMB_Sina>(server, events, "/statuses/update.json",
                               {{400, R"({"error":"40025:重复的微博"})", "error:3:13:-7:重复的微博"},
                                {403, R"({"error":"40303:已关注"})", "error:3:13:-11:已关注"},
                                {400, R"({"error":"no colon"})", "error:3:13:-3:解析错误"},
                                {400, R"({})", "error:3:13:-3:解析错误"}},
                               [&] { return platform<OpenMB_Sina>(); });
    auto sina = platform<OpenMB_Sina>();
    EXPECT_TRUE(sina->OnIsFollowExistRet(R"({"friends":true})"));
    EXPECT_FALSE(sina->OnIsFollowExistRet(R"({"friends":false})"));
    server.respond("/friendships/exists.json", {.body = R"({"friends":true})"});
    sina->isFollowExistWithUid(std::string("2002"));
    ASSERT_TRUE(events.waitFor(1));
    auto check = server.requestsTo("/friendships/exists.json").at(0);
    EXPECT_EQ(check.param("user_a"), "1001");
    EXPECT_EQ(check.param("user_b"), "2002");
}

TEST_F(OAuth1Microblogs, CorvanePicturePostUploadsThenPostsTheTextWithTheAddress) {
    server.respond("/statuses/upload.json", {.body = R"({"upload_image_url":"https://img.example/9.jpg"})"});
    server.respond("/statuses/update.json", {.body = "{}"});
    auto p = platform<OpenMB_Corvane>();
    p->PostContent(std::optional<std::string>("配图"), std::optional<pf::Data>(pf::Data::fromString("JPEG")));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "success:3:13");
    auto upload = server.requestsTo("/statuses/upload.json").at(0);
    EXPECT_TRUE(pf::text::hasPrefix(upload.header("Authorization"), "OAuth "));
    EXPECT_EQ(upload.part("pic")->content, "JPEG");
    EXPECT_EQ(server.requestsTo("/statuses/update.json").at(0).param("status"), "配图\r\nhttps://img.example/9.jpg");
    EXPECT_FALSE(p->holdContent());
}

}  // namespace
