/*
 * Checks that DiskURLCache takes its folder from its data source on each reload and falls back to
 * its default path when the source gives none. It also checks that the cache hands its disk queue
 * to its delegate as soon as the delegate is set. The last step calls reload from inside that
 * queue.
 */
#include <gtest/gtest.h>

#include "pf/foundation/FileManager.h"
#include "support/base/TempDir.h"
#include "ui/DiskURLCache.h"

namespace {
// One object serves as both data source and delegate: folder is what the next reload asks for, and
// queue records what the cache reported.
struct CacheSource : DiskURLCacheDataSource, DiskURLCacheDelegate {
    std::optional<std::string> folder;
    pf::Ref<pf::DispatchQueue> queue;
    std::optional<std::string> pathForCacheStorage(DiskURLCache&) override { return folder; }
    void didCreateDiskCacheQueue(DiskURLCache&, const pf::Ref<pf::DispatchQueue>& q) override { queue = q; }
};
}  // namespace

TEST(DiskURLCache, FollowsTheAccountFolder) {
    pftest::TempDir dir("urlcache");
    // The sizes are 1 MiB and 4 MiB. The cache starts on the default path, which the nullopt step
    // below expects to come back to.
    auto cache = pf::make<DiskURLCache>(1 << 20, 1 << 22, DiskURLCache::defaultCachePath());
    auto source = std::make_shared<CacheSource>();
    cache->setDataSource(source);
    cache->setDelegate(source.get());
    // The queue is reported when the delegate is set, before any reload.
    EXPECT_EQ(source->queue, cache->diskQueue());

    source->folder = dir.file("u42");
    cache->reload();
    EXPECT_EQ(cache->diskCachePath(), dir.file("u42"));
    // A reload creates the source's folder on disk when it isn't there.
    EXPECT_TRUE(pf::FileManager::isDirectory(dir.file("u42")));

    source->folder = std::nullopt;
    cache->reload();
    EXPECT_EQ(cache->diskCachePath(), DiskURLCache::defaultCachePath());

    // On the disk queue itself reload runs directly instead of waiting for itself.
    source->folder = dir.file("anonymous");
    // A sync call that reaches the queue it runs on must not wait on itself, or the test would
    // hang here.
    cache->diskQueue()->sync([&] { cache->reload(); });
    EXPECT_EQ(cache->diskCachePath(), dir.file("anonymous"));
}
