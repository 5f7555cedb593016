/*
 * Drives ZVHTTPConnection against a local test server and records what its delegate hears. The
 * fixture makes a connection for a server path with the current Listener as delegate, and
 * runUntilEnded spins the current run loop until the listener has seen finish or fail, for at most
 * ten seconds. The tests cover query building; form, raw and multipart bodies; timers on a manual
 * clock; start failures reported at once; length limits; resending; certificate checks; and Basic
 * authentication. URL encoding and the shared URL cache manager are also tested.
 */
#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ZVKits/ZVHTTPEngine/ZVHTTPCacheManager.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVHTTPEngine/ZVURLEncode.h"
#include "pf/foundation/Sandbox.h"
#include "pf/net/HttpError.h"
#include "pf/runtime/RunLoop.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/runtime/ManualClockFixture.h"
#include "support/runtime/Idle.h"
#include "support/zvkits/ConsoleSink.h"

namespace {

// Records each delegate callback. events keeps the order of response, finish and fail, while each
// new progress number overwrites the last. credential is what it hands back when asked, and
// credentialAsked counts the asks.
class Listener : public pf::Object, public ZVHTTPConnectionDelegate {
public:
    std::vector<std::string> events;
    std::optional<pf::HttpResponse> response;
    std::string body;
    std::optional<pf::Error> error;
    bool finished = false;
    int64_t lastReceived = 0, lastExpected = 0, lastSent = 0, sendExpected = 0;
    std::optional<ZVHTTPCredential> credential;
    int credentialAsked = 0;

    bool ended() const { return finished || error.has_value(); }
    void httpConnectionDidFinish(ZVHTTPConnection&, const pf::HttpResponse& r, const pf::Data& d) override {
        events.push_back("finish");
        response = r;
        body = d.toString();
        finished = true;
    }
    void httpConnectionDidFail(ZVHTTPConnection&, const pf::Error& e) override {
        events.push_back("fail");
        error = e;
    }
    void httpConnectionDidReceiveResponse(ZVHTTPConnection&, const pf::HttpResponse&) override {
        events.push_back("response");
    }
    void httpConnectionDidReceiveBytes(ZVHTTPConnection&, int64_t received, int64_t expected) override {
        lastReceived = received;
        lastExpected = expected;
    }
    void httpConnectionDidSendBytes(ZVHTTPConnection&, int64_t sent, int64_t expected) override {
        lastSent = sent;
        sendExpected = expected;
    }
    std::optional<ZVHTTPCredential> credentialForHTTPConnection(ZVHTTPConnection&) override {
        ++credentialAsked;
        return credential;
    }
};

class ZVHTTPConnectionTest : public ::testing::Test {
protected:
    // Sets the listener in place at the time of the call as delegate, so a test that replaces
    // listener must call make after replacing it.
    pf::Ref<ZVHTTPConnection> make(const std::string& path) {
        auto c = ZVHTTPConnection::connectionWithUrl(server.url(path));
        c->setDelegate(listener);
        return c;
    }
    bool runUntilEnded() {
        // Returns false if neither outcome arrives within ten seconds.
        return pf::RunLoop::current().runUntil([&] { return listener->ended(); }, 10.0);
    }

    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted_{server.caFile()};
    pf::Ref<Listener> listener = pf::make<Listener>();
};

// Zero stands for no error, so a success row in a case table can use 0 as its code.
int64_t code(const std::optional<pf::Error>& e) { return e ? e->code() : 0; }

}  // namespace

