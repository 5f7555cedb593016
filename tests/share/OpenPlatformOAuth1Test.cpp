/*
 * Tests OpenPlatform_OAuth1 through a subclass whose URLs point at a local TestHttpServer and
 * whose OnUserInfoRet accepts only replies starting with "nick=". The fixture registers that class
 * for id 3 and loads a table with only row 3 filled. It then fixes the uid to "me", resets the
 * factory so the next lookup builds a fresh object, and scripts the request-token, access-token
 * and profile replies. The tests cover the three-legged flow from authLogin through the callback
 * to the stored account, which callbacks are accepted, how signer failures are reported, the
 * stored-account check, and how prepared multipart uploads carry the signature.
 */
#include <gtest/gtest.h>

#include "pf/foundation/Text.h"
#include "share/OpenPlatform/OAuth1/OpenPlatform_OAuth1.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/share/PlatformTest.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

using namespace sharetest;

namespace {

class TestOAuth1Platform : public OpenPlatform_OAuth1 {
public:
    // Static, because factory-made objects take no arguments yet must see the server address set
    // in SetUp.
    static inline std::string baseUrl;
    void initializeURL() override {
        platformURLDict().set("requestTokenUrl", baseUrl + "/oauth/request_token");
        platformURLDict().set("authorizeUrl", baseUrl + "/oauth/authorize");
        platformURLDict().set("accessTokenUrl", baseUrl + "/oauth/access_token");
        // This URL already carries a query; the binding test checks that the signed request keeps
        // format=json and gets no second '?'.
        platformURLDict().set("userInfoUrl", baseUrl + "/users/show?format=json");
    }
    // Returning false makes the base report a user-info failure. On true, the text after the
    // 5-character "nick=" prefix becomes the nickname.
    bool OnUserInfoRet(const std::string& reply) override {
        if (!pf::text::hasPrefix(reply, "nick=")) return false;
        accountInfo()->nickName = reply.substr(5);
        return true;
    }
    // Drives the protected prepare/start pair: the fields and the fixed JPEG bytes go to /upload,
    // and 14 is the flag handed to startPreparedRequest. header chooses whether the OAuth
    // parameters travel in an Authorization header or as form parts.
    void prepare(const pf::Dictionary& fields, bool header) {
        prepareRequestWithUrl(baseUrl + "/upload", fields, pf::Data::fromString("JPEG"), header);
        startPreparedRequest(14);
    }
};

class OAuth1Platform : public ::testing::Test {
protected:
    void SetUp() override {
        TestOAuth1Platform::baseUrl = server.baseUrl();
        OpenPlatformFactory::registerPlatformClass(3, [] { return pf::make<TestOAuth1Platform>(); });
        std::vector<agentItemInfo> table(10);
        table[3] = {3, "搜狐微博", "ck", "cs", "app://sohu-callback", true};
        // setUid and reset come after the load, so objects built later use this table and this
        // uid.
        OpenPlatformFactory::instance().LoadWithOpenPlatformParams(table);
        OpenPlatformFactory::setUid(std::string("me"));
        OpenPlatformFactory::instance().reset();
        server.respond("/oauth/request_token",
                       {.body = "oauth_token=RT&oauth_token_secret=RS&oauth_callback_confirmed=true"});
        server.respond("/oauth/access_token", {.body = "oauth_token=AT&oauth_token_secret=AS&user_id=9"});
        server.respond("/users/show", {.body = "nick=Bo"});
    }
    void TearDown() override {
        // The class and the account put in place here go with the test.
        OpenPlatformFactory::registerPlatformClass(3, nullptr);
        OpenDataManager::instance(std::string("me"))->clear();
        // Reset last so no object of the test class stays in the factory after its maker is gone.
        OpenPlatformFactory::instance().reset();
    }
    pf::Ref<TestOAuth1Platform> platform() {
        auto p = pf::cast<TestOAuth1Platform>(OpenPlatformFactory::instance().getOpenPlatformInstance(3));
        p->setObserver(observer);
        return p;
    }

