// Kaixin and Google Reader: Kaixin's post with and without a picture address, its error texts,
// its profile; Google Reader's code exchange (sorted form, secret in the body), the binding
// announced only with a token, and the platform bound only once the e-mail arrived.
#include <gtest/gtest.h>

#include "share/OpenPlatform/OAuth2/OpenGoog_Reader.h"
#include "share/OpenPlatform/OAuth2/OpenSns_KaiXin.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/base/ServiceAddress.h"
#include "support/share/PlatformTest.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

using namespace sharetest;

namespace {

class KaixinGoogle : public ::testing::Test {
protected:
    void SetUp() override {
        // All four service names used by the two platforms point at the test server; hosts_
        // restores them in TearDown.
        for (const char* name : {"KaixinApiBase", "GoogleAccountsCnBase", "GoogleAccountsBase", "GoogleApiBase"})
            hosts_.pointServiceAt(std::string("Share") + name, server.baseUrl());
        // The table is indexed by platform id, so ids 6 and 7 sit at those positions and the other
        // eight entries stay default.
        std::vector<agentItemInfo> table(10);
        table[6] = {6, "开心网", "kk", "ks", "https://k5community.example/kaixin", true};
        table[7] = {7, "Google Reader", "gk", "gs", "https://k5community.example/google", true};
        OpenPlatformFactory::instance().LoadWithOpenPlatformParams(table);
        // Accounts are kept under the share user "me"; reset drops any instance built earlier, so
        // each test starts from what is stored.
        OpenPlatformFactory::setUid(std::string("me"));
        OpenPlatformFactory::instance().reset();
    }
    void TearDown() override {
        // Deleting both accounts keeps a binding made in one test out of the next.
        for (int id : {6, 7}) OpenDataManager::instance(std::string("me"))->deleteAccount(id);
        OpenPlatformFactory::instance().reset();
        hosts_.restore();
    }
    template <class P>
    pf::Ref<P> platform(int32_t id, bool bound) {
        // A bound platform first gets an account with token KT in the store; the factory is reset
        // after that, so the instance fetched next is built once the account exists.
        if (bound) {
            auto a = pf::make<PlatformAccountInfo>();
            a->accessToken = "KT";
            a->nickName = "开心";
            OpenDataManager::instance(std::string("me"))->update(id, a);
            OpenPlatformFactory::instance().reset();
        }
        auto p = pf::cast<P>(OpenPlatformFactory::instance().getOpenPlatformInstance(id));
        p->setObserver(observer);
        return p;
    }

    pftest::TestHttpServer server;
    // It must stay after server: members initialise in declaration order, and this reads the
    // server's CA file.
    const pftest::TrustedCa trusted_{server.caFile()};
    pftest::ScopedConfiguration hosts_;
    Events events;
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>(events);
    NotificationRecorder notifications{events};
};

TEST_F(KaixinGoogle, KaixinPostsWithAnOptionalPictureAddress) {
    server.respond("/records/add.json", {.body = "{}"});
    auto p = platform<OpenSns_KaiXin>(6, true);
    p->PostContentWithPic(std::string("卡牌"), std::string("https://img.example/1.jpg"));
    ASSERT_TRUE(events.waitFor(1));
    p->PostContent(std::optional<std::string>("卡牌"));
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.list, (std::vector<std::string>{"success:6:13", "success:6:13"}));
    auto posts = server.requestsTo("/records/add.json");
    ASSERT_EQ(posts.size(), 2u);
    EXPECT_EQ(posts[0].method, "POST");
    // With a picture address the post carries it as picurl beside the content; the second post,
    // without one, has no picurl.
    EXPECT_EQ(posts[0].param("picurl"), "https://img.example/1.jpg");
    EXPECT_EQ(posts[0].param("content"), "卡牌");
    EXPECT_FALSE(posts[1].query.find("picurl") != std::string::npos);
}

TEST_F(KaixinGoogle, KaixinErrorTexts) {
    // The numeric prefix of the error text picks the code: 40034 gives -8, 40037 gives -1 with its
    // own text; an error without a known prefix gives -1 with an authentication text, and a reply
    // with no error_code gives -100.
    const struct {
        int status;
        const char* body;
        const char* event;
    } cases[] = {
        {400, R"({"error_code":1,"error":"40034:too fast"})", "error:6:13:-8:发送频率过快"},
        {400, R"({"error_code":1,"error":"40037:bad words"})", "error:6:13:-1:包含违禁词"},
        {400, R"({"error_code":1,"error":"no code"})", "error:6:13:-1:认证失败"},
        {400, R"({"error":"x"})", "error:6:13:-100:其他错误"},
    };
    for (const auto& c : cases) {
        server.respond("/records/add.json", {.status = c.status, .body = c.body});
        // Events are cleared and a freshly bound platform made for each case, so at(0) is this
        // case's report.
        events.list.clear();
        auto p = platform<OpenSns_KaiXin>(6, true);
        p->PostContent(std::optional<std::string>("卡牌"));
        ASSERT_TRUE(events.waitFor(1));
        EXPECT_EQ(events.list.at(0), c.event) << c.body;
    }
    auto p = platform<OpenSns_KaiXin>(6, true);
    // A profile with a name and a logo but no id is accepted, leaving uid unset and userUrl empty.
    EXPECT_TRUE(p->OnUserInfoRet(R"({"name":"开心卡友","logo50":"https://h/3"})"));
    EXPECT_FALSE(p->accountInfo()->uid);
    EXPECT_EQ(p->accountInfo()->userUrl, "");
}

TEST_F(KaixinGoogle, GoogleReaderExchangesTheCodeAndBindsOnlyWithAToken) {
    server.respond("/o/oauth2/token", {.body = R"({"access_token":"GT","refresh_token":"GR"})"});
    server.respond("/oauth2/v1/userinfo", {.body = R"({"email":"k5@example.org","headurl":"https://h/4"})"});
    auto p = platform<OpenGoog_Reader>(7, false);
    auto callback = callbackOfPage(*p, events, "https://k5community.example/google?code=C1");
    // The factory takes the callback page at once (true), yet nothing is announced and the
    // platform is not authorised until the token answer arrives.
    EXPECT_TRUE(OpenPlatformFactory::instance().OnAuthShouldStartNtf(7, callback));
    EXPECT_TRUE(events.list.empty());  // nothing announced before the token
    EXPECT_FALSE(p->authorized());
    ASSERT_TRUE(events.waitFor(2));
    // Once the token arrives, the bind notification is the first of two events.
    EXPECT_EQ(events.list.at(0), "Notification_Opt_BindOk:7");
    auto exchange = server.requestsTo("/o/oauth2/token").at(0);
    // The exchange body is form-encoded with its keys in sorted order, holding the secret gs, the
    // code C1 and the percent-encoded redirect address; the query carries no secret.
    EXPECT_EQ(exchange.body,
              "call_id=1&client_id=gk&client_secret=gs&code=C1&grant_type=authorization_code&redirect_uri=https%3A%2F%"
              "2Fk5community.example%2Fgoogle");
    EXPECT_EQ(exchange.query.find("client_secret"), std::string::npos);
    EXPECT_TRUE(p->authorized());
    // The profile has no name field, so the e-mail becomes the nickname.
    EXPECT_EQ(p->accountInfo()->nickName, "k5@example.org");
}

}  // namespace
