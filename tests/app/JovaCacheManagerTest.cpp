/*
 * Tests the cache manager: its size text, a background cleaning that runs only above a megabyte
 * threshold, a manual cleaning that moves cache contents into a trash folder emptied later,
 * removal of per-account folders, and a trash that cannot be fully emptied. Images age out by
 * their modification time. URL-cache entries age out by the access dates in their folder's index.
 * Test files are sparse, so hundreds of megabytes cost no disk space, and their dates are set
 * relative to the fixture's manual clock. The fixed tests count folder entries, so each one
 * empties the shared cache folders before and after it runs.
 */
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "app/JovaCacheManager.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/PropertyList.h"
#include "ui/DiskURLCache.h"
#include "support/base/Installed.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

// One megabyte in bytes: the threshold argument 100 and the size text are measured in these units,
// so 100 * kMB is exactly the 100 MB threshold.
constexpr int64_t kMB = 1024 * 1024;

// A sparse file: counts its full size without taking the disk space.
void makeFile(const std::string& path, int64_t size, double mtime) {
    // The parent folder is created first because open with O_CREAT does not create missing
    // folders; every caller passes a path with a folder part.
    pf::FileManager::createDirectory(path.substr(0, path.find_last_of('/')));
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // ASSERT_* inside a void helper returns only from the helper, so a failed open or truncate is
    // reported but the calling test goes on.
    ASSERT_GE(fd, 0);
    // ftruncate extends the empty file to the requested size without writing data, which is what
    // makes the file sparse.
    ASSERT_EQ(::ftruncate(fd, size), 0);
    ::close(fd);
    // The date is set after the size because ftruncate stamps the file with the real time, not the
    // manual clock's, and image cleaning ages files by this date.
    pf::FileManager::setModificationDate(path, pf::Date(mtime));
}

std::vector<std::string> entries(const std::string& folder) {
    return pf::FileManager::contentsOfDirectory(folder).value_or(std::vector<std::string>{});
}

// The fixture runs on the manual clock, so file dates and the manager's idea of "now" agree to the
// second.
class JovaCacheManagerTest : public pftest::ManualClockTest {
protected:
    // The caches and their trash are the device's, which every test of the process shares: each
    // test here counts what lies in them, so it starts with none and leaves none.
    void SetUp() override { emptyCaches(); }
    void TearDown() override { emptyCaches(); }
    // Removes the whole image cache, the whole URL-cache root with every account's folder, and the
    // "cache" folder under the sandbox temp path.
    static void emptyCaches() {
        for (const std::string& folder : {JovaCacheManager::imageCachePath(), JovaCacheManager::urlCacheRootPath(),
                                          pf::joinPath(ZVSandbox::tmpPath(), "cache")})
            pf::FileManager::remove(folder);
    }

    // The image cache folder; each test puts its image files directly in it.
    std::string image = JovaCacheManager::imageCachePath();
    // The URL-cache folder of account "u1", one level below the URL-cache root.
    std::string account = pf::joinPath(JovaCacheManager::urlCacheRootPath(), "u1");
    // Seconds since 1970 on the manual clock, the same scale pf::Date takes in makeFile.
    double now() const { return clock.now().secondsSince1970; }
    // For example, minutesAgo(1440) is now() minus 86400 seconds, exactly the age limit the
    // cleaning tests pass.
    double minutesAgo(double m) const { return now() - m * 60.0; }
};

// Sizes of at least 1 GiB show as GB with two decimals; smaller sizes show as whole megabytes,
// rounded down. So 1073741823 bytes (1023.99 MB) shows as "1023MB", and 1048575 bytes shows as
// "0MB".
TEST(JovaCacheManagerSize, TextByUnit) {
    const struct {
        int64_t bytes;
        const char* text;
    } cases[] = {
        {1073741824LL, "1.00GB"}, {1073741823LL, "1023MB"}, {1048575LL, "0MB"}, {1048576LL, "1MB"}, {0, "0MB"},
    };
    // Streaming c.bytes labels a failing case with its input.
    for (const auto& c : cases) EXPECT_EQ(JovaCacheManager::sizeTextWithBytes(c.bytes), c.text) << c.bytes;
}