    pftest::TestHttpServer server;
    // Members initialise in declaration order, so server is already constructed when caFile() is
    // read here.
    const pftest::TrustedCa trusted_{server.caFile()};
    Events events;
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>(events);
    // Puts notifications such as bind and unbind into the same event list as observer calls, so
    // their relative order can be checked.
    NotificationRecorder notifications{events};
};

// authLogin fetches a request token and reports an authorize URL carrying the token and the
// escaped callback. Passing the callback through the factory exchanges token and verifier, sends
// the bind notification, and reports login once the profile reply arrives.
TEST_F(OAuth1Platform, ThreeLeggedBindingStoresTheAccount) {
    auto p = platform();
    int32_t flagAtBindOk = 0;
    // Records the connection's flag at the moment the bind notification fires, or -1 if no
    // connection exists then.
    auto token = pf::NotificationCenter::defaultCenter().addObserverForName(
        OpenPlatformBase::kBindOkNotification, pf::Value(),
        [&](const pf::Notification&) { flagAtBindOk = p->urlConnection() ? p->urlConnection()->flag : -1; });
    p->authLogin();
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "authorize:" + server.url("/oauth/authorize") +
                                     "?oauth_token=RT&oauth_callback=app%3A%2F%2Fsohu-callback");
    EXPECT_EQ(server.requestsTo("/oauth/request_token").at(0).param("oauth_callback"), "app://sohu-callback");

    EXPECT_TRUE(OpenPlatformFactory::instance().OnAuthShouldStartNtf(
        3, "app://sohu-callback?oauth_token=RT&oauth_verifier=V%2B1&extra=x"));
    ASSERT_TRUE(events.waitFor(3));
    EXPECT_EQ(events.list.at(1), "Notification_Opt_BindOk:3");
    EXPECT_EQ(events.list.at(2), "login:3");
    EXPECT_EQ(flagAtBindOk, 12);  // the profile request had started
    // The verifier arrives escaped as V%2B1 and is escaped once more when sent, so %2B turns into
    // %252B in the access-token query.
    EXPECT_EQ(server.requestsTo("/oauth/access_token").at(0).query.find("oauth_verifier=V%252B1") != std::string::npos,
              true);

    // The profile request is signed with the exchanged token AT.
    auto user = server.requestsTo("/users/show").at(0);
    EXPECT_EQ(user.param("format"), "json");
    EXPECT_EQ(user.param("oauth_token"), "AT");
    EXPECT_EQ(user.query.find('?'), std::string::npos);
    auto store = OpenDataManager::instance(std::string("me"));
    auto stored = store->getAccountInfo(3);
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->accessToken, "AT");
    EXPECT_EQ(stored->tokenSecret, "AS");
    EXPECT_EQ(stored->nickName, "Bo");
    EXPECT_EQ(store->getOAuthVersion(3), 1);
    EXPECT_TRUE(p->authorized());
    EXPECT_EQ(p->authStatus(), 3);
}

TEST_F(OAuth1Platform, CallbackWithoutTokenOrVerifierIsRefused) {
    auto p = platform();
    p->OnAuthoriztionRet("app://sohu-callback?oauth_token=RT&other=1");
    p->OnAuthoriztionRet("app://sohu-callback?x=1");
    p->OnAuthoriztionRet("");
    EXPECT_EQ(events.list, std::vector<std::string>(3, "error:3:1:-3:参数错误"));
    EXPECT_EQ(server.requestCount(), 0u);
}

// Checked against the RT issued by the scripted reply. A different token, an empty one, a longer
// one and a shorter one are all refused, the escaped form is accepted, and after that single
// exchange RT is refused.
TEST_F(OAuth1Platform, OnlyTheIssuedRequestTokenIsExchangedAndOnlyOnce) {
    // Before any request token was issued, no callback is taken.
    auto p = platform();
    p->OnAuthoriztionRet("app://sohu-callback?oauth_token=RT&oauth_verifier=V");
    EXPECT_EQ(events.list, std::vector<std::string>{"error:3:1:-3:参数错误"});
    events.list.clear();

    p->authLogin();
    ASSERT_TRUE(events.waitFor(1));
    events.list.clear();
    const struct {
        const char* callback;
        bool exchanged;
    } cases[] = {
        {"app://sohu-callback?oauth_token=OTHER&oauth_verifier=V", false},
        {"app://sohu-callback?oauth_token=&oauth_verifier=V", false},
        {"app://sohu-callback?oauth_token=RTX&oauth_verifier=V", false},
        {"app://sohu-callback?oauth_verifier=V&oauth_token=R", false},
        {"app://sohu-callback?oauth_token=%52T&oauth_verifier=V", true},  // the issued token, escaped
        {"app://sohu-callback?oauth_token=RT&oauth_verifier=V", false},   // already exchanged
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.callback);
        // Counting before each case shows that a refused callback sends nothing and the accepted
        // one sends exactly one exchange.
        const size_t before = server.requestsTo("/oauth/access_token").size();
        p->OnAuthoriztionRet(c.callback);
        if (c.exchanged) {
            // The accepted callback yields the bind notification and then the login event.
            ASSERT_TRUE(events.waitFor(2));
            EXPECT_EQ(server.requestsTo("/oauth/access_token").size(), before + 1);
            events.list.clear();
        } else {
            EXPECT_EQ(events.list, std::vector<std::string>{"error:3:1:-3:参数错误"});
            EXPECT_EQ(server.requestsTo("/oauth/access_token").size(), before);
            events.list.clear();
        }
    }
}

