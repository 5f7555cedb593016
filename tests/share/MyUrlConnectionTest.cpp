/*
 * Checks the multipart requests MyUrlConnection builds, byte for byte, and checks that a
 * connection started with a delegate reports back under its flag after the caller has dropped its
 * reference. It also checks that an OPF_User survives a keyed archive round trip. The multipart
 * bodies are compared with literal strings built around the boundary, which is read back from each
 * request's Content-Type header because the test does not fix it. The delegate test runs the
 * current run loop until the sink has recorded an event.
 */
#include <gtest/gtest.h>

#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/RunLoop.h"
#include "share/OpenPlatform/MyUrlConnection.h"
#include "share/OpenPlatform/OPF_User.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

namespace {

// Takes everything after "boundary=", which is 9 characters long.
std::string boundaryOf(const pf::HttpRequest& r) {
    std::string type = r.header("Content-Type");
    return type.substr(type.find("boundary=") + 9);
}

TEST(MyUrlConnectionMultipart, WithoutParametersStartsWithTwoBoundaryLines) {
    auto r = MyUrlConnection::createMultiPartRequestWithUrl("https://h/up", {}, pf::Data::fromString("JPEG"));
    std::string b = boundaryOf(r);
    std::string body(r.body().view());
    // With no parameters the body still opens with a boundary line, followed by the file part's
    // own boundary line, a pic part named img.jpg and the closing boundary.
    EXPECT_EQ(body, "--" + b + "\r\n--" + b +
                        "\r\nContent-Disposition: form-data; name=\"pic\"; filename=\"img.jpg\"\r\n"
                        "Content-Type: image/jpeg\r\n\r\nJPEG\r\n--" +
                        b + "--\r\n");
    EXPECT_EQ(r.method(), "POST");
    // Content-Length is the exact body size, the request asks for 100-continue, and cookies are
    // not handled.
    EXPECT_EQ(r.header("Content-Length"), std::to_string(body.size()));
    EXPECT_EQ(r.header("Expect"), "100-continue");
    EXPECT_FALSE(r.handlesCookies());
}

TEST(MyUrlConnectionMultipart, ParametersComeFirstSortedAndWithoutFileTheBodyCloses) {
    auto r =
        MyUrlConnection::createMojianMultiPartRequestWithUrl("https://h/up", {{"b", "2"}, {"A", "1"}}, std::nullopt);
    std::string b = boundaryOf(r);
    EXPECT_EQ(
        std::string(r.body().view()),
        "--" + b +
            "\r\nContent-Disposition: form-data; name=\"A\"\r\nContent-Type: text/plain;charset=UTF-8\r\n\r\n1\r\n"
            "--" +
            b +
            "\r\nContent-Disposition: form-data; name=\"b\"\r\nContent-Type: text/plain;charset=UTF-8\r\n\r\n2\r\n"
            "--" +
            b + "--\r\n");
    EXPECT_TRUE(pf::text::hasPrefix(b, "_Part_Boundary_"));
    // The boundary has a fixed shape: this prefix and the 32-character length of the sample.
    EXPECT_EQ(b.size(), std::string("_Part_Boundary_000_000000.000000").size());
}

// Copies the status onto the connection, hands each chunk of data to onReceiveData so that it
// collects in responseData, and records a fail or done line carrying the connection's flag.
struct Sink : MyUrlConnectionDelegate {
    std::vector<std::string> events;
    void connectionDidReceiveResponse(MyUrlConnection& c, const pf::HttpResponse& r) override {
        c.statusCode = r.statusCode();
    }
    void connectionDidReceiveData(MyUrlConnection& c, const pf::Data& d) override { c.onReceiveData(d); }
    void connectionDidFailWithError(MyUrlConnection& c, const pf::Error&) override {
        events.push_back("fail:" + std::to_string(c.flag));
    }
    void connectionDidFinishLoading(MyUrlConnection& c) override {
        events.push_back("done:" + std::to_string(c.flag) + ":" + std::to_string(c.statusCode) + ":" +
                         std::string(c.responseData.view()));
    }
};

TEST(MyUrlConnection, ReportsWithItsFlagEvenWhenItsStarterLetsGo) {
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted(server.caFile());
    server.respond("/up", {.status = 201, .body = "ok"});
    auto sink = std::make_shared<Sink>();
    // Without a request, no connection is made.
    EXPECT_FALSE(MyUrlConnection::createConnection(std::nullopt, sink));
    {
        auto c =
            MyUrlConnection::createConnection(MyUrlConnection::createMultiPartRequestWithUrl(
                                                  server.url("/up"), {{"status", "hi"}}, pf::Data::fromString("xx")),
                                              sink);
        // Once the flag is set, the only reference goes at the closing brace, yet the connection
        // still reports done with flag 14, status 201 and body ok.
        c->flag = 14;
    }
    // Runs the loop for up to 10 seconds, until the sink records an event.
    pf::RunLoop::current().runUntil([&] { return !sink->events.empty(); }, 10.0);
    ASSERT_EQ(sink->events, std::vector<std::string>{"done:14:201:ok"});
    auto req = server.requestsTo("/up").at(0);
    // On the wire the file is the pic part and the parameter is a part of its own.
    ASSERT_TRUE(req.part("pic"));
    EXPECT_EQ(req.part("pic")->content, "xx");
    EXPECT_EQ(req.part("pic")->filename, "img.jpg");
    ASSERT_TRUE(req.part("status"));
    EXPECT_EQ(req.part("status")->content, "hi");
}

TEST(OPF_User, ArchiveKeepsAllFiveFields) {
    auto u = pf::make<OPF_User>();
    u->uid = "1";
    u->nickname = "n";
    u->atName = "@n";
    u->headImageUrl = "https://h/a.png";
    u->profileUrl = "https://h/u/1";
    // The user is wrapped in a Value, archived and read back as an OPF_User; each of the five
    // fields must survive.
    pf::Data data = pf::KeyedArchiver::archivedData(pf::Value(pf::Ref<pf::Object>(u)));
    auto back = pf::KeyedUnarchiver::unarchiveObjectOfClass<OPF_User>(data);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->uid, "1");
    EXPECT_EQ(back->nickname, "n");
    EXPECT_EQ(back->atName, "@n");
    EXPECT_EQ(back->headImageUrl, "https://h/a.png");
    EXPECT_EQ(back->profileUrl, "https://h/u/1");
}

}  // namespace
