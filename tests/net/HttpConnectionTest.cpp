/*
 * Exercises HttpConnection end to end against the fixture's local test server, which records each
 * request it receives, so a test can check both what the client sent and what the
 * ConnectionRecorder delegate heard. ConnectionRecorder::run drives one request to its end on the
 * current RunLoop. Tests that step time instead start a connection themselves, move a
 * ManualClockFixture forward and run the loop's pending work between steps. Standalone tests cover
 * the engine's Keep-Alive parsing and how system CAs are loaded into an OpenSSL store.
 */
#include <gtest/gtest.h>

#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <random>
#include <thread>

#include "pf/net/HttpConnection.h"
#include "pf/net/HttpError.h"
#include "pf/net/internal/CurlEngine.h"
#include "pf/net/internal/HeaderText.h"
#include "NetFixture.h"
#include "pf/runtime/RunLoop.h"
#include "support/net/ReplyGate.h"
#include "support/runtime/Idle.h"

using namespace pf;
using pftest::ConnectionRecorder;
using pftest::ScriptedResponse;

namespace {

using HttpConnectionTest = pftest::NetTest;

// Gives the same bytes for the same n and seed on every run, because mt19937 is a fixed standard
// engine, so a failing comparison reproduces. Each byte is the low 8 bits of one draw, so any
// value from 0 to 255 can appear, including NUL, CR and LF, which checks that transfers are
// binary-safe.
std::string randomBytes(size_t n, unsigned seed) {
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (auto& c : s) c = char(gen() & 0xff);
    return s;
}

TEST_F(HttpConnectionTest, GetWithQueryAndCustomHeaders) {
    ScriptedResponse r;
    r.body = "hello";
    r.headers = {{"X-First", "1"}, {"X-Second", "2"}};
    server.respond("/hello", r);

    // The query mixes a percent-escaped space, an empty value and a plain pair. The client must
    // pass it through byte for byte, while the server still decodes name to "a b".
    HttpRequest req(server.url("/hello?name=a%20b&empty=&x=1"));
    req.setHeader("X-Client", "pf");
    req.setHeader("Accept-Language", "zh-cn");
    auto rec = ConnectionRecorder::run(req);

    // The error's description is streamed only when the run failed, so a failure explains itself
    // instead of showing a bare false.
    ASSERT_TRUE(rec->finished) << (rec->error ? rec->error->localizedDescription() : "");
    // Events are recorded in callback order: the first is the response and the last is the finish,
    // with data events, if any, in between.
    EXPECT_EQ(rec->events.front(), "response");
    EXPECT_EQ(rec->events.back(), "finish");
    EXPECT_EQ(rec->response->statusCode(), 200);
    EXPECT_EQ(rec->body, "hello");
    // 5 is the length of "hello", so the Content-Length the server sent is what the response
    // reports.
    EXPECT_EQ(rec->response->expectedContentLength(), 5);
    EXPECT_EQ(rec->response->url(), req.url());
    // A lowercase name finds "X-First", so header() matches names regardless of case, while
    // fields() below keeps the server's spelling.
    EXPECT_EQ(rec->response->header("x-first"), "1");
    // Headers keep the order the server sent them in.
    const auto& fields = rec->response->headers().fields();
    auto first = std::find_if(fields.begin(), fields.end(), [](auto& f) { return f.first == "X-First"; });
    auto second = std::find_if(fields.begin(), fields.end(), [](auto& f) { return f.first == "X-Second"; });
    // Iterators into the same vector compare by position, so first < second means X-First came
    // before X-Second.
    EXPECT_LT(first, second);

    auto seen = server.requestsTo("/hello");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].query, "name=a%20b&empty=&x=1");  // sent exactly as given
    EXPECT_EQ(seen[0].param("name"), "a b");
    EXPECT_EQ(seen[0].header("X-Client"), "pf");
    EXPECT_EQ(seen[0].header("Accept-Language"), "zh-cn");
}

// Counting the loop's timers before and after the exchange catches a time-out timer left on the
// loop after the connection finished.
TEST_F(HttpConnectionTest, AFinishedConnectionLeavesNoTimeoutTimerOnItsLoop) {
    ScriptedResponse r;
    r.body = "ok";
    server.respond("/done", r);
    size_t before = RunLoop::current().timers().size();
    auto rec = ConnectionRecorder::run(HttpRequest(server.url("/done")));
    ASSERT_TRUE(rec->finished);
    EXPECT_EQ(RunLoop::current().timers().size(), before);
}

