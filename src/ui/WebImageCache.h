// The image cache: decoded images in memory (least recently used first out, bounded by their
// decoded bytes, emptied on a memory warning) and the downloaded, processed bytes on disk in
// Caches "ImageCache" (written atomically, one file per URL). A key is the image URL's absolute
// string, effect parameters included.
//
//   cache->storeImage(image, pngBytes, key, /*toDisk*/ true);
//   if (auto hit = cache->imageFromKey(key)) ...                    // memory only, main thread
//   cache->queryDiskCacheForKey(key, self<Loader>(), userInfo);    // answers on the main thread
//
// A key asking for a composed picture ("k5_qr=name") is answered from the cached base image.
// Memory lookups and stores belong to the main thread; disk reads and writes run on the
// cache's own serial queue; cleanDisk may be called from any thread.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "pf/foundation/Data.h"
#include "pf/foundation/Value.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/Notification.h"

class WebImageCache;

class WebImageCacheDelegate {
public:
    virtual ~WebImageCacheDelegate() = default;
    virtual void imageCacheDidFindImage(WebImageCache& cache, const pf::Ref<pf::Image>& image, const std::string& key,
                                        const pf::Dictionary& userInfo) {}
    virtual void imageCacheDidNotFindImageForKey(WebImageCache& cache, const std::string& key,
                                                 const pf::Dictionary& userInfo) {}
};

class WebImageCache : public pf::Object {
public:
    // Decoded bytes: some four screens of the lists' pictures at double scale, so that a long browse
    // holds no more than half again what the program takes to start.
    static constexpr int64_t kDefaultMemoryCapacity = 12 * 1024 * 1024;
    static constexpr double kMaxDiskAge = 7 * 24 * 3600.0;
    static constexpr uint64_t kMaxDiskSize = 100 * 1024 * 1024;

    // Over Caches "ImageCache".
    static pf::Ref<WebImageCache> sharedImageCache();
    static std::string defaultDiskPath();

    WebImageCache(std::string diskPath, int64_t memoryCapacity = kDefaultMemoryCapacity);
    ~WebImageCache() override;

    void storeImage(const pf::Ref<pf::Image>& image, const pf::Data& data, const std::string& key, bool toDisk);
    // The memory cache only; a hit becomes the most recently used.
    pf::Ref<pf::Image> imageFromKey(const std::string& key);
    // Memory first (answered at once), then a composed picture from its cached base, then the
    // disk (answered on the main thread). A delegate gone by then hears nothing.
    void queryDiskCacheForKey(const std::string& key, std::weak_ptr<WebImageCacheDelegate> delegate,
                              const pf::Dictionary& userInfo);
    void removeImageForKey(const std::string& key);
    void clearMemory();
    void clearDisk();
    // Removes files older than a week, then the oldest until the folder is under half the
    // size limit when it is over it.
    void cleanDisk();
    void memoryWarning(const pf::Ref<pf::Notification>& notification);

    const std::string& diskPath() const { return diskPath_; }
    std::string cachePathForKey(const std::string& key) const;
    int64_t memoryCost() const;
    size_t memoryCount() const;
    int64_t memoryCapacity() const { return memoryCapacity_; }
    void setMemoryCapacity(int64_t bytes);
    // Waits until the disk work queued so far has run (tests, benchmarks).
    void waitForDisk();

    struct ComposedKey {
        std::string baseKey;
        std::string qrImageName;
        bool operator==(const ComposedKey&) const = default;
    };
    // Nothing for a key without "k5_qr=" or without a query.
    static std::optional<ComposedKey> composedKey(const std::string& key);
    static pf::Ref<pf::Image> imageWithQR(const pf::Ref<const pf::Image>& image, const std::string& qrImageName);
    // The image a disk entry holds, decoded within every picture's pixel limit (nothing for
    // damaged bytes or a picture past it).
    static pf::Ref<pf::Image> decodeStored(const pf::Data& data);

private:
    struct Entry {
        pf::Ref<pf::Image> image;
        int64_t cost = 0;
        std::list<std::string>::iterator position;
    };
    void insertLocked(const std::string& key, const pf::Ref<pf::Image>& image);
    void trimLocked();

    std::string diskPath_;
    int64_t memoryCapacity_;
    mutable std::mutex lock_;
    std::unordered_map<std::string, Entry> entries_;
    std::list<std::string> order_;  // most recently used first
    int64_t cost_ = 0;
    pf::Ref<pf::DispatchQueue> ioQueue_;
};
