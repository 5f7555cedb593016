/*
 * Tests OpenPlatform_OAuth2 with a subclass whose authorize and profile URLs point at a local
 * server and whose OnUserInfoRet accepts only "nick=" replies. The fixture registers it for id 6
 * and loads a table with only row 6 filled. The tests cover an implicit grant read from either a
 * fragment or a query, and the state that authLogin appends and a single callback consumes. They
 * also cover refusal when no token arrives and how a token is carried in multipart uploads. A
 * standalone test checks that ids 0, 1, 2, 5, 6, 7 and 9, as the factory builds them, refuse to
 * start binding without a client id and a callback.
 */
#include <gtest/gtest.h>

#include "share/OpenPlatform/OAuth2/OpenPlatform_OAuth2.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/share/PlatformTest.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

using namespace sharetest;

namespace {

class TestOAuth2Platform : public OpenPlatform_OAuth2 {
public:
    static inline std::string baseUrl;
    void initializeURL() override {
        platformURLDict().set("authorizeUrl", baseUrl + "/oauth2/authorize");
        platformURLDict().set("userInfoUrl", baseUrl + "/me");
    }
    // authLogin appends the state to this URL, so the reported page ends in "&state=" followed by
    // the value.
    std::string getAuthorizeUrl() override { return urlFor("authorizeUrl") + "?client_id=ck"; }
    bool OnUserInfoRet(const std::string& reply) override {
        if (!pf::text::hasPrefix(reply, "nick=")) return false;
        accountInfo()->nickName = reply.substr(5);
        return true;
    }
};

class OAuth2Platform : public ::testing::Test {
protected:
    void SetUp() override {
        TestOAuth2Platform::baseUrl = server.baseUrl();
        OpenPlatformFactory::registerPlatformClass(6, [] { return pf::make<TestOAuth2Platform>(); });
        std::vector<agentItemInfo> table(10);
        table[6] = {6, "开心网", "ck", "cs", "https://cb.example/six", true};
        OpenPlatformFactory::instance().LoadWithOpenPlatformParams(table);
        OpenPlatformFactory::setUid(std::string("me"));
        OpenPlatformFactory::instance().reset();
        server.respond("/me", {.body = "nick=Cy"});
    }
    void TearDown() override {
        // The class and the account put in place here go with the test.
        OpenPlatformFactory::registerPlatformClass(6, nullptr);
        OpenDataManager::instance(std::string("me"))->clear();
        OpenPlatformFactory::instance().reset();
    }
    pf::Ref<TestOAuth2Platform> platform() {
        auto p = pf::cast<TestOAuth2Platform>(OpenPlatformFactory::instance().getOpenPlatformInstance(6));
        p->setObserver(observer);
        return p;
    }

    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted_{server.caFile()};
    Events events;
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>(events);
    NotificationRecorder notifications{events};
};

TEST_F(OAuth2Platform, ImplicitGrantFromFragmentOrQuery) {
    for (const char* callback : {"https://cb.example/six#access_token=a%2Bb%3D&expires_in=3600",
                                 "https://cb.example/six?access_token=a%2Bb%3D&expires_in=3600"}) {
        // Each pass starts clean, with cleared events, server requests, objects and store, so its
        // checks see only its own traffic.
        events.list.clear();
        server.clearRequests();
        OpenPlatformFactory::instance().reset();
        OpenDataManager::instance(std::string("me"))->clear();
        auto p = platform();
        p->authLogin();
        const std::string page = "authorize:" + server.url("/oauth2/authorize") + "?client_id=ck&state=";
        ASSERT_EQ(events.list.size(), 1u);
        ASSERT_EQ(events.list[0].rfind(page, 0), 0u) << events.list[0];
        // Whatever follows the fixed prefix is the state: 32 characters, equal to pendingState().
        std::string state = events.list[0].substr(page.size());
        EXPECT_EQ(state.size(), 32u);
        EXPECT_EQ(state, p->pendingState());
        // The state is appended after the token parameters. The token a%2Bb%3D decodes to a+b=,
        // and it is stored and sent in that decoded form.
        EXPECT_TRUE(OpenPlatformFactory::instance().OnAuthShouldStartNtf(6, std::string(callback) + "&state=" + state));
        EXPECT_TRUE(p->authorized());  // before the profile arrives
        ASSERT_TRUE(events.waitFor(3)) << callback;
        EXPECT_EQ(events.list.at(1), "Notification_Opt_BindOk:6");
        EXPECT_EQ(events.list.at(2), "login:6");
        EXPECT_EQ(server.requestsTo("/me").at(0).param("access_token"), "a+b=");
        auto stored = OpenDataManager::instance(std::string("me"))->getAccountInfo(6);
        ASSERT_TRUE(stored) << callback;
        EXPECT_EQ(stored->accessToken, "a+b=");
        // An implicit grant brings no secret, so an empty one is stored, and version 2 is
        // recorded.
        EXPECT_EQ(stored->tokenSecret, "");
        EXPECT_EQ(OpenDataManager::instance(std::string("me"))->getOAuthVersion(6), 2);
    }
}

TEST_F(OAuth2Platform, NoBindNotificationWithoutAToken) {
    auto p = platform();
    p->authLogin();
    p->OnAuthoriztionRet("https://cb.example/six#error=access_denied&state=" + p->pendingState());
    p->OnAuthoriztionRet("");
    // Three events: the page from authLogin, then one -3 error for each callback, with no profile
    // request sent.
    EXPECT_EQ(events.list.size(), 3u);
    EXPECT_EQ(events.list.at(1), "error:6:1:-3:参数错误");
    EXPECT_EQ(events.list.at(2), "error:6:1:-3:参数错误");
    EXPECT_EQ(OpenDataManager::instance(std::string("me"))->getOAuthVersion(6), 2);  // recorded all the same
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(p->authorized());
}

// A missing state and a state with an extra character are refused, and so is the right value
// afterwards, because the refused attempt used up the pending state. OnAuthShouldStartNtf still
// returns true, since each URL matches the callback address.
TEST_F(OAuth2Platform, ACallbackWithoutTheRightStateIsRefused) {
    auto p = platform();
    p->authLogin();
    std::string state = p->pendingState();
    for (std::string callback : {std::string("https://cb.example/six#access_token=forged"),
                                 "https://cb.example/six#access_token=forged&state=" + state + "x",
                                 // Used up by the refused attempt: a replay of the right value fails too.
                                 "https://cb.example/six#access_token=forged&state=" + state})
        EXPECT_TRUE(OpenPlatformFactory::instance().OnAuthShouldStartNtf(6, callback));
    EXPECT_EQ(events.list.size(), 4u);
    for (size_t i = 1; i < events.list.size(); ++i) EXPECT_EQ(events.list[i], "error:6:1:-3:参数错误");
    EXPECT_FALSE(p->authorized());
    EXPECT_EQ(server.requestCount(), 0u);
}

// A token alone binds the platform. With header true, the decoded token t/1 goes as a Bearer
// header and stays out of the body. With false, it becomes an access_token text part instead. The
// image part is named file, with filename img.jpg.
TEST_F(OAuth2Platform, AuthorisedWithATokenAloneAndMultipartCarriesIt) {
    auto p = platform();
    p->accountInfo()->accessToken = "t%2F1";
    EXPECT_TRUE(p->authorized());
    p->prepareRequestWithUrl("https://h/up", {{"caption", "c"}}, pf::Data::fromString("J"), true);
    EXPECT_EQ(p->urlRequest()->header("Authorization"), "Bearer t/1");
    EXPECT_EQ(std::string(p->urlRequest()->body().view()).find("access_token"), std::string::npos);
    EXPECT_NE(std::string(p->urlRequest()->body().view()).find("name=\"file\"; filename=\"img.jpg\""),
              std::string::npos);
    p->prepareRequestWithUrl("https://h/up", {{"caption", "c"}}, pf::Data::fromString("J"), false);
    EXPECT_EQ(p->urlRequest()->header("Authorization"), "");
    EXPECT_NE(std::string(p->urlRequest()->body().view())
                  .find("name=\"access_token\"\r\nContent-Type: text/plain;charset=UTF-8\r\n\r\nt/1\r\n"),
              std::string::npos);
    // Resetting the optional token unbinds the platform again.
    p->accountInfo()->accessToken.reset();
    EXPECT_FALSE(p->authorized());
}

// A platform whose row lacks this application's client id or callback address cannot be bound:
// its binding fails at once instead of handing out a page the service can only refuse. Every
// OAuth 2.0 platform of the library, as the factory makes it.
TEST(OAuth2Binding, NeedsTheApplicationsClientIdAndCallback) {
    const int32_t ids[] = {0, 1, 2, 5, 6, 7, 9};
    const struct {
        const char* name;
        const char* key;
        const char* callback;
        bool hasPage;
    } rows[] = {
        {"unconfigured", "", "", false},
        {"no client id", "", "https://cb.example/back", false},
        {"no callback", "ck-app", "", false},
        {"configured", "ck-app", "https://cb.example/back", true},
    };
    Events events;
    auto observer = std::make_shared<RecordingObserver>(events);
    // Unregistering the test makers first makes the factory build its own classes for these ids.
    for (int32_t id : ids) OpenPlatformFactory::registerPlatformClass(id, nullptr);
    OpenPlatformFactory::setUid(std::string("me"));
    OpenDataManager::instance(std::string("me"))->clear();
    for (const auto& row : rows) {
        std::vector<agentItemInfo> table(10);
        // Only the listed ids get the row. A row with an empty key or callback must make authLogin
        // report -3 at once; a full row must produce a page containing client_id=ck-app.
        for (int32_t id : ids) table[size_t(id)] = {id, "平台", row.key, "cs", row.callback, true};
        OpenPlatformFactory::instance().LoadWithOpenPlatformParams(table);
        for (int32_t id : ids) {
            events.list.clear();
            auto p = OpenPlatformFactory::instance().getOpenPlatformInstance(id);
            ASSERT_TRUE(p) << id;
            p->setObserver(observer);
            p->authLogin();
            ASSERT_EQ(events.list.size(), 1u) << row.name << " " << id;
            if (row.hasPage)
                EXPECT_NE(events.list[0].find("client_id=ck-app"), std::string::npos) << id << ": " << events.list[0];
            else EXPECT_EQ(events.list[0], pf::format("error:%d:1:-3:参数错误", id)) << row.name;
            EXPECT_FALSE(p->authorized()) << row.name << " " << id;
            // Detaches the local observer before the next id or row is tried.
            p->setObserver({});
        }
    }
    // An all-empty table and a reset leave no rows or objects from this test for later ones.
    OpenPlatformFactory::instance().LoadWithOpenPlatformParams(std::vector<agentItemInfo>(10));
    OpenPlatformFactory::instance().reset();
}

}  // namespace