// Once its transfers have ended, the loop waits on nothing that can wake it by itself: a kept-alive
// socket is not watched (the server closing it would wake a program at rest) and libcurl's timer
// is not left armed.
TEST_F(HttpConnectionTest, AtRestTheLoopWatchesNoSocketAndNoArmedTimer) {
    server.respond("/rest", ScriptedResponse{.body = "r"});
    // Two runs to the same path leave a connection that has served requests and then gone quiet,
    // which is the state the check below inspects.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(ConnectionRecorder::run(HttpRequest(server.url("/rest")))->finished);
    // Lets any follow-up work settle before wakeSourcesAtRest lists what could still wake the
    // loop. Each item it returns becomes a separate failure.
    pftest::runUntilIdle();
    for (const auto& problem : pftest::wakeSourcesAtRest(RunLoop::current())) ADD_FAILURE() << problem;
}

TEST_F(HttpConnectionTest, KeptAliveConnectionServesTheNextRequests) {
    server.respond("/a", ScriptedResponse{.body = "a"});
    // Three requests run one after another. Equal client ports show that all three went over one
    // TCP connection, since a new connection would get its own local port.
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(ConnectionRecorder::run(HttpRequest(server.url("/a")))->finished);
    auto seen = server.requestsTo("/a");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].clientPort, seen[0].clientPort);
    EXPECT_EQ(seen[2].clientPort, seen[0].clientPort);
}

// A reconnection to a server it has spoken with resumes the TLS session instead of a full
// handshake (the server closing idle connections makes every poll of a screen at rest reconnect).
TEST_F(HttpConnectionTest, AReconnectionResumesTheTlsSession) {
    server.respond("/again", ScriptedResponse{.body = "a"});
    for (int i = 0; i < 3; ++i) {
        HttpRequest req(server.url("/again"));
        // With "Connection: close" the next request cannot reuse this connection. The differing
        // client ports below confirm this, so the only thing left to check is whether TLS resumed.
        req.setHeader("Connection", "close");  // each request on a connection of its own
        ASSERT_TRUE(ConnectionRecorder::run(req)->finished);
    }
    auto seen = server.requestsTo("/again");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_NE(seen[1].clientPort, seen[0].clientPort);
    EXPECT_NE(seen[2].clientPort, seen[1].clientPort);
    // The first handshake has no earlier session to resume. Each later one must resume.
    EXPECT_FALSE(seen[0].resumedTls);
    EXPECT_TRUE(seen[1].resumedTls);
    EXPECT_TRUE(seen[2].resumedTls);
}

// A connection idle for about as long as its server says it keeps one ("Keep-Alive: timeout=N")
// is not used again: the server may have closed it, and a request written on it would be lost
// and sent again. Here the server announces a second but keeps connections open, so a reuse
// would show. The idle time is read on the program's clock, here a manual one.
TEST_F(HttpConnectionTest, AConnectionIdleForTheServersAnnouncedKeepAliveIsNotReused) {
    // The idle time is measured on this manual clock, so the test sets it exactly. The second get
    // comes with almost no idle time and reuses the connection. After advance(1.1) the connection
    // has been idle 1.1 s, which is past the announced 1 s, so the third get must open a new one.
    pftest::ManualClockFixture clock;
    server.respond("/short", ScriptedResponse{.headers = {{"Keep-Alive", "timeout=1"}}, .body = "s"});
    auto get = [&] {
        auto rec = ConnectionRecorder::run(HttpRequest(server.url("/short")));
        ASSERT_TRUE(rec->finished);
        EXPECT_EQ(rec->response->header("Keep-Alive"), "timeout=1");
    };
    get();
    get();  // at once: the same connection
    clock.advance(1.1);
    get();  // a second later: a new one
    auto seen = server.requestsTo("/short");
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[1].clientPort, seen[0].clientPort);
    EXPECT_NE(seen[2].clientPort, seen[1].clientPort);
}

