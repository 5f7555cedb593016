// The SNS logins' HTTP client against the test server: an answer that never ends is cut at the
// client's limit and fails as a lost connection does, with nothing of it handed on; and no answer
// goes into the URL cache, its address holding the token.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "account/sns/ZVOAuthRequest.h"
#include "pf/net/UrlCache.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/PlatformServices.h"
#include "support/base/TempDir.h"
#include "support/net/TestHttpServer.h"
#include "support/net/TrustedCa.h"

namespace {

class Outcome : public pf::Object, public ZVOAuthRequestDelegate {
public:
    std::optional<size_t> finishedWith;  // the answer's length
    bool failed = false;
    bool ended() const { return finishedWith || failed; }
    void requestDidFinishLoadingWithData(ZVOAuthRequest&, const pf::Data& data) override {
        finishedWith = data.length();
    }
    void requestDidFailWithError(ZVOAuthRequest&, const pf::Error&) override { failed = true; }
};

}  // namespace

TEST(ZVOAuthRequest, AnEndlessAnswerFailsAsALostConnectionAtTheLimit) {
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted(server.caFile());
    const std::string token = "access_token=t&expires_in=60";
    server.respond("/token", {.body = token});
    server.respond("/endless", {.body = token, .endless = true});
    server.respond("/lost", {.body = std::string(100000, 'x'), .cutAfter = 5000});
    const struct {
        const char* path;
        bool fails;
    } cases[] = {{"/token", false}, {"/endless", true}, {"/lost", true}};
    for (const auto& c : cases) {
        for (const char* method : {"GET", "POST"}) {
            SCOPED_TRACE(std::string(c.path) + " " + method);
            auto outcome = pf::make<Outcome>();
            auto request = ZVOAuthRequest::requestWithURL(server.url(c.path), method, {{"code", "c"}},
                                                          std::static_pointer_cast<ZVOAuthRequestDelegate>(outcome));
            request->connect();
            ASSERT_TRUE(pf::RunLoop::current().runUntil([&] { return outcome->ended(); }, 20.0));
            EXPECT_EQ(outcome->failed, c.fails);
            EXPECT_EQ(outcome->finishedWith, c.fails ? std::nullopt : std::optional<size_t>(token.size()));
            EXPECT_FALSE(request->isRunning());
        }
    }
    EXPECT_TRUE(server.waitForEndlessBodiesCut(2));
    // Each endless answer went no further than the limit and what the sockets hold.
    EXPECT_GT(server.endlessBytesSent(), 2 * ZVOAuthRequest::kMaxReplyBytes);
    EXPECT_LT(server.endlessBytesSent(), 2 * (ZVOAuthRequest::kMaxReplyBytes + pftest::TestHttpServer::kBytesInFlight));
}

// A GET carries the token in its address: neither the token's answer nor a profile fetched with
// it is kept in the URL cache, even when the server allows it.
TEST(ZVOAuthRequest, NoAnswerIsKeptInTheUrlCache) {
    pftest::TempDir dir;
    pf::PlatformServices::Replacement cacheInPlace(
        {.urlCache = pf::make<pf::UrlCache>(1 << 20, 8 << 20, dir.file("URLCache"))});
    pftest::TestHttpServer server;
    const pftest::TrustedCa trusted(server.caFile());
    const std::string answer = "{\"access_token\":\"secret\",\"expires_in\":60}";
    for (const char* path : {"/token", "/me"})
        server.respond(path, {.headers = {{"Cache-Control", "max-age=600"}}, .body = answer});
    const struct {
        const char* path;
        pf::Dictionary params;
        bool withToken;  // the token goes in as access_token
    } cases[] = {{"/token", {{"code", "c"}, {"client_secret", "secret"}}, false}, {"/me", {}, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto outcome = pf::make<Outcome>();
        auto delegate = std::static_pointer_cast<ZVOAuthRequestDelegate>(outcome);
        auto request = c.withToken ? ZVOAuthRequest::requestWithAccessToken("secret", server.url(c.path), "GET",
                                                                            c.params, delegate)
                                   : ZVOAuthRequest::requestWithURL(server.url(c.path), "GET", c.params, delegate);
        request->connect();
        ASSERT_TRUE(pf::RunLoop::current().runUntil([&] { return outcome->ended(); }, 20.0));
        EXPECT_EQ(outcome->finishedWith, answer.size());
        const std::string address = ZVOAuthRequest::serializeURL(request->url(), request->params(), "GET");
        EXPECT_NE(address.find("secret"), std::string::npos);
        EXPECT_FALSE(pf::UrlCache::shared()->cachedResponseForRequest(pf::HttpRequest(address)));
    }
    EXPECT_EQ(pf::UrlCache::shared()->currentMemoryUsage(), 0);
    EXPECT_EQ(pf::UrlCache::shared()->currentDiskUsage(), 0);
}
