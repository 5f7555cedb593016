// Clients that send their TLS handshake or a request, head or body, a byte at a time, each byte
// well within the read time-out, cannot hold the portal: each is cut off at the deadline from its
// first byte, and at the connection ceiling the one longest without a byte is closed for a new
// client. The same holds for field lines after a head that ends in a bare line feed, and for
// readers that take their reply a few bytes at a time, while a body that keeps coming at a steady
// rate finishes under a flood of new connections.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "RawTls.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/RunLoop.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

using Clock = std::chrono::steady_clock;

// The start of a TLS record that announces 512 bytes of handshake: the portal waits for the rest.
const std::string kHandshakeStart("\x16\x03\x01\x02\x00", 5);
const std::string kHeadStart = "GET /api/login/id_key_get.json?deviceId=slow HTTP/1.1\r\nHost: localhost\r\n";
const std::string kPost = "POST /api/login/id_key_get.json?deviceId=slow HTTP/1.1\r\nHost: localhost\r\n";
// Whole heads of bodies that are longer than what follows them here.
const std::string kLengthHead = kPost + "Content-Length: 4000\r\n\r\n";
const std::string kChunkedHead = kPost + "Transfer-Encoding: chunked\r\n\r\n4000\r\n";

// The socket ended (or was reset) with nothing sent, seen within `ms`.
bool endsWithin(int fd, int ms) {
    pollfd p{fd, POLLIN, 0};
    char byte;
    return ::poll(&p, 1, ms) == 1 && ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

// A new client's request while the portal is crowded: answered 200, and within a second of real
// time (a minute, or half of one, would be its wait without room made).
void expectANewClientAnsweredWithinASecond(portal::Portal& portal) {
    const auto start = Clock::now();
    RawTls client(portal.port(), portal.caPath());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(kHeadStart + "\r\n"));
    auto reply = client.next();
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_LT(waited, 1.0 * pf::RunLoop::timeoutFactor()) << waited << " s";
}

TEST(PortalSlowClients, AHandshakeOrRequestSentAByteAtATimeIsCutOffAtItsDeadline) {
    auto options = RunningPortal::defaultOptions();
    options.keepAlive = true;
    options.idleTimeoutSeconds = 30;  // no byte comes later than this: only the deadline may end them
    options.requestTimeoutSeconds = 1;
    RunningPortal portal(options);
    enum Phase { Handshake, FirstHead, LaterHead, Body };
    const struct {
        const char* name;
        Phase phase;
        std::string whole;  // sent at once before the bytes one at a time
    } cases[] = {
        {"the handshake", Handshake, ""},
        {"the first request's head", FirstHead, ""},
        {"the head of a request after one answered", LaterHead, ""},
        {"a body with its length", Body, kLengthHead},
        {"a chunked body", Body, kChunkedHead},
    };
    constexpr auto kGap = std::chrono::milliseconds(100);
    constexpr auto kGiveUp = std::chrono::seconds(10);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = -1;
        std::unique_ptr<RawTls> tls;
        if (c.phase == Handshake) {
            fd = loopbackConnection(portal->port());
            ASSERT_GE(fd, 0);
        } else {
            tls = std::make_unique<RawTls>(portal->port(), portal->caPath());
            ASSERT_TRUE(tls->connected());
            if (c.phase == LaterHead) {
                ASSERT_TRUE(tls->send(kHeadStart + "\r\n"));
                auto first = tls->next();
                ASSERT_TRUE(first);
                ASSERT_EQ(first->status, 200);
            }
        }
        const std::string bytes = (c.phase == Handshake ? kHandshakeStart
                                   : c.phase == Body    ? ""
                                                        : kHeadStart) +
                                  std::string(400, 'a');
        const auto start = Clock::now();
        if (!c.whole.empty()) {
            ASSERT_TRUE(tls->send(c.whole));
        }
        bool ended = false;
        for (size_t i = 0; i < bytes.size() && !ended && Clock::now() - start < kGiveUp; ++i) {
            if (fd >= 0) {
                ASSERT_EQ(::send(fd, &bytes[i], 1, MSG_NOSIGNAL), 1);
                ended = endsWithin(fd, int(kGap.count()));
            } else {
                ASSERT_TRUE(tls->send(bytes.substr(i, 1)));
                ended = tls->answerWithin(int(kGap.count()));
            }
        }
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        ASSERT_TRUE(ended) << "still open after " << took << " s";
        EXPECT_GE(took, 0.9) << "cut off before its deadline";
        if (tls) {
            // A request gets its answer; a handshake cannot.
            auto reply = tls->next();
            ASSERT_TRUE(reply);
            EXPECT_EQ(reply->status, 408);
            EXPECT_EQ(reply->header("Connection"), "close");
            EXPECT_TRUE(tls->ended());
        }
        if (fd >= 0) ::close(fd);
    }
}