// A request-token reply without a secret comes back as -2 with the signer's message. Pointing the
// signer's own request-token URL at loopback port 1 gives a transport failure reported as -10.
// Both are reported under flag 1.
TEST_F(OAuth1Platform, SignerFailuresReachTheObserverAsAuthorisation) {
    server.respond("/oauth/request_token", {.body = "oauth_token=only"});
    auto p = platform();
    p->authLogin();
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "error:3:1:-2:OAuth Error");
    p->platformURLDict().set("x", "y");
    p->oAuth()->request_token_base_url = "https://127.0.0.1:1/rt";
    p->authLogin();
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.list.at(1), "error:3:1:-10:网络错误");
}

// A stored token with an empty secret binds neither the platform nor its signer. Once both are
// stored and the factory is reset, the new object is bound. clearAuthInfo swaps in an unbound
// signer and sends the unbind notification.
TEST_F(OAuth1Platform, StoredAccountNeedsBothTokenAndSecret) {
    auto store = OpenDataManager::instance(std::string("me"));
    auto a = pf::make<PlatformAccountInfo>();
    a->accessToken = "AT";
    store->update(3, a);  // the token secret is stored as ""
    EXPECT_FALSE(platform()->authorized());
    EXPECT_FALSE(platform()->oAuth()->isAuthorized);
    a->tokenSecret = "AS";
    store->update(3, a);
    // reset makes the next lookup build a new object, which reads the updated row.
    OpenPlatformFactory::instance().reset();
    auto p = platform();
    EXPECT_TRUE(p->oAuth()->isAuthorized);
    EXPECT_EQ(p->authStatus(), 3);
    std::weak_ptr<OAuth> oldSigner = p->oAuth();
    p->clearAuthInfo();
    EXPECT_TRUE(oldSigner.expired());  // unbinding gives a new signer
    EXPECT_FALSE(p->oAuth()->isAuthorized);
    EXPECT_EQ(events.list, std::vector<std::string>{"Notification_Opt_UnbindOk:3"});
}

// With header false, the signature, token and fields go as form parts and no Authorization header
// is sent. With header true, the header carries them instead: "a b" becomes a%20b and the
// signature is URL-encoded. In that case no oauth_signature part is sent.
TEST_F(OAuth1Platform, PreparedMultipartCarriesTheSignatureInFormOrHeader) {
    auto store = OpenDataManager::instance(std::string("me"));
    auto a = pf::make<PlatformAccountInfo>();
    a->accessToken = "AT";
    a->tokenSecret = "AS";
    store->update(3, a);
    server.respond("/upload", {.body = "ok"});
    auto p = platform();
    p->prepare({{"status", "a b"}}, false);
    ASSERT_TRUE(events.waitFor(1));
    auto form = server.requestsTo("/upload").at(0);
    ASSERT_TRUE(form.part("oauth_signature"));
    EXPECT_EQ(form.part("oauth_signature")->content, p->oAuth()->authString());  // base64 as it is
    EXPECT_EQ(form.part("status")->content, "a b");
    EXPECT_EQ(form.part("oauth_token")->content, "AT");
    EXPECT_FALSE(form.hasHeader("Authorization"));

    p->prepare({{"status", "a b"}}, true);
    ASSERT_TRUE(events.waitFor(2));
    auto headed = server.requestsTo("/upload").at(1);
    // Read from the platform's prepared request, which holds the second upload's headers at this
    // point.
    std::string auth = p->urlRequest()->header("Authorization");
    EXPECT_FALSE(headed.header("Authorization").empty());
    EXPECT_TRUE(pf::text::hasPrefix(auth, "OAuth oauth_consumer_key=\"ck\",oauth_nonce=\"")) << auth;
    EXPECT_NE(auth.find("status=\"a%20b\""), std::string::npos) << auth;
    EXPECT_NE(auth.find("oauth_signature=\"" + OAuth::stringUrlEncoded(p->oAuth()->authString()) + "\""),
              std::string::npos);
    EXPECT_FALSE(headed.part("oauth_signature"));
}

}  // namespace
