// Every client of the share library that gathers a reply in memory takes at most the reply its
// header states: a server that never stops sending ends in that client's own failure, the
// transfer cut at the limit, and the next exchange works as before.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include "pf/net/HttpError.h"
#include "pf/runtime/RunLoop.h"
#include "share/OpenPlatform/Evernote/NoteServiceSession.h"
#include "share/OpenPlatform/Evernote/NoteServiceStores.h"
#include "share/OpenPlatform/MyUrlConnection.h"
#include "share/OpenPlatform/OAuth1/OAuth.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

namespace {

// What a client reported: its failure, or that it finished.
struct Outcome {
    // Empty means no failure was reported.
    std::string failure;
    bool finished = false;
    // The run loop below stops once this turns true, which either a failure or a finish causes.
    bool ended() const { return finished || !failure.empty(); }
};
using OutcomeRef = std::shared_ptr<Outcome>;

struct TokenObserver : OAuthObserver {
    OutcomeRef outcome;
    // Either token step completing counts as finished, so a reply accepted in spite of the limit
    // shows up as a missing failure.
    void onOAuthRequestToken(OAuth&, const std::string&) override { outcome->finished = true; }
    void onOAuthAccessToken(OAuth&, const std::string&, const std::string&) override { outcome->finished = true; }
    void onOAuthError(OAuth&, int code, const std::string& text) override {
        outcome->failure = std::to_string(code) + ":" + text;
    }
};

struct ConnectionSink : MyUrlConnectionDelegate {
    OutcomeRef outcome;
    void connectionDidReceiveResponse(MyUrlConnection&, const pf::HttpResponse&) override {}
    // Each chunk is handed back to the connection's onReceiveData, so the connection gathers the
    // reply as it would with no sink in between.
    void connectionDidReceiveData(MyUrlConnection& c, const pf::Data& data) override { c.onReceiveData(data); }
    void connectionDidFailWithError(MyUrlConnection&, const pf::Error& e) override {
        outcome->failure = "code " + std::to_string(e.code());
    }
    void connectionDidFinishLoading(MyUrlConnection&) override { outcome->finished = true; }
};

// Formats an error the way kTooLarge is written, or gives an empty string when there is none.
std::string codeOf(const std::optional<pf::Error>& e) { return e ? "code " + std::to_string(e->code()) : ""; }

// The failure text that the connection, the note session and the note store must each report.
const std::string kTooLarge = "code " + std::to_string(pf::HttpError::DataLengthExceedsMaximum);

class ReplyLimits : public ::testing::Test {
protected:
    void SetUp() override {
        // Sets the uid to "me" and points the shared note session at this server's port with key
        // ek and secret es.
        OpenPlatformFactory::setUid(std::string("me"));
        NoteServiceSession::setSharedSessionHost("127.0.0.1:" + std::to_string(server.port()), "ek", "es");
    }
    // The shared session outlives each test, so it is logged out here.
    void TearDown() override { NoteServiceSession::sharedSession()->logout(); }
    pftest::TestHttpServer server;
    // Trusts the server's CA file for as long as the fixture lives.
    const pftest::TrustedCa trusted_{server.caFile()};
};

// One client started against `path`; what it holds stays alive until the test ends.
struct Client {
    const char* name;
    const char* path;
    int64_t limit;
    std::string failure;  // what it reports for a reply past its limit
    // Starts the client and returns whatever its callbacks need kept alive. The shared session and
    // the static store call return null because the test holds nothing for them.
    std::function<std::shared_ptr<void>(const std::string& url, OutcomeRef outcome)> start;
};

TEST_F(ReplyLimits, AnEndlessReplyFailsEachClientAtItsLimit) {
    const Client clients[] = {
        {"OAuth 1.0a token request", "/request_token", OAuth::kMaxReplyBytes, "-1:网络连接错误",
         [](const std::string& url, OutcomeRef outcome) -> std::shared_ptr<void> {
             auto oauth = pf::make<OAuth>(pf::Dictionary{
                 {"requst_token_base_url", url}, {"oauth_consumer_key", "ck"}, {"oauth_consumer_secret", "cs"}});
             auto observer = std::make_shared<TokenObserver>();
             observer->outcome = outcome;
             oauth->setObserver(observer);
             oauth->asyncRequestRequestTokenWithCallbackUrl("app://cb");
             // The OAuth object and its observer are held together, so neither is released while
             // the request runs.
             return std::make_shared<std::pair<pf::Ref<OAuth>, std::shared_ptr<TokenObserver>>>(oauth, observer);
         }},
        {"platform request (OAuth 2.0 and the platforms)", "/2/users/show.json", MyUrlConnection::kMaxReplyBytes,
         kTooLarge,
         [](const std::string& url, OutcomeRef outcome) -> std::shared_ptr<void> {
             auto sink = std::make_shared<ConnectionSink>();
             sink->outcome = outcome;
             auto connection = MyUrlConnection::createConnection(pf::HttpRequest(url), sink);
             return std::make_shared<std::pair<pf::Ref<MyUrlConnection>, std::shared_ptr<ConnectionSink>>>(connection,
                                                                                                           sink);
         }},
        {"note service session", "/oauth", NoteServiceSession::kMaxReplyBytes, kTooLarge,
         [](const std::string&, OutcomeRef outcome) -> std::shared_ptr<void> {
             NoteServiceSession::sharedSession()->authenticateWithCompletionHandler(
                 [outcome](const std::optional<pf::Error>& e, int32_t stage, const std::string&) {
                     // A non-zero stage is appended, so a failure past the first stage would not
                     // equal kTooLarge.
                     if (e) outcome->failure = codeOf(e) + (stage == 0 ? "" : " at stage " + std::to_string(stage));
                     else outcome->finished = true;
                 });
             return nullptr;
         }},
        {"note store", "/edam/user", NoteServiceStores::kMaxReplyBytes, kTooLarge,
         [](const std::string& url, OutcomeRef outcome) -> std::shared_ptr<void> {
             NoteServiceStores::getUser(url, "token",
                                        [outcome](std::optional<NoteServiceUser> user, std::optional<pf::Error> e) {
                                            if (e) outcome->failure = codeOf(e);
                                            else outcome->finished = user.has_value();
                                        });
             return nullptr;
         }},
    };
    // Counts the endless bodies cut so far; each client must add exactly one.
    size_t cut = 0;
    for (const auto& c : clients) {
        SCOPED_TRACE(c.name);
        // Every limit must lie between 1 MiB and 4 MiB.
        EXPECT_GE(c.limit, int64_t(1) << 20);
        EXPECT_LE(c.limit, int64_t(4) << 20);
        // The body opens with "oauth_token=" and never ends, so only the size limit can stop the
        // client.
        server.respond(c.path, {.status = 200, .body = "oauth_token=", .endless = true});
        auto outcome = std::make_shared<Outcome>();
        const int64_t sentBefore = server.endlessBytesSent();
        auto held = c.start(server.url(c.path), outcome);
        // Waits up to 20.0 of run-loop time for the client to report.
        ASSERT_TRUE(pf::RunLoop::current().runUntil([&] { return outcome->ended(); }, 20.0));
        EXPECT_EQ(outcome->failure, c.failure);
        // The client went away from the endless reply; the server's socket may have taken a
        // little more than the client read, never without end.
        EXPECT_TRUE(server.waitForEndlessBodiesCut(++cut));
        // The server sent more than the limit but less than the limit plus what may sit in flight.
        // For a 2 MiB limit that is between 2 MiB and 2 MiB plus kBytesInFlight.
        EXPECT_GT(server.endlessBytesSent() - sentBefore, c.limit);
        EXPECT_LT(server.endlessBytesSent() - sentBefore, c.limit + pftest::TestHttpServer::kBytesInFlight);
    }
}

}  // namespace