TEST(PortalSlowClients, AtTheConnectionCeilingASlowClientMakesRoomForANewClient) {
    auto options = RunningPortal::defaultOptions();
    options.maxConnections = 4;
    options.idleTimeoutSeconds = 60;
    options.requestTimeoutSeconds = 60;  // neither time runs out here: only making room frees a worker
    RunningPortal portal(options);
    // Half-way through a body, a chunked body and a head, then half-way through their handshake:
    // six on four workers.
    std::vector<std::unique_ptr<RawTls>> inRequest;
    std::vector<int> inHandshake;
    for (const std::string& start : {kLengthHead + "aa", kChunkedHead + "aa", kHeadStart}) {
        inRequest.push_back(std::make_unique<RawTls>(portal->port(), portal->caPath()));
        ASSERT_TRUE(inRequest.back()->connected()) << start;
        ASSERT_TRUE(inRequest.back()->send(start));
    }
    for (int i = 0; i < 3; ++i) {
        inHandshake.push_back(loopbackConnection(portal->port()));
        ASSERT_GE(inHandshake.back(), 0);
        ASSERT_EQ(::send(inHandshake.back(), kHandshakeStart.data(), kHandshakeStart.size(), MSG_NOSIGNAL),
                  ssize_t(kHandshakeStart.size()));
    }

    expectANewClientAnsweredWithinASecond(portal.get());

    // Seven connections came to four places: three slow ones were closed, the oldest first.
    std::vector<bool> requestClosed;
    for (auto& tls : inRequest) requestClosed.push_back(tls->answerWithin(50) && tls->ended());
    EXPECT_TRUE(requestClosed.front());
    size_t closed = std::count(requestClosed.begin(), requestClosed.end(), true);
    for (int fd : inHandshake) {
        closed += endsWithin(fd, 0);
        ::close(fd);
    }
    EXPECT_GE(closed, inRequest.size() + inHandshake.size() + 1 - options.maxConnections);
}

// Runs `step` every `interval` on a thread of its own until destroyed: a client's pace.
class Paced {
public:
    Paced(std::chrono::milliseconds interval, std::function<void()> step)
        : thread_([this, interval, step = std::move(step)] {
              std::unique_lock lock(mutex_);
              while (!stopping_) {
                  lock.unlock();
                  step();
                  lock.lock();
                  wake_.wait_for(lock, interval, [this] { return stopping_; });
              }
          }) {}
    ~Paced() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread thread_;
};

// The path of an upload of `size` bytes, which the portal serves back at "/u/".
std::string uploadOf(portal::Portal& portal, size_t size) {
    PortalTestClient client(portal);
    if (!client.fetchDeviceKey() ||
        client.login("type=0&username=yunzhong&password=" + PortalTestClient::md5("k5demo123")).resCode() != 0)
        return "";
    const std::string boundary = "slowreader";
    const std::string body = "--" + boundary +
                             "\r\nContent-Disposition: form-data; name=\"data\"; filename=\"a.jpg\"\r\n"
                             "Content-Type: image/jpeg\r\n\r\n" +
                             std::string(size, 'a') + "\r\n--" + boundary + "--\r\n";
    std::string cookies;
    for (const auto& [name, value] : client.cookies) cookies += (cookies.empty() ? "" : "; ") + name + "=" + value;
    auto reply = PortalTestClient::send("POST", portal.baseUrl() + "/info/upload.json?type=1&ext=jpg",
                                        {{"Cookie", cookies}, {"X-AntiCsrf", client.cookies["X-AntiCsrf"]}}, body,
                                        "multipart/form-data; boundary=" + boundary);
    const std::string url = reply.data()["url"].stringValue();
    return url.rfind(portal.origin(), 0) == 0 ? url.substr(portal.origin().size()) : "";
}

// More than the system's socket buffers take at once (a few MiB on loopback), so that writing
// it waits for a reader that takes it slowly.
constexpr size_t kLongReply = size_t(6) << 20;
// A receive window this small makes the portal's writes wait for the reader at once.
constexpr int kSmallWindow = 4096;

std::string statusesOf(RawTls& tls) {
    std::string statuses;
    while (auto reply = tls.next()) statuses += (statuses.empty() ? "" : " ") + std::to_string(reply->status);
    return statuses;
}