// What a "Keep-Alive" value says of the server's idle time, as the engine reads it.
TEST(KeepAliveHeader, TimeoutReadFromTheValue) {
    // The cases cover the field's order in the value, case and spaces around the name and the
    // equals sign, a quoted number, a missing field, an empty value, an empty number, a negative
    // number, a trailing unit, a number too large for int (99999999999 is above 2147483647), and a
    // name that only begins with "timeout". Each invalid case gives nullopt.
    const struct {
        const char* value;
        std::optional<int> seconds;
    } cases[] = {
        {"timeout=5, max=100", 5},    {"max=100, timeout=15", 15},
        {" Timeout = 2 ", 2},         {"timeout=\"7\"", 7},
        {"max=100", std::nullopt},    {"", std::nullopt},
        {"timeout=", std::nullopt},   {"timeout=-1", std::nullopt},
        {"timeout=5s", std::nullopt}, {"timeout=99999999999", std::nullopt},
        {"timeouts=5", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(pf::net_internal::keepAliveTimeout(c.value), c.seconds) << c.value;
}

TEST_F(HttpConnectionTest, FormPostReportsUploadProgress) {
    server.respond("/form", ScriptedResponse{.status = 201, .body = "ok"});
    HttpRequest req(server.url("/form"));
    req.setMethod("POST");
    req.setHeader("Content-Type", "application/x-www-form-urlencoded");
    // The escaped values check that the server decodes the form as sent. The 5000-byte tail makes
    // the body several kilobytes long for the progress totals checked below.
    std::string body = "user=%E5%BC%A0%E4%B8%89&note=a%26b&n=" + std::string(5000, 'x');
    req.setBody(Data::fromString(body));
    auto rec = ConnectionRecorder::run(req);

    ASSERT_TRUE(rec->finished);
    EXPECT_EQ(rec->response->statusCode(), 201);
    auto seen = server.requestsTo("/form");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].param("user"), "张三");
    EXPECT_EQ(seen[0].param("note"), "a&b");
    EXPECT_EQ(seen[0].body, body);
    // The body goes out without an Expect header, so the request is not held back waiting for a
    // 100 Continue reply.
    EXPECT_FALSE(seen[0].hasHeader("Expect"));
    // Both the running total sent and the announced total must equal the body's length in bytes.
    EXPECT_EQ(rec->bytesSent, int64_t(body.size()));
    EXPECT_EQ(rec->expectedToSend, int64_t(body.size()));
}

TEST_F(HttpConnectionTest, MultipartPostCarriesPartsAndFileBytes) {
    server.respond("/upload", ScriptedResponse{.body = "stored"});
    const std::string boundary = "----pfBoundary7MA4YWxkTrZu0gW";
    // The file part ends with CRLF, "--" and the first six characters of the boundary. A boundary
    // matched on a prefix would cut the part short, yet exactly two parts must arrive.
    const std::string fileBytes = randomBytes(20000, 7) + "\r\n--" + boundary.substr(0, 6);  // awkward tail
    std::string body;
    body += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"title\"\r\n\r\n标题\r\n";
    body += "--" + boundary +
            "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"a.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n";
    body += fileBytes + "\r\n--" + boundary + "--\r\n";
    HttpRequest req(server.url("/upload"));
    req.setMethod("POST");
    req.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    req.setBody(Data::fromString(body));
    auto rec = ConnectionRecorder::run(req);

    ASSERT_TRUE(rec->finished);
    auto seen = server.requestsTo("/upload");
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].parts.size(), 2u);
    ASSERT_NE(seen[0].part("title"), nullptr);
    EXPECT_EQ(seen[0].part("title")->content, "标题");
    const auto* pic = seen[0].part("pic");
    ASSERT_NE(pic, nullptr);
    EXPECT_EQ(pic->filename, "a.jpg");
    EXPECT_EQ(pic->contentType, "image/jpeg");
    // EXPECT_TRUE on == keeps gtest from printing 20 KB of binary when the values differ.
    EXPECT_TRUE(pic->content == fileBytes);
}

TEST_F(HttpConnectionTest, BodyStreamedFromFile) {
    server.respond("/put", ScriptedResponse{.body = "done"});
    pftest::TempDir dir;
    // A 700 KiB file is read from disk as the request streams, not handed over as an in-memory
    // body.
    const std::string bytes = randomBytes(700 * 1024, 3);
    std::ofstream(dir.file("body.bin"), std::ios::binary) << bytes;

    HttpRequest req(server.url("/put"));
    req.setMethod("PUT");
    req.setHeader("Content-Type", "application/octet-stream");
    req.setBodyFile(dir.file("body.bin"));
    auto rec = ConnectionRecorder::run(req);

    ASSERT_TRUE(rec->finished);
    auto seen = server.requestsTo("/put");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "PUT");
    EXPECT_TRUE(seen[0].body == bytes);
    EXPECT_EQ(rec->bytesSent, int64_t(bytes.size()));
    // The last progress report's total must reach the file's full size.
    EXPECT_EQ(rec->lastTotalSent, int64_t(bytes.size()));

    // The same request is reused with a path that does not exist. It must end in a CannotOpenFile
    // error instead of sending anything.
    req.setBodyFile(dir.file("missing.bin"));
    auto missing = ConnectionRecorder::run(req);
    ASSERT_TRUE(missing->error);
    EXPECT_EQ(missing->error->code(), HttpError::CannotOpenFile);
}