// First pass: 100 MB - 10 bytes + 10 bytes is exactly 100 MB, not above the threshold, so even the
// 2000-minute-old file stays. Second pass: makeFile truncates "big" to 1 MB more, giving 101 MB,
// so "old" is removed while the 10-minute-old "big" stays.
TEST_F(JovaCacheManagerTest, BackgroundCleaningOnlyAboveTheThreshold) {
    // 100 MB in whole megabytes stays; one more megabyte is above the threshold.
    for (int64_t extra : {int64_t(0), kMB}) {
        makeFile(image + "/big", 100 * kMB - 10 + extra, minutesAgo(10));
        makeFile(image + "/old", 10, minutesAgo(2000));
        auto manager = pf::make<JovaCacheManager>();
        // Threshold 100 MB, age limit 1440 minutes, and no URL-cache disk queue.
        manager->startCleanWhenCacheSizeMoreThan(100, 1440, nullptr);
        // Results are checked right after the call without waiting, so the cleaning is expected to
        // have finished by the time startCleanWhenCacheSizeMoreThan returns.
        EXPECT_EQ(pf::FileManager::exists(image + "/old"), extra == 0) << extra;
        EXPECT_TRUE(pf::FileManager::exists(image + "/big"));
        EXPECT_FALSE(manager->isBackgroundCleanning());
        EXPECT_EQ(manager->taskCount(), 0);
    }
}

// The 200 MB padding puts the caches above the threshold. The pairs test the boundary: 1441
// minutes is removed and exactly 1440 is kept. The URL entries' files are fresh, so only their
// index dates decide whether they go.
TEST_F(JovaCacheManagerTest, BackgroundCleaningAgesOutImagesAndUrlCacheEntries) {
    makeFile(image + "/padding", 200 * kMB, minutesAgo(0));
    makeFile(image + "/img1441", 1, minutesAgo(1441));
    makeFile(image + "/img1440", 1, minutesAgo(1440));
    makeFile(account + "/a1441", 1, minutesAgo(0));
    makeFile(account + "/a1440", 1, minutesAgo(0));
    // A file in the URL-cache root, named in the index as "../victim" with a very old date;
    // joining that name to the account folder would reach this file.
    std::string outside = pf::joinPath(JovaCacheManager::urlCacheRootPath(), "victim");
    makeFile(outside, 1, minutesAgo(0));
    pf::Dictionary accesses{{"a1441", pf::Value(pf::Date(minutesAgo(1441)))},
                            {"a1440", pf::Value(pf::Date(minutesAgo(1440)))},
                            {"../victim", pf::Value(pf::Date(minutesAgo(5000)))}};
    pf::Dictionary sizes{{"a1441", 1}, {"a1440", 1}, {"../victim", 1}};
    std::string index = account + "/cacheInfo.plist";
    // The index is written as an XML property list with the "accesses" and "sizes" dictionaries,
    // each keyed by entry file name.
    ASSERT_TRUE(pf::PropertyList::writeFile(pf::Value(pf::Dictionary{{"accesses", accesses}, {"sizes", sizes}}), index,
                                            pf::PropertyList::Format::Xml));

    auto manager = pf::make<JovaCacheManager>();
    manager->startCleanWhenCacheSizeMoreThan(100, 1440, nullptr);

    EXPECT_FALSE(pf::FileManager::exists(image + "/img1441"));
    EXPECT_TRUE(pf::FileManager::exists(image + "/img1440"));
    EXPECT_FALSE(pf::FileManager::exists(account + "/a1441"));
    EXPECT_TRUE(pf::FileManager::exists(account + "/a1440"));
    EXPECT_TRUE(pf::FileManager::exists(outside)) << "a name from the index never leaves its folder";
    // The cleaning rewrites the index: the removed entry leaves both dictionaries and the kept one
    // stays in both.
    auto rewritten = pf::PropertyList::readFile(index);
    ASSERT_TRUE(rewritten);
    for (const char* part : {"accesses", "sizes"}) {
        EXPECT_TRUE((*rewritten)[part]["a1441"].isNull()) << part;
        EXPECT_FALSE((*rewritten)[part]["a1440"].isNull()) << part;
    }
}

// Both caches hold 5 bytes, far below a megabyte, so the status tip starts straight at its end.
// The hooks record each tip and the moment the trash is emptied.
TEST_F(JovaCacheManagerTest, ManualCleaningEmptiesBothCachesAndTheTrash) {
    makeFile(image + "/i", 5, minutesAgo(0));
    makeFile(account + "/r", 5, minutesAgo(0));
    std::vector<double> tips;
    const pftest::Installed tipStarter(&JovaCacheManager::setStatusTipStarter, &JovaCacheManager::statusTipStarter,
                                       [&tips](double p) { tips.push_back(p); });
    std::atomic<bool> emptied{false};
    const pftest::Installed trashEmptied(&JovaCacheManager::setTrashEmptiedHandler,
                                         &JovaCacheManager::trashEmptiedHandler, [&emptied] { emptied = true; });

    auto manager = JovaCacheManager::sharedInstance();
    // With a zero delay the caches are emptied at once. The account folder itself stays, and the
    // trash holds two entries moved out of the caches until its emptying runs.
    manager->removeCacheAndDoCleanAfterDelay(0, true);
    EXPECT_TRUE(entries(image).empty());
    EXPECT_TRUE(entries(account).empty());
    EXPECT_TRUE(pf::FileManager::isDirectory(account));
    EXPECT_EQ(entries(manager->temCachePath()).size(), 2u);
    // An empty cache in whole megabytes: the tip goes straight to its end.
    EXPECT_EQ(tips, std::vector<double>{0.0});

    // Advancing the clock lets the delayed trash emptying fire; runUntil then waits for its
    // handler.
    clock.advance(0.01);
    ASSERT_TRUE(pftest::runUntil([&] { return emptied.load(); }));
    EXPECT_TRUE(entries(manager->temCachePath()).empty());
    EXPECT_FALSE(manager->isCleanning());
    // The shared manager lets itself go after its last cleaning, so asking again builds a new one.
    EXPECT_NE(JovaCacheManager::sharedInstance(), manager) << "released after its last cleaning";
}