TEST(ZVURLEncode, EscapesEverythingButUnreserved) {
    // Only letters, digits and "-_.~" stay as they are. Every other byte, space included, becomes
    // %XX in upper-case hex.
    EXPECT_EQ(ZVURLEncode::URLEncodedString("x y"), "x%20y");
    EXPECT_EQ(ZVURLEncode::URLEncodedString("/?&=+ :@$,;!'()*#\"<>\t\n"),
              "%2F%3F%26%3D%2B%20%3A%40%24%2C%3B%21%27%28%29%2A%23%22%3C%3E%09%0A");
    EXPECT_EQ(ZVURLEncode::URLEncodedString("a-b_c.d~e"), "a-b_c.d~e");
    // By default, non-ASCII text is encoded as its UTF-8 bytes. The second function encodes in the
    // encoding it is given instead; here GB 18030 gives two bytes.
    EXPECT_EQ(ZVURLEncode::URLEncodedString("汉"), "%E6%B1%89");
    EXPECT_EQ(ZVURLEncode::URLEncodedString("\xEF\xBF\xBC"), "%EF%BF%BC");  // U+FFFC
    EXPECT_EQ(ZVURLEncode::URLEncodedStringWithCFStringEncoding("汉", kCFStringEncodingGB_18030_2000), "%BA%BA");
}

TEST_F(ZVHTTPConnectionTest, GetBuildsTheQuery) {
    server.respond("/q", {.status = 200, .body = "ok"});
    // New parameters come first, followed by the URL's own query. An existing pair whose key is
    // also a parameter is dropped (a=1 gives way to a=9), and so is a pair with no value (flag).
    // Parameters keep their order, and Data or Array values are left out of the query.
    const struct {
        const char* path;
        pf::Dictionary params;
        const char* query;
    } cases[] = {
        {"/q", {{"a", "x y"}}, "a=x%20y"},
        {"/q?b=2", {{"a", "x y"}}, "a=x%20y&b=2"},
        {"/q?a=1&c=%20z&flag", {{"a", "9"}}, "a=9&c=%20z"},
        {"/q", {{"v", "/?&=+ "}, {"n", 12}, {"k.y_z", "1"}}, "v=%2F%3F%26%3D%2B%20&n=12&k.y_z=1"},
        {"/q?keep=1", {{"d", pf::Data::fromString("x")}, {"arr", pf::Array{1}}}, "keep=1"},
    };
    for (const auto& c : cases) {
        server.clearRequests();
        // Each case needs its own listener, since ended() stays true after the first outcome; make
        // then installs it as delegate.
        listener = pf::make<Listener>();
        auto conn = make(c.path);
        conn->setParameters(c.params);
        conn->start();
        ASSERT_TRUE(runUntilEnded()) << c.path;
        EXPECT_TRUE(listener->finished) << c.path;
        ASSERT_EQ(server.requests().size(), 1u);
        EXPECT_EQ(server.requests()[0].query, c.query) << c.path;
        EXPECT_EQ(server.requests()[0].method, "GET");
    }
}

TEST_F(ZVHTTPConnectionTest, FinishCarriesResponseBodyAndCounts) {
    server.respond("/hello", {.status = 200, .headers = {{"X-A", "1"}}, .body = "hello world"});
    auto conn = make("/hello");
    conn->start();
    // The state is Getting as soon as start returns, before any bytes arrive.
    EXPECT_EQ(conn->state(), ZVHTTPConnection::Getting);
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(listener->events, (std::vector<std::string>{"response", "finish"}));
    EXPECT_EQ(listener->body, "hello world");
    EXPECT_EQ(listener->response->statusCode(), 200);
    // Received and expected both equal the 11 bytes of the body; the expected count comes from
    // Content-Length.
    EXPECT_EQ(listener->lastReceived, 11);
    EXPECT_EQ(listener->lastExpected, 11);
    EXPECT_EQ(conn->state(), ZVHTTPConnection::Idle);
    // Blank after its outcome: a second start has no URL and nobody to tell.
    EXPECT_TRUE(conn->url().empty());
    // With no URL and no delegate left, the second start tells nobody, so the event count stays at
    // two.
    conn->start();
    EXPECT_EQ(listener->events.size(), 2u);
}

