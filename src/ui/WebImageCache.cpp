/*
 * Keeps decoded images in memory, bounded by their decoded bytes with the least recently used
 * evicted first, and keeps their encoded bytes on disk as one file per key digest. The memory side
 * is a map from key to entry plus a list of keys, most recent first; each entry holds its own list
 * position, so a hit or a removal reaches the node without a search, and cost_ sums every entry's
 * cost, all guarded by lock_. Disk writes, reads, removals and cleaning all go through one serial
 * queue, so they run in the order they were queued. queryDiskCacheForKey tries memory, then a
 * composed picture built from its base key, then the file read off the main thread, which is
 * answered on the main thread after the image enters memory.
 */
#include "ui/WebImageCache.h"

#include <algorithm>
#include <vector>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Application.h"
#include "ui/WebImageDownloader.h"

namespace {
// Four bytes per pixel; the width is widened to int64_t before multiplying so large sides do not
// overflow int, e.g. 100 x 50 pixels costs 20000.
int64_t costOf(const pf::Image& image) { return int64_t(image.pixelWidth()) * image.pixelHeight() * 4; }
}  // namespace

pf::Ref<WebImageCache> WebImageCache::sharedImageCache() {
    // A function-local static is initialised once, even with concurrent first calls, so the
    // memory-warning observer is registered only once.
    static pf::Ref<WebImageCache> shared = [] {
        auto cache = pf::make<WebImageCache>(defaultDiskPath());
        pf::NotificationCenter::defaultCenter().addObserver(cache, &WebImageCache::memoryWarning,
                                                            pf::ApplicationDidReceiveMemoryWarningNotification);
        return cache;
    }();
    return shared;
}

std::string WebImageCache::defaultDiskPath() { return pf::joinPath(ZVSandbox::libCachePath(), "ImageCache"); }

WebImageCache::WebImageCache(std::string diskPath, int64_t memoryCapacity)
    : diskPath_(std::move(diskPath)),
      memoryCapacity_(memoryCapacity),
      ioQueue_(pf::DispatchQueue::serial("ImageCache")) {}

WebImageCache::~WebImageCache() = default;

std::string WebImageCache::cachePathForKey(const std::string& key) const {
    // Keys are URLs from outside; only their digest becomes a file name.
    return pf::joinPath(diskPath_, pf::Crypto::md5Hex(key));
}

// A file of the folder is judged as the download it came from was: it may have been replaced.
pf::Ref<pf::Image> WebImageCache::decodeStored(const pf::Data& data) {
    return pf::Image::fromData(data, 1, nullptr, WebImageDownloader::kMaxPixels);
}

// ---- Memory -------------------------------------------------------------------------------------------

void WebImageCache::insertLocked(const std::string& key, const pf::Ref<pf::Image>& image) {
    // A replaced key first gives back its old cost and list node, so cost_, order_ and entries_
    // stay in step.
    if (auto it = entries_.find(key); it != entries_.end()) {
        cost_ -= it->second.cost;
        order_.erase(it->second.position);
        entries_.erase(it);
    }
    int64_t cost = costOf(*image);
    // The old entry is already gone, so an oversized image leaves the key absent: with the default
    // 12 MiB, a 2000 x 2000 picture costs 16,000,000 bytes, over 12,582,912, and is not kept.
    if (cost > memoryCapacity_) return;  // one picture may not empty the whole cache
    order_.push_front(key);
    // std::list iterators stay valid through other erasures and splices, so the stored position
    // stays usable for the entry's life.
    entries_[key] = Entry{image, cost, order_.begin()};
    cost_ += cost;
    trimLocked();
}

void WebImageCache::trimLocked() {
    // Eviction starts at the back, the least recently used; the newest entry never costs more than
    // the capacity, so it survives its own insert.
    while (cost_ > memoryCapacity_ && !order_.empty()) {
        auto it = entries_.find(order_.back());
        cost_ -= it->second.cost;
        entries_.erase(it);
        order_.pop_back();
    }
}

