/*
 * Tests the URL cache both through HTTP connections to the fixture's test server and on bare
 * UrlCache instances in temporary folders. Handlers built by counting answer "v1", "v2" and so on,
 * so a repeated body shows a cache hit and a new one a trip to the server. The flow tests cover
 * freshness, reload policies, a POST dropping the stored copy, no-store, ETag revalidation, the
 * limit on the copy kept while a body streams in, and cookie and credential headers kept out of
 * entries. The direct tests cover the largest entry, disk persistence and switching folders,
 * damaged entry files and least-recently-used eviction.
 */
#include <gtest/gtest.h>

#include "pf/net/HttpConnection.h"
#include "NetFixture.h"
#include "pf/foundation/FileManager.h"
#include "pf/net/UrlCache.h"
#include "support/base/TempDir.h"

#include <algorithm>

using namespace pf;
using pftest::ConnectionRecorder;
using pftest::ScriptedResponse;

namespace {

using UrlCacheFlowTest = pftest::NetTest;

// Answers with a body naming how many requests the path has seen.
pftest::TestHttpServer::Handler counting(pftest::HeaderList headers) {
    // The counter is shared by every call of one handler, so each path registered with its own
    // counting handler counts separately.
    auto count = std::make_shared<int>(0);
    return [count, headers](const pftest::RecordedRequest&) {
        return ScriptedResponse{.headers = headers, .body = "v" + std::to_string(++*count)};
    };
}

// A failed exchange adds a non-fatal failure here and still returns whatever body the recorder
// collected.
std::string fetch(const HttpRequest& req) {
    auto rec = ConnectionRecorder::run(req);
    EXPECT_TRUE(rec->finished);
    return rec->body;
}

// With max-age 60 the copy fetched at 0 s is served at 50 s and stale at 61 s, which shows the
// freshness is measured from the fetch, not from the last hit.
TEST_F(UrlCacheFlowTest, ServesCacheableGetUntilItGoesStale) {
    pftest::ManualClockFixture clock;
    server.respond("/fresh", counting({{"Cache-Control", "max-age=60"}}));
    const std::string url = server.url("/fresh?x=1");
    EXPECT_EQ(fetch(HttpRequest(url)), "v1");
    clock.advance(50);
    EXPECT_EQ(fetch(HttpRequest(url)), "v1");  // from the cache
    EXPECT_EQ(server.requestsTo("/fresh").size(), 1u);
    clock.advance(11);  // 61 s after it was fetched: being served from the cache did not renew it
    EXPECT_EQ(fetch(HttpRequest(url)), "v2");

    // Both reload policies go to the server although the v2 copy is still fresh; only the second
    // also sends Cache-Control: no-cache upstream.
    HttpRequest reload(url);
    reload.setCachePolicy(HttpCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(fetch(reload), "v3");
    HttpRequest reloadAll(url);
    reloadAll.setCachePolicy(HttpCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
    EXPECT_EQ(fetch(reloadAll), "v4");
    EXPECT_EQ(server.requestsTo("/fresh").back().header("Cache-Control"), "no-cache");
    EXPECT_EQ(fetch(HttpRequest(url)), "v4");  // reloads still refresh the stored copy

    HttpRequest post(url);
    post.setMethod("POST");
    post.setBody(Data::fromString("change"));
    EXPECT_EQ(fetch(post), "v5");              // a state change always reaches the server
    EXPECT_EQ(fetch(HttpRequest(url)), "v6");  // ... and dropped the stored copy
    // Six trips: v1, v2, the two reloads, the POST and v6; the fetch at 50 s and the one after the
    // reloads were cache hits.
    EXPECT_EQ(server.requestsTo("/fresh").size(), 6u);
}

// no-store outweighs the max-age beside it, and a reply with no caching headers at all is not
// reused either: both paths answer v1, then v2.
TEST_F(UrlCacheFlowTest, NotStoredWhenTheServerSaysSo) {
    server.respond("/nostore", counting({{"Cache-Control", "no-store, max-age=60"}}));
    server.respond("/plain", counting({}));
    for (const char* path : {"/nostore", "/plain"}) {
        EXPECT_EQ(fetch(HttpRequest(server.url(path))), "v1") << path;
        EXPECT_EQ(fetch(HttpRequest(server.url(path))), "v2") << path;
    }
}

// The first reply carries no-cache, so its stored copy must be revalidated before each use; the
// handler answers 304 only to a request carrying If-None-Match "t1".
TEST_F(UrlCacheFlowTest, RevalidatesWithETag) {
    auto count = std::make_shared<int>(0);
    server.respond("/tagged", [count](const pftest::RecordedRequest& r) {
        ++*count;
        if (r.header("If-None-Match") == "\"t1\"")
            return ScriptedResponse{.status = 304,
                                    .headers = {{"ETag", "\"t1\""}, {"X-Round", std::to_string(*count)}}};
        return ScriptedResponse{.headers = {{"ETag", "\"t1\""}, {"Cache-Control", "no-cache"}}, .body = "tagged body"};
    });
    auto first = ConnectionRecorder::run(HttpRequest(server.url("/tagged")));
    auto second = ConnectionRecorder::run(HttpRequest(server.url("/tagged")));
    ASSERT_TRUE(second->finished);
    EXPECT_EQ(second->response->statusCode(), 200);
    EXPECT_EQ(second->body, "tagged body");
    // The client reports 200 with the stored body, but the X-Round header comes from the 304 of
    // round 2, so headers of the revalidation reach the receiver.
    EXPECT_EQ(second->response->header("X-Round"), "2");
    EXPECT_EQ(*count, 2);
}

// Follows an exchange and what it keeps for the cache, and gives up after `enough` bytes.
struct CacheCopyWatch : HttpConnectionDelegate {
    // enough 0 means never cancel; received counts every body byte delivered.
    int64_t enough = 0;
    int64_t received = 0;
    // Size of the first chunk delivered, used below to tell whether the copy could ever have fit.
    int64_t firstPiece = 0;
    // Largest bytesKeptForCache seen after any chunk.
    int64_t mostKept = 0;
    // Stays -1 until the exchange finishes or is cancelled, so a test can tell a missing end from
    // a kept size of 0.
    int64_t keptAtTheEnd = -1;
    bool ended = false;
    void connectionDidReceiveData(HttpConnection& c, const Data& d) override {
        if (received == 0) firstPiece = int64_t(d.size());
        received += int64_t(d.size());
        mostKept = std::max(mostKept, c.bytesKeptForCache());
        // Records what the cache copy holds at the moment of cancelling, then cancels.
        if (enough > 0 && received >= enough) {
            keptAtTheEnd = c.bytesKeptForCache();
            ended = true;
            c.cancel();
        }
    }
    void connectionDidFinishLoading(HttpConnection& c) override {
        keptAtTheEnd = c.bytesKeptForCache();
        ended = true;
    }
    void connectionDidFailWithError(HttpConnection&, const Error&) override { ended = true; }
};

// A reply the cache could keep, sent without end: the copy for the cache stops at the largest
// entry and is let go, while the receiver goes on reading as long as it likes; and a request
// whose storage policy keeps nothing has nothing copied, even of a reply that would fit.
TEST_F(UrlCacheFlowTest, AnEndlessCacheableReplyIsCopiedNoFurtherThanTheLargestEntry) {
    // The shared cache here is the fixture's replacement, made with 1 << 20 bytes of memory and 8
    // << 20 of disk.
    const int64_t largest = UrlCache::shared()->maximumEntrySize();
    ASSERT_GT(largest, 0);
    server.respond("/endless", {.headers = {{"Cache-Control", "max-age=600"}}, .body = "start", .endless = true});
    auto watch = std::make_shared<CacheCopyWatch>();
    // Four times the largest entry keeps reading well past the point where the copy has to stop.
    watch->enough = 4 * largest;
    auto connection = HttpConnection::start(HttpRequest(server.url("/endless")), watch);
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return watch->ended; }, 20.0));
    EXPECT_GE(watch->received, 4 * largest);
    EXPECT_LE(watch->mostKept, largest);
    // A busy machine can hand over more than the largest entry in the first piece already.
    if (watch->firstPiece < largest) {
        EXPECT_GT(watch->mostKept, 0) << "a copy was kept while the body could still fit";
    }
    // 0 at the end means the partial copy was let go, not merely capped.
    EXPECT_EQ(watch->keptAtTheEnd, 0);
    EXPECT_FALSE(UrlCache::shared()->cachedResponseForRequest(HttpRequest(server.url("/endless"))));