TEST_F(HttpConnectionTest, TimesOutOnTheManualClock) {
    pftest::ManualClockFixture clock;
    server.respond("/slow", ScriptedResponse{.body = "late", .delay = 60});
    auto rec = std::make_shared<ConnectionRecorder>();
    // The second argument is the idle time-out, 10 s.
    HttpRequest req(server.url("/slow"), 10);
    auto connection = HttpConnection::start(req, rec);
    // The clock starts counting only once the server holds the request, so the time-out is
    // measured from a known point.
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return server.requestCount() == 1; }, 10));

    // At 9.5 s, which is under 10, runPending gives any due timer its chance to fire, and none
    // must.
    clock.advance(9.5);
    RunLoop::current().runPending();
    EXPECT_FALSE(rec->ended());
    // At 10.5 s the idle limit has passed. The error is checked straight after advance, with no
    // loop run in between.
    clock.advance(1);
    ASSERT_TRUE(rec->error);
    EXPECT_EQ(rec->error->domain(), HttpError::kDomain);
    EXPECT_EQ(rec->error->code(), HttpError::TimedOut);
    EXPECT_FALSE(connection->isRunning());
    // The server delays its reply by 60 s, so no response was ever reported before the failure.
    EXPECT_EQ(rec->events, std::vector<std::string>{"fail"});
}

// Progress pushes the idle time-out back, never the whole exchange's limit: a redirect and a
// body's first byte each arrive just before the idle time-out, and the exchange still fails when
// its limit, counted from its start, is reached.
TEST_F(HttpConnectionTest, TheWholeExchangeEndsAtItsLimitHoweverBytesKeepComing) {
    pftest::ManualClockFixture clock;
    // The gate holds each scripted reply until it is opened, so the clock can be moved while the
    // server is blocked.
    pftest::ReplyGate gate;
    server.respond("/hop", [wait = gate.waiter(), next = server.url("/crawl")](const pftest::RecordedRequest&) {
        wait(1);
        return ScriptedResponse{.status = 302, .headers = {{"Location", next}}};
    });
    server.respond("/crawl", [wait = gate.waiter()](const pftest::RecordedRequest&) {
        wait(2);
        // The server sends the single byte "a" and then stalls for 60 s, so no further byte can
        // push the idle time-out back.
        return ScriptedResponse{.body = "ab", .stallAfter = 1, .stallSeconds = 60};
    });
    auto rec = std::make_shared<ConnectionRecorder>();
    // Idle limit 15 s and whole-exchange limit 30 s. The redirect at 12 s and the first byte at 24
    // s each arrive within 15 s of the last progress. Progress alone would keep the exchange alive
    // until 39 s.
    HttpRequest req(server.url("/hop"), 15);
    req.setTotalTimeout(30);
    auto connection = HttpConnection::start(req, rec);
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return server.requestCount() == 1; }, 10));

    clock.advance(12);
    gate.open(1);  // the redirect, at 12 s
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return server.requestsTo("/crawl").size() == 1; }, 10));
    clock.advance(12);
    gate.open(2);  // the first byte, at 24 s: idle until 39 s
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return rec->body == "a"; }, 10));
    // The clock is now at 29.5 s, still inside the 30 s total, so the exchange must still be
    // running.
    clock.advance(5.5);
    RunLoop::current().runPending();
    EXPECT_FALSE(rec->ended());
    // At 30.5 s the total limit has passed, even though the idle limit still has time left.
    clock.advance(1);
    ASSERT_TRUE(rec->error) << "past the 30 s of the whole exchange";
    EXPECT_EQ(rec->error->domain(), HttpError::kDomain);
    EXPECT_EQ(rec->error->code(), HttpError::TimedOut);
    EXPECT_EQ(rec->events, (std::vector<std::string>{"response", "data", "fail"}));
    EXPECT_FALSE(connection->isRunning());
}

