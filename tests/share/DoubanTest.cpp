// Douban: the user id from the token reply addresses the unsigned profile; a post is an Atom
// entry with its own Authorization header; a picture post carries the text only.
#include <gtest/gtest.h>

#include "pf/net/HttpConfiguration.h"
#include "share/OpenPlatform/OAuth1/OpenSns_DouBan.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "support/share/PlatformTest.h"
#include "support/net/TestHttpServer.h"

using namespace sharetest;

namespace {

class Douban : public PlatformTest<OpenSns_DouBan> {
protected:
    // Platform id 4 is the number each event below carries after its kind, as in "success:4:13";
    // the bound account holds token AT and secret AS.
    Douban() : PlatformTest({4, "豆瓣", "dk", "ds", "app://douban", true}, BoundAccount{"AT", "AS", "", "豆友"}) {
        notifications.reset();
    }
    // Both the API base and the web base go to the one test server, so the profile read and the
    // post both land where requestsTo can see them.
    void pointHostsAtServer() override {
        hosts.pointServiceAt("ShareDoubanApiBase", server.baseUrl());
        hosts.pointServiceAt("ShareDoubanWebBase", server.baseUrl());
    }
};

TEST_F(Douban, TheTokenReplysUserIdAddressesTheProfile) {
    server.respond("/people/42", {.body = R"({"title":{"$t":"豆瓣卡友"}})", .contentType = "application/json"});
    auto p = platform(true);
    // The reply is form-encoded; the user id is read from douban_user_id, 42 here, and that id is
    // what addresses /people/42.
    p->OnAccessTokenRet("oauth_token=AT&oauth_token_secret=AS&douban_user_id=42");
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(p->userId(), "42");
    auto profile = server.requestsTo("/people/42").at(0);
    EXPECT_EQ(profile.query, "alt=json");
    // The profile is fetched without an Authorization header, and the nickname is taken from the
    // title's $t field.
    EXPECT_FALSE(profile.hasHeader("Authorization"));
    EXPECT_EQ(p->accountInfo()->nickName, "豆瓣卡友");
}

TEST_F(Douban, APostIsAnAtomEntryWithItsOwnHeaderAndAPictureIsDropped) {
    // The service answers 201, and the test expects that counted as success.
    server.respond("/miniblog/saying", {.status = 201, .body = "{}"});
    auto p = platform(true);
    p->PostContent(std::optional<std::string>("卡牌 & <新>"), std::optional<pf::Data>(pf::Data::fromString("JPEG")));
    ASSERT_TRUE(events.waitFor(1));
    EXPECT_EQ(events.list.at(0), "success:4:13");
    auto post = server.requestsTo("/miniblog/saying").at(0);
    EXPECT_EQ(post.method, "POST");
    EXPECT_EQ(post.query, "alt=json");
    EXPECT_EQ(post.header("Content-Type"), "application/atom+xml;charset=utf-8");
    const std::string auth = post.header("Authorization");
    EXPECT_TRUE(pf::text::hasPrefix(auth, "OAuth realm=\"\", ")) << auth;
    // The alt=json query parameter also appears among the OAuth values in the header, beside the
    // signature.
    EXPECT_NE(auth.find("alt=\"json\""), std::string::npos) << auth;
    EXPECT_NE(auth.find("oauth_signature=\""), std::string::npos) << auth;
    const std::string body = post.body;
    EXPECT_TRUE(pf::text::hasPrefix(body, "<?xml version='1.0' encoding='UTF-8'?><entry "));
    // The text is XML-escaped inside the entry: & becomes &amp;, and < and > become &lt; and &gt;.
    EXPECT_NE(body.find("<content>卡牌 &amp; &lt;新&gt;</content></entry>"), std::string::npos) << body;
    // The picture bytes appear nowhere in the body.
    EXPECT_EQ(body.find("JPEG"), std::string::npos);
}

TEST_F(Douban, APostWhileUnboundSendsNothing) {
    auto p = platform(false);
    p->PostContent(std::optional<std::string>("卡牌"));
    ASSERT_TRUE(events.waitFor(1));
    // An unbound platform still reports, with code -9, but sends no request at all.
    EXPECT_EQ(events.list.at(0), "error:4:13:-9:未登录");
    EXPECT_EQ(server.requestCount(), 0u);
}

}  // namespace