// An empty id is refused. A real id removes both its URL-cache folder and its ShareDockData folder
// under the library path, and each successful removal empties the trash once.
TEST_F(JovaCacheManagerTest, AccountFoldersGoToTheTrash) {
    std::atomic<int> emptied{0};
    const pftest::Installed trashEmptied(&JovaCacheManager::setTrashEmptiedHandler,
                                         &JovaCacheManager::trashEmptiedHandler, [&emptied] { ++emptied; });
    auto manager = pf::make<JovaCacheManager>();
    EXPECT_FALSE(manager->removeUserAccountsRelatedPath(""));

    makeFile(account + "/r", 5, minutesAgo(0));
    std::string shareDock = pf::joinPath(ZVSandbox::libPath(), "ShareDockData/u1");
    makeFile(shareDock + "/x", 5, minutesAgo(0));
    EXPECT_TRUE(manager->removeUserAccountsRelatedPath("u1"));
    EXPECT_FALSE(pf::FileManager::exists(account));
    EXPECT_FALSE(pf::FileManager::exists(shareDock));
    ASSERT_TRUE(pftest::runUntil([&] { return emptied.load() == 1; }));
    EXPECT_TRUE(entries(manager->temCachePath()).empty());

    // An id without folders still empties the trash, without error.
    EXPECT_TRUE(manager->removeUserAccountsRelatedPath("nobody"));
    ASSERT_TRUE(pftest::runUntil([&] { return emptied.load() == 2; }));
}

// An id that is unsafe as a path is stored under ZVUserDefaults' encoded folder name. Removal must
// use that name in both the settings "Accounts" folder and the URL cache, never the raw "../u1".
TEST_F(JovaCacheManagerTest, AnUnsafeIdsFoldersGoByTheirEncodedName) {
    std::atomic<int> emptied{0};
    const pftest::Installed trashEmptied(&JovaCacheManager::setTrashEmptiedHandler,
                                         &JovaCacheManager::trashEmptiedHandler, [&emptied] { ++emptied; });
    const std::string odd = "../u1";
    const std::string folder = ZVUserDefaults::folderNameForUser(odd);
    // If the encoded name equaled the raw id, the test could not tell the two ways of finding the
    // folder apart.
    ASSERT_NE(folder, odd);
    std::string settings = pf::joinPath(pf::joinPath(ZVSandbox::appSupportPath(), "Accounts"), folder);
    std::string cache = pf::joinPath(JovaCacheManager::urlCacheRootPath(), folder);
    makeFile(settings + "/ud.db", 5, minutesAgo(0));
    makeFile(cache + "/r", 5, minutesAgo(0));
    makeFile(account + "/keep", 5, minutesAgo(0));
    auto manager = pf::make<JovaCacheManager>();
    EXPECT_TRUE(manager->removeUserAccountsRelatedPath(odd));
    EXPECT_FALSE(pf::FileManager::exists(settings));
    EXPECT_FALSE(pf::FileManager::exists(cache));
    EXPECT_TRUE(pf::FileManager::exists(account + "/keep")) << "the plain id's folder is another account's";
    ASSERT_TRUE(pftest::runUntil([&] { return emptied.load() == 1; }));
}

// cachePathArray lists only folders: the image cache and each account folder under the URL-cache
// root, so the plain file "notes.txt" is never treated as a cache to clean.
TEST_F(JovaCacheManagerTest, AFileInTheCacheRootSurvivesACleaning) {
    std::string stray = pf::joinPath(JovaCacheManager::urlCacheRootPath(), "notes.txt");
    makeFile(stray, 7, minutesAgo(0));
    makeFile(account + "/r", 5, minutesAgo(0));
    auto manager = pf::make<JovaCacheManager>();
    EXPECT_EQ(manager->cachePathArray(), (std::vector<std::string>{image, account}));
    manager->removeCacheAndDoCleanAfterDelay(-1, false);
    EXPECT_TRUE(pf::FileManager::isFile(stray));
    EXPECT_TRUE(pf::FileManager::isDirectory(account));
}

