/*
 * Holds the one URL cache that every connection shares, installed once and guarded by a mutex.
 * Later calls read it through cache(), which copies the reference under the lock. The size queries
 * and clear then run without the lock, and before installation they give 0 or do nothing.
 */
#include "ZVKits/ZVHTTPEngine/ZVHTTPCacheManager.h"

#include "ZVKits/ZVFoundation/ZVConsole.h"

ZVHTTPCacheManager& ZVHTTPCacheManager::sharedInstance() {
    // The instance is allocated once on first use and never deleted, so it stays reachable for the
    // whole life of the process.
    static ZVHTTPCacheManager* shared = new ZVHTTPCacheManager();
    return *shared;
}

bool ZVHTTPCacheManager::setSharedURLCache(pf::Ref<pf::UrlCache> cache) {
    std::lock_guard lock(lock_);
    // A null cache is refused just like a second one, so cache_ only ever goes from empty to set.
    if (cache_ || !cache) {
        ZVConsole::write("!!! ZVHTTPCacheManager: the shared URL cache can be set only once");
        return false;
    }
    cache_ = cache;
    // The platform's shared cache is set while the lock is held, so two racing installers cannot
    // both reach this line.
    pf::UrlCache::setShared(std::move(cache));
    return true;
}

int64_t ZVHTTPCacheManager::currentDiskUsage() const {
    auto c = cache();
    return c ? c->currentDiskUsage() : 0;
}

int64_t ZVHTTPCacheManager::diskCapacity() const {
    auto c = cache();
    return c ? c->diskCapacity() : 0;
}

void ZVHTTPCacheManager::clear() {
    if (auto c = cache()) c->removeAllCachedResponses();
}

pf::Ref<pf::UrlCache> ZVHTTPCacheManager::cache() const {
    std::lock_guard lock(lock_);
    return cache_;
}
