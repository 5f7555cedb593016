// The cookie jar and the URL cache killed at random moments while they store: their files always
// load, and every store that returned is there after the kill.
#include <gtest/gtest.h>

#include <string>

#include "pf/foundation/FileManager.h"
#include "pf/net/CookieStorage.h"
#include "pf/net/HttpHeaders.h"
#include "pf/net/UrlCache.h"
#include "pf/runtime/Clock.h"
#include "support/base/KillLoop.h"
#include "support/base/TempDir.h"

using namespace pf;

namespace {
// Fails for each file in the folder whose name contains "damaged"; the ASSERT returns only from
// this helper when the folder can't be listed.
void expectNothingSetAside(const std::string& folder) {
    auto files = FileManager::contentsOfDirectory(folder);
    ASSERT_TRUE(files);
    for (const auto& name : *files) EXPECT_EQ(name.find("damaged"), std::string::npos) << name;
}
}  // namespace

TEST(StoreKill, CookieJarKeepsEveryReturnedCookie) {
    pftest::TempDir dir{"cookiekill"};
    const std::string file = dir.file("Cookies.txt");
    const std::string url = "https://k5.example.com/";

    // The first callback writes entry i and returns whether the write counted as stored; the
    // second gets last and checks what a freshly loaded copy of the file holds.
    pftest::killLoop(
        [&](int64_t i) {
            // Static, so the jar is built on the first call and every later write in the same
            // process goes through that one jar.
            static CookieStorage jar(file);
            HttpHeaders headers;
            // i % 25 spreads the writes over 25 slots, c0 to c24, each holding the newest i
            // written to it, while "last" always takes i itself.
            headers.add("Set-Cookie", "c" + std::to_string(i % 25) + "=" + std::to_string(i) + "; Max-Age=86400");
            headers.add("Set-Cookie", "last=" + std::to_string(i) + "; Max-Age=86400");
            jar.setCookiesFromHeaders(headers, url);
            return true;
        },
        [&](int64_t last) {
            CookieStorage jar(file);
            // The jar has already loaded the file before this return, so even a negative last
            // still requires the file to load.
            if (last < 0) return;
            std::string header = jar.cookieHeaderForUrl(url);
            // "last" holds the newest returned write or a newer one; each slot the newest of its own.
            auto valueOf = [&](const std::string& name) -> int64_t {
                size_t at = header.find(name + "=");
                // A match counts only at the start or after a space, so a name that merely ends a
                // longer one is not taken; stoll stops at the ';' after the value, and a missing
                // cookie gives -1, below every bound checked.
                if (at == std::string::npos || (at > 0 && header[at - 1] != ' ')) return -1;
                return std::stoll(header.substr(at + name.size() + 1));
            };
            EXPECT_GE(valueOf("last"), last) << header;
            // Each of the last 25 writes is the newest for its slot: with last 30 the loop checks
            // i from 6 to 30, and slot 5 must hold at least 30.
            for (int64_t i = std::max<int64_t>(0, last - 24); i <= last; ++i)
                EXPECT_GE(valueOf("c" + std::to_string(i % 25)), i) << header;
        },
        {.rounds = 30});
    expectNothingSetAside(dir.path());
}

TEST(StoreKill, UrlCacheKeepsEveryReturnedEntry) {
    pftest::TempDir dir{"cachekill"};
    auto entry = [](int64_t i) {
        HttpRequest request("https://k5.example.com/item?id=" + std::to_string(i));
        CachedResponse cached{HttpResponse(200, HttpHeaders{{"Cache-Control", "max-age=86400"}}, request.url()),
                              Data::fromString("body " + std::to_string(i) + std::string(500, 'x')),
                              Clock::current().now()};
        return std::make_pair(request, cached);
    };

    pftest::killLoop(
        [&](int64_t i) {
            // Memory 0 and a disk of 1 << 30 bytes: the reopened cache can find entries only on
            // disk, and the store's boolean is what tells the loop whether entry i was written.
            static UrlCache cache(0, int64_t(1) << 30, dir.path());
            auto [request, cached] = entry(i);
            return cache.storeCachedResponse(cached, request);
        },
        [&](int64_t last) {
            UrlCache cache(0, int64_t(1) << 30, dir.path());
            for (int64_t i = 0; i <= last; ++i) {
                auto [request, cached] = entry(i);
                auto found = cache.cachedResponseForRequest(request);
                ASSERT_TRUE(found) << i;
                // Only the body is compared, since each call of entry stamps the current time.
                EXPECT_EQ(found->data, cached.data) << i;
            }
        },
        {.rounds = 30});
}