// A real DiskURLCache writes the index here. Storing "old", then advancing 60 s, storing "kept",
// and then advancing 1440 minutes leaves "old" 1441 minutes old and "kept" exactly 1440.
TEST_F(JovaCacheManagerTest, RealUrlCacheEntriesAgeOutByTheirIndex) {
    auto cache = pf::make<DiskURLCache>(1 << 20, 1 << 24, account);
    auto store = [&](const std::string& url) {
        pf::HttpRequest request(url);
        pf::HttpHeaders headers;
        headers.add("Cache-Control", "max-age=86400");
        pf::CachedResponse response{pf::HttpResponse(200, headers, url), pf::Data::fromString("body of " + url),
                                    clock.now()};
        ASSERT_TRUE(cache->storeCachedResponse(response, request));
    };
    // Written 1441 and 1440 minutes before the cleaning (the index dates each entry at its write).
    store("https://portal.example/old.json");
    // Waiting for the index write before moving the clock makes each entry's access date its own
    // write time.
    cache->waitForIndex();
    clock.advance(60.0);
    store("https://portal.example/kept.json");
    cache->waitForIndex();
    clock.advance(1440 * 60.0);
    // Entry files are named by the MD5 hex of their URL, as the index keys are.
    const std::string oldName = pf::Crypto::md5Hex("https://portal.example/old.json");
    const std::string keptName = pf::Crypto::md5Hex("https://portal.example/kept.json");
    auto index = pf::PropertyList::readFile(account + "/" + DiskURLCache::kIndexFileName);
    ASSERT_TRUE(index);
    EXPECT_FALSE((*index)["accesses"][oldName].isNull());
    // The index records each entry's size as its file's size on disk.
    EXPECT_EQ((*index)["sizes"][keptName].longLongValue(),
              int64_t(pf::FileManager::fileSize(account + "/" + keptName).value_or(0)));
    makeFile(image + "/padding", 200 * kMB, minutesAgo(0));

    auto manager = pf::make<JovaCacheManager>();
    // The cache's own disk queue is handed to the cleaning, which works on the same folder and
    // index as the live cache.
    manager->startCleanWhenCacheSizeMoreThan(100, 1440, cache->diskQueue().get());
    EXPECT_FALSE(pf::FileManager::exists(account + "/" + oldName));
    EXPECT_TRUE(pf::FileManager::exists(account + "/" + keptName));
    index = pf::PropertyList::readFile(account + "/" + DiskURLCache::kIndexFileName);
    ASSERT_TRUE(index);
    EXPECT_TRUE((*index)["accesses"][oldName].isNull());
    EXPECT_TRUE((*index)["sizes"][oldName].isNull());
    EXPECT_FALSE((*index)["accesses"][keptName].isNull());
    // The next start's cache finds only the kept entry.
    auto next = pf::make<DiskURLCache>(1 << 20, 1 << 24, account);
    EXPECT_FALSE(next->cachedResponseForRequest(pf::HttpRequest("https://portal.example/old.json")));
    EXPECT_TRUE(next->cachedResponseForRequest(pf::HttpRequest("https://portal.example/kept.json")));
    // The read recorded its use for a later index write; that write holds the cache until it runs.
    next->diskQueue()->sync([] {});
}

// A 0500 folder inside the trash cannot have its file deleted. Emptying must still end and call
// its handler instead of retrying forever.
TEST_F(JovaCacheManagerTest, TrashThatCannotBeEmptiedDoesNotSpinForever) {
    std::atomic<bool> emptied{false};
    const pftest::Installed trashEmptied(&JovaCacheManager::setTrashEmptiedHandler,
                                         &JovaCacheManager::trashEmptiedHandler, [&emptied] { emptied = true; });
    auto manager = pf::make<JovaCacheManager>();
    manager->safeMakeSureTmpPath();
    std::string locked = pf::joinPath(manager->temCachePath(), "locked");
    makeFile(locked + "/f", 1, minutesAgo(0));
    ::chmod(locked.c_str(), 0500);
    manager->startCleanCache();
    bool ended = pftest::runUntil([&] { return emptied.load(); });
    ::chmod(locked.c_str(), 0700);
    EXPECT_TRUE(ended);
    // Root ignores the folder's permissions and may delete the file, so its survival is checked
    // only for other users.
    if (::geteuid() != 0) {
        EXPECT_TRUE(pf::FileManager::exists(locked + "/f"));
    }
}

}  // namespace
