// The SNS logins' HTTP client against the test server: an answer that never ends is cut at the
// client's limit and fails as a lost connection does, with nothing of it handed on.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "account/sns/ZVOAuthRequest.h"
#include "pf/net/HttpConfiguration.h"
#include "pf/runtime/RunLoop.h"
#include "support/net/TestHttpServer.h"

namespace {

class Outcome : public pf::Object, public ZVOAuthRequestDelegate {
public:
    std::optional<size_t> finishedWith;   // the answer's length
    bool failed = false;
    bool ended() const { return finishedWith || failed; }
    void requestDidFinishLoadingWithData(ZVOAuthRequest&, const pf::Data& data) override { finishedWith = data.length(); }
    void requestDidFailWithError(ZVOAuthRequest&, const pf::Error&) override { failed = true; }
};

}  // namespace

TEST(ZVOAuthRequest, AnEndlessAnswerFailsAsALostConnectionAtTheLimit) {
    pftest::TestHttpServer server;
    pf::HttpConfiguration::setExtraCaFile(server.caFile());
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
    pf::HttpConfiguration::setExtraCaFile("");
}