TEST_F(HttpConnectionTest, CancelStopsEveryFurtherReport) {
    // Cancelled on the first piece of a large body that is still arriving.
    ScriptedResponse big;
    // 2 << 20 is a 2 MiB body. The server pauses 0.3 s after its first 100000 bytes, so the body
    // is still arriving when the first data event cancels the connection.
    big.body = randomBytes(2 << 20, 1);
    big.stallAfter = 100000;
    big.stallSeconds = 0.3;
    server.respond("/big", big);
    auto rec = std::make_shared<ConnectionRecorder>();
    rec->onData = [](HttpConnection& c) { c.cancel(); };
    auto connection = HttpConnection::start(HttpRequest(server.url("/big")), rec);
    RunLoop::current().runUntil([&] { return !rec->events.empty() && rec->events.back() == "data"; }, 20);
    EXPECT_TRUE(connection->isCancelled());
    // After the loop settles, no data or finish may follow the cancel.
    pftest::runUntilIdle();  // the rest of the body has had every chance to arrive
    EXPECT_EQ(rec->events, (std::vector<std::string>{"response", "data"}));

    // Cancelled on the response, with body and end already on their way in the same batch.
    server.respond("/small", ScriptedResponse{.body = "tiny"});
    auto early = std::make_shared<ConnectionRecorder>();
    // The body is only four bytes and may arrive with the response in one read. Cancelling in the
    // response callback must still suppress the data and finish events.
    early->onResponse = [](HttpConnection& c) { c.cancel(); };
    HttpConnection::start(HttpRequest(server.url("/small")), early);
    RunLoop::current().runUntil([&] { return !early->events.empty(); }, 20);
    pftest::runUntilIdle();
    EXPECT_EQ(early->events, std::vector<std::string>{"response"});
}

TEST_F(HttpConnectionTest, DroppedDelegateHearsNothing) {
    server.respond("/a", ScriptedResponse{.body = "a"});
    auto rec = std::make_shared<ConnectionRecorder>();
    auto connection = HttpConnection::start(HttpRequest(server.url("/a")), rec);
    std::weak_ptr<ConnectionRecorder> weak = rec;
    // Dropping the only strong reference frees the recorder. The expired weak pointer shows that
    // the connection holds its delegate weakly.
    rec.reset();
    EXPECT_TRUE(weak.expired());  // held weakly
    // The connection must still run to its end with nobody left to report to.
    RunLoop::current().runUntil([&] { return !connection->isRunning(); }, 20);
    EXPECT_FALSE(connection->isRunning());
}

TEST_F(HttpConnectionTest, RedirectsGoThroughTheHook) {
    server.redirect("/old", "/new", 302);
    server.respond("/new", ScriptedResponse{.body = "new"});
    server.respond("/other", ScriptedResponse{.body = "other"});

    struct Case {
        const char* name;
        std::function<std::optional<std::string>(const std::string&)> decide;
        int status;
        std::string body;
        std::string finalPath;
    } cases[] = {
        {"follow", [](const std::string& next) { return next; }, 200, "new", "/new"},
        {"rewrite", [&](const std::string&) { return server.url("/other"); }, 200, "other", "/other"},
        {"refuse", [](const std::string&) { return std::nullopt; }, 302, "moved", "/old"},
    };
    for (const auto& c : cases) {
        std::vector<std::pair<std::string, int>> seen;
        HttpRequest req(server.url("/old"));
        // The hook gets the next URL and the redirect response. Its result decides what happens:
        // the same URL follows the redirect, another URL replaces it, and nullopt stops, leaving
        // the 302 with its own body as the final response.
        req.setRedirectHook([&](const std::string& next, const HttpResponse& redirect) {
            seen.emplace_back(next, redirect.statusCode());
            return c.decide(next);
        });
        auto rec = ConnectionRecorder::run(req);
        ASSERT_TRUE(rec->finished) << c.name;
        ASSERT_EQ(seen.size(), 1u) << c.name;
        // "/new" was given as a path, yet the hook sees the full URL.
        EXPECT_EQ(seen[0].first, server.url("/new")) << c.name;  // made absolute
        EXPECT_EQ(seen[0].second, 302) << c.name;
        EXPECT_EQ(rec->response->statusCode(), c.status) << c.name;
        EXPECT_EQ(rec->body, c.body) << c.name;
        EXPECT_EQ(rec->response->url(), server.url(c.finalPath)) << c.name;
    }
}

TEST_F(HttpConnectionTest, RedirectMethodRules) {
    // 303 turns a POST into a GET without a body. 307 keeps both the method and the body.
    server.redirect("/see-other", "/target", 303);
    server.redirect("/temporary", "/target", 307);
    server.respond("/target", ScriptedResponse{.body = "t"});
    const struct {
        const char* path;
        const char* method;
        bool keepsBody;
    } cases[] = {{"/see-other", "GET", false}, {"/temporary", "POST", true}};
    for (const auto& c : cases) {
        // Both cases land on /target, so earlier records are cleared to keep target.size() at one.
        server.clearRequests();
        HttpRequest req(server.url(c.path));
        req.setMethod("POST");
        req.setHeader("Content-Type", "text/plain");
        req.setBody(Data::fromString("payload"));
        auto rec = ConnectionRecorder::run(req);
        ASSERT_TRUE(rec->finished) << c.path;
        auto target = server.requestsTo("/target");
        ASSERT_EQ(target.size(), 1u) << c.path;
        EXPECT_EQ(target[0].method, c.method) << c.path;
        EXPECT_EQ(target[0].body, c.keepsBody ? "payload" : "") << c.path;
    }
}