TEST_F(ZVHTTPConnectionTest, FormPostAndHeaders) {
    server.respond("/form", {.status = 200, .body = "ok"});
    auto conn = make("/form");
    conn->setHTTPMethod(ZVHTTPConnection::FormPOST);
    conn->setParameters({{"name", "a b&c"}, {"n", 3}});
    // Custom headers travel alongside the form body, and the server decodes the url-encoded fields
    // back to "a b&c" and "3".
    conn->setCustomHeaders({{"X-User-Agent", "k5"}, {"X-AntiCsrf", "tok"}});
    conn->start();
    EXPECT_EQ(conn->state(), ZVHTTPConnection::Posting);
    ASSERT_TRUE(runUntilEnded());
    auto r = server.requests().at(0);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(r.param("name"), "a b&c");
    EXPECT_EQ(r.param("n"), "3");
    EXPECT_EQ(r.header("X-User-Agent"), "k5");
    EXPECT_EQ(r.header("X-AntiCsrf"), "tok");
    // Sending a form body reports the sent bytes to the delegate.
    EXPECT_GT(listener->lastSent, 0);

    // A custom Content-Type replaces the form one.
    listener = pf::make<Listener>();
    server.clearRequests();
    conn = make("/form");
    conn->setHTTPMethod(ZVHTTPConnection::FormPOST);
    conn->setParameters({{"a", "1"}});
    conn->setCustomHeaders({{"Content-Type", "text/x-mine"}});
    conn->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(server.requests().at(0).header("Content-Type"), "text/x-mine");
}

TEST_F(ZVHTTPConnectionTest, RawPostSendsTheBytes) {
    server.respond("/raw", {.status = 200, .body = "ok"});
    auto conn = make("/raw");
    conn->setHTTPMethod(ZVHTTPConnection::RawPOST);
    conn->setRawData(pf::Data::fromString("{\"k\":1}"));
    conn->setCustomHeaders({{"Content-Type", "application/json"}});
    conn->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(server.requests().at(0).body, "{\"k\":1}");
    EXPECT_EQ(conn->timeout(), 15.0);  // blank again after the outcome
}

TEST_F(ZVHTTPConnectionTest, MultipartBodyLayout) {
    auto conn = ZVHTTPConnection::connectionWithUrl("https://h/x");
    // Each plain value becomes a field part that ends in CRLF. A Data value becomes a part with
    // filename "file" and no CRLF of its own, which the closing "\r\n--B--\r\n" supplies. An empty
    // set gives only the closing line, and Array values are skipped.
    pf::Data body = conn->multipartBody({{"field", "value"}, {"pic", pf::Data::fromString("BYTES")}}, "B");
    EXPECT_EQ(body.toString(),
              "--B\r\nContent-Disposition: form-data; name=\"field\"\r\n\r\nvalue\r\n"
              "--B\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"file\"\r\n\r\nBYTES"
              "\r\n--B--\r\n");
    EXPECT_EQ(conn->multipartBody({}, "B").toString(), "\r\n--B--\r\n");
    EXPECT_EQ(conn->multipartBody({{"n", 5}, {"skip", pf::Array{}}}, "B").toString(),
              "--B\r\nContent-Disposition: form-data; name=\"n\"\r\n\r\n5\r\n--B--\r\n");
}

TEST_F(ZVHTTPConnectionTest, MultipartBoundaryNeverOccursInTheBody) {
    // The clock starts at a fractional second, so the boundary's number is its whole part.
    pftest::ManualClockFixture clock(pf::Date(1700000000.4));
    auto conn = ZVHTTPConnection::connectionWithUrl("https://h/x");
    // The boundary is ten dashes followed by the clock's whole seconds.
    EXPECT_EQ(conn->boundaryForParameters({{"a", "b"}}), "----------1700000000");
    std::string hostile = "xx----------1700000000yy----------1700000001";
    // While the candidate occurs in any value, whether Data or string, its number goes up by one.
    // The three numbers already taken push it three steps on.
    EXPECT_EQ(conn->boundaryForParameters({{"f", pf::Data::fromString(hostile)}, {"t", "----------1700000002"}}),
              "----------1700000003");
}

