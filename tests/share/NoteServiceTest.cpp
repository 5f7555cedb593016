// The note service against the test server: the session's three-legged authorisation and its
// failures, credentials per share user in the settings store and the keychain, and the platform
// object (service choice, binding, user, notes).
#include <gtest/gtest.h>

#include "pf/foundation/Keychain.h"
#include "pf/foundation/UserDefaults.h"
#include "share/OpenPlatform/Evernote/NoteServiceSession.h"
#include "share/OpenPlatform/Evernote/OpenNote_Evernote.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/base/ServiceAddress.h"
#include "support/base/SettingsAsFound.h"
#include "support/share/PlatformTest.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

using namespace sharetest;

namespace {

// One call of the completion handler: the error code if any, the stage and the text; stage stays
// -1 when no call arrived in time.
struct Stage {
    std::optional<int64_t> error;
    int32_t stage = -1;
    std::string text;
};

class NoteService : public ::testing::Test {
protected:
    const pftest::SettingsAsFound settings_;  // the credential stores, one a share user asked for

    void SetUp() override {
        host = "127.0.0.1:" + std::to_string(server.port());
        OpenPlatformFactory::setUid(std::string("me"));
        NoteServiceSession::setSharedSessionHost(host, "ek", "es");
    }
    void TearDown() override {
        // Logout, deleting account 10 and loading an empty entry for id 10 undo whatever a test
        // bound or loaded.
        NoteServiceSession::sharedSession()->logout();
        OpenDataManager::instance(std::string("me"))->deleteAccount(10);
        OpenPlatformFactory::instance().LoadSinglePlatform(10, agentItemInfo{});
        OpenPlatformFactory::instance().reset();
        hosts_.restore();
    }
    // Starts an authentication and waits for the handler's next call.
    Stage authenticate() {
        // The handler gets its own copy of the shared pointer, so the vector stays alive even for
        // a call that arrives after the fixture is gone; before lets next() tell a new call from
        // earlier ones.
        const size_t before = stages->size();
        auto got = stages;
        NoteServiceSession::sharedSession()->authenticateWithCompletionHandler(
            [got](const std::optional<pf::Error>& e, int32_t stage, const std::string& text) {
                got->push_back({e ? std::optional<int64_t>(e->code()) : std::nullopt, stage, text});
            });
        return next(before);
    }
    // Hands the session a callback address and waits for the handler's next call.
    Stage openCallback(const std::string& url) {
        const size_t before = stages->size();
        EXPECT_TRUE(NoteServiceSession::sharedSession()->handleOpenURL(url));
        return next(before);
    }
    Stage next(size_t before) {
        // Waits up to 10 seconds for a new call; if none comes, an empty Stage with stage -1 is
        // returned.
        pf::RunLoop::current().runUntil([&] { return stages->size() > before; }, 10.0);
        return stages->size() > before ? stages->back() : Stage{};
    }
    void answerTokens(const std::string& requestAnswer, const std::string& accessAnswer, int requestStatus = 200) {
        // One /oauth path serves both legs: the request-token call carries oauth_callback and the
        // access exchange does not, and requestStatus applies only to the first.
        server.respond("/oauth", [=](const pftest::RecordedRequest& r) {
            if (!r.param("oauth_callback").empty())
                return pftest::ScriptedResponse{.status = requestStatus, .body = requestAnswer};
            return pftest::ScriptedResponse{.body = accessAnswer};
        });
    }
    std::string accessAnswer() const {
        // The access answer has an empty token secret, shard s1 and user id 42; both addresses are
        // URL-encoded so that their own : and / survive inside the form.
        return "oauth_token=TOKEN&oauth_token_secret=&edam_shard=s1&edam_userId=42&edam_noteStoreUrl=" +
               OAuth::stringUrlEncoded(server.url("/edam/note/s1")) +
               "&edam_webApiUrlPrefix=" + OAuth::stringUrlEncoded(server.url("/shard/s1/"));
    }
    // Authentication up to stage 2 through the callback address.
    void bindSession() {
        answerTokens("oauth_token=RT&oauth_token_secret=RS&oauth_callback_confirmed=true", accessAnswer());
        // Stage 1 hands out the page; stage 2 follows the exchange that the callback starts.
        ASSERT_EQ(authenticate().stage, 1);
        ASSERT_EQ(openCallback("en-ek://response?oauth_token=RT&oauth_verifier=V").stage, 2);
    }

