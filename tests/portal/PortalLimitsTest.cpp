// The portal as a peer that holds up: bounded bodies, logs and inflated uploads, connections that
// time out, the envelope on every API reply, the API at the origin root, strict control bodies
// and static paths, and the statistics records read exactly as the client's writer forms them.
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zlib.h>

#include <chrono>

#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "RawTls.h"
#include "pf/foundation/Json.h"
#include "portal/StatisticsReceiver.h"
#include "support/portal/RunningPortal.h"

namespace pftest {
namespace {

// Options shared by several tests below, whose numbers they rely on: a 64 KiB body cap (so a 100
// KiB body is over it), a one-second idle timeout, and a request log that holds five entries.
portal::Options limited() {
    auto o = RunningPortal::defaultOptions();
    o.maxBodyBytes = 64 * 1024;
    o.idleTimeoutSeconds = 1;
    o.requestLogLimit = 5;
    return o;
}

// Every request is sent while the case array is built, and the loop only checks the replies. Even
// refusals the server makes on its own must carry the JSON envelope: 413 for the body over the
// cap, and 404 for an unknown path or an unknown method.
TEST(PortalLimits, EveryApiReplyIsTheEnvelopeEvenTheServersOwnRefusals) {
    RunningPortal portal(limited());
    const struct {
        const char* what;
        PortalReply reply;
        int status;
        int resCode;
    } cases[] = {
        {"body over the cap",
         PortalTestClient::send("POST", portal->baseUrl() + "/login/login.json", {}, std::string(100 * 1024, 'a'),
                                "application/x-www-form-urlencoded"),
         413, 998},
        {"unknown call", PortalTestClient::send("GET", portal->baseUrl() + "/no/such.json"), 404, 404},
        {"unknown method",
         PortalTestClient::send("PUT", portal->baseUrl() + "/login/login.json", {}, "x", "text/plain"), 404, 404},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.reply.status, c.status);
        // Asserting here stops this case's checks, since the resCode and key checks that follow
        // mean nothing on a body that is not JSON.
        ASSERT_TRUE(c.reply.isJson) << c.reply.body;
        EXPECT_EQ(c.reply.resCode(), c.resCode);
        EXPECT_TRUE(c.reply.json.has("resReason"));
        EXPECT_TRUE(c.reply.json.has("data"));
    }
}

// With basePath "/", the API base URL becomes the bare origin, so API paths share the root with
// static, control and receiver paths, and each must still reach its own handler.
TEST(PortalLimits, TheApiMayBeServedAtTheOriginRoot) {
    auto options = RunningPortal::defaultOptions();
    options.basePath = "/";
    RunningPortal portal(options);
    EXPECT_EQ(portal->baseUrl(), portal->origin());
    PortalTestClient client(portal.get());
    ASSERT_TRUE(client.fetchDeviceKey());
    EXPECT_FALSE(client.initId.empty());
    // The other services keep their paths beside it.
    EXPECT_EQ(PortalTestClient::send("GET", portal->origin() + "/static/no-such-file.png").isJson, false);
    EXPECT_EQ(client.sendControl("GET", "/control/log").status, 200);
    // The receiver refuses an unknown action with 400 in its own body shape, with a "code" field
    // and not the API's resCode.
    auto receiver = PortalTestClient::send("GET", portal->receiverUrl() + "/?action=nothing");
    EXPECT_EQ(receiver.status, 400);
    EXPECT_EQ(receiver.json["code"].intValue(), 400);
    // An unknown .json path at the root falls through to the API and gets the envelope with
    // resCode 404.
    auto missing = PortalTestClient::send("GET", portal->origin() + "/nothing/here.json");
    EXPECT_EQ(missing.resCode(), 404);
}

TEST(PortalLimits, ControlCharactersInAStaticPathAreRefused) {
    RunningPortal portal;
    // Each path percent-decodes to a control character (NUL, SOH, LF, DEL). Each must be refused
    // with 400 rather than looked up and answered 404.
    for (const char* path : {"/static/a%00b.png", "/static/a%01.png", "/static/a%0a.png", "/static/a%7f.png"}) {
        auto reply = PortalTestClient::send("GET", portal->origin() + path);
        EXPECT_EQ(reply.status, 400) << path;
    }
}

// The refused bodies carry a misspelled key, a number sent as a string, an unknown field inside an
// array element, a non-object array element, an unknown setting, an id of the wrong type and an
// unknown key. Only the last two cases are well formed.
TEST(PortalLimits, TheControlEndpointRefusesWhatItDoesNotKnow) {
    RunningPortal portal;
    PortalTestClient client(portal.get());
    const struct {
        const char* path;
        const char* body;
        int status;
    } cases[] = {
        {"/control/faults", R"({"paht":"/login/login.json","resCode":14})", 400},
        {"/control/faults", R"({"path":"/login/login.json","count":"2"})", 400},
        {"/control/faults", R"([{"path":"/a"},{"path":"/b","cut":"yes"}])", 400},
        {"/control/faults", R"([1])", 400},
        {"/control/points", R"({"userId":"10001","points":"500"})", 400},
        {"/control/settings", R"({"minimumClientVersion":"9.0"})", 400},
        {"/control/sessions/expire", R"({"userId":10001})", 400},
        {"/control/device-keys/forget", R"({"all":true})", 400},
        {"/control/faults", R"({"path":"/login/login.json","resCode":14,"count":1})", 200},
        {"/control/points", R"({"userId":"10001","points":500})", 200},
    };
    for (const auto& c : cases) {
        auto reply = client.sendControl("POST", c.path, c.body);
        EXPECT_EQ(reply.status, c.status) << c.path << " " << c.body << " -> " << reply.body;
    }
    // A count of one also shows that the array whose first element was valid was refused whole, so
    // none of its elements were applied.
    EXPECT_EQ(portal->pendingFaultCount(), 1u);  // only the well-formed fault was taken
}

TEST(PortalLimits, TheRequestLogIsBoundedAndKeepsNoCredentials) {
    RunningPortal portal(limited());
    PortalTestClient client(portal.get());
    // Eight calls tagged n=0..7, each sending credentials in its headers. With a limit of five,
    // the three oldest (n=0..2) are dropped, leaving n=3 to n=7.
    for (int i = 0; i < 8; ++i)
        client.api("/info/getUnReadInfoCount.json", {{"n", std::to_string(i)}},
                   {{"K5-Authorization", "initId=1&encrypt=SECRET"}, {"Cookie", "K5SESSION=SECRET"}});
    auto log = portal->requestLog();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log.front().params["n"].stringValue(), "3");  // the oldest went
    EXPECT_EQ(log.back().params["n"].stringValue(), "7");
    for (const auto& r : log) {
        // The headers were sent in mixed case but are looked up here in lower case.
        EXPECT_EQ(r.header("k5-authorization"), "(withheld)");
        EXPECT_EQ(r.header("cookie"), "(withheld)");
        // The whole serialised record is searched as well, so the secret shows up in no field at
        // all, not only in the two headers.
        EXPECT_EQ(pf::Json::write(r.toValue()).find("SECRET"), std::string::npos);
    }
}