TEST_F(HttpConnectionTest, RefusesCertificateOfAnUnconfiguredCa) {
    pftest::TestHttpServer stranger(pftest::TestHttpServer::Mode::Https,
                                    pftest::TestCertificates::generate("stranger CA"));
    stranger.respond("/", ScriptedResponse{.body = "x"});
    // The stranger is tried first while trusting only the main server's CA, then while trusting
    // nothing extra, given as an empty path. Both attempts must fail with the same error.
    for (std::string extra : {server.caFile(), std::string()}) {
        const pftest::TrustedCa trusted(extra);
        auto rec = ConnectionRecorder::run(HttpRequest(stranger.url("/")));
        ASSERT_TRUE(rec->error) << extra;
        EXPECT_EQ(rec->error->code(), HttpError::ServerCertificateUntrusted) << extra;
        EXPECT_EQ(rec->events, std::vector<std::string>{"fail"});
    }
    // The handshake was refused before any request was written, so the stranger never saw one.
    EXPECT_EQ(stranger.requestCount(), 0u);
    // Trusting its CA by configuration is what makes it work.
    const pftest::TrustedCa trustedStranger(stranger.caFile());
    EXPECT_TRUE(ConnectionRecorder::run(HttpRequest(stranger.url("/")))->finished);
}

// The system's CAs come from a hashed directory when there is one (each read when a chain names
// it), else from the bundle file; a directory without hashed names is no source at all.
TEST(SystemCaTest, HashedDirectoryFirstThenTheBundle) {
    auto ca = pftest::TestCertificates::generate("system CA");
    // Returns nullptr if the file cannot be opened or parsed. The caller owns the certificate and
    // frees it with X509_free.
    auto readCert = [](const std::string& path) {
        FILE* f = std::fopen(path.c_str(), "r");
        X509* cert = f ? PEM_read_X509(f, nullptr, nullptr, nullptr) : nullptr;
        if (f) std::fclose(f);
        return cert;
    };
    X509* caCert = readCert(ca->caFile());
    X509* serverCert = readCert(ca->certFile());
    ASSERT_TRUE(caCert && serverCert);
    auto copy = [&](const std::string& to) {
        std::ifstream in(ca->caFile(), std::ios::binary);
        std::ofstream(to, std::ios::binary) << in.rdbuf();
    };
    char hashed[16];
    // OpenSSL's hashed-directory lookup finds a CA by the 8-hex-digit hash of its subject name
    // plus a ".0" suffix. That is 10 characters plus NUL, which fits in 16.
    std::snprintf(hashed, sizeof hashed, "%08lx.0", X509_subject_name_hash(caCert));
    pftest::TempDir withHash, plain;
    copy(withHash.file(hashed));
    copy(plain.file("ca.pem"));
    const std::string bundle = plain.file("ca.pem");

    struct Case {
        const char* name;
        const char* bundle;
        const char* directory;
        bool loads, verifies;
    } cases[] = {
        {"hashed directory", nullptr, withHash.path().c_str(), true, true},
        {"hashed directory over a missing bundle", "/nonexistent/ca.crt", withHash.path().c_str(), true, true},
        {"plain directory, the bundle", bundle.c_str(), plain.path().c_str(), true, true},
        {"plain directory, no bundle", nullptr, plain.path().c_str(), false, false},
        {"nothing", nullptr, nullptr, false, false},
    };
    for (const Case& c : cases) {
        // Only the directory holding a hash-named file counts as hashed. The plain directory and
        // nullptr do not.
        EXPECT_EQ(net::isHashedCaDirectory(c.directory), c.directory == withHash.path().c_str()) << c.name;
        // Each case gets a fresh store, so verification uses only what loadSystemCas put into it,
        // and the store and context are freed before the next case.
        X509_STORE* store = X509_STORE_new();
        EXPECT_EQ(net::loadSystemCas(store, c.bundle, c.directory), c.loads) << c.name;
        X509_STORE_CTX* context = X509_STORE_CTX_new();
        X509_STORE_CTX_init(context, store, serverCert, nullptr);
        EXPECT_EQ(X509_verify_cert(context) == 1, c.verifies) << c.name;
        X509_STORE_CTX_free(context);
        X509_STORE_free(store);
    }
    X509_free(caCert);
    X509_free(serverCert);
}

