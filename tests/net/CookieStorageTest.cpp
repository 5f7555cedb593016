/*
 * Checks cookie parsing, matching and storage at three levels: HttpCookie::parse and appliesTo
 * against table rows, a standalone CookieStorage jar, and full request flows through the NetTest
 * fixture, where requests use the shared jar and its default file. Table rows pair a Set-Cookie
 * value and the URL it came from with the URL of a later request. The flow tests check that a
 * cookie set by one response is sent on the next, outlives a restart only when it has an expiry,
 * and can be refused per request. The last test checks that a jar opened on a damaged file moves
 * that file aside.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "pf/foundation/FileManager.h"
#include "pf/net/CookieStorage.h"
#include "pf/net/HttpConnection.h"
#include "NetFixture.h"
#include "pf/runtime/Clock.h"
#include "support/base/TempDir.h"

using namespace pf;
using pftest::ConnectionRecorder;
using pftest::ScriptedResponse;

namespace {

using CookieFlowTest = pftest::NetTest;

TEST(HttpCookie, BrowserRules) {
    // Every row is parsed and judged against this one fixed time, so Max-Age results never depend
    // on the wall clock.
    const Date now(1.7e9);
    // stored says whether parse accepts the cookie from the from URL; sent says whether it would
    // go to the to URL. A Domain naming another site, a public suffix or an unknown top-level name
    // is refused, and without Domain the cookie stays host-only. Secure is accepted only from an
    // https origin and is never sent over http.
    const struct {
        const char* setCookie;
        const char* from;
        const char* to;
        bool stored;
        bool sent;
    } cases[] = {
        {"a=1", "https://www.example.com/x/y", "https://www.example.com/x/z", true, true},
        {"a=1", "https://www.example.com/x/y", "https://www.example.com/other", true, false},  // default path /x
        {"a=1", "https://www.example.com/", "https://sub.www.example.com/", true, false},      // host-only
        {"a=1; Domain=example.com", "https://www.example.com/", "https://api.example.com/", true, true},
        {"a=1; Domain=.example.com", "https://www.example.com/", "https://example.com/", true, true},
        {"a=1; Domain=other.com", "https://www.example.com/", "https://other.com/", false, false},
        {"a=1; Domain=com", "https://www.example.com/", "https://x.com/", false, false},
        {"a=1; Path=/docs", "https://h.com/", "https://h.com/docs/p", true, true},
        {"a=1; Path=/docs", "https://h.com/", "https://h.com/docsmore", true, false},
        {"a=1; Secure", "https://h.com/", "http://h.com/", true, false},
        {"a=1; Secure", "http://h.com/", "https://h.com/", false, false},     // set only over TLS
        {"a=1; Max-Age=0", "https://h.com/", "https://h.com/", true, false},  // already ended
        {"noequals", "https://h.com/", "https://h.com/", false, false},
        {"a=1; Domain=127.0.0.1", "https://127.0.0.1:8443/", "https://127.0.0.1:9000/", true, true},
        // Public suffixes, from the list: never a Domain, but a host that is one keeps a host-only cookie.
        {"a=1; Domain=com.cn", "https://www.example.com.cn/", "https://other.com.cn/", false, false},
        {"a=1; Domain=github.io", "https://me.github.io/", "https://you.github.io/", false, false},
        {"a=1; Domain=co.uk", "https://shop.co.uk/", "https://bank.co.uk/", false, false},
        {"a=1; Domain=example.com.cn", "https://www.example.com.cn/", "https://api.example.com.cn/", true, true},
        {"a=1; Domain=me.github.io", "https://me.github.io/", "https://x.me.github.io/", true, true},
        {"a=1; Domain=github.io", "https://github.io/", "https://github.io/", true, true},
        {"a=1; Domain=github.io", "https://github.io/", "https://me.github.io/", true, false},  // host-only
        {"a=1; Domain=test", "https://portal.test/", "https://other.test/", false, false},      // unknown TLD
    };
    // A cookie counts as sent only if it matches the target URL and has not expired at now; rows
    // that fail to parse skip the send check.
    for (const auto& c : cases) {
        auto cookie = HttpCookie::parse(c.setCookie, c.from, now);
        EXPECT_EQ(cookie.has_value(), c.stored) << c.setCookie << " from " << c.from;
        if (cookie) {
            EXPECT_EQ(cookie->appliesTo(c.to) && !cookie->isExpired(now), c.sent) << c.setCookie << " to " << c.to;
        }
    }

    // Both Expires and Max-Age are given, so the parsed expiry shows which of the two takes
    // effect.
    auto expiring =
        HttpCookie::parse("s=1; Expires=Wed, 21 Oct 2015 07:28:00 GMT; Max-Age=60; HttpOnly", "https://h.com/", now);
    ASSERT_TRUE(expiring);
    EXPECT_EQ(expiring->expires->secondsSince1970, now.secondsSince1970 + 60);  // Max-Age wins
    EXPECT_TRUE(expiring->httpOnly);
    // A cookie with neither Max-Age nor Expires is session-only.
    EXPECT_TRUE(HttpCookie::parse("s=1", "https://h.com/", now)->isSessionOnly());
}

TEST(CookieStorage, StoredOrderReplacementAndHeader) {
    // All cookies share one host: three come from the first response, then b arrives again from a
    // response for a different path.
    CookieStorage jar;
    HttpHeaders headers;
    headers.add("Set-Cookie", "b=1; Path=/");
    headers.add("Set-Cookie", "a=2; Path=/app");
    headers.add("Set-Cookie", "c=3; Path=/");
    jar.setCookiesFromHeaders(headers, "https://h.com/app/page");
    jar.setCookiesFromHeaders(HttpHeaders{{"Set-Cookie", "b=9; Path=/"}}, "https://h.com/");  // replaces in place

    // cookiesForUrl keeps storage order, and the second b replaced the first in its original slot
    // instead of moving to the end.
    auto list = jar.cookiesForUrl("https://h.com/app/x");
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].name + list[0].value, "b9");
    EXPECT_EQ(list[1].name, "a");
    EXPECT_EQ(list[2].name, "c");
    EXPECT_EQ(jar.cookieHeaderForUrl("https://h.com/app/x"), "a=2; b=9; c=3");  // longest path first
    // At the root, a with Path=/app no longer matches; b and c share path / and stay in storage
    // order.
    EXPECT_EQ(jar.cookieHeaderForUrl("https://h.com/"), "b=9; c=3");

    // An empty value with Max-Age=0 removes the stored c, so only b is left to send.
    jar.setCookiesFromHeaders(HttpHeaders{{"Set-Cookie", "c=; Max-Age=0; Path=/"}}, "https://h.com/");
    EXPECT_EQ(jar.cookieHeaderForUrl("https://h.com/"), "b=9");
}

TEST(CookieStorage, APlainHttpReplyNeverTouchesASecureCookie) {
    // Each row starts from a fresh jar holding a Secure sid set over https, then applies one
    // reply. Over plain http a reply with the same name cannot replace it, add a deeper-path twin,
    // reach it through Domain from a subdomain, or delete it, though other names are still stored.
    // Over https the same name replaces or deletes it.
    const struct {
        const char* what;
        const char* setCookie;
        const char* from;
        const char* afterwards;  // the header sent to https://h.com/app/ then
    } cases[] = {
        {"same name over http", "sid=evil; Path=/", "http://h.com/", "sid=good"},
        {"same name, deeper path over http", "sid=evil; Path=/app", "http://h.com/app/", "sid=good"},
        {"same name from a subdomain over http", "sid=evil; Domain=h.com", "http://x.h.com/", "sid=good"},
        {"deleted over http", "sid=; Max-Age=0", "http://h.com/", "sid=good"},
        {"another name over http", "theme=dark; Path=/", "http://h.com/", "sid=good; theme=dark"},
        {"same name over https", "sid=new; Path=/", "https://h.com/", "sid=new"},
        {"deleted over https", "sid=; Max-Age=0; Path=/", "https://h.com/", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CookieStorage jar;
        jar.setCookiesFromHeaders(HttpHeaders{{"Set-Cookie", "sid=good; Path=/; Secure"}}, "https://h.com/");
        jar.setCookiesFromHeaders(HttpHeaders{{"Set-Cookie", c.setCookie}}, c.from);
        EXPECT_EQ(jar.cookieHeaderForUrl("https://h.com/app/"), c.afterwards);
    }
}

TEST(CookieStorage, ExpiresOnTheClock) {
    // The fixture's manual clock drives the jar's expiry check, so advancing 31 seconds takes the
    // 30-second cookie past its expiry without waiting.
    pftest::ManualClockFixture clock;
    CookieStorage jar;
    jar.setCookiesFromHeaders(HttpHeaders{{"Set-Cookie", "t=1; Max-Age=30"}}, "https://h.com/");
    EXPECT_EQ(jar.cookieHeaderForUrl("https://h.com/"), "t=1");
    clock.advance(31);
    EXPECT_EQ(jar.cookieHeaderForUrl("https://h.com/"), "");
}

TEST_F(CookieFlowTest, SetByOneResponseSentOnTheNextAndAfterRestart) {
    // The login reply sets one cookie with Max-Age and one without; the next request must carry
    // both in a single Cookie header.
    server.respond("/login", ScriptedResponse{.headers = {{"Set-Cookie", "sid=abc123; Path=/; Max-Age=3600; HttpOnly"},
                                                          {"Set-Cookie", "visit=1"}},
                                              .body = "ok"});
    server.respond("/me", ScriptedResponse{.body = "me"});
    ASSERT_TRUE(ConnectionRecorder::run(HttpRequest(server.url("/login")))->finished);
    ASSERT_TRUE(ConnectionRecorder::run(HttpRequest(server.url("/me")))->finished);
    auto me = server.requestsTo("/me");
    ASSERT_EQ(me.size(), 1u);
    EXPECT_EQ(me[0].header("Cookie"), "sid=abc123; visit=1");

    // Only the cookie with an expiry outlives the process, in a file only the user can read.
    struct stat st;
    // The shared jar writes its default file, whose mode must be 0600, read and write for the
    // owner only.
    ASSERT_EQ(stat(CookieStorage::defaultFilePath().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A new jar on the same file acts as a restarted process; it must restore the HttpOnly flag as
    // well as the name and value.
    CookieStorage restarted(CookieStorage::defaultFilePath());
    auto kept = restarted.cookiesForUrl(server.url("/me"));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].name, "sid");
    EXPECT_EQ(kept[0].value, "abc123");
    EXPECT_TRUE(kept[0].httpOnly);

    // A request may opt out of the shared jar.
    HttpRequest bare(server.url("/me"));
    bare.setHandlesCookies(false);
    ConnectionRecorder::run(bare);
    EXPECT_FALSE(server.requestsTo("/me").back().hasHeader("Cookie"));
}

TEST_F(CookieFlowTest, CookieOfARedirectGoesWithTheFollowingRequest) {
    // The Set-Cookie on the 302 must be stored before the redirect is followed, because the
    // request to /home is the one that has to carry it.
    server.respond("/login", ScriptedResponse{.status = 302,
                                              .headers = {{"Location", "/home"}, {"Set-Cookie", "session=s1; Path=/"}},
                                              .body = "moved"});
    server.respond("/home", ScriptedResponse{.body = "home"});
    auto rec = ConnectionRecorder::run(HttpRequest(server.url("/login")));
    ASSERT_TRUE(rec->finished);
    EXPECT_EQ(rec->body, "home");
    ASSERT_EQ(server.requestsTo("/home").size(), 1u);
    EXPECT_EQ(server.requestsTo("/home")[0].header("Cookie"), "session=s1");
}

TEST_F(CookieFlowTest, DeleteCookiesForUrl) {
    auto& jar = CookieStorage::shared();
    // One lasting cookie goes to the test server and one to another host; deleting by a URL on the
    // server's host removes only the first, both in memory and in the file, as the reload shows.
    jar.setCookiesFromHeaders(HttpHeaders{{"Set-Cookie", "a=1; Max-Age=600"}}, server.url("/"));
    jar.setCookiesFromHeaders(HttpHeaders{{"Set-Cookie", "b=2; Max-Age=600"}}, "https://elsewhere.example/");
    jar.deleteCookiesForUrl(server.url("/page"));
    EXPECT_TRUE(jar.cookiesForUrl(server.url("/")).empty());
    EXPECT_EQ(jar.cookiesForUrl("https://elsewhere.example/").size(), 1u);
    EXPECT_EQ(CookieStorage(CookieStorage::defaultFilePath()).allCookies().size(), 1u);

    server.respond("/p", ScriptedResponse{.body = "p"});
    // With no cookie left for this host, the next request goes out with no Cookie header at all.
    ConnectionRecorder::run(HttpRequest(server.url("/p")));
    EXPECT_FALSE(server.requestsTo("/p")[0].hasHeader("Cookie"));

    // Only lasting cookies are written: dropping a session cookie leaves the file alone.
    jar.setCookiesFromHeaders(HttpHeaders{{"Set-Cookie", "s=1"}}, server.url("/"));
    // Removing the file first makes any rewrite visible: if the delete below wrote the file, it
    // would exist again.
    ASSERT_TRUE(FileManager::remove(CookieStorage::defaultFilePath()));
    jar.deleteCookiesForUrl(server.url("/"));
    EXPECT_TRUE(jar.cookiesForUrl(server.url("/")).empty());
    EXPECT_FALSE(FileManager::exists(CookieStorage::defaultFilePath()));

    // deleteAll leaves the jar with no cookies for any host.
    jar.deleteAll();
    EXPECT_TRUE(jar.allCookies().empty());
}

}  // namespace

TEST(CookieStorage, DamagedFileIsSetAsideNotOverwritten) {
    pftest::TempDir dir;
    const std::string file = dir.file("Cookies.txt");
    // Four texts the loader must reject: an empty file, text with no header line, a header
    // followed by a cookie line it cannot accept, and a header followed by a line that is not a
    // cookie.
    const char* damaged[] = {"", "no header\n", "# pf cookies 1\nsid\tv\texample.com\t/\t2e9\t1e9\tH",
                             "# pf cookies 1\nnot a cookie line\n"};
    for (const char* text : damaged) {
        ASSERT_TRUE(FileManager::writeFile(file, std::string_view(text)));
        {
            // Opening a damaged file yields an empty jar and moves the file out of the way, so the
            // cookie added next writes a new file instead of overwriting the damaged one.
            CookieStorage jar(file);
            EXPECT_TRUE(jar.allCookies().empty()) << text;
            EXPECT_FALSE(FileManager::exists(file)) << text;
            jar.setCookiesFromHeaders(HttpHeaders{{"Set-Cookie", "a=1; Max-Age=600"}}, "https://h.com/");
        }
        CookieStorage again(file);  // the jar's own file loads as it is
        EXPECT_EQ(again.allCookies().size(), 1u) << text;
        // Removing the good file lets the next row start again from a damaged file at the same
        // path.
        FileManager::remove(file);
    }
    size_t aside = 0;
    auto names = FileManager::contentsOfDirectory(dir.path());
    ASSERT_TRUE(names);
    for (const auto& name : *names)
        if (name.rfind("Cookies.txt.damaged-", 0) == 0) ++aside;
    // Each of the four damaged files was kept under its own distinct aside name.
    EXPECT_EQ(aside, 4u);
}