TEST(PortalLimits, AClientThatNeverFinishesItsHandshakeIsDroppedAndDelaysNobody) {
    RunningPortal portal(limited());
    std::vector<int> silent;
    // These are plain TCP connections that open and then send nothing, so each stays stuck before
    // the TLS handshake.
    for (int i = 0; i < 3; ++i) silent.push_back(loopbackConnection(portal->port()));
    for (int fd : silent) ASSERT_GE(fd, 0);

    // A real client is served meanwhile, well before the silent ones time out.
    PortalTestClient client(portal.get());
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.fetchDeviceKey());
    // 900 ms is under the one-second idle timeout, so an answer within it shows the new client was
    // not queued behind the silent connections.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(900));

    // The silent connections are closed by the portal after its idle time.
    for (int fd : silent) {
        pollfd p{fd, POLLIN, 0};
        // A close by the portal makes the socket readable, so poll returns 1 within the five
        // seconds.
        ASSERT_EQ(::poll(&p, 1, 5000), 1);
        char byte;
        // recv gives 0 on an orderly close or a negative value on a reset. Both count as the
        // portal having dropped the connection.
        EXPECT_LE(::recv(fd, &byte, 1, 0), 0);
        ::close(fd);
    }
}

// A TLS client that makes one request on a kept-alive connection, reads the answer, then stays
// connected and silent.
struct IdleKeptAliveClient {
    RawTls tls;
    // This stays false if the request cannot be sent or the reply is missing or not 200. The
    // constructor returns early on a failed send.
    bool answered = false;

    IdleKeptAliveClient(int port, const std::string& caPath) : tls(port, caPath) {
        if (!tls.send("GET /api/login/id_key_get.json?deviceId=idle HTTP/1.1\r\nHost: 127.0.0.1\r\n"
                      "Connection: keep-alive\r\n\r\n"))
            return;
        auto reply = tls.next();
        answered = reply && reply->status == 200;
    }
};

TEST(PortalLimits, IdleConnectionsDoNotStallANewClient) {
    auto options = limited();
    options.keepAlive = true;
    options.idleTimeoutSeconds = 3;  // long past the second a new client may wait
    RunningPortal portal(options);
    std::vector<std::unique_ptr<IdleKeptAliveClient>> keptAlive;
    std::vector<int> silent;
    // Each round adds one kept-alive TLS connection that was already answered and one raw
    // connection that never sends, making sixteen idle connections in all.
    for (int i = 0; i < 8; ++i) {
        keptAlive.push_back(std::make_unique<IdleKeptAliveClient>(portal->port(), portal->caPath()));
        ASSERT_TRUE(keptAlive.back()->answered) << "kept-alive client " << i;
        silent.push_back(loopbackConnection(portal->port()));
        ASSERT_GE(silent.back(), 0);
    }

    // Sixteen connections idle, each within its idle time: a new client is answered at once.
    PortalTestClient client(portal.get());
    auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.fetchDeviceKey());
    // The one-second budget ends well before the three-second idle time, so none of the sixteen
    // has been closed by the time the new client is served.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));

    for (int fd : silent) ::close(fd);
    // Clearing the vector destroys each RawTls client and so closes its connection, while the
    // portal is still running.
    keptAlive.clear();
}