    server.respond("/small", counting({{"Cache-Control", "max-age=600"}}));
    HttpRequest notStored(server.url("/small"));
    // With NotAllowed the reply is read in full (v1), yet mostKept stays 0 and the next ordinary
    // fetch goes to the server for v2, which it then stores for the third fetch.
    notStored.setCacheStoragePolicy(HttpCacheStoragePolicy::NotAllowed);
    auto plain = std::make_shared<CacheCopyWatch>();
    HttpConnection::start(notStored, plain);
    ASSERT_TRUE(RunLoop::current().runUntil([&] { return plain->ended; }, 20.0));
    EXPECT_EQ(plain->mostKept, 0);
    EXPECT_EQ(fetch(HttpRequest(server.url("/small"))), "v2") << "nothing was stored";
    EXPECT_EQ(fetch(HttpRequest(server.url("/small"))), "v2") << "an ordinary request is stored";
}

// Entries larger than the largest are refused before anything is encoded, and a refused answer
// still replaces the older one it answers for.
TEST(UrlCache, EntriesPastTheLargestAreNotKept) {
    pftest::TempDir dir;
    // Memory 1 << 20, disk 4 << 20: the largest entry is a twentieth of the disk, 4194304 / 20 =
    // 209715 bytes after integer division.
    UrlCache cache(1 << 20, 4 << 20, dir.path());
    const int64_t largest = cache.maximumEntrySize();
    EXPECT_EQ(largest, (4 << 20) / 20);
    HttpRequest req("https://h.example/big");
    auto entry = [&](int64_t size) {
        return CachedResponse{HttpResponse(200, HttpHeaders{{"Cache-Control", "max-age=600"}}, req.url()),
                              Data::fromString(std::string(size_t(size), 'b')), Clock::current().now()};
    };
    EXPECT_TRUE(cache.storeCachedResponse(entry(largest), req));
    EXPECT_TRUE(cache.cachedResponseForRequest(req));
    // One byte more is refused, and the refusal also removes the entry already stored for the same
    // request, leaving the disk empty.
    EXPECT_FALSE(cache.storeCachedResponse(entry(largest + 1), req));
    EXPECT_FALSE(cache.cachedResponseForRequest(req)) << "the older answer is gone too";
    EXPECT_EQ(cache.currentDiskUsage(), 0);
    // With an empty folder the limit falls back to a twentieth of the memory size, 1048576 / 20 =
    // 52428.
    EXPECT_EQ(UrlCache(1 << 20, 4 << 20, "").maximumEntrySize(), (1 << 20) / 20) << "no folder: memory only";
}