TEST_F(ZVHTTPConnectionTest, MultipartPostReachesTheServer) {
    server.respond("/up", {.status = 200, .body = "ok"});
    std::vector<std::string> console;
    {
        const pftest::ConsoleSink sink([&](std::string_view s) { console.emplace_back(s); });
        auto conn = make("/up");
        conn->setHTTPMethod(ZVHTTPConnection::MultipartPOST);
        // The image part carries a zero byte and a 0xFF byte, which must arrive unchanged.
        conn->setParameters({{"uid", "7"}, {"img", pf::Data::fromString(std::string("\x00\x01\xff", 3))}});
        conn->setCustomHeaders({{"Content-Type", "text/plain"}});
        conn->start();
        ASSERT_TRUE(runUntilEnded());
    }
    // For multipart posts, a custom Content-Type is overridden with a console warning. The header
    // that reaches the server is multipart/form-data with the generated boundary.
    EXPECT_NE(std::find(console.begin(), console.end(),
                        "!!! Warning: content-type is found in the custom header fileds while form-data posting."),
              console.end());
    auto r = server.requests().at(0);
    EXPECT_EQ(r.header("Content-Type").rfind("multipart/form-data; boundary=----------", 0), 0u);
    ASSERT_TRUE(r.part("uid"));
    EXPECT_EQ(r.part("uid")->content, "7");
    ASSERT_TRUE(r.part("img"));
    EXPECT_EQ(r.part("img")->filename, "file");
    EXPECT_EQ(r.part("img")->content, std::string("\x00\x01\xff", 3));
}

TEST_F(ZVHTTPConnectionTest, TimeOutsRunOnTheClock) {
    pftest::ManualClockFixture clock;
    server.respond("/slow", {.status = 200, .body = "late", .delay = 3});
    // A GET fires at its own timeout, while both POST kinds here fire after 120 seconds whatever
    // timeout was set.
    const struct {
        uint32_t method;
        double timeout;
        double firesAfter;
    } cases[] = {
        {ZVHTTPConnection::GET, 15.0, 15.0},
        {ZVHTTPConnection::GET, 4.0, 4.0},
        {ZVHTTPConnection::RawPOST, 5.0, 120.0},
        {ZVHTTPConnection::MultipartPOST, 15.0, 120.0},
    };
    for (const auto& c : cases) {
        listener = pf::make<Listener>();
        auto conn = make("/slow");
        conn->setHTTPMethod(c.method);
        conn->setTimeout(c.timeout);
        conn->start();
        // Half a second before the deadline nothing has been reported. The last half second brings
        // exactly one fail, with kTimedOut, and returns the connection to Idle.
        clock.advance(c.firesAfter - 0.5);
        EXPECT_FALSE(listener->ended()) << c.method;
        clock.advance(0.5);
        EXPECT_EQ(code(listener->error), ZVHTTPConnection::kTimedOut) << c.method;
        EXPECT_EQ(listener->events.size(), 1u);
        EXPECT_EQ(conn->state(), ZVHTTPConnection::Idle);
    }
    // Timeout 0: no timer at all; the late answer arrives.
    listener = pf::make<Listener>();
    auto conn = make("/slow");
    conn->setTimeout(0);
    conn->start();
    clock.advance(1000);
    EXPECT_FALSE(listener->ended());
    // No timer was set, so the late reply still arrives.
    ASSERT_TRUE(runUntilEnded());
    EXPECT_TRUE(listener->finished);
}

TEST_F(ZVHTTPConnectionTest, SecondStartInFlightFailsAndCancels) {
    server.respond("/slow", {.status = 200, .body = "late", .delay = 0.3});
    auto conn = make("/slow");
    conn->setWillResend(true);
    // The second start while the first is in flight fails at once with kBusy and cancels the
    // first. Running until idle brings no finish, so that fail is the only event.
    conn->start();
    conn->start();
    EXPECT_EQ(code(listener->error), ZVHTTPConnection::kBusy);
    pftest::runUntilIdle();
    EXPECT_EQ(listener->events, std::vector<std::string>{"fail"});
}

