// The holder of the process-wide URL cache: the application installs its disk cache once at
// start (in a folder named by the current user); the cache cleaner asks its disk usage and
// clears it.
#pragma once

#include <cstdint>
#include <mutex>

#include "pf/foundation/Object.h"
#include "pf/net/UrlCache.h"

class ZVHTTPCacheManager : public pf::Object {
public:
    static ZVHTTPCacheManager& sharedInstance();

    // Makes `cache` the shared URL cache of every connection. Once only: a second installation
    // is a programming error, refused (false) and told on the console.
    bool setSharedURLCache(pf::Ref<pf::UrlCache> cache);

    int64_t currentDiskUsage() const;  // 0 before a cache is installed
    int64_t diskCapacity() const;
    void clear();  // removes every cached response

    pf::Ref<pf::UrlCache> cache() const;

private:
    mutable std::mutex lock_;
    pf::Ref<pf::UrlCache> cache_;
};