// The cookies of a reply go to the cookie store; the cache keeps the reply without them, on
// disk and in memory, and answers from it still carry none.
TEST_F(UrlCacheFlowTest, NoEntryHoldsTheCredentialsOfItsReply) {
    server.respond("/me", counting({{"Cache-Control", "max-age=600"},
                                    {"Set-Cookie", "JSESSIONID=s3cr3t-session; Path=/; HttpOnly; Secure"},
                                    {"Set-Cookie", "csrf=t0ken; Path=/"},
                                    {"Authentication-Info", "nextnonce=\"n0nce\""},
                                    {"X-Kind", "profile"}}));
    auto first = ConnectionRecorder::run(HttpRequest(server.url("/me")));
    ASSERT_TRUE(first->finished);
    // Both Set-Cookie headers still reach the receiver of the live reply.
    EXPECT_EQ(first->response->headers().values("Set-Cookie").size(), 2u) << "the receiver still sees them";
    auto again = ConnectionRecorder::run(HttpRequest(server.url("/me")));
    EXPECT_EQ(again->body, "v1") << "answered from the cache";
    // The cached copy lacks Set-Cookie and Authentication-Info but keeps the other headers such as
    // X-Kind.
    EXPECT_FALSE(again->response->headers().has("Set-Cookie"));
    EXPECT_FALSE(again->response->headers().has("Authentication-Info"));
    EXPECT_EQ(again->response->header("X-Kind"), "profile");
    auto names = FileManager::contentsOfDirectory(cacheDir.path());
    ASSERT_TRUE(names);
    int entries = 0;
    for (const auto& name : *names) {
        // Only files the cache recognizes as entries are read, and exactly one must exist; each is
        // searched as raw text for the secret values.
        if (!UrlCache::isEntryFileName(name)) continue;
        ++entries;
        const std::string text = FileManager::readFile(cacheDir.file(name))->toString();
        for (const char* secret : {"Set-Cookie", "s3cr3t-session", "t0ken", "n0nce"})
            EXPECT_EQ(text.find(secret), std::string::npos) << secret;
    }
    EXPECT_EQ(entries, 1);
    EXPECT_FALSE(CookieStorage::shared().cookiesForUrl(server.url("/me")).empty())
        << "the cookies were kept where they belong";
}