void WebImageCache::storeImage(const pf::Ref<pf::Image>& image, const pf::Data& data, const std::string& key,
                               bool toDisk) {
    // Nothing is stored for a null image or an empty key.
    if (!image || key.empty()) return;
    {
        std::lock_guard lock(lock_);
        insertLocked(key, image);
    }
    // The memory insert above happens even when nothing goes to disk.
    if (!toDisk || data.empty()) return;
    std::string folder = diskPath_, path = cachePathForKey(key);
    ioQueue_->async([folder, path, data] {
        // The folder is created before each write so that a missing folder does not make the write
        // fail.
        pf::FileManager::createDirectory(folder, true);
        if (!pf::FileManager::writeFile(path, data)) ZVLogWarning("image cache: cannot write %s", path.c_str());
    });
}

pf::Ref<pf::Image> WebImageCache::imageFromKey(const std::string& key) {
    std::lock_guard lock(lock_);
    auto it = entries_.find(key);
    if (it == entries_.end()) return nullptr;
    // splice moves the node to the front without invalidating the iterator kept in the entry.
    order_.splice(order_.begin(), order_, it->second.position);
    return it->second.image;
}

void WebImageCache::removeImageForKey(const std::string& key) {
    {
        std::lock_guard lock(lock_);
        if (auto it = entries_.find(key); it != entries_.end()) {
            cost_ -= it->second.cost;
            order_.erase(it->second.position);
            entries_.erase(it);
        }
    }
    // The file removal is queued even when memory held nothing; queued after any earlier write of
    // the same key, it runs after that write.
    std::string path = cachePathForKey(key);
    ioQueue_->async([path] {
        if (pf::FileManager::exists(path)) pf::FileManager::remove(path);
    });
}

// Only memory is emptied; the files on disk stay.
void WebImageCache::clearMemory() {
    std::lock_guard lock(lock_);
    entries_.clear();
    order_.clear();
    cost_ = 0;
}

void WebImageCache::memoryWarning(const pf::Ref<pf::Notification>&) { clearMemory(); }

int64_t WebImageCache::memoryCost() const {
    std::lock_guard lock(lock_);
    return cost_;
}

size_t WebImageCache::memoryCount() const {
    std::lock_guard lock(lock_);
    return entries_.size();
}

void WebImageCache::setMemoryCapacity(int64_t bytes) {
    std::lock_guard lock(lock_);
    memoryCapacity_ = bytes;
    // Lowering the capacity evicts at once; raising it brings nothing back.
    trimLocked();
}

// ---- Lookup ---------------------------------------------------------------------------------------------

void WebImageCache::queryDiskCacheForKey(const std::string& key, std::weak_ptr<WebImageCacheDelegate> delegate,
                                         const pf::Dictionary& userInfo) {
    // A delegate already gone hears nothing, not even for a memory hit.
    auto d = delegate.lock();
    if (!d) return;
    if (key.empty()) {
        d->imageCacheDidNotFindImageForKey(*this, key, userInfo);
        return;
    }
    if (auto hit = imageFromKey(key)) {
        d->imageCacheDidFindImage(*this, hit, key, userInfo);
        return;
    }
    // A composed picture is rebuilt from its base on each lookup; it is not inserted under its own
    // key.
    if (auto composed = composedKey(key)) {
        if (auto base = imageFromKey(composed->baseKey)) {
            if (auto picture = imageWithQR(base, composed->qrImageName)) {
                d->imageCacheDidFindImage(*this, picture, key, userInfo);
                return;
            }
        }
    }
    // The strong reference is dropped so the delegate is not kept alive while the disk read waits;
    // it is locked again on the main thread.
    d.reset();
    // The captured reference keeps the cache alive until the main-thread answer has run.
    auto self = this->self<WebImageCache>();
    std::string path = cachePathForKey(key);
    ioQueue_->async([self, path, key, delegate, userInfo] {
        pf::Ref<pf::Image> image;
        // A stored picture is judged by its size before it is read, as any picture file is.
        if (auto bytes = pf::FileManager::readFileWithLimit(path, uint64_t(pf::ImageLimits().fileBytes)))
            image = decodeStored(*bytes);
        pf::DispatchQueue::main().async([self, image, key, delegate, userInfo] {
            auto d = delegate.lock();
            // The image enters memory even when the delegate is gone, so a later lookup hits
            // memory.
            if (image) {
                std::lock_guard lock(self->lock_);
                self->insertLocked(key, image);
            }
            if (!d) return;
            if (image) d->imageCacheDidFindImage(*self, image, key, userInfo);
            else d->imageCacheDidNotFindImageForKey(*self, key, userInfo);
        });
    });
}

