// The portal speaks HTTP/1.1 as RFC 9112 gives it, tried with raw bytes over verified TLS: the
// Host field (one, valid; required in HTTP/1.1), a request line and field lines that parse and a
// body whose length can be told (or a 400 at once), chunked bodies with extensions and a trailer
// section, pipelined requests answered in order (or the connection closed after a reply that says
// so), and idle connections that never keep a new client waiting at the connection ceiling.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <random>
#include <thread>

#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "RawTls.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/RunLoop.h"
#include "portal/RequestFraming.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

std::string hostOf(const portal::Portal& p) { return "127.0.0.1:" + std::to_string(p.port()); }

TEST(PortalHttp, TheHostFieldIsOneValidHost) {
    RunningPortal portal;
    const std::string target = "/api/login/id_key_get.json?deviceId=host-test";
    const struct {
        const char* name;
        std::string fields;  // the field lines after the request line
        std::string version;
        int status;
    } cases[] = {
        {"the portal's own address", "Host: " + hostOf(portal.get()) + "\r\n", "HTTP/1.1", 200},
        {"a name without a port", "Host: localhost\r\n", "HTTP/1.1", 200},
        {"a name in any case, ending in a dot", "Host: K5.Example.COM.\r\n", "HTTP/1.1", 200},
        {"an IPv6 literal with a port", "Host: [::1]:443\r\n", "HTTP/1.1", 200},
        {"an empty port", "Host: example.com:\r\n", "HTTP/1.1", 200},
        {"HTTP/1.0 may leave it out", "", "HTTP/1.0", 200},
        {"missing", "", "HTTP/1.1", 400},
        {"missing among other fields", "Accept: */*\r\nUser-Agent: raw\r\n", "HTTP/1.1", 400},
        {"twice, the same", "Host: localhost\r\nHost: localhost\r\n", "HTTP/1.1", 400},
        {"twice, in another case", "Host: localhost\r\nhost: example.com\r\n", "HTTP/1.1", 400},
        {"twice in HTTP/1.0", "Host: a\r\nHost: b\r\n", "HTTP/1.0", 400},
        {"a space inside", "Host: exa mple.com\r\n", "HTTP/1.1", 400},
        {"a path", "Host: example.com/x\r\n", "HTTP/1.1", 400},
        {"user information", "Host: user@example.com\r\n", "HTTP/1.1", 400},
        {"an unclosed IPv6 literal", "Host: [::1\r\n", "HTTP/1.1", 400},
        {"no IPv6 address in the brackets", "Host: [example.com]\r\n", "HTTP/1.1", 400},
        {"a port that is no number", "Host: example.com:8o\r\n", "HTTP/1.1", 400},
        {"two ports", "Host: example.com:80:81\r\n", "HTTP/1.1", 400},
        {"a broken escape", "Host: ex%zzample.com\r\n", "HTTP/1.1", 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawTls tls(portal->port(), portal->caPath());
        ASSERT_TRUE(tls.connected());
        ASSERT_TRUE(tls.send("GET " + target + " " + c.version + "\r\n" + c.fields + "\r\n"));
        auto reply = tls.next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        const pf::Value envelope = pf::Json::parse(reply->body).value_or(pf::Value());
        // A refusal on an API path is the envelope too, and the connection ends with it.
        EXPECT_EQ(envelope["resCode"].intValue(), c.status == 200 ? 0 : 998) << reply->body;
        if (c.status == 400) {
            EXPECT_EQ(reply->header("Connection"), "close");
            EXPECT_TRUE(tls.ended());
        }
    }
}

// A head whose request line or a field line does not parse, or whose body's length cannot be told
// for sure, is refused at once: nothing is waited for that would never come right, and nothing
// handed on that the library could read otherwise.
TEST(PortalHttp, AHeadThatCannotBeFramedIsRefusedAtOnce) {
    auto options = RunningPortal::defaultOptions();
    options.idleTimeoutSeconds = 30;  // what waiting for a body that is not coming would take
    RunningPortal portal(options);
    const std::string target = "/api/login/id_key_get.json?deviceId=framing";
    const std::string host = "Host: localhost\r\n";
    const std::string post = "POST " + target + " HTTP/1.1\r\n" + host;
    const struct {
        const char* name;
        std::string head;
    } cases[] = {
        {"two spaces after the method", "GET  " + target + " HTTP/1.1\r\n" + host},
        {"two spaces before the version", "GET " + target + "  HTTP/1.1\r\n" + host},
        {"a space before the method", " GET " + target + " HTTP/1.1\r\n" + host},
        {"a tab for a space", "GET\t" + target + " HTTP/1.1\r\n" + host},
        {"a space inside the target", "GET /api/login/id key_get.json HTTP/1.1\r\n" + host},
        {"a control character in the target", "GET /api/login/id\x01key_get.json HTTP/1.1\r\n" + host},
        {"a method that is no token", "GE@T " + target + " HTTP/1.1\r\n" + host},
        {"no version", "GET " + target + "\r\n" + host},
        {"a version that is no version", "GET " + target + " HTTP/one\r\n" + host},
        {"a space after the version", "GET " + target + " HTTP/1.1 \r\n" + host},
        {"a coding the portal does not know", post + "Transfer-Encoding: gzip\r\n"},
        {"chunked under another coding", post + "Transfer-Encoding: chunked, gzip\r\n"},
        {"chunked over another coding", post + "Transfer-Encoding: gzip, chunked\r\n"},
        {"chunked twice", post + "Transfer-Encoding: chunked\r\nTransfer-Encoding: chunked\r\n"},
        {"no coding at all", post + "Transfer-Encoding: \r\n"},
        {"a length beside another coding", post + "Transfer-Encoding: identity\r\nContent-Length: 3\r\n"},
        {"a field line without a colon", post + "Content-Length 3\r\n"},
        {"a field name with a space before its colon", post + "Content-Length : 3\r\n"},
        {"a field line without a name", post + ": 3\r\n"},
        {"a value folded onto the next line", post + "Content-Length:\r\n 3\r\n"},
        {"a value folded after a tab", "GET " + target + " HTTP/1.1\r\n" + host + "Accept: a,\r\n\tb\r\n"},
        {"a length that is no number", post + "Content-Length: abc\r\n"},
        {"a length with a sign", post + "Content-Length: +3\r\n"},
        {"a length and something else", post + "Content-Length: 3 bytes\r\n"},
        {"no length at all", post + "Content-Length: \r\n"},
        {"two lengths that differ", post + "Content-Length: 3\r\nContent-Length: 4\r\n"},
        {"two lengths in one field that differ", post + "Content-Length: 3, 4\r\n"},
        {"a CR inside a field value", "GET " + target + " HTTP/1.1\r\n" + host + "Accept: a\rb\r\n"},
        {"a CR ending a field value", "GET " + target + " HTTP/1.1\r\n" + host + "Accept: a\r\r\n"},
        {"a NUL in a field value", "GET " + target + " HTTP/1.1\r\n" + host + std::string("Accept: a\0b\r\n", 14)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawTls tls(portal->port(), portal->caPath());
        ASSERT_TRUE(tls.connected());
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(tls.send(c.head + "\r\n"));
        auto reply = tls.next();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 400);
        EXPECT_EQ(reply->header("Connection"), "close");
        EXPECT_TRUE(tls.ended());
        // Real time measured: the idle time (30 s) would be the wait for a body.
        EXPECT_LT(took, 1.0 * pf::RunLoop::timeoutFactor()) << took << " s";
    }
    EXPECT_TRUE(portal->requestLog().empty());
}

TEST(PortalHttp, AChunkedBodyIsReadWithItsExtensionsAndTrailers) {
    auto options = RunningPortal::defaultOptions();
    options.maxBodyBytes = 1024;
    RunningPortal portal(options);
    const std::string head = "POST /api/login/id_key_get.json HTTP/1.1\r\nHost: " + hostOf(portal.get()) +
                             "\r\nContent-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n";
    const struct {
        const char* name;
        std::string extraFields;
        std::string body;
        int status;
        const char* deviceId;  // as the portal read it from the body; "" when refused
    } cases[] = {
        {"plain chunks", "", "9\r\ndeviceId=\r\n5\r\nplain\r\n0\r\n\r\n", 200, "plain"},
        {"a trailer section", "", "9\r\ndeviceId=\r\n7\r\ntrailer\r\n0\r\nX-Checksum: 1f\r\nX-Other: a\r\n\r\n", 200,
         "trailer"},
        {"chunk extensions", "", "9;name=value\r\ndeviceId=\r\n3 ; quoted=\"a;b\"\r\next\r\n0;last\r\n\r\n", 200,
         "ext"},
        {"upper-case sizes and a leading zero", "", "09\r\ndeviceId=\r\nA\r\nhexadecima\r\n0\r\n\r\n", 200,
         "hexadecima"},
        {"after 100-continue", "Expect: 100-continue\r\n", "9\r\ndeviceId=\r\n4\r\nwait\r\n0\r\n\r\n", 200, "wait"},
        {"a size that is no number", "", "zz\r\ndeviceId=x\r\n0\r\n\r\n", 400, ""},
        {"more data than its size", "", "3\r\nabcd\r\n0\r\n\r\n", 400, ""},
        {"a trailer line without a name", "", "1\r\na\r\n0\r\nno colon here\r\n\r\n", 400, ""},
        {"past the body limit", "", "FFFFF\r\nabc\r\n", 413, ""},
        {"past the body limit in small chunks", "", std::string(), 413, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string body = c.body;
        if (body.empty()) {
            for (int i = 0; i < 200; ++i) body += "8\r\n12345678\r\n";
            body += "0\r\n\r\n";
        }
        portal->clearRequestLog();
        RawTls tls(portal->port(), portal->caPath());
        ASSERT_TRUE(tls.connected());
        ASSERT_TRUE(tls.send(head + c.extraFields + "\r\n" + body));
        auto reply = tls.next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status) << reply->body;
        auto log = portal->requestLog();
        if (c.status == 200) {
            ASSERT_EQ(log.size(), 1u);
            EXPECT_EQ(pf::Value(log[0].params)["deviceId"].stringValue(), c.deviceId);
        } else {
            EXPECT_TRUE(log.empty());
            EXPECT_TRUE(tls.ended());
        }
    }
}

// A body arrives in whatever pieces the network makes of it.
TEST(PortalHttp, AChunkedBodyReadsTheSameInAnyPieces) {
    const std::string wire = "9;a=b\r\ndeviceId=\r\n7\r\ntrailer\r\n0\r\nX-Checksum: 1f\r\n\r\nGET / HTTP/1.1\r\n";
    const size_t bodyEnd = wire.find("GET");
    for (size_t piece : {size_t(1), size_t(2), size_t(5), size_t(64)}) {
        portal::RequestFraming::ChunkedBody body(1024);
        size_t used = 0;
        for (size_t at = 0; at < wire.size(); at += piece) {
            const std::string_view part = std::string_view(wire).substr(at, piece);
            const size_t took = body.feed(part);
            used += took;
            if (took < part.size()) break;
        }
        EXPECT_EQ(body.state(), portal::RequestFraming::ChunkedBody::State::Done) << piece;
        EXPECT_EQ(body.body(), "deviceId=trailer") << piece;
        EXPECT_EQ(used, bodyEnd) << "what follows the body is left for the next request";
    }
}

// `size` random bytes, none of them a line feed: garbage that never ends a line.
std::string garbage(size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes;
    while (bytes.size() < size)
        if (const char c = char(random() & 0xff); c != '\n') bytes += c;
    return bytes;
}

// Hostile bytes get their answer, read whole by the client within a second: refused at their
// first bad byte instead of at a deadline, a request line or head past the limit as soon as it
// passes it, and what the client is still sending read and dropped, so that the answer is not
// lost to a reset.
TEST(PortalHttp, HostileBytesGetTheirAnswerWithinASecond) {
    auto options = RunningPortal::defaultOptions();
    options.idleTimeoutSeconds = 30;
    options.requestTimeoutSeconds = 30;  // what waiting for a line end would take
    RunningPortal portal(options);
    const std::string target = "/api/login/id_key_get.json?deviceId=hostile";
    const std::string get = "GET " + target + " HTTP/1.1\r\n";
    const struct {
        const char* name;
        std::string bytes;
        int status;
    } cases[] = {
        {"a login query of 1 MiB",
         "GET /api/login/login.json?encrypt=" + std::string(1 << 20, 'A') + " HTTP/1.1\r\nHost: localhost\r\n\r\n",
         414},
        // More than the system's buffers take in before the portal has read the head's limit: the
        // client is still sending when the refusal goes.
        {"a request line of 16 MiB",
         "GET /api/login/login.json?encrypt=" + std::string(16 << 20, 'A') + " HTTP/1.1\r\nHost: localhost\r\n\r\n",
         414},
        {"a field of 100 KiB", get + "Host: localhost\r\nX-Big: " + std::string(100 * 1024, 'b') + "\r\n\r\n", 431},
        {"32 KiB of random bytes", garbage(32 * 1024, 1), 400},
        {"100 random bytes", garbage(100, 2), 400},
        {"a method with a control character", "G\x01T " + target + " HTTP/1.1\r\nHost: localhost\r\n", 400},
        {"a target with a control character", "GET /api/login\x7f", 400},
        {"a version that is no version", "GET " + target + " HTTP/11", 400},
        {"a field name with a space before its colon", get + "Host : localhost\r\n", 400},
        {"a field value folded", get + "Host: localhost\r\nAccept: a,\r\n b", 400},
        {"a field value with a NUL", get + std::string("Accept: \0", 9), 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawTls tls(portal->port(), portal->caPath());
        ASSERT_TRUE(tls.connected());
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(tls.send(c.bytes));
        auto reply = tls.next();
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        EXPECT_EQ(reply->header("Connection"), "close");
        EXPECT_TRUE(tls.ended());
        // Real time measured: the deadline (30 s) would be the wait for a line end.
        EXPECT_LT(took, 1.0 * pf::RunLoop::timeoutFactor()) << took << " s";
    }
    // A login path is answered in the envelope even when its target was too long to be read whole.
    RawTls tls(portal->port(), portal->caPath());
    ASSERT_TRUE(tls.send(cases[0].bytes));
    auto tooLong = tls.next();
    ASSERT_TRUE(tooLong);
    EXPECT_EQ(pf::Json::parse(tooLong->body).value_or(pf::Value())["resCode"].intValue(), 998) << tooLong->body;
}

// What the library reads is the request as the framing read it, with or without a body: a head
// with bare line feeds is answered, and what follows it is the next request; a request without a
// length has no body, however long its connection stays open.
TEST(PortalHttp, EveryRequestIsHandedOnAsTheFramingReadIt) {
    auto options = RunningPortal::defaultOptions();
    options.keepAlive = true;
    options.idleTimeoutSeconds = 30;  // what reading on until the client closes would take
    RunningPortal portal(options);
    const std::string get = "GET /api/login/id_key_get.json?deviceId=";
    const struct {
        const char* name;
        std::string bytes;
        std::vector<std::string> deviceIds;  // as the portal read them, one per request
    } cases[] = {
        {"bare line feeds", get + "bare HTTP/1.1\nHost: localhost\n\n", {"bare"}},
        {"a head ending in \\r\\n\\n", get + "mixed HTTP/1.1\r\nHost: localhost\r\n\n", {"mixed"}},
        {"a request behind a head of bare line feeds",
         get + "first HTTP/1.1\nHost: localhost\n\n" + get + "second HTTP/1.1\r\nHost: localhost\r\n\r\n",
         {"first", "second"}},
        {"a body behind a head of bare line feeds",
         "POST /api/login/id_key_get.json HTTP/1.1\nHost: localhost\nContent-Type: "
         "application/x-www-form-urlencoded\nContent-Length: 14\n\ndeviceId=body1",
         {"body1"}},
        {"a POST without a length",
         "POST /api/login/id_key_get.json?deviceId=nolength HTTP/1.1\r\nHost: localhost\r\n\r\n",
         {"nolength"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        portal->clearRequestLog();
        RawTls tls(portal->port(), portal->caPath());
        ASSERT_TRUE(tls.connected());
        const auto start = std::chrono::steady_clock::now();
        ASSERT_TRUE(tls.send(c.bytes));
        for (size_t i = 0; i < c.deviceIds.size(); ++i) {
            auto reply = tls.next();
            ASSERT_TRUE(reply) << "reply " << i;
            EXPECT_EQ(reply->status, 200);
            EXPECT_NE(reply->header("Connection"), "close");
        }
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_LT(took, 1.0 * pf::RunLoop::timeoutFactor()) << took << " s";
        std::vector<std::string> read;
        for (const auto& r : portal->requestLog()) read.push_back(pf::Value(r.params)["deviceId"].stringValue());
        EXPECT_EQ(read, c.deviceIds);
    }
}

// A body is part of its request whether or not the library reads it (it reads none for a GET,
// nor for a target too long for it): what it holds is never served as a request of its own,
// which would pass the framing's limits and checks by.
TEST(PortalHttp, ABodyTheLibraryLeavesUnreadIsNeverTheNextRequest) {
    auto options = RunningPortal::defaultOptions();
    options.keepAlive = true;
    RunningPortal portal(options);
    const std::string inside = "GET /api/login/id_key_get.json?deviceId=inside HTTP/1.1\r\nHost: localhost\r\n\r\n";
    const std::string framing =
        " HTTP/1.1\r\nHost: localhost\r\nContent-Length: " + std::to_string(inside.size()) + "\r\n\r\n" + inside;
    const struct {
        const char* name;
        std::string request;
        int status;
        std::vector<std::string> deviceIds;  // as the portal read them, the request after it's last
    } cases[] = {
        {"a GET with a body", "GET /api/login/id_key_get.json?deviceId=outer" + framing, 200, {"outer", "after"}},
        {"a target longer than the library takes",
         "POST /api/login/id_key_get.json?deviceId=long&pad=" + std::string(9000, 'p') + framing,
         414,
         {"after"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        portal->clearRequestLog();
        RawTls tls(portal->port(), portal->caPath());
        ASSERT_TRUE(tls.connected());
        ASSERT_TRUE(tls.send(c.request));
        auto reply = tls.next();
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, c.status);
        ASSERT_TRUE(tls.send("GET /api/login/id_key_get.json?deviceId=after HTTP/1.1\r\nHost: localhost\r\n\r\n"));
        auto after = tls.next();
        ASSERT_TRUE(after);
        EXPECT_EQ(after->status, 200);
        std::vector<std::string> read;
        for (const auto& r : portal->requestLog()) read.push_back(pf::Value(r.params)["deviceId"].stringValue());
        EXPECT_EQ(read, c.deviceIds);
    }
}

// Three requests sent at once, the middle one with a body: three replies, in the order asked.
std::string threePipelined(const portal::Portal& p) {
    const std::string host = "Host: " + hostOf(p) + "\r\n";
    return "GET /api/no/such/call.json HTTP/1.1\r\n" + host + "\r\n" + "POST /api/login/id_key_get.json HTTP/1.1\r\n" +
           host + "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 15\r\n\r\ndeviceId=second" +
           "GET /api/login/id_key_get.json?deviceId=third HTTP/1.1\r\n" + host + "\r\n";
}

TEST(PortalHttp, PipelinedRequestsAreAnsweredInOrder) {
    auto options = RunningPortal::defaultOptions();
    options.keepAlive = true;
    RunningPortal portal(options);
    RawTls tls(portal->port(), portal->caPath());
    ASSERT_TRUE(tls.connected());
    ASSERT_TRUE(tls.send(threePipelined(portal.get())));
    std::vector<int> resCodes;
    for (int i = 0; i < 3; ++i) {
        auto reply = tls.next();
        ASSERT_TRUE(reply) << "reply " << i;
        EXPECT_NE(reply->header("Connection"), "close");
        resCodes.push_back(pf::Json::parse(reply->body).value_or(pf::Value())["resCode"].intValue());
    }
    EXPECT_EQ(resCodes, (std::vector<int>{404, 0, 0}));
    auto log = portal->requestLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(pf::Value(log[1].params)["deviceId"].stringValue(), "second");
    EXPECT_EQ(pf::Value(log[2].params)["deviceId"].stringValue(), "third");
    // The connection stays usable for what comes after.
    ASSERT_TRUE(tls.send("GET /api/login/id_key_get.json?deviceId=fourth HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    auto fourth = tls.next();
    ASSERT_TRUE(fourth);
    EXPECT_EQ(fourth->status, 200);
}

TEST(PortalHttp, WithoutKeepAliveTheFirstReplySaysCloseAndTheConnectionEnds) {
    RunningPortal portal;  // one request per connection
    RawTls tls(portal->port(), portal->caPath());
    ASSERT_TRUE(tls.connected());
    ASSERT_TRUE(tls.send(threePipelined(portal.get())));
    auto first = tls.next();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->status, 404);
    EXPECT_EQ(first->header("Connection"), "close");
    EXPECT_TRUE(tls.ended());
    EXPECT_EQ(portal->requestLog().size(), 1u);
}

// Below the ceiling nobody makes room: clients that come all at once, while workers are still
// being made for them, are all answered.
TEST(PortalHttp, ClientsComingTogetherBelowTheCeilingAreAllAnswered) {
    RunningPortal portal;
    constexpr int kClients = 24;
    std::vector<int> statuses(kClients, 0);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i)
        clients.emplace_back([&, i] {
            RawTls tls(portal->port(), portal->caPath());
            if (!tls.send("GET /api/login/id_key_get.json?deviceId=together HTTP/1.1\r\nHost: localhost\r\n\r\n"))
                return;
            if (auto reply = tls.next()) statuses[i] = reply->status;
        });
    for (auto& t : clients) t.join();
    EXPECT_EQ(statuses, std::vector<int>(kClients, 200));
}

// More connections wait than the portal serves at once, silent ones and kept-alive ones that had
// their answer: a new client is answered at once, the longest waiting ones having been closed
// for it, long before any idle time runs out.
TEST(PortalHttp, AtTheConnectionCeilingAnIdleConnectionMakesRoomForANewClient) {
    auto options = RunningPortal::defaultOptions();
    options.keepAlive = true;
    options.maxConnections = 8;
    options.idleTimeoutSeconds = 60;
    RunningPortal portal(options);
    std::vector<std::unique_ptr<RawTls>> keptAlive;
    std::vector<int> silent;
    for (int i = 0; i < 16; ++i) {
        if (i % 4 == 0) {
            keptAlive.push_back(std::make_unique<RawTls>(portal->port(), portal->caPath()));
            ASSERT_TRUE(keptAlive.back()->connected()) << i;
            ASSERT_TRUE(keptAlive.back()->send(
                "GET /api/login/id_key_get.json?deviceId=idle HTTP/1.1\r\nHost: localhost\r\n\r\n"));
            auto reply = keptAlive.back()->next();
            ASSERT_TRUE(reply) << i;
            ASSERT_EQ(reply->status, 200);
        } else {
            silent.push_back(loopbackConnection(portal->port()));
            ASSERT_GE(silent.back(), 0);
        }
    }
    const auto start = std::chrono::steady_clock::now();
    RawTls client(portal->port(), portal->caPath());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send("GET /api/login/id_key_get.json?deviceId=new HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    auto reply = client.next();
    const auto waited = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    // Real time measured: the idle time (60 s) would be the wait without room made; a second is
    // what a client may wait.
    EXPECT_LT(std::chrono::duration<double>(waited).count(), 1.0 * pf::RunLoop::timeoutFactor())
        << std::chrono::duration<double>(waited).count() << " s";

    // Seventeen connections came to eight places: the longest waiting silent ones were closed.
    size_t closed = 0;
    for (int fd : silent) {
        pollfd p{fd, POLLIN, 0};
        char byte;
        if (::poll(&p, 1, 0) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0) ++closed;
        ::close(fd);
    }
    EXPECT_GE(closed, silent.size() + keptAlive.size() + 1 - options.maxConnections - keptAlive.size());
}

}  // namespace
}  // namespace pftest
