// The process-wide cache of HTTP responses: recent ones in memory, more in a folder on disk (one
// file per URL, named by a hash of it, written atomically). HttpConnection asks it before going
// to the server and stores what the server allows to be kept (Cache-Control, Expires, validators).
// Requests that may change state (anything but GET and HEAD) are never answered from it.
// Re-pointing the folder switches to another account's cache. Thread-safe.
//
// No entry is larger than maximumEntrySize() (a twentieth of the disk capacity, or of the memory
// capacity when that is larger or there is no folder): a connection stops copying a body for the
// cache once it passes that size, and only for a request whose storage policy allows it. Stored
// entries never hold the headers that carry credentials (Set-Cookie and its kin): the cookies of
// a reply go to the cookie store, never into the cache's files.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Data.h"
#include "pf/foundation/Date.h"
#include "pf/foundation/Object.h"
#include "pf/net/HttpRequest.h"
#include "pf/net/HttpResponse.h"

namespace pf {

struct CachedResponse {
    HttpResponse response;
    Data data;
    Date storedAt;  // when it was received, or last confirmed by the server

    // Still usable without asking the server at `now`.
    bool isFresh(Date now) const;
    // Carries an ETag or Last-Modified to ask the server whether it changed.
    bool canRevalidate() const;
};

class UrlCache : public Object {
public:
    static constexpr int64_t kDefaultMemoryCapacity = 10 * 1024 * 1024;
    static constexpr int64_t kDefaultDiskCapacity = 200 * 1024 * 1024;

    // The cache every connection uses; made on first use in Library/Caches/URLCache of the
    // application home with the default capacities.
    static Ref<UrlCache> shared();
    // Puts another in place (null: the default, made again on first use); answers the one it
    // replaced, null when none was made yet. The program's start installs its own; tests replace
    // it through pf::PlatformServices.
    static Ref<UrlCache> setShared(Ref<UrlCache> cache);

    UrlCache(int64_t memoryCapacity, int64_t diskCapacity, std::string diskPath);
    ~UrlCache() override;

    // The stored answer for the request, fresh or not; nullopt when none is stored or when the
    // request's method or cache policy does not allow answering it from the cache.
    std::optional<CachedResponse> cachedResponseForRequest(const HttpRequest& request);
    // Keeps the answer when the request and the response allow it and it is no larger than
    // maximumEntrySize(), without its credential headers; returns whether it did.
    bool storeCachedResponse(const CachedResponse& cached, const HttpRequest& request);
    void removeCachedResponseForUrl(const std::string& url);
    void removeAllCachedResponses();

    // Whether a response to this request may be kept at all (its size aside).
    static bool isStorable(const HttpRequest& request, const HttpResponse& response);
    // The largest body an entry may hold; a body past it is not worth copying.
    int64_t maximumEntrySize() const;
    // Whether a response header field carries a credential and so is never stored.
    static bool isCredentialHeader(std::string_view name);

    int64_t memoryCapacity() const;
    int64_t diskCapacity() const;
    void setMemoryCapacity(int64_t bytes);
    void setDiskCapacity(int64_t bytes);
    int64_t currentMemoryUsage() const;
    int64_t currentDiskUsage() const;
    std::string diskPath() const;
    // Uses another folder from now on (created when missing); memory entries are dropped.
    void setDiskPath(std::string path);

    // Whether a file name is one of the cache's entries (a digest of a URL): other files in the
    // folder are left alone.
    static bool isEntryFileName(const std::string& name);

protected:
    // Told when a disk entry of `folder` was written (with its size), read, or removed. Called
    // with the cache's lock held: hand the work on, never call the cache back.
    virtual void diskEntryStored(const std::string& folder, const std::string& name, int64_t size) {}
    virtual void diskEntryUsed(const std::string& folder, const std::string& name) {}
    virtual void diskEntryRemoved(const std::string& folder, const std::string& name) {}

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
