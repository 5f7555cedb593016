// Keeps the image cache and the per-account folders of the URL cache in bounds. Three jobs: the
// manual cleaning of the settings screen (both caches emptied at once), the background cleaning
// when the application leaves the foreground (only old entries, only above a size), and the
// removal of a deleted account's folders. Nothing is deleted on the caller's thread: folders are
// renamed into a trash folder, which a low-priority thread empties.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "pf/foundation/Object.h"

namespace pf {
class DispatchQueue;
}

class JovaCacheManager : public pf::Object {
public:
    // Made on first use; released when its last cleaning ends, so the next one lists the cache
    // folders afresh.
    static pf::Ref<JovaCacheManager> sharedInstance();

    static std::string imageCachePath();    // "ImageCache" in the Library caches folder
    static std::string urlCacheRootPath();  // the URL cache's default folder: one folder per account
    static std::string cacheInfoFileName() { return "cacheInfo.plist"; }

    static int64_t getCacheSize();  // URL cache disk usage plus the image cache, bytes
    static std::string getCacheSizeWithAutoUnit();
    static std::string sizeTextWithBytes(int64_t bytes);

    // The settings screen passes 0 and true.
    void removeCacheAndDoCleanAfterDelay(double delay, bool isShowStatusTips);
    // Empties the trash after the delay on the current run loop (start-up: 10 s, no tip).
    void startCleanCacheAfterDelay(double delay, bool isShowStatusTips);
    // Synchronous, on the caller's thread. `queen` is the URL cache's disk queue for the index
    // rewrites (nullptr: rewrite here).
    void startCleanWhenCacheSizeMoreThan(float megabytes, int32_t minutes, pf::DispatchQueue* queen);
    bool removeUserAccountsRelatedPath(const std::string& userId);
    bool removeItemAtPath(const std::string& path, bool startImmediately);

    void startCleanCache();
    void doCleanTemCachePath();
    void didClearedCache();
    void safeMakeSureTmpPath();
    static std::string getRandomPathName();

    const std::vector<std::string>& cachePathArray() const { return cachePathArray_; }
    const std::string& temCachePath() const { return temCachePath_; }
    bool isCleanning() const { return isCleanning_.load(); }
    bool isBackgroundCleanning() const { return isBackgroundCleanning_.load(); }
    int32_t taskCount() const { return taskCount_.load(); }
    float totalSize() const { return totalSize_; }

    // Replaces the progress tip (JovaCacheStatusBar by default): called with the percent still
    // to clean (100 at the start, 0 when there is nothing to clean).
    static void setStatusTipStarter(std::function<void(double stillPercent)> starter);
    static std::function<void(double stillPercent)> statusTipStarter();
    // The image cache's own disk cleaning, when one is installed.
    static void setImageCacheCleaner(std::function<void()> cleaner);
    static std::function<void()> imageCacheCleaner();
    static bool hasImageCacheCleaner();
    // Runs once the trash thread has emptied the trash (tests wait for it).
    static void setTrashEmptiedHandler(std::function<void()> handler);
    static std::function<void()> trashEmptiedHandler();

    JovaCacheManager();
    ~JovaCacheManager() override;

private:
    void startStatusTip();
    std::string moveIntoTrash(const std::string& path);
    void cleanImageCacheFolder(const std::string& folder, double now, int32_t minutes);
    void cleanUrlCacheFolder(const std::string& folder, double now, int32_t minutes, pf::DispatchQueue* queen);

    std::vector<std::string> cachePathArray_;
    std::string temCachePath_;
    std::atomic<bool> isCleanning_{false};
    std::atomic<bool> isShowStatusTips_{false};
    std::atomic<bool> isBackgroundCleanning_{false};
    std::atomic<int32_t> taskCount_{0};
    float totalSize_ = 0;
    std::mutex trashLock_;  // one mover into the trash at a time (fresh names)
};