TEST_F(HttpConnectionTest, BrokenBodiesFail) {
    ScriptedResponse cut;
    // The connection is dropped after 20000 of the 50000 announced bytes.
    cut.body = std::string(50000, 'c');
    cut.cutAfter = 20000;
    server.respond("/cut", cut);
    ScriptedResponse lying;
    lying.body = "short";
    // The announced 100 bytes never arrive after the five sent.
    lying.contentLength = 100;
    server.respond("/lying", lying);
    ScriptedResponse chunkedCut;
    chunkedCut.body = std::string(50000, 'k');
    chunkedCut.chunked = true;
    chunkedCut.cutAfter = 10000;
    server.respond("/chunked-cut", chunkedCut);
    // Each broken body must fail as a lost connection, and only after the response itself was
    // reported.
    for (const char* path : {"/cut", "/lying", "/chunked-cut"}) {
        auto rec = ConnectionRecorder::run(HttpRequest(server.url(path)));
        ASSERT_TRUE(rec->error) << path;
        EXPECT_EQ(rec->error->code(), HttpError::NetworkConnectionLost) << path;
        EXPECT_EQ(rec->events.front(), "response") << path;
    }
}

TEST_F(HttpConnectionTest, ChunkedBodyAndRanges) {
    ScriptedResponse chunked;
    chunked.body = randomBytes(100000, 5);
    chunked.chunked = true;
    server.respond("/chunked", chunked);
    auto rec = ConnectionRecorder::run(HttpRequest(server.url("/chunked")));
    ASSERT_TRUE(rec->finished);
    // A chunked reply has no Content-Length, so the expected length is -1.
    EXPECT_EQ(rec->response->expectedContentLength(), -1);
    EXPECT_TRUE(rec->body == chunked.body);

    server.respond("/ranged", ScriptedResponse{.body = "0123456789"});
    server.respond("/whole", ScriptedResponse{.body = "0123456789", .honourRange = false});
    HttpRequest ranged(server.url("/ranged"));
    // From a 10-byte body, "bytes=4-" asks for offsets 4 to 9: a 206 reply, "bytes 4-9/10" and the
    // six bytes "456789".
    ranged.setHeader("Range", "bytes=4-");
    auto part = ConnectionRecorder::run(ranged);
    EXPECT_EQ(part->response->statusCode(), 206);
    EXPECT_EQ(part->response->header("Content-Range"), "bytes 4-9/10");
    EXPECT_EQ(part->body, "456789");
    HttpRequest whole(server.url("/whole"));
    whole.setHeader("Range", "bytes=4-");
    auto all = ConnectionRecorder::run(whole);
    // This server ignores Range and replies 200 with the whole body, which the client accepts as
    // is.
    EXPECT_EQ(all->response->statusCode(), 200);
    EXPECT_EQ(all->body, "0123456789");
}

TEST_F(HttpConnectionTest, PlainHttpServer) {
    pftest::TestHttpServer plain(pftest::TestHttpServer::Mode::Http);
    plain.respond("/p", ScriptedResponse{.status = 404, .body = "nope"});
    auto rec = ConnectionRecorder::run(HttpRequest(plain.url("/p")));
    ASSERT_TRUE(rec->finished);  // an HTTP error status is still a finished exchange
    EXPECT_EQ(rec->response->statusCode(), 404);
    EXPECT_EQ(rec->body, "nope");
}

TEST_F(HttpConnectionTest, ManyConnectionsOnSeveralRunLoops) {
    // Each reply echoes the request's i, so a body delivered to the wrong recorder would show as a
    // mismatch.
    server.respond("/n", [](const pftest::RecordedRequest& r) { return ScriptedResponse{.body = "n" + r.param("i")}; });
    // Runs on the calling thread's own RunLoop and writes whether every recorder finished with its
    // own body.
    auto runBatch = [&](int base, int count, bool* allGood) {
        std::vector<std::shared_ptr<ConnectionRecorder>> recs;
        for (int i = 0; i < count; ++i) {
            recs.push_back(std::make_shared<ConnectionRecorder>());
            HttpConnection::start(HttpRequest(server.url("/n?i=" + std::to_string(base + i))), recs.back());
        }
        RunLoop::current().runUntil(
            [&] { return std::all_of(recs.begin(), recs.end(), [](auto& r) { return r->ended(); }); }, 30);
        *allGood = true;
        for (int i = 0; i < count; ++i)
            *allGood = *allGood && recs[i]->finished && recs[i]->body == "n" + std::to_string(base + i);
    };
    bool good[3] = {false, false, false};
    // Batches of 30 on this thread and 15 on each of two others, each with distinct i values, make
    // the 60 requests counted at the end.
    std::thread a([&] { runBatch(100, 15, &good[1]); });
    std::thread b([&] { runBatch(200, 15, &good[2]); });
    runBatch(0, 30, &good[0]);
    a.join();
    b.join();
    EXPECT_TRUE(good[0]);
    EXPECT_TRUE(good[1]);
    EXPECT_TRUE(good[2]);
    EXPECT_EQ(server.requestCount(), 60u);
}