TEST_F(ZVHTTPConnectionTest, StartFailuresAreSynchronous) {
    // An empty URL or an unknown method number gives kBadRequest. Text that is not a URL, or a
    // scheme other than http(s), gives kCannotConnect. Each failure is reported before start
    // returns, in the connection's own error domain.
    const struct {
        const char* url;
        uint32_t method;
        int64_t code;
    } cases[] = {
        {"", ZVHTTPConnection::GET, ZVHTTPConnection::kBadRequest},
        {"https://h/x", 9, ZVHTTPConnection::kBadRequest},
        {"not a url", ZVHTTPConnection::GET, ZVHTTPConnection::kCannotConnect},
        {"ftp://h/x", ZVHTTPConnection::GET, ZVHTTPConnection::kCannotConnect},
    };
    for (const auto& c : cases) {
        listener = pf::make<Listener>();
        auto conn = ZVHTTPConnection::connectionWithUrl(c.url);
        conn->setDelegate(listener);
        conn->setHTTPMethod(c.method);
        conn->start();
        EXPECT_EQ(code(listener->error), c.code) << c.url;
        EXPECT_EQ(listener->error->domain(), "kZVHTTPConnectionErrorDomain");
    }
}

TEST_F(ZVHTTPConnectionTest, ShortBodyIs2016AndUnknownLengthNever) {
    // The first reply announces 200 bytes and is cut after 100, which gives kShortBody. The
    // chunked reply announces no length, so expected is -1 and no short-body check applies.
    server.respond("/lie", {.status = 200, .body = std::string(100, 'x'), .contentLength = 200, .cutAfter = 100});
    server.respond("/chunked", {.status = 200, .body = std::string(100, 'y'), .chunked = true});
    auto conn = make("/lie");
    conn->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(code(listener->error), ZVHTTPConnection::kShortBody);

    listener = pf::make<Listener>();
    conn = make("/chunked");
    conn->start();
    ASSERT_TRUE(runUntilEnded());
    EXPECT_TRUE(listener->finished);
    EXPECT_EQ(listener->lastExpected, -1);
    EXPECT_EQ(listener->body.size(), 100u);
}

TEST_F(ZVHTTPConnectionTest, AReplyOverTheLimitFailsWithThePlatformsError) {
    // One byte over the connection's limit. Both the announced reply and the chunked one fail with
    // the platform HTTP layer's DataLengthExceedsMaximum instead of a connection code, and neither
    // finishes.
    const std::string big(size_t(ZVHTTPConnection::kMaxResponseLength) + 1, 'z');
    server.respond("/announced", {.status = 200, .body = big});
    server.respond("/endless", {.status = 200, .body = big, .chunked = true});
    for (const char* path : {"/announced", "/endless"}) {
        listener = pf::make<Listener>();
        auto conn = make(path);
        conn->start();
        ASSERT_TRUE(runUntilEnded()) << path;
        ASSERT_TRUE(listener->error) << path;
        EXPECT_EQ(listener->error->domain(), pf::HttpError::kDomain) << path;
        EXPECT_EQ(code(listener->error), pf::HttpError::DataLengthExceedsMaximum) << path;
        EXPECT_FALSE(listener->finished) << path;
    }
}

TEST_F(ZVHTTPConnectionTest, WillResendKeepsTheConfiguration) {
    pftest::ManualClockFixture clock;
    // The call count is shared with the server's handler, and only the first request is delayed,
    // by 2 seconds.
    auto calls = std::make_shared<std::atomic<int>>(0);
    server.respond("/once-slow", [calls](const pftest::RecordedRequest&) {
        return pftest::ScriptedResponse{.status = 200, .body = "second", .delay = ++*calls == 1 ? 2.0 : 0.0};
    });
    auto conn = make("/once-slow");
    conn->setWillResend(true);
    conn->setParameters({{"a", "1"}});
    conn->setTimeout(3);
    conn->start();
    std::string firstUrl = conn->url();
    // Three seconds on the manual clock fire the 3-second timer while the first reply is still
    // delayed.
    clock.advance(3);
    EXPECT_EQ(code(listener->error), ZVHTTPConnection::kTimedOut);
    // With willResend set, the URL and its merged query survive the failure.
    EXPECT_EQ(conn->url(), firstUrl);
    // Clears the error so that ended() waits for the second outcome.
    listener->error.reset();
    conn->start();  // same URL (its merged query is not added twice), same delegate
    ASSERT_TRUE(runUntilEnded());
    EXPECT_EQ(listener->body, "second");
    // The query is still only "a=1", so resending did not merge the parameters a second time.
    EXPECT_EQ(server.requests().back().query, "a=1");
}