// ---- Disk -------------------------------------------------------------------------------------------------

void WebImageCache::clearDisk() {
    std::string folder = diskPath_;
    // sync blocks the caller until earlier queued disk work and this removal have run, and it
    // leaves an empty folder behind.
    ioQueue_->sync([folder] {
        if (pf::FileManager::exists(folder)) pf::FileManager::remove(folder);
        pf::FileManager::createDirectory(folder, true);
    });
}

void WebImageCache::cleanDisk() {
    std::string folder = diskPath_;
    ioQueue_->sync([folder] {
        auto names = pf::FileManager::contentsOfDirectory(folder);
        if (!names) return;
        const double now = pf::Clock::current().now().timeIntervalSince1970();
        struct File {
            std::string path;
            double modified;
            uint64_t size;
        };
        std::vector<File> kept;
        uint64_t total = 0;
        for (const auto& name : *names) {
            std::string path = pf::joinPath(folder, name);
            // Entries that are not files are neither removed nor counted.
            if (!pf::FileManager::isFile(path)) continue;
            // A file without a modification date counts as modified now, so age never removes it.
            double modified = pf::FileManager::modificationDate(path).value_or(pf::Date(now)).timeIntervalSince1970();
            if (now - modified > kMaxDiskAge) {
                pf::FileManager::remove(path);
                continue;
            }
            uint64_t size = pf::FileManager::fileSize(path).value_or(0);
            kept.push_back({path, modified, size});
            total += size;
        }
        // Past the size limit, the oldest files go until half of it remains: 130 files of 1 MiB
        // against 100 MiB leave 50, removing the 80 oldest.
        if (total <= kMaxDiskSize) return;
        std::sort(kept.begin(), kept.end(), [](const File& a, const File& b) { return a.modified < b.modified; });
        for (const auto& f : kept) {
            if (total <= kMaxDiskSize / 2) break;
            // A file that cannot be removed still counts toward the total.
            if (pf::FileManager::remove(f.path)) total -= f.size;
        }
    });
}

void WebImageCache::waitForDisk() {
    ioQueue_->sync([] {});
}

// ---- Composed pictures -----------------------------------------------------------------------------

std::optional<WebImageCache::ComposedKey> WebImageCache::composedKey(const std::string& key) {
    // A fitted picture's key ends in its size after a space, which no URL holds: the base is
    // the picture fitted to the same size.
    const size_t space = key.find(' ');
    const std::string url = key.substr(0, space), fit = space == std::string::npos ? "" : key.substr(space);
    if (url.find("k5_qr=") == std::string::npos) return std::nullopt;
    auto q = url.find('?');
    if (q == std::string::npos) return std::nullopt;
    ComposedKey out;
    std::vector<std::string> kept;
    for (const auto& p : pf::text::componentsSeparatedBy(url.substr(q + 1), "&")) {
        // Everything after the first six characters is taken, so "k5_qr=logo" gives "logo".
        if (p.find("k5_qr=") != std::string::npos) out.qrImageName = p.substr(std::min<size_t>(6, p.size()));
        else kept.push_back(p);
    }
    out.baseKey = url.substr(0, q) + "?" + pf::text::join(kept, "&") + fit;
    return out;
}

pf::Ref<pf::Image> WebImageCache::imageWithQR(const pf::Ref<const pf::Image>& image, const std::string& qrImageName) {
    return WebImageDownloader::imageWithQR(image, qrImageName);
}
