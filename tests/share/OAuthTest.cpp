/*
 * Exercises the OAuth 1.0a signer and its Base64 helper: line-broken encoding, signature base
 * strings and keys, parameter ordering, nonce range, completing a request's parameters,
 * clock-offset correction, and the asynchronous request-token and access-token exchanges. The pure
 * tests call static helpers or a locally built OAuth directly. The exchange tests run a
 * TestHttpServer whose replies reach an OAuthObserver, and they spin the current RunLoop until the
 * Recorder holds enough events. ManualClockFixture pins the clock, so expected timestamps such as
 * int64_t(1.7e9 + offset) can be written out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <set>

#include "pf/runtime/RunLoop.h"
#include "share/OpenPlatform/OAuth1/OAuth.h"
#include "share/OpenPlatform/OAuth1/OAuthBase64.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

// n goes in as the buffer capacity and comes back as the count written. A refused encode returns
// "<refused>", which then fails the comparison instead of yielding a truncated result.
std::string encode(const std::string& bytes, size_t capacity = 256) {
    std::string out(capacity, '\0');
    size_t n = capacity;
    if (!OAuthBase64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out.data(), &n))
        return "<refused>";
    return out.substr(0, n);
}

// Each 3 input bytes give 4 characters, so 20 bytes give 7 groups and 28 characters. 54 bytes fill
// exactly 72 characters and still get a trailing CRLF, 74 in all. 55 bytes give 72, then CRLF,
// then "eA==", 78 in all.
TEST(OAuthBase64, BreaksLinesAfterEvery72Characters) {
    EXPECT_EQ(encode("Man"), "TWFu");
    EXPECT_EQ(encode("Ma"), "TWE=");
    EXPECT_EQ(encode("M"), "TQ==");
    EXPECT_EQ(encode(std::string(20, 'x')).size(), 28u);
    std::string s54 = encode(std::string(54, 'x'));
    EXPECT_EQ(s54.size(), 74u);
    EXPECT_EQ(s54.substr(72), "\r\n");
    EXPECT_EQ(OAuthBase64EncodedLength(54), 74u);
    std::string s55 = encode(std::string(55, 'x'));
    EXPECT_EQ(s55.size(), 78u);
    EXPECT_EQ(s55.substr(72, 2), "\r\n");
    EXPECT_EQ(s55.substr(74), "eA==");
    EXPECT_EQ(OAuthBase64EncodedLength(55), 78u);
}

// 20 bytes need 28 characters, one more than the 27 available. The call returns 0, leaves n at 27
// and leaves the '#' fill in place.
TEST(OAuthBase64, TooSmallCapacityWritesNothing) {
    std::string bytes(20, 'x');
    char out[27];
    std::memset(out, '#', sizeof out);
    size_t n = sizeof out;
    EXPECT_EQ(OAuthBase64Encode(reinterpret_cast<const uint8_t*>(bytes.data()), 20, out, &n), 0);
    EXPECT_EQ(n, 27u);
    EXPECT_EQ(out[0], '#');
}

// The published OAuth 1.0 example (photos.example.net), whose signature is known.
TEST(OAuthSignature, MatchesThePublishedExample) {
    // The token secret is set on its own after construction because it goes into the signing key
    // next to the consumer secret.
    OAuth oauth({{"oauth_consumer_key", "dpx95u4j0o4d8s18"}, {"oauth_consumer_secret", "kd24iq12o263ja94"}});
    oauth.oauth_token_secret = "pfsferu6ol9j7j98";
    pf::Dictionary p{{"oauth_consumer_key", "dpx95u4j0o4d8s18"}, {"oauth_token", "nnpp935s01sl7vtp"},
                     {"oauth_signature_method", "HMAC-SHA1"},    {"oauth_timestamp", "1191242096"},
                     {"oauth_nonce", "kllo9940pd9333jh"},        {"oauth_version", "1.0"}};
    std::string url = "http://photos.example.net/photos?file=vacation.jpg&size=original";
    // The base string is built from a copy, so p stays untouched for the signing call below. The
    // expected value shows "get" upper-cased, the query cut off the URL, and file and size sorted
    // in among the oauth_ parameters.
    pf::Dictionary copy = p;
    EXPECT_EQ(OAuth::generateBaseStringWithMethod("get", url, copy),
              "GET&http%3A%2F%2Fphotos.example.net%2Fphotos&file%3Dvacation.jpg%26oauth_consumer_key%3Ddpx95u4j0o4d8s18"
              "%26oauth_nonce%3Dkllo9940pd9333jh%26oauth_signature_method%3DHMAC-SHA1%26oauth_timestamp%3D1191242096"
              "%26oauth_token%3Dnnpp935s01sl7vtp%26oauth_version%3D1.0%26size%3Doriginal");
    // 28 characters is the Base64 length of a 20-byte digest.
    EXPECT_EQ(oauth.accessSignatureWithMethod("GET", url, p), "tR3+Ty81lMeYAr/Fid0kMTYa/WM=");
    // The query stays in the caller's dictionary.
    EXPECT_EQ(p["file"].stringValue(), "vacation.jpg");
    EXPECT_EQ(p["size"].stringValue(), "original");
}

TEST(OAuthSignature, KeyEncodesTheConsumerSecretButNotTheTokenSecret) {
    // Same base string, two ways of writing the key: only the encoded consumer secret and the raw
    // token secret reproduce the signature.
    OAuth a({{"oauth_consumer_secret", "c&s"}});
    a.oauth_token_secret = "t&s";
    OAuth b({{"oauth_consumer_secret", "c%26s"}});  // consumer secret already as it enters the key
    b.oauth_token_secret = "t&s";
    OAuth c({{"oauth_consumer_secret", "c&s"}});
    c.oauth_token_secret = "t%26s";
    pf::Dictionary p1{{"a", "1"}}, p2{{"a", "1"}}, p3{{"a", "1"}};
    std::string sa = a.accessSignatureWithMethod("GET", "https://h/x", p1);
    std::string sb = b.accessSignatureWithMethod("GET", "https://h/x", p2);
    std::string sc = c.accessSignatureWithMethod("GET", "https://h/x", p3);
    EXPECT_NE(sa, sb);  // b's "%" itself gets encoded to %25
    // c's token secret goes into the key exactly as written, so "t%26s" gives a different key from
    // a's "t&s".
    EXPECT_NE(sa, sc);
    EXPECT_EQ(sa.size(), 28u);
}

TEST(OAuthParameters, SortedCaseInsensitiveAndQueryPiecesWithoutEqualsDropped) {
    // Keys are ordered without regard to case (A, b, C) while keeping their own spelling. An empty
    // dictionary gives no value at all rather than an empty string.
    EXPECT_EQ(OAuth::generateParametersString({{"b", "2"}, {"A", "1"}, {"C", "3"}}), "A=1&b=2&C=3");
    EXPECT_FALSE(OAuth::generateParametersString({}).has_value());
    pf::Dictionary d{{"format", "old"}};
    // The query's format=json replaces the existing "old". "flag" has no '=', so it is dropped. x
    // splits at its first '=' only, giving "a=b".
    OAuth::parametersInUrl("https://h/p?format=json&flag&x=a=b", d);
    EXPECT_EQ(d["format"].stringValue(), "json");
    EXPECT_EQ(d["x"].stringValue(), "a=b");
    EXPECT_FALSE(d.has("flag"));
    // The header lists keys in sorted order and writes values as given, so "%2B" is not encoded a
    // second time.
    EXPECT_EQ(OAuth::generateOAuthHeader({{"oauth_token", "t"}, {"a", "%2B"}}), "OAuth a=\"%2B\",oauth_token=\"t\"");
}

TEST(OAuthParameters, NonceStaysInItsRange) {
    for (int i = 0; i < 2000; ++i) {
        // accessNonce returns a decimal string, and 2000 draws are checked against both bounds.
        long n = std::stol(OAuth::accessNonce());
        ASSERT_GE(n, 123400);
        ASSERT_LE(n, 9999998);
    }
}

TEST(OAuthSigning, CompletesOnlyWhenAuthorised) {
    pftest::ManualClockFixture clock;
    OAuth oauth({{"oauth_consumer_key", "ck"}, {"oauth_consumer_secret", "cs"}});
    oauth.oauth_token = "tok";
    oauth.oauth_token_secret = "sec";
    pf::Dictionary p{{"status", "hi%20there"}};
    // Until isAuthorized is set, the call refuses and adds nothing, so p still holds only status.
    EXPECT_FALSE(oauth.accessCompleteParametersWithMethod("POST", "https://h/u", p));
    EXPECT_EQ(p.size(), 1u);
    oauth.isAuthorized = true;
    // With the clock pinned at 1.7e9, an offset of 100.5 gives a stamp of int64_t(1700000100.5) =
    // 1700000100. The fraction is truncated.
    oauth.timestamp_offset = 100.5;
    ASSERT_TRUE(oauth.accessCompleteParametersWithMethod("POST", "https://h/u?format=json", p));
    for (const char* k : {"oauth_consumer_key", "oauth_token", "oauth_nonce", "oauth_signature_method",
                          "oauth_timestamp", "oauth_version", "oauth_signature", "format", "status"})
        EXPECT_TRUE(p.has(k)) << k;
    EXPECT_EQ(p["oauth_timestamp"].stringValue(), std::to_string(int64_t(1.7e9 + 100.5)));
    EXPECT_EQ(oauth.oauth_timestamp, p["oauth_timestamp"].stringValue());
    // The dictionary carries the URL-encoded signature while authString keeps the raw Base64.
    EXPECT_EQ(p["oauth_signature"].stringValue(), OAuth::stringUrlEncoded(oauth.authString()));
    // Re-signing the same values gives the same signature (the stored signature is the raw one).
    pf::Dictionary again = p;
    again.remove("oauth_signature");
    EXPECT_EQ(oauth.accessSignatureWithMethod("POST", "https://h/u?format=json", again), oauth.authString());
}

// The stamp is now + 50. Adjusting to stamp + 10300 sets the offset to 10300, the gap from the
// last stamp, rather than 10350.
TEST(OAuthTimestamp, AdjustsFromTheLastTimestampWithoutAddingTheOldOffset) {
    pftest::ManualClockFixture clock;
    OAuth oauth;
    oauth.timestamp_offset = 50;
    oauth.fillNonceTimeAndStamp();
    double stamp = std::stod(oauth.oauth_timestamp);
    oauth.adjustTimeStamp(stamp + 10300);
    EXPECT_DOUBLE_EQ(oauth.timestamp_offset, 10300);
}

// ---- Token exchanges against the test server ------------------------------------------------

struct Recorder : OAuthObserver {
    // Each observer callback becomes one string, so whole event sequences can be compared.
    std::vector<std::string> events;
    void onOAuthRequestToken(OAuth&, const std::string& t) override { events.push_back("request:" + t); }
    void onOAuthAccessToken(OAuth&, const std::string& t, const std::string& r) override {
        events.push_back("access:" + t + "|" + r);
    }
    void onOAuthError(OAuth&, int code, const std::string& d) override {
        events.push_back("error:" + std::to_string(code) + ":" + d);
    }
};

class OAuthExchange : public ::testing::Test {
protected:
    pf::Ref<OAuth> makeSigner() {
        auto o = pf::make<OAuth>(pf::Dictionary{{"requst_token_base_url", server.url("/request_token")},
                                                {"access_token_base_url", server.url("/access_token")},
                                                {"oauth_consumer_key", "ck"},
                                                {"oauth_consumer_secret", "cs"}});
        o->setObserver(recorder);
        return o;
    }
    void runUntilEvents(size_t n) {
        // Gives up after 10 seconds. The following assertions then report a missing event rather
        // than hanging.
        pf::RunLoop::current().runUntil([&] { return recorder->events.size() >= n; }, 10.0);
    }
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted_{server.caFile()};
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
};

TEST_F(OAuthExchange, RequestThenAccessToken) {
    // Replies are form-encoded bodies, not JSON.
    server.respond("/request_token", {.body = "oauth_token=rt&oauth_token_secret=rs&oauth_callback_confirmed=true"});
    server.respond("/access_token", {.body = "oauth_token=at&oauth_token_secret=as&user_id=7"});
    auto oauth = makeSigner();
    oauth->asyncRequestRequestTokenWithCallbackUrl("app://cb?x=1");
    runUntilEvents(1);
    ASSERT_EQ(recorder->events, std::vector<std::string>{"request:rt"});
    // The request secret "rs" is stored, but the signer counts as authorised only after the access
    // exchange.
    EXPECT_EQ(oauth->oauth_token_secret, "rs");
    EXPECT_FALSE(oauth->isAuthorized);
    auto req = server.requestsTo("/request_token").at(0);
    EXPECT_EQ(req.param("oauth_callback"), "app://cb?x=1");
    EXPECT_EQ(req.param("oauth_consumer_key"), "ck");
    // The signature travels as a parameter, not in an Authorization header.
    EXPECT_EQ(req.param("oauth_signature").size(), 28u);
    EXPECT_FALSE(req.hasHeader("Authorization"));

    oauth->asyncRequestAccessTokenWithVerifier(std::string("v1"));
    runUntilEvents(2);
    // The access event carries the token and the whole raw reply body, so callers can read extra
    // fields such as user_id.
    EXPECT_EQ(recorder->events.at(1), "access:at|oauth_token=at&oauth_token_secret=as&user_id=7");
    EXPECT_TRUE(oauth->isAuthorized);
    EXPECT_EQ(oauth->oauth_token_secret, "as");
    auto acc = server.requestsTo("/access_token").at(0);
    EXPECT_EQ(acc.param("oauth_verifier"), "v1");
    // The access request is signed with the request token "rt" obtained above.
    EXPECT_EQ(acc.param("oauth_token"), "rt");
}

TEST_F(OAuthExchange, RepliesWithoutTokensOrWithRefusedTimestamps) {
    const struct {
        const char* body;
        const char* event;
    } cases[] = {
        {"oauth_token=only", "error:-2:无效数据"},
        {"oauth_problem=timestamp_refused&oauth_acceptable_timestamps=1700000000", "error:-3:时间戳无效!"},
        {"oauth_problem=timestamp_refused", "error:-3:时间戳无效!"},
    };
    // A fresh signer for each case keeps one case's state from reaching the next.
    for (const auto& c : cases) {
        recorder->events.clear();
        server.respond("/request_token", {.status = 400, .body = c.body});
        auto oauth = makeSigner();
        oauth->asyncRequestRequestTokenWithCallbackUrl("app://cb");
        runUntilEvents(1);
        EXPECT_EQ(recorder->events, std::vector<std::string>{c.event}) << c.body;
    }
}

TEST_F(OAuthExchange, RefusedTimestampWithWindowCorrectsTheClockAndRestarts) {
    pftest::ManualClockFixture clock;
    int64_t now = int64_t(1.7e9);
    int calls = 0;
    // The window is now+10000 to now+10600. Its midpoint, now+10300, becomes the corrected time,
    // so the retried request carries that stamp and an offset of 10300.
    server.respond("/request_token", [&, now](const pftest::RecordedRequest&) {
        if (calls++ == 0)
            return pftest::ScriptedResponse{.status = 401,
                                            .body = "oauth_problem=timestamp_refused&oauth_acceptable_timestamps=" +
                                                    std::to_string(now + 10000) + "-" + std::to_string(now + 10600)};
        // The retry must reuse the original callback, which the later check on reqs[1] confirms.
        return pftest::ScriptedResponse{.body = "oauth_token=rt&oauth_token_secret=rs"};
    });
    auto oauth = makeSigner();
    oauth->asyncRequestRequestTokenWithCallbackUrl("app://cb");
    runUntilEvents(1);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"request:rt"});
    EXPECT_DOUBLE_EQ(oauth->timestamp_offset, 10300);
    auto reqs = server.requestsTo("/request_token");
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[1].param("oauth_timestamp"), std::to_string(now + 10300));
    EXPECT_EQ(reqs[1].param("oauth_callback"), "app://cb");
}

TEST_F(OAuthExchange, ASecondRefusedTimestampIsAnErrorNotALoop) {
    pftest::ManualClockFixture clock;
    int64_t now = int64_t(1.7e9);
    // The server refuses every time. Each exchange retries once, then reports -3, so the request
    // count goes 2, then 4.
    server.respond("/request_token", {.status = 401,
                                      .body = "oauth_problem=timestamp_refused&oauth_acceptable_timestamps=" +
                                              std::to_string(now + 10000) + "-" + std::to_string(now + 10600)});
    auto oauth = makeSigner();
    for (int round = 0; round < 2; ++round) {  // each new exchange may restart once again
        recorder->events.clear();
        oauth->asyncRequestRequestTokenWithCallbackUrl("app://cb");
        runUntilEvents(1);
        EXPECT_EQ(recorder->events, std::vector<std::string>{"error:-3:时间戳无效!"});
        EXPECT_EQ(server.requestsTo("/request_token").size(), 2u * (round + 1));
    }
}

TEST_F(OAuthExchange, TransportFailureAndMissingPreconditions) {
    auto oauth = makeSigner();
    // Neither call has what it needs: no request token is held, and the callback is empty. The
    // later check shows they neither send a request nor raise an event.
    oauth->asyncRequestAccessTokenWithVerifier(std::string("v"));  // no request token held
    oauth->asyncRequestRequestTokenWithCallbackUrl("");            // no callback
    EXPECT_EQ(server.requestCount(), 0u);
    // Port 1 on the loopback address gets no answer from a server, which produces the transport
    // error -1.
    oauth->request_token_base_url = "https://127.0.0.1:1/request_token";
    oauth->asyncRequestRequestTokenWithCallbackUrl("app://cb");
    runUntilEvents(1);
    EXPECT_EQ(recorder->events, std::vector<std::string>{"error:-1:网络连接错误"});
}

}  // namespace
