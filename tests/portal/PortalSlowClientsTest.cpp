// Clients that send their TLS handshake or a request, head or body, a byte at a time, each byte
// well within the read time-out, cannot hold the portal: each is cut off at the deadline from its
// first byte, and at the connection ceiling the oldest of them is closed for a new client.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "RawTls.h"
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

    const auto start = Clock::now();
    RawTls client(portal->port(), portal->caPath());
    ASSERT_TRUE(client.connected());
    ASSERT_TRUE(client.send(kHeadStart + "\r\n"));
    auto reply = client.next();
    const double waited = std::chrono::duration<double>(Clock::now() - start).count();
    ASSERT_TRUE(reply);
    EXPECT_EQ(reply->status, 200);
    // Real time measured: a minute would be the wait without room made; a second is what a client
    // may wait.
    EXPECT_LT(waited, 1.0 * pf::RunLoop::timeoutFactor()) << waited << " s";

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

}  // namespace
}  // namespace pftest