TEST_F(ZVHTTPConnectionTest, TlsIsAlwaysVerified) {
    // While this lives, an empty CA file takes the place of the test server's CA. The server's
    // certificate then fails verification, and the failure comes from the platform HTTP layer.
    const pftest::TrustedCa systemOnly("");
    server.respond("/x", {.status = 200, .body = "x"});
    auto conn = make("/x");
    conn->start();
    ASSERT_TRUE(runUntilEnded());
    ASSERT_TRUE(listener->error);
    EXPECT_EQ(listener->error->domain(), pf::HttpError::kDomain);
    EXPECT_FALSE(listener->finished);
}

TEST(ZVHTTPConnectionAuth, PlainHttpChallenges) {
    // A plain-HTTP server. The handler lets in only one exact Authorization header and answers
    // anything else with 401 and a Basic challenge.
    pftest::TestHttpServer server(pftest::TestHttpServer::Mode::Http);
    server.respond("/auth", [](const pftest::RecordedRequest& r) {
        if (r.header("Authorization") == "Basic dTpwdw==") return pftest::ScriptedResponse{.status = 200, .body = "in"};
        return pftest::ScriptedResponse{.status = 401, .headers = {{"WWW-Authenticate", "Basic realm=\"k\""}}};
    });
    // No credential gives kNoCredential, a wrong one kAuthenticationFailed and the right one
    // success. In each case the delegate is asked exactly once, so a rejected credential is not
    // retried.
    const struct {
        std::optional<ZVHTTPCredential> credential;
        int64_t code;
    } cases[] = {
        {std::nullopt, ZVHTTPConnection::kNoCredential},
        {ZVHTTPCredential{"u", "wrong"}, ZVHTTPConnection::kAuthenticationFailed},
        {ZVHTTPCredential{"u", "pw"}, 0},
    };
    for (const auto& c : cases) {
        auto listener = pf::make<Listener>();
        listener->credential = c.credential;
        auto conn = ZVHTTPConnection::connectionWithUrl(server.url("/auth"));
        conn->setDelegate(listener);
        conn->start();
        ASSERT_TRUE(pf::RunLoop::current().runUntil([&] { return listener->ended(); }, 10.0));
        EXPECT_EQ(code(listener->error), c.code);
        EXPECT_EQ(listener->credentialAsked, 1);
        if (!c.code) {
            EXPECT_EQ(listener->body, "in");
        }
    }
}

TEST(ZVHTTPCacheManager, InstallsTheSharedCacheOnce) {
    auto& manager = ZVHTTPCacheManager::sharedInstance();
    // Usage is zero before any cache is installed.
    EXPECT_EQ(manager.currentDiskUsage(), 0);
    auto cache = pf::make<pf::UrlCache>(10 << 20, 200 << 20, pf::Sandbox::cachesPath() + "/anonymous");
    // The first cache set becomes the shared URL cache, and its disk capacity (the second
    // argument, 200 MiB) becomes the manager's. A later cache is refused and the first stays in
    // place.
    EXPECT_TRUE(manager.setSharedURLCache(cache));
    EXPECT_EQ(pf::UrlCache::shared(), cache);
    EXPECT_EQ(manager.diskCapacity(), 200 << 20);
    EXPECT_FALSE(manager.setSharedURLCache(pf::make<pf::UrlCache>(1, 1, pf::Sandbox::cachesPath() + "/other")));
    EXPECT_EQ(pf::UrlCache::shared(), cache);
    manager.clear();
    // After clear, the manager's usage matches the installed cache's own figure.
    EXPECT_EQ(manager.currentDiskUsage(), cache->currentDiskUsage());
}