TEST(UrlCache, DiskEntriesSurviveAndFollowTheFolder) {
    pftest::TempDir a("pfcache-a"), b("pfcache-b");
    HttpRequest req("https://h.example/item?id=1");
    CachedResponse entry{HttpResponse(200, HttpHeaders{{"Cache-Control", "max-age=600"}}, req.url()),
                         Data::fromString(std::string(3000, 'z')), Clock::current().now()};
    {
        // The scope destroys this cache before reopening, so the lookup below can only be answered
        // from the files on disk.
        UrlCache cache(1 << 20, 1 << 22, a.path());
        EXPECT_TRUE(cache.storeCachedResponse(entry, req));
        // Usage exceeds the 3000-byte body because the file also holds the response and its
        // headers.
        EXPECT_GT(cache.currentDiskUsage(), 3000);
    }
    UrlCache reopened(1 << 20, 1 << 22, a.path());
    auto found = reopened.cachedResponseForRequest(req);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->data, entry.data);
    EXPECT_TRUE(found->isFresh(Clock::current().now()));
    EXPECT_EQ(found->response.header("Cache-Control"), "max-age=600");

    reopened.setDiskPath(b.path());  // another account's cache
    // Folder b shows nothing, and switching back to a finds the entry again: entries live in the
    // folder, not in the cache object.
    EXPECT_FALSE(reopened.cachedResponseForRequest(req));
    EXPECT_EQ(reopened.currentDiskUsage(), 0);
    reopened.setDiskPath(a.path());
    EXPECT_TRUE(reopened.cachedResponseForRequest(req));
    reopened.removeAllCachedResponses();
    EXPECT_EQ(reopened.currentDiskUsage(), 0);
    EXPECT_EQ(reopened.currentMemoryUsage(), 0);
    EXPECT_FALSE(reopened.cachedResponseForRequest(req));

    HttpRequest post(req.url());
    post.setMethod("POST");
    // A POST is never stored, even with a cacheable response.
    EXPECT_FALSE(reopened.storeCachedResponse(entry, post));
}

TEST(UrlCache, ADamagedEntrySizesNothingFromItsOwnText) {
    pftest::TempDir dir("pfcache-damaged");
    HttpRequest req("https://h.example/item?id=2");
    const std::string body(3000, 'z');
    {
        // Memory 0 makes every reopened cache read the entry from disk.
        UrlCache cache(0, 1 << 22, dir.path());
        ASSERT_TRUE(
            cache.storeCachedResponse({HttpResponse(200, HttpHeaders{{"Cache-Control", "max-age=600"}}, req.url()),
                                       Data::fromString(body), Clock::current().now()},
                                      req));
    }
    auto names = FileManager::contentsOfDirectory(dir.path());
    ASSERT_TRUE(names);
    std::string entryPath;
    for (const auto& n : *names)
        if (n.size() == 32) entryPath = dir.path() + "/" + n;
    ASSERT_FALSE(entryPath.empty());
    const std::string good = FileManager::readFile(entryPath)->toString();
    // Replaces the first occurrence of from; a missing string fails the check and returns the
    // untouched text. The cases rely on the body length and the header count each standing on a
    // line of their own, as the searched strings show.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"a body length far past the file", replaced("\n3000\n", "\n999999999999999\n")},
        {"a negative body length", replaced("\n3000\n", "\n-1\n")},
        {"a body length short of the file", replaced("\n3000\n", "\n10\n")},
        {"a header count far past the file", replaced("\n1\nCache-Control", "\n4000000000\nCache-Control")},
        {"a body cut short", good.substr(0, good.size() - 100)},
    };
    // Each case overwrites the entry and opens a fresh cache, which must report no entry instead
    // of reading or sizing a body from the damaged numbers.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(FileManager::writeFile(entryPath, Data::fromString(c.text)));
        UrlCache reopened(0, 1 << 22, dir.path());
        EXPECT_FALSE(reopened.cachedResponseForRequest(req));
    }
    // Writing the good text back and finding the body shows the misses came from the edits alone.
    ASSERT_TRUE(FileManager::writeFile(entryPath, Data::fromString(good)));
    UrlCache reopened(0, 1 << 22, dir.path());
    auto found = reopened.cachedResponseForRequest(req);
    ASSERT_TRUE(found) << "the untouched entry still reads";
    EXPECT_EQ(found->data.toString(), body);
}

TEST(UrlCache, DiskCapacityDropsTheLeastRecentlyUsed) {
    pftest::TempDir dir;
    // 30 bodies of 4000 bytes come to 120000, past the 100000-byte disk limit, and with no lookups
    // between stores the least recently used entry is the earliest stored.
    UrlCache cache(0, 100000, dir.path());  // nothing in memory
    for (int i = 0; i < 30; ++i) {
        HttpRequest req("https://h.example/" + std::to_string(i));
        cache.storeCachedResponse({HttpResponse(200, HttpHeaders{{"ETag", "x"}}, req.url()),
                                   Data::fromString(std::string(4000, 'q')), Date(1.7e9)},
                                  req);
    }
    EXPECT_LE(cache.currentDiskUsage(), 100000);
    // Entry 0, the oldest, must be evicted, while entry 29, the newest, must stay.
    EXPECT_FALSE(cache.cachedResponseForRequest(HttpRequest("https://h.example/0")));
    EXPECT_TRUE(cache.cachedResponseForRequest(HttpRequest("https://h.example/29")));
}

}  // namespace