TEST(StatisticsRecords, AreReadAsTheWriterFormsThem) {
    using portal::StatisticsReceiver;
    const struct {
        const char* what;
        std::string line;
        const char* key;
        pf::Value expected;
    } cases[] = {
        {"escaped event id",
         R"({"dataType":"e","sessionUuid":"U","eventId":"a\'b\nc\vd\\e\"f","occurTime":100,"costTime":0,"userId":"u\tv"})",
         "eventId", pf::Value("a'b\nc\vd\\e\"f")},
        {"escaped user id",
         R"({"dataType":"e","sessionUuid":"U","eventId":"x","occurTime":100,"costTime":0,"userId":"u\tv\b\r\f"})",
         "userId", pf::Value("u\tv\b\r\f")},
        {"json form of a control character", R"({"dataType":"e","eventId":"a\u000bb\u4e2d","userId":"u"})", "eventId",
         pf::Value("a\vb中")},
        {"raw version with a quote and a backslash",
         R"({"dataType":"h","appVersion":"1.0 "beta" \n","appChannel":"c"})", "appVersion",
         pf::Value("1.0 \"beta\" \\n")},
        {"bare null", R"({"dataType":"h","deviceCarrier":null,"localeCountry":"中国"})", "deviceCarrier", pf::Value()},
        {"integer", R"({"dataType":"s","sessionUuid":"U","sessionStartTime":-5,"sessionNum":3,"sessionInterval":0})",
         "sessionStartTime", pf::Value(int64_t(-5))},
        {"double", R"({"dataType":"s","sessionUuid":"U","latitude":31.230000,"longitude":121.470000})", "latitude",
         pf::Value(31.23)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto record = StatisticsReceiver::parseRecord(c.line);
        ASSERT_TRUE(record);
        // The expected values are built with explicit types: -5 as int64_t and 31.230000 as the
        // double 31.23.
        EXPECT_EQ((*record)[c.key], c.expected);
    }
    // Keys inside attributes may be escaped, even with a quote in them. An eventId inside
    // attributes stays separate from the record's own eventId.
    auto withAttributes = StatisticsReceiver::parseRecord(
        R"({"dataType":"e","sessionUuid":"U","eventId":"da_multi_cat","occurTime":1,"costTime":0,"userId":"7","attributes":{"eventId":"用户登录","cat1":"a\'b","k\"ey":"v"}})");
    ASSERT_TRUE(withAttributes);
    EXPECT_EQ((*withAttributes)["attributes"]["cat1"].stringValue(), "a'b");
    EXPECT_EQ((*withAttributes)["attributes"]["k\"ey"].stringValue(), "v");
    // An empty attributes object parses to an empty dictionary, not to null or an absent key.
    EXPECT_EQ(StatisticsReceiver::parseRecord(R"({"dataType":"e","attributes":{}})").value()["attributes"],
              pf::Value(pf::Dictionary()));

    // What the writer never writes is refused.
    for (const char* bad :
         {R"({"dataType":"e","eventId":"a\qb"})", R"({"dataType":"e","eventId":"open)", R"({"dataType":"e"} trailing)",
          R"({"dataType":"e","dataType":"s"})", R"({"dataType":"e","count":1e5})",
          R"({"dataType":"e","other":{"a":"b"}})", R"([1,2])",
          // bytes that are not UTF-8, in a raw value, an escaped one and an attribute
          "{\"dataType\":\"h\",\"appChannel\":\"a\xC3\x28\"}", "{\"dataType\":\"e\",\"eventId\":\"\xFF\"}",
          "{\"dataType\":\"e\",\"attributes\":{\"k\":\"\xED\xA0\x80\"}}"})
        EXPECT_FALSE(StatisticsReceiver::parseRecord(bad)) << bad;
}

TEST(StatisticsRecords, AnUploadMayNotInflateWithoutBound) {
    // The zeros run one byte past kMaxInflatedBytes, so inflating them completely must exceed the
    // cap.
    std::string zeros(portal::StatisticsReceiver::kMaxInflatedBytes + 1, '\0');
    z_stream z{};
    // A windowBits value of 31 (15 + 16) asks zlib for a gzip wrapper, which is the format gunzip
    // reads.
    deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, 31, 8, Z_DEFAULT_STRATEGY);
    // deflateBound gives the worst-case size, so a single deflate call with Z_FINISH can complete
    // into this buffer.
    std::string out(deflateBound(&z, uLong(zeros.size())), '\0');
    z.next_in = reinterpret_cast<Bytef*>(zeros.data());
    z.avail_in = uInt(zeros.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    // The buffer is trimmed to the bytes actually written.
    out.resize(z.total_out);
    deflateEnd(&z);
    ASSERT_LT(out.size(), 100000u);                         // a small body...
    EXPECT_FALSE(portal::StatisticsReceiver::gunzip(out));  // ...that would inflate past the cap
}

}  // namespace
}  // namespace pftest