// A head may end in a bare line feed ("\n\n", or "\r\n\n" after a CRLF field line): the request
// is answered as the framing read it, and what follows is read by the framing too, within its
// limits, never as more of the head by the library (which skips such a line and reads on
// without limit or deadline). Field lines after the head are then no request: refused at once.
TEST(PortalSlowClients, FieldLinesAfterAHeadEndingInABareLineFeedAreReadWithinTheFramingsLimits) {
    auto options = RunningPortal::defaultOptions();
    options.keepAlive = true;
    options.idleTimeoutSeconds = 30;  // no byte comes later than this: only the framing may end them
    options.requestTimeoutSeconds = 1;
    RunningPortal portal(options);
    const std::string get = "GET /api/login/id_key_get.json?deviceId=bare HTTP/1.1";
    std::string flood;
    while (flood.size() < (size_t(1) << 20)) flood += "X-Flood-" + std::to_string(flood.size()) + ": aaaaaaaaaa\r\n";
    std::string bareFlood;
    while (bareFlood.size() < 100 * 1024) bareFlood += "X-Flood: aaaaaaaaaaaaaaaa\n";
    const struct {
        const char* name;
        std::string first;    // sent at once
        std::string trickle;  // then sent every 50 ms until something comes back ("" for none)
        const char* statuses;
    } cases[] = {
        {"\\n\\n, then trickled field lines", get + "\nHost: localhost\n\n", "X-Trickle: a\r\n", "200 400"},
        {"\\r\\n\\n, then trickled field lines", get + "\r\nHost: localhost\r\n\n", "X-Trickle: a\r\n", "200 400"},
        {"\\n\\n, then a flood of field lines", get + "\nHost: localhost\n\n" + flood, "", "200 400"},
        {"\\r\\n\\n, then a flood of field lines", get + "\r\nHost: localhost\r\n\n" + flood, "", "200 400"},
        {"bare line feeds without the empty line, trickled", get + "\nHost: localhost\n", "X-Trickle: a\n", "408"},
        {"bare line feeds past the head limit", get + "\nHost: localhost\n" + bareFlood, "", "431"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawTls tls(portal->port(), portal->caPath());
        ASSERT_TRUE(tls.connected());
        const auto start = Clock::now();
        ASSERT_TRUE(tls.send(c.first));
        if (!c.trickle.empty()) {
            do tls.send(c.trickle);
            while (!tls.answerWithin(50) && Clock::now() - start < std::chrono::seconds(5));
        }
        EXPECT_EQ(statusesOf(tls), c.statuses);
        EXPECT_TRUE(tls.ended());
        const double took = std::chrono::duration<double>(Clock::now() - start).count();
        // Real time measured: the library would have read on for as long as lines came.
        EXPECT_LT(took, 3.0 * pf::RunLoop::timeoutFactor()) << took << " s";
    }
}

// At the connection ceiling, clients that hold a worker without end (field lines after a head
// ending in a bare line feed, readers of a long reply at 1 KiB/s) make room for a new client.
TEST(PortalSlowClients, AtTheCeilingANewClientIsAnsweredWithinASecond) {
    auto options = RunningPortal::defaultOptions();
    options.keepAlive = true;
    options.maxConnections = 4;
    options.idleTimeoutSeconds = 30;
    options.requestTimeoutSeconds = 30;  // neither time runs out here: only making room frees a worker
    RunningPortal portal(options);
    const std::string upload = uploadOf(portal.get(), kLongReply);
    ASSERT_FALSE(upload.empty());
    enum Kind { TricklingFieldLines, SlowReaders };
    const struct {
        const char* name;
        Kind kind;
    } cases[] = {
        {"six heads ending in \\r\\n\\n, each followed by a field line every 100 ms", TricklingFieldLines},
        {"six readers taking a long reply at 1 KiB/s", SlowReaders},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<RawTls>> clients;
        for (int i = 0; i < 6; ++i) {
            clients.push_back(
                std::make_unique<RawTls>(portal->port(), portal->caPath(), c.kind == SlowReaders ? kSmallWindow : 0));
            ASSERT_TRUE(clients.back()->connected()) << i;
            ASSERT_TRUE(clients.back()->send(
                c.kind == SlowReaders ? "GET " + upload + " HTTP/1.1\r\nHost: localhost\r\n\r\n" : kHeadStart + "\n"));
        }
        // Every reader has been served up to its first write that waits (or was closed to make
        // room for another): the workers are all held before the new client comes.
        if (c.kind == SlowReaders)
            for (auto& client : clients) client->receive(1024);
        // Each client is used from the pacing thread alone from now on.
        Paced pace(c.kind == SlowReaders ? std::chrono::milliseconds(1000) : std::chrono::milliseconds(100), [&] {
            for (auto& client : clients) {
                if (c.kind == SlowReaders) client->receive(1024);
                else client->send("X-Trickle: a\r\n");
            }
        });

        expectANewClientAnsweredWithinASecond(portal.get());
    }
}

// A reply that a reader takes too slowly is cut once its grace has passed and it has fallen
// behind the minimum rate, however often the reader takes a few bytes; the reader sees a reset at
// once, as what was queued for it is dropped with the connection instead of offered for minutes.
TEST(PortalSlowClients, AReplyBehindTheMinimumRateIsCutAfterItsGrace) {
    auto options = RunningPortal::defaultOptions();
    options.idleTimeoutSeconds = 30;  // no write waits that long: only the rate may end it
    options.replyGraceSeconds = 0.3;
    // What the system's buffers take at once counts as written, so the rate is set high enough
    // for that to be behind it soon.
    options.minimumBytesPerSecond = 16 << 20;
    RunningPortal portal(options);
    const std::string upload = uploadOf(portal.get(), kLongReply);
    ASSERT_FALSE(upload.empty());
    RawTls reader(portal->port(), portal->caPath(), kSmallWindow);
    ASSERT_TRUE(reader.connected());
    const auto start = Clock::now();
    ASSERT_TRUE(reader.send("GET " + upload + " HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    const bool cut = reader.serverClosedWithin(int(2000 * pf::RunLoop::timeoutFactor()));
    const double took = std::chrono::duration<double>(Clock::now() - start).count();
    EXPECT_TRUE(cut) << "still written after " << took << " s";
    EXPECT_GE(took, 0.3) << "cut within its grace";
}

// A reader that takes its long reply slowly but steadily keeps it, though the whole reply takes
// far longer than the send time-out: that bounds each wait for room, not the reply.
TEST(PortalSlowClients, AReaderThatKeepsTakingItsReplyIsNotCut) {
    auto options = RunningPortal::defaultOptions();
    options.idleTimeoutSeconds = 1;  // the longest a write may wait without a byte taken
    RunningPortal portal(options);
    const std::string upload = uploadOf(portal.get(), kLongReply);
    ASSERT_FALSE(upload.empty());
    RawTls reader(portal->port(), portal->caPath(), kSmallWindow);
    ASSERT_TRUE(reader.connected());
    ASSERT_TRUE(reader.send("GET " + upload + " HTTP/1.1\r\nHost: localhost\r\n\r\n"));
    size_t taken = 0;
    bool cut = false;
    {
        // 40 KiB/s from the reader's own thread: a record of 16 KiB leaves the socket every 0.4 s.
        Paced pace(std::chrono::milliseconds(100), [&] { taken += reader.receive(4096).size(); });
        cut = reader.serverClosedWithin(2000);
    }
    EXPECT_FALSE(cut) << "cut after " << taken << " bytes";
    EXPECT_GT(taken, 40 * 1024u);
}

// A body that comes at a steady rate finishes, however long it takes past the request's
// deadline, while new silent connections come ten times a second and make room for themselves
// at the ceiling: each time, the one longest without a byte is closed, never the body's.
TEST(PortalSlowClients, ABodyAtASteadyRateFinishesUnderAFloodOfConnections) {
    auto options = RunningPortal::defaultOptions();
    options.maxConnections = 8;
    options.idleTimeoutSeconds = 30;
    options.requestTimeoutSeconds = 1;
    options.minimumBytesPerSecond = 16 * 1024;
    RunningPortal portal(options);
    constexpr size_t kPiece = 2048, kPieces = 100;  // 100 KiB/s for two seconds
    RawTls body(portal->port(), portal->caPath());
    ASSERT_TRUE(body.connected());
    ASSERT_TRUE(
        body.send("POST /api/login/id_key_get.json?deviceId=steady HTTP/1.1\r\nHost: localhost\r\n"
                  "Content-Type: application/octet-stream\r\nContent-Length: " +
                  std::to_string(kPiece * kPieces) + "\r\n\r\n"));
    std::vector<int> silent;
    std::mutex silentLock;
    {
        Paced flood(std::chrono::milliseconds(100), [&] {
            const int fd = loopbackConnection(portal->port());
            std::lock_guard lock(silentLock);
            silent.push_back(fd);
        });
        bool answered = false;
        for (size_t i = 0; i < kPieces && !answered; ++i) {
            ASSERT_TRUE(body.send(std::string(kPiece, 'b'))) << "piece " << i;
            answered = body.answerWithin(20);
        }
    }
    auto reply = body.next();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    EXPECT_EQ(pf::Json::parse(reply->body).value_or(pf::Value())["resCode"].intValue(), 0) << reply->body;
    // The flood did fill the ceiling: the longest silent ones were closed.
    size_t closed = 0;
    for (int fd : silent) {
        closed += endsWithin(fd, 50);
        ::close(fd);
    }
    EXPECT_GT(silent.size(), options.maxConnections);
    EXPECT_GE(closed, silent.size() - options.maxConnections);
}

}  // namespace
}  // namespace pftest
