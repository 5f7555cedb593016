// The on-disk URL cache of the application, with one folder per signed-in account: its data
// source names the folder ("anonymous" when nobody is signed in), and reload() moves the cache
// there whenever the account changes. All its disk work runs on one serial queue.
//
//   auto cache = pf::make<DiskURLCache>(10'485'760, 209'715'200, DiskURLCache::defaultCachePath());
//   cache->setDataSource(appDelegate);
//   cache->reload();
#pragma once

#include <optional>
#include <string>

#include "pf/net/UrlCache.h"
#include "pf/runtime/DispatchQueue.h"

class DiskURLCache;

class DiskURLCacheDataSource {
public:
    virtual ~DiskURLCacheDataSource() = default;
    // The folder to use, or nothing for the default folder.
    virtual std::optional<std::string> pathForCacheStorage(DiskURLCache& cache) = 0;
};

class DiskURLCacheDelegate {
public:
    virtual ~DiskURLCacheDelegate() = default;
    // Hands over the serial disk queue (for background cleaning); optional.
    virtual void didCreateDiskCacheQueue(DiskURLCache& cache, const pf::Ref<pf::DispatchQueue>& queue) {}
};

class DiskURLCache : public pf::UrlCache {
public:
    static std::string defaultCachePath();

    DiskURLCache(int64_t memoryCapacity, int64_t diskCapacity, std::string diskPath);

    // Not retained.
    void setDataSource(std::weak_ptr<DiskURLCacheDataSource> dataSource) { dataSource_ = std::move(dataSource); }
    std::shared_ptr<DiskURLCacheDataSource> dataSource() const { return dataSource_.lock(); }
    // Not kept: the delegate receives the disk queue at once.
    void setDelegate(DiskURLCacheDelegate* delegate);
    // Synchronously on the disk queue: follows the data source's folder; a new folder drops the
    // loaded index and is created when missing.
    void reload();

    std::string diskCachePath() const { return diskPath(); }
    const pf::Ref<pf::DispatchQueue>& diskQueue() const { return queue_; }

private:
    std::weak_ptr<DiskURLCacheDataSource> dataSource_;
    pf::Ref<pf::DispatchQueue> queue_;
};
