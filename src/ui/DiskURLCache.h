// The on-disk URL cache of the application, with one folder per signed-in account: its data
// source names the folder ("anonymous" when nobody is signed in), and reload() moves the cache
// there whenever the account changes. All its disk work runs on one serial queue. Each folder
// holds the index "cacheInfo.plist": "accesses" maps an entry's file name to the date it was
// last written or read, "sizes" to its size; the background cleaning ages entries out by it.
// The index is rewritten atomically on the queue, read afresh for every change, so a cleaner
// that rewrites it on the same queue never loses to an older copy.
//
//   auto cache = pf::make<DiskURLCache>(10'485'760, 209'715'200, DiskURLCache::defaultCachePath());
//   cache->setDataSource(appDelegate);
//   cache->reload();
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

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
    static constexpr const char* kIndexFileName = "cacheInfo.plist";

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
    // Runs what the queue holds so far (tests read the index after it).
    void waitForIndex();

protected:
    void diskEntryStored(const std::string& folder, const std::string& name, int64_t size) override;
    void diskEntryUsed(const std::string& folder, const std::string& name) override;
    void diskEntryRemoved(const std::string& folder, const std::string& name) override;

private:
    struct Change {
        std::string name;
        std::optional<int64_t> size;  // stored: the new size
        bool removed = false;
    };
    void record(const std::string& folder, Change change);
    void writeIndexes();

    std::weak_ptr<DiskURLCacheDataSource> dataSource_;
    pf::Ref<pf::DispatchQueue> queue_;
    std::mutex pendingLock_;
    std::map<std::string, std::vector<Change>> pending_;  // by folder
    bool writeScheduled_ = false;
};
