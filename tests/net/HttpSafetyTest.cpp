// What the HTTP client refuses or limits so that a server cannot take more than it should:
// downgrading redirects, credentials following a redirect to another host, bodies over a
// receiver's limit, and header blocks that are folded or simply too large.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "NetFixture.h"
#include "pf/net/HttpConnection.h"
#include "pf/net/HttpError.h"

using namespace pf;
using pftest::ConnectionRecorder;
using pftest::ScriptedResponse;
using pftest::TestHttpServer;

namespace {

using HttpSafetyTest = pftest::NetTest;

// The same server under its other name: the certificate covers both, the origin differs.
std::string otherHost(const std::string& url) {
    std::string out = url;
    out.replace(out.find("127.0.0.1"), 9, "localhost");
    return out;
}

// The two ways a request runs: on the loop, and blocking on a helper thread.
HttpResult runBothWays(const HttpRequest& request, bool synchronous) {
    // On the loop, the recorder's outcome is copied into an HttpResult, so both ways are checked
    // through the same fields. The response is copied only if one was reported.
    if (!synchronous) {
        auto rec = ConnectionRecorder::run(request);
        HttpResult r;
        if (rec->response) r.response = *rec->response;
        r.body = Data::fromString(rec->body);
        r.error = rec->error;
        return r;
    }
    HttpResult result;
    // The helper thread is joined at once, so result is filled when this returns.
    std::thread([&] { result = HttpConnection::sendSynchronousRequest(request); }).join();
    return result;
}

TEST_F(HttpSafetyTest, AnHttpsRequestNeverFollowsARedirectToPlainHttp) {
    TestHttpServer plain(TestHttpServer::Mode::Http);
    plain.respond("/target", ScriptedResponse{.body = "over plain http"});
    server.redirect("/down", plain.url("/target"), 302);
    // Each mode must refuse the downgrade before anything reaches the plain server, and the
    // error's description must mention plain http.
    for (bool synchronous : {false, true}) {
        HttpRequest req(server.url("/down"));
        req.setHeader("K5-Authorization", "initId=1&encrypt=secret");
        HttpResult r = runBothWays(req, synchronous);
        ASSERT_TRUE(r.error) << synchronous;
        EXPECT_EQ(r.error->code(), HttpError::InsecureRedirect) << synchronous;
        EXPECT_NE(r.error->localizedDescription().find("plain http"), std::string::npos);
    }
    EXPECT_EQ(plain.requestCount(), 0u);

    // Plain http may move up to https.
    server.respond("/up", ScriptedResponse{.body = "secure"});
    // The reverse direction, from plain http up to https, is followed normally.
    plain.redirect("/up", server.url("/up"), 301);
    HttpResult up = runBothWays(HttpRequest(plain.url("/up")), false);
    ASSERT_FALSE(up.error);
    EXPECT_EQ(up.body.toString(), "secure");
}

TEST_F(HttpSafetyTest, ARedirectToAnotherHostCarriesNoCredentialHeader) {
    server.respond("/landing", ScriptedResponse{.body = "landed"});
    server.redirect("/same", "/landing", 302);
    server.redirect("/away", otherHost(server.url("/landing")), 302);
    // Storing a cookie for the first host makes a Cookie header go out with the request, so its
    // removal on the other host can be checked.
    CookieStorage::shared().setCookiesFromHeaders(HttpHeaders{{"Set-Cookie", "JSESSIONID=first-host; Path=/"}},
                                                  server.url("/"));

    const char* credentials[] = {"K5-Authorization", "X-AntiCsrf", "X-User-Agent", "Authorization", "Cookie"};
    for (bool synchronous : {false, true}) {
        for (const char* path : {"/same", "/away"}) {
            server.clearRequests();
            HttpRequest req(server.url(path));
            req.setHeader("K5-Authorization", "initId=7&encrypt=ABC");
            req.setHeader("X-AntiCsrf", "token-1");
            req.setHeader("X-User-Agent", "Jova/1.0 (device-id)");
            req.setHeader("Authorization", "Bearer xyz");
            req.setHeader("Accept-Language", "zh-cn");
            req.setHeader("Range", "bytes=0-");
            HttpResult r = runBothWays(req, synchronous);
            ASSERT_FALSE(r.error) << path;
            auto landed = server.requestsTo("/landing");
            ASSERT_EQ(landed.size(), 1u) << path;
            // Every credential header must reach /landing when the redirect stays on the same host
            // and must be absent on the other host. Ordinary headers such as Accept-Language and
            // Range survive either way.
            const bool sameHost = std::string(path) == "/same";
            for (const char* name : credentials)
                EXPECT_EQ(landed[0].hasHeader(name), sameHost) << path << " " << name << " sync " << synchronous;
            EXPECT_EQ(landed[0].header("Accept-Language"), "zh-cn") << path;
            EXPECT_EQ(landed[0].header("Range"), "bytes=0-") << path;
        }
    }
}

TEST_F(HttpSafetyTest, ABodyIsNeverResentToAnotherHost) {
    server.respond("/target", ScriptedResponse{.body = "t"});
    server.redirect("/keep-here", "/target", 307);
    server.redirect("/keep-away", otherHost(server.url("/target")), 308);
    server.redirect("/see-other-away", otherHost(server.url("/target")), 303);
    const struct {
        const char* path;
        bool refused;
        const char* methodAtTarget;
    } cases[] = {{"/keep-here", false, "POST"}, {"/keep-away", true, ""}, {"/see-other-away", false, "GET"}};
    for (const auto& c : cases) {
        server.clearRequests();
        HttpRequest req(server.url(c.path));
        req.setMethod("POST");
        req.setBody(Data::fromString("password=secret"));
        auto rec = ConnectionRecorder::run(req);
        auto target = server.requestsTo("/target");
        if (c.refused) {
            ASSERT_TRUE(rec->error) << c.path;
            EXPECT_EQ(rec->error->code(), HttpError::RedirectRefused) << c.path;
            EXPECT_TRUE(target.empty()) << c.path;
            continue;
        }
        ASSERT_TRUE(rec->finished) << c.path;
        ASSERT_EQ(target.size(), 1u) << c.path;
        EXPECT_EQ(target[0].method, c.methodAtTarget) << c.path;
        EXPECT_EQ(target[0].body.empty(), std::string(c.methodAtTarget) == "GET") << c.path;
    }
}

TEST_F(HttpSafetyTest, ABodyOverTheReceiversLimitFails) {
    const std::string big(300000, 'x');
    server.respond("/announced", ScriptedResponse{.body = big});
    server.respond("/chunked", ScriptedResponse{.body = big, .chunked = true});
    server.respond("/small", ScriptedResponse{.body = "small"});
    for (bool synchronous : {false, true}) {
        for (const char* path : {"/announced", "/chunked"}) {
            HttpRequest req(server.url(path));
            // The limit is 100000 bytes against a 300000-byte body. The body must fail whether it
            // is announced by Content-Length or arrives chunked, and no more than the limit may be
            // delivered.
            req.setMaximumBodyLength(100000);
            HttpResult r = runBothWays(req, synchronous);
            ASSERT_TRUE(r.error) << path << " sync " << synchronous;
            EXPECT_EQ(r.error->code(), HttpError::DataLengthExceedsMaximum) << path;
            EXPECT_LE(r.body.size(), 100000u) << path;
        }
        HttpRequest small(server.url("/small"));
        small.setMaximumBodyLength(100000);
        HttpResult ok = runBothWays(small, synchronous);
        ASSERT_FALSE(ok.error);
        EXPECT_EQ(ok.body.toString(), "small");
    }
}

// A plain HTTP peer that answers every connection with the same raw bytes, for replies no
// well-behaved server library would send.
class RawPeer {
public:
    // The address's port stays 0, so the system picks a free loopback port, which getsockname
    // reads back. The thread serves connections one at a time: it reads up to the end of the
    // request's header block or EOF, ignores what it read, writes the whole reply in a loop
    // because send may write only part, then shuts the socket down and closes it so the client
    // sees the end of the reply.
    explicit RawPeer(std::string reply) : reply_(std::move(reply)) {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        ::listen(fd_, 4);
        thread_ = std::thread([this] {
            while (true) {
                int c = ::accept(fd_, nullptr, nullptr);
                if (c < 0 || stopping_) {
                    if (c >= 0) ::close(c);
                    return;
                }
                char buf[4096];
                std::string request;
                while (request.find("\r\n\r\n") == std::string::npos) {
                    ssize_t n = ::read(c, buf, sizeof buf);
                    if (n <= 0) break;
                    request.append(buf, size_t(n));
                }
                size_t off = 0;
                while (off < reply_.size()) {
                    // MSG_NOSIGNAL keeps a client that has already closed from raising SIGPIPE in
                    // the test process.
                    ssize_t n = ::send(c, reply_.data() + off, reply_.size() - off, MSG_NOSIGNAL);
                    if (n <= 0) break;
                    off += size_t(n);
                }
                ::shutdown(c, SHUT_RDWR);
                ::close(c);
            }
        });
    }
    ~RawPeer() {
        // The flag is set first, so a connection accepted during teardown is closed at once.
        // Shutting down and closing the listening socket makes the blocked accept return, so the
        // thread exits and join can finish.
        stopping_ = true;
        ::shutdown(fd_, SHUT_RDWR);
        ::close(fd_);
        thread_.join();
    }
    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }

private:
    std::string reply_;
    int fd_ = -1;
    int port_ = 0;
    // Atomic because the destructor writes it on one thread while the accept thread reads it.
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

TEST_F(HttpSafetyTest, FoldedHeaderLinesJoinAndAnOversizedHeaderBlockFails) {
    std::string folded = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nX-Folded: a\r\n";
    // Each continuation line is 4 bytes, so 20000 of them make 80000 bytes in one header.
    for (int i = 0; i < 20000; ++i) folded += "\tb\r\n";  // 80 KB of continuation lines
    folded += "Connection: close\r\n\r\nok";
    RawPeer foldedPeer(folded);
    for (bool synchronous : {false, true}) {
        HttpResult r = runBothWays(HttpRequest(foldedPeer.url("/f")), synchronous);
        ASSERT_FALSE(r.error) << (r.error ? r.error->localizedDescription() : "");
        std::string expected = "a";
        // Each folded line joins the value with a single space: "a" followed by 20000 " b".
        for (int i = 0; i < 20000; ++i) expected += " b";
        EXPECT_EQ(r.response.headers().value("X-Folded"), expected);
        EXPECT_EQ(r.body.toString(), "ok");
    }

    std::string huge = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\n";
    // About 4000 separate fields of nearly 100 bytes each, close to 390 KB in all, which must fail
    // as a bad server response, while the 80 KB folded header above is accepted.
    for (int i = 0; i < 4000; ++i) huge += "X-Filler-" + std::to_string(i) + ": " + std::string(80, 'f') + "\r\n";
    huge += "Connection: close\r\n\r\nok";
    RawPeer hugePeer(huge);
    for (bool synchronous : {false, true}) {
        HttpResult r = runBothWays(HttpRequest(hugePeer.url("/h")), synchronous);
        ASSERT_TRUE(r.error) << synchronous;
        EXPECT_EQ(r.error->code(), HttpError::BadServerResponse);
    }
}

}  // namespace
