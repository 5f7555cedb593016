#include <gtest/gtest.h>

#include "pf/net/HttpConnection.h"
#include "NetFixture.h"
#include "pf/foundation/FileManager.h"
#include "pf/net/UrlCache.h"
#include "support/base/TempDir.h"

using namespace pf;
using pftest::ConnectionRecorder;
using pftest::ScriptedResponse;

namespace {

using UrlCacheFlowTest = pftest::NetTest;

// Answers with a body naming how many requests the path has seen.
pftest::TestHttpServer::Handler counting(pftest::HeaderList headers) {
    auto count = std::make_shared<int>(0);
    return [count, headers](const pftest::RecordedRequest&) {
        return ScriptedResponse{.headers = headers, .body = "v" + std::to_string(++*count)};
    };
}

std::string fetch(const HttpRequest& req) {
    auto rec = ConnectionRecorder::run(req);
    EXPECT_TRUE(rec->finished);
    return rec->body;
}

TEST_F(UrlCacheFlowTest, ServesCacheableGetUntilItGoesStale) {
    pftest::ManualClockFixture clock;
    server.respond("/fresh", counting({{"Cache-Control", "max-age=60"}}));
    const std::string url = server.url("/fresh?x=1");
    EXPECT_EQ(fetch(HttpRequest(url)), "v1");
    clock.advance(50);
    EXPECT_EQ(fetch(HttpRequest(url)), "v1");   // from the cache
    EXPECT_EQ(server.requestsTo("/fresh").size(), 1u);
    clock.advance(11);   // 61 s after it was fetched: being served from the cache did not renew it
    EXPECT_EQ(fetch(HttpRequest(url)), "v2");

    HttpRequest reload(url);
    reload.setCachePolicy(HttpCachePolicy::ReloadIgnoringLocalCacheData);
    EXPECT_EQ(fetch(reload), "v3");
    HttpRequest reloadAll(url);
    reloadAll.setCachePolicy(HttpCachePolicy::ReloadIgnoringLocalAndRemoteCacheData);
    EXPECT_EQ(fetch(reloadAll), "v4");
    EXPECT_EQ(server.requestsTo("/fresh").back().header("Cache-Control"), "no-cache");
    EXPECT_EQ(fetch(HttpRequest(url)), "v4");   // reloads still refresh the stored copy

    HttpRequest post(url);
    post.setMethod("POST");
    post.setBody(Data::fromString("change"));
    EXPECT_EQ(fetch(post), "v5");   // a state change always reaches the server
    EXPECT_EQ(fetch(HttpRequest(url)), "v6");   // ... and dropped the stored copy
    EXPECT_EQ(server.requestsTo("/fresh").size(), 6u);
}

TEST_F(UrlCacheFlowTest, NotStoredWhenTheServerSaysSo) {
    server.respond("/nostore", counting({{"Cache-Control", "no-store, max-age=60"}}));
    server.respond("/plain", counting({}));
    for (const char* path : {"/nostore", "/plain"}) {
        EXPECT_EQ(fetch(HttpRequest(server.url(path))), "v1") << path;
        EXPECT_EQ(fetch(HttpRequest(server.url(path))), "v2") << path;
    }
}

TEST_F(UrlCacheFlowTest, RevalidatesWithETag) {
    auto count = std::make_shared<int>(0);
    server.respond("/tagged", [count](const pftest::RecordedRequest& r) {
        ++*count;
        if (r.header("If-None-Match") == "\"t1\"")
            return ScriptedResponse{.status = 304, .headers = {{"ETag", "\"t1\""}, {"X-Round", std::to_string(*count)}}};
        return ScriptedResponse{.headers = {{"ETag", "\"t1\""}, {"Cache-Control", "no-cache"}}, .body = "tagged body"};
    });
    auto first = ConnectionRecorder::run(HttpRequest(server.url("/tagged")));
    auto second = ConnectionRecorder::run(HttpRequest(server.url("/tagged")));
    ASSERT_TRUE(second->finished);
    EXPECT_EQ(second->response->statusCode(), 200);
    EXPECT_EQ(second->body, "tagged body");
    EXPECT_EQ(second->response->header("X-Round"), "2");
    EXPECT_EQ(*count, 2);
}

TEST(UrlCache, DiskEntriesSurviveAndFollowTheFolder) {
    pftest::TempDir a("pfcache-a"), b("pfcache-b");
    HttpRequest req("https://h.example/item?id=1");
    CachedResponse entry{HttpResponse(200, HttpHeaders{{"Cache-Control", "max-age=600"}}, req.url()),
                         Data::fromString(std::string(3000, 'z')), Clock::current().now()};
    {
        UrlCache cache(1 << 20, 1 << 22, a.path());
        EXPECT_TRUE(cache.storeCachedResponse(entry, req));
        EXPECT_GT(cache.currentDiskUsage(), 3000);
    }
    UrlCache reopened(1 << 20, 1 << 22, a.path());
    auto found = reopened.cachedResponseForRequest(req);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->data, entry.data);
    EXPECT_TRUE(found->isFresh(Clock::current().now()));
    EXPECT_EQ(found->response.header("Cache-Control"), "max-age=600");

    reopened.setDiskPath(b.path());   // another account's cache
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
    EXPECT_FALSE(reopened.storeCachedResponse(entry, post));
}

TEST(UrlCache, ADamagedEntrySizesNothingFromItsOwnText) {
    pftest::TempDir dir("pfcache-damaged");
    HttpRequest req("https://h.example/item?id=2");
    const std::string body(3000, 'z');
    {
        UrlCache cache(0, 1 << 22, dir.path());
        ASSERT_TRUE(cache.storeCachedResponse({HttpResponse(200, HttpHeaders{{"Cache-Control", "max-age=600"}}, req.url()),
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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(FileManager::writeFile(entryPath, Data::fromString(c.text)));
        UrlCache reopened(0, 1 << 22, dir.path());
        EXPECT_FALSE(reopened.cachedResponseForRequest(req));
    }
    ASSERT_TRUE(FileManager::writeFile(entryPath, Data::fromString(good)));
    UrlCache reopened(0, 1 << 22, dir.path());
    auto found = reopened.cachedResponseForRequest(req);
    ASSERT_TRUE(found) << "the untouched entry still reads";
    EXPECT_EQ(found->data.toString(), body);
}

TEST(UrlCache, DiskCapacityDropsTheLeastRecentlyUsed) {
    pftest::TempDir dir;
    UrlCache cache(0, 100000, dir.path());   // nothing in memory
    for (int i = 0; i < 30; ++i) {
        HttpRequest req("https://h.example/" + std::to_string(i));
        cache.storeCachedResponse({HttpResponse(200, HttpHeaders{{"ETag", "x"}}, req.url()),
                                   Data::fromString(std::string(4000, 'q')), Date(1.7e9)},
                                  req);
    }
    EXPECT_LE(cache.currentDiskUsage(), 100000);
    EXPECT_FALSE(cache.cachedResponseForRequest(HttpRequest("https://h.example/0")));
    EXPECT_TRUE(cache.cachedResponseForRequest(HttpRequest("https://h.example/29")));
}

}  // namespace