    // Shared so that the handler's copy can outlive the fixture (see authenticate).
    std::shared_ptr<std::vector<Stage>> stages = std::make_shared<std::vector<Stage>>();
    pftest::TestHttpServer server;
    // Must follow server: members initialise in declaration order, and this reads the server's CA
    // file.
    const pftest::TrustedCa trusted_{server.caFile()};
    std::string host;
    pftest::ScopedConfiguration hosts_;
};

TEST_F(NoteService, TheSessionHandsOutThePageThenSavesTheExchangedCredentials) {
    answerTokens("oauth_token=RT&oauth_token_secret=RS&oauth_callback_confirmed=true", accessAnswer());
    auto s = NoteServiceSession::sharedSession();
    Stage page = authenticate();
    EXPECT_FALSE(page.error);
    EXPECT_EQ(page.stage, 1);
    // The page is https on the session host, carrying the request token.
    EXPECT_EQ(page.text, "https://" + host + "/OAuth.action?oauth_token=RT");
    auto first = server.requestsTo("/oauth").at(0);
    EXPECT_EQ(first.method, "GET");
    // The first leg is a GET whose callback is en- plus the consumer key plus ://response; it is
    // signed with HMAC-SHA1 and carries no token yet.
    EXPECT_EQ(first.query, "oauth_callback=en-ek%3A%2F%2Fresponse");
    const std::string auth = first.header("Authorization");
    for (const char* key : {"oauth_consumer_key=\"ek\"", "oauth_signature_method=\"HMAC-SHA1\"", "oauth_signature=\""})
        EXPECT_NE(auth.find(key), std::string::npos) << key << " in " << auth;
    EXPECT_EQ(auth.find("oauth_token="), std::string::npos);

    // Only the en-ek scheme with exactly the host response is taken; these three are refused, and
    // no request follows.
    EXPECT_FALSE(s->handleOpenURL("en-other://response?oauth_token=RT&oauth_verifier=V"));
    EXPECT_FALSE(s->handleOpenURL("en-ek://responsex?oauth_token=RT&oauth_verifier=V"));
    EXPECT_FALSE(s->handleOpenURL("en-ek://response.evil/?oauth_token=RT&oauth_verifier=V"));
    EXPECT_EQ(server.requestsTo("/oauth").size(), 1u);
    // A callback for a token this session was not issued is refused, and exchanges nothing.
    Stage forged = openCallback("en-ek://response?oauth_token=FORGED&oauth_verifier=V");
    // The handler is called with kUnknownRequestToken and stage 0.
    EXPECT_EQ(forged.error, NoteServiceSession::kUnknownRequestToken);
    EXPECT_EQ(forged.stage, 0);
    EXPECT_EQ(server.requestsTo("/oauth").size(), 1u);

    Stage done = openCallback("en-ek://response?oauth_token=RT&oauth_verifier=V");
    EXPECT_FALSE(done.error);
    EXPECT_EQ(done.stage, 2);
    auto exchange = server.requestsTo("/oauth").back();
    // The exchange sends the verifier in the query and signs with the request token RT.
    EXPECT_EQ(exchange.query, "oauth_verifier=V");
    EXPECT_NE(exchange.header("Authorization").find("oauth_token=\"RT\""), std::string::npos);

    EXPECT_TRUE(s->isAuthenticated());
    EXPECT_EQ(s->authenticationToken(), "TOKEN");
    // The note store address comes from edam_noteStoreUrl in the access answer.
    EXPECT_EQ(s->noteStoreUrl(), server.url("/edam/note/s1"));
    // Already authenticated: answered at once, nothing asked.
    const size_t asked = server.requestCount();
    Stage again = authenticate();
    EXPECT_EQ(again.stage, 0);
    EXPECT_FALSE(again.error);
    EXPECT_EQ(server.requestCount(), asked);
    // The token is in the keychain only, never in the settings entry.
    auto stored = pf::UserDefaults::standard().dataForKey("EvernoteCredentialsme");
    ASSERT_TRUE(stored);
    EXPECT_EQ(std::string(stored->view()).find("TOKEN"), std::string::npos);
    EXPECT_TRUE(pf::Keychain::password(host + "me", "42"));
}

TEST_F(NoteService, FailuresReachTheHandlerAsStageZero) {
    struct Case {
        std::string name;
        std::string request;
        int requestStatus;
        std::string access;
        std::optional<int64_t> firstError;
        std::optional<int64_t> exchangeError;
    };
    // Case one: a 500 on the request leg stops at stage 0 with kNoConnection. Case two: the
    // request answer has no oauth_token_secret and still passes, but the access answer lacks
    // edam_shard and edam_webApiUrlPrefix, so the exchange ends with kIncompleteAnswer and nothing
    // is saved.
    const std::string complete = accessAnswer();
    for (const Case& c : {
             Case{"non-200", "x", 500, "", NoteServiceSession::kNoConnection, std::nullopt},
             Case{"missing field", "oauth_token=RT&oauth_callback_confirmed=true", 200,
                  "oauth_token=T&edam_userId=1&edam_noteStoreUrl=x", std::nullopt,
                  NoteServiceSession::kIncompleteAnswer},
         }) {
        SCOPED_TRACE(c.name);
        answerTokens(c.request, c.access, c.requestStatus);
        Stage first = authenticate();
        EXPECT_EQ(first.error, c.firstError);
        // A first-leg failure ends the case, since no callback can follow.
        if (c.firstError) {
            EXPECT_EQ(first.stage, 0);
            continue;
        }
        // No token secret in the answer: the exchange is still made, signed without one.
        EXPECT_EQ(first.stage, 1);
        EXPECT_EQ(NoteServiceSession::sharedSession()->tokenSecret, "");
        auto s = NoteServiceSession::sharedSession();
        Stage second = openCallback("en-ek://response?oauth_token=RT&oauth_verifier=V");
        EXPECT_EQ(second.error, c.exchangeError);
        EXPECT_EQ(second.stage, 0);
        EXPECT_FALSE(s->isAuthenticated());
    }
    // A placeholder consumer key is refused before anything is sent.
    NoteServiceSession::setSharedSessionHost(host, "your key", "es");
    server.clearRequests();
    // kInvalidSetup comes back, and the server counts no request.
    EXPECT_EQ(authenticate().error, NoteServiceSession::kInvalidSetup);
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(NoteService, CredentialsBelongToTheShareUser) {
    bindSession();
    auto s = NoteServiceSession::sharedSession();
    ASSERT_TRUE(s->isAuthenticated());
    // Another share user sees no credentials, and switching back finds them again, because they
    // are kept per user.
    OpenPlatformFactory::setUid(std::string("someone-else"));
    EXPECT_FALSE(s->isAuthenticated());
    EXPECT_TRUE(s->noteStoreUrl().empty());
    OpenPlatformFactory::setUid(std::string("me"));
    EXPECT_TRUE(s->isAuthenticated());
    // Logout removes both this user's keychain entry and the settings entry.
    s->logout();
    EXPECT_FALSE(s->isAuthenticated());
    EXPECT_FALSE(pf::Keychain::password(host + "me", "42"));
    EXPECT_TRUE(pf::UserDefaults::standard().objectForKey("EvernoteCredentialsme").isNull());
}

TEST_F(NoteService, QueryStringsAndAddresses) {
    // Pairs with more than one = (b=2=3) or none at all (d) are dropped; values are
    // percent-decoded, %E5%8D%A1 giving 卡.
    auto parsed = NoteServiceSession::parametersFromQueryString("a=1&b=2=3&c=%E5%8D%A1&d");
    EXPECT_EQ(parsed, (std::map<std::string, std::string>{{"a", "1"}, {"c", "卡"}}));
    // Encoding turns the space into %20, / into %2F and each UTF-8 byte into %XX.
    EXPECT_EQ(NoteServiceSession::queryStringFromParameters({{"k y", "卡/1"}}), "k%20y=%E5%8D%A1%2F1");
    // The token goes to the user store: https also for a host with a port.
    EXPECT_EQ(NoteServiceSession::sharedSession()->userStoreUrl(), "https://" + host + "/edam/user");
}

class NotePlatform : public NoteService {
protected:
    void SetUp() override {
        NoteService::SetUp();
        // The China host is the test server; the international host is only compared here, never
        // reached.
        hosts_.pointServiceAt("ShareEvernoteChinaHost", host);
        hosts_.pointServiceAt("ShareEvernoteHost", "international.test:1");
        // Platform 10 is loaded with the same ek and es the session uses and an empty callback
        // address.
        OpenPlatformFactory::instance().LoadSinglePlatform(10, {10, "印象笔记", "ek", "es", "", false});
        OpenPlatformFactory::instance().reset();
    }
    pf::Ref<OpenNote_Evernote> platform() {
        // Resetting first makes each call build a fresh instance from the stored account.
        OpenPlatformFactory::instance().reset();
        auto p = pf::cast<OpenNote_Evernote>(OpenPlatformFactory::instance().getOpenPlatformInstance(10));
        p->setObserver(observer);
        return p;
    }
    void storeAccount(const std::optional<std::string>& noteStore) {
        auto a = pf::make<PlatformAccountInfo>();
        a->accessToken = "TOKEN";
        // The note store address is kept in the account's tokenSecret field, which is what decides
        // the service when the platform is built.
        a->tokenSecret = noteStore;
        a->nickName = "n";
        OpenDataManager::instance(std::string("me"))->update(10, a);
    }

    Events events;
    std::shared_ptr<RecordingObserver> observer = std::make_shared<RecordingObserver>(events);
    NotificationRecorder notifications{events};
};

TEST_F(NotePlatform, TheStoredNoteStoreChoosesTheService) {
    struct Case {
        std::optional<std::string> noteStore;
        int32_t type;
        std::string host;
    };
    // An evernote.com store selects type 1 and moves the session to the international host;
    // yinxiang.com, any other address, or none keep type 0 and the test server's host.
    for (const Case& c : {Case{"https://www.evernote.com/shard/s1/notestore", 1, "international.test:1"},
                          Case{"https://app.yinxiang.com/shard/s1/notestore", 0, ""},
                          Case{"https://elsewhere.example/notestore", 0, ""}, Case{std::nullopt, 0, ""}}) {
        SCOPED_TRACE(c.noteStore.value_or("(none)"));
        storeAccount(c.noteStore);
        auto p = platform();
        EXPECT_TRUE(p->authorized());  // a token is enough
        EXPECT_EQ(p->serviceType(), c.type);
        EXPECT_EQ(NoteServiceSession::sharedSession()->host, c.host.empty() ? host : c.host);
    }
    // Id 11 was never loaded, so there is no instance.
    EXPECT_FALSE(OpenPlatformFactory::instance().getOpenPlatformInstance(11));
}

TEST_F(NotePlatform, BindingThroughTheCallbackReadsTheUser) {
    answerTokens("oauth_token=RT&oauth_token_secret=RS&oauth_callback_confirmed=true", accessAnswer());
    server.respond("/edam/user", {.body = R"({"username":"卡友","id":42})", .contentType = "application/json"});
    auto p = platform();
    EXPECT_FALSE(p->authorized());
    p->authLogin();
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "authorize:https://" + host + "/OAuth.action?oauth_token=RT");
    events.list.clear();

    // The user denied access: no token in the callback.
    EXPECT_TRUE(OpenPlatformFactory::instance().OnAuthShouldStartNtf(10, "en-ek://response?oauth_problem=denied"));
    // The denied callback is taken (true) and reported at once with -3 under 1.
    EXPECT_EQ(events.list, (std::vector<std::string>{"error:10:1:-3:参数错误"}));
    events.list.clear();

    // The page address itself is not a callback, so it is not taken.
    EXPECT_FALSE(OpenPlatformFactory::instance().OnAuthShouldStartNtf(10, "https://" + host + "/OAuth.action"));
    EXPECT_TRUE(
        OpenPlatformFactory::instance().OnAuthShouldStartNtf(10, "en-ek://response?oauth_token=RT&oauth_verifier=V"));
    ASSERT_TRUE(events.waitFor(2)) << pf::text::join(events.list, "|");
    // Binding reports bind-ok, then login; the user read from /edam/user supplies the nickname and
    // uid, and the note store address goes to tokenSecret.
    EXPECT_EQ(events.list,
              (std::vector<std::string>{std::string(OpenPlatformBase::kBindOkNotification) + ":10", "login:10"}));
    EXPECT_EQ(p->accountInfo()->nickName, "卡友");
    EXPECT_EQ(p->accountInfo()->uid, "42");
    EXPECT_EQ(p->accountInfo()->tokenSecret, server.url("/edam/note/s1"));
    auto user = server.requestsTo("/edam/user").at(0);
    EXPECT_EQ(user.method, "POST");
    // The token travels as a POST form parameter, never in the query.
    EXPECT_EQ(user.param("authenticationToken"), "TOKEN");
    EXPECT_TRUE(user.query.empty());
    // The binding is saved in the account store for share user me.
    EXPECT_EQ(OpenDataManager::instance(std::string("me"))->getAccountInfo(10)->nickName, "卡友");

    // Authenticated already: straight to the token, no page.
    events.list.clear();
    auto again = platform();
    again->authLogin();
    // An authenticated session skips the page: two events, the second of them login.
    ASSERT_TRUE(events.waitFor(2));
    EXPECT_EQ(events.list.at(1), "login:10");
}

TEST_F(NotePlatform, ANoteIsCreatedFromTheMarkupOrRefused) {
    bindSession();
    storeAccount(server.url("/edam/note/s1"));
    server.respond("/edam/note/s1", [](const pftest::RecordedRequest& r) {
        if (r.param("title") == "坏")
            return pftest::ScriptedResponse{.status = 400, .body = R"({"errorCode":5,"message":"ENML_VALIDATION"})"};
        return pftest::ScriptedResponse{.body = R"({"guid":"g1"})"};
    });
    auto p = platform();
    p->PostContent(std::nullopt, std::optional<std::string>("标题"), std::nullopt, std::nullopt);
    // A post without text is refused at once with -1, and no request is made.
    EXPECT_EQ(events.list, (std::vector<std::string>{"error:10:14:-1:内容为空"}));
    EXPECT_EQ(server.requestsTo("/edam/note/s1").size(), 0u);

    events.list.clear();
    p->PostContent(std::optional<std::string>("<div>卡牌<script>x</script></div>"), std::optional<std::string>("标题"),
                   std::nullopt, std::optional<std::string>("https://k5/i/1"));
    // One at a time: two posts in flight may be answered in either order.
    ASSERT_TRUE(events.waitFor(1));
    p->PostContent(std::optional<std::string>("<div>卡牌</div>"), std::optional<std::string>("坏"), std::nullopt,
                   std::nullopt);
    ASSERT_TRUE(events.waitFor(2));
    // The server's 400 with errorCode 5 is reported as code 0, with its message as the text.
    EXPECT_EQ(events.list, (std::vector<std::string>{"success:10:13", "error:10:14:0:ENML_VALIDATION"}));
    auto note = server.requestsTo("/edam/note/s1").at(0);
    EXPECT_EQ(note.param("method"), "createNote");
    EXPECT_EQ(note.param("title"), "标题");
    EXPECT_EQ(note.param("sourceURL"), "https://k5/i/1");
    EXPECT_NE(note.param("content").find("<en-note>"), std::string::npos) << note.param("content");
    // The script element is removed and the markup wrapped in en-note before sending.
    EXPECT_EQ(note.param("content").find("script"), std::string::npos);
}

}  // namespace