TEST_F(HttpConnectionTest, ConnectionClosedByTheServerWhileIdleIsReplaced) {
    // The server closes a kept-alive connection once it has sat idle a second, without saying so
    // in its reply: the next request finds the connection dead and goes out on a new one. (Not at
    // once: the server's wait also runs between a connection's handshake and its first request,
    // and a busy machine can take longer than no time at all to send it.)
    pftest::TestHttpServer quick;
    quick.setKeepAliveTimeout(1);
    quick.respond("/k", ScriptedResponse{.body = "k"});
    ASSERT_TRUE(ConnectionRecorder::run(HttpRequest(quick.url("/k")))->finished);
    // Waiting for the server's close makes sure the second request meets a dead connection and
    // does not just race the server's timer.
    ASSERT_TRUE(quick.waitForClosedConnections(1));  // the server gave up on the connection
    auto rec = ConnectionRecorder::run(HttpRequest(quick.url("/k")));
    ASSERT_TRUE(rec->finished) << (rec->error ? rec->error->localizedDescription() : "");
    EXPECT_EQ(rec->body, "k");
    EXPECT_EQ(quick.requestCount(), 2u);
}

TEST_F(HttpConnectionTest, StartedFromAnotherThreadReportsOnTheGivenLoop) {
    server.respond("/x", ScriptedResponse{.body = "x"});
    auto rec = std::make_shared<ConnectionRecorder>();
    std::thread::id reportedOn;
    rec->onResponse = [&](HttpConnection&) { reportedOn = std::this_thread::get_id(); };
    // The starter thread hands RunLoop::main() to the connection and is joined before that loop
    // runs, so every report must come from the main loop.
    std::thread starter([&] { HttpConnection::start(HttpRequest(server.url("/x")), rec, RunLoop::main()); });
    starter.join();
    RunLoop::main().runUntil([&] { return rec->ended(); }, 20);
    ASSERT_TRUE(rec->finished);
    EXPECT_EQ(rec->body, "x");
    // The test body is running the main loop, so the response callback must have run on this
    // thread.
    EXPECT_EQ(reportedOn, std::this_thread::get_id());
}

TEST_F(HttpConnectionTest, SynchronousRequestOffTheMainThread) {
    server.respond("/sync", [](const pftest::RecordedRequest& r) {
        return ScriptedResponse{.status = 202, .headers = {{"X-Echo", r.header("X-In")}}, .body = "body:" + r.body};
    });
    HttpResult result;
    std::thread worker([&] {
        HttpRequest req(server.url("/sync"));
        req.setMethod("POST");
        req.setHeader("X-In", "42");
        req.setBody(Data::fromString("abc"));
        // sendSynchronousRequest blocks its calling thread until the exchange ends and returns the
        // whole outcome at once.
        result = HttpConnection::sendSynchronousRequest(req);
    });
    worker.join();
    ASSERT_TRUE(result.succeeded());
    EXPECT_EQ(result.statusCode(), 202);
    EXPECT_EQ(result.response.header("X-Echo"), "42");
    EXPECT_EQ(result.body.toString(), "body:abc");

    ScriptedResponse slow;
    slow.delay = 30;
    server.respond("/sync-slow", slow);
    std::thread late(
        [&] { result = HttpConnection::sendSynchronousRequest(HttpRequest(server.url("/sync-slow"), 0.3)); });
    late.join();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), HttpError::TimedOut);

    // The whole exchange's limit holds with no idle time-out at all.
    HttpRequest whole(server.url("/sync-slow"), 0);
    whole.setTotalTimeout(0.3);
    std::thread bounded([&] { result = HttpConnection::sendSynchronousRequest(whole); });
    bounded.join();
    ASSERT_TRUE(result.error);
    EXPECT_EQ(result.error->code(), HttpError::TimedOut);
}

}  // namespace
