#include "ui/WebImageManager.h"

#include <algorithm>
#include <utility>

#include "pf/foundation/Text.h"
#include "ui/Escaped.h"

namespace {
pf::Ref<WebImageManager>& shared() {
    // Never destroyed: at the process's end pictures may still be loading, and their transfers
    // can no longer be ended once the thread's HTTP engine is gone.
    static auto* manager = new pf::Ref<WebImageManager>;
    return *manager;
}
constexpr const char* kRequestKey = "WebImageManagerRequest";
}  // namespace

pf::Ref<WebImageManager> WebImageManager::sharedManager() {
    if (!shared()) shared() = pf::make<WebImageManager>(WebImageCache::sharedImageCache());
    return shared();
}

pf::Ref<WebImageManager> WebImageManager::setSharedManager(pf::Ref<WebImageManager> manager) {
    return std::exchange(shared(), std::move(manager));
}

WebImageManager::WebImageManager(pf::Ref<WebImageCache> cache) : cache_(std::move(cache)) {}

WebImageManager::~WebImageManager() {
    for (const auto& download : std::exchange(downloads_, {}))
        if (download.downloader) download.downloader->cancel();
}

std::string WebImageManager::urlStringForDownload(const std::string& url, pf::Size size) {
    return Escaped::resizingCdnUrl(url, size);
}

std::string WebImageManager::cacheKey(const std::string& url, const PictureFit& fit) {
    if (fit.isWhole()) return url;
    return pf::format("%s %.0fx%.0f", url.c_str(), double(fit.pixels().width), double(fit.pixels().height));
}

void WebImageManager::downloadWithURL(const std::string& url, std::weak_ptr<WebImageManagerDelegate> delegate,
                                      uint32_t options, const pf::Dictionary& userInfo, PictureFit fit) {
    downloadWithURL(Escaped::URLWithUnescapedString(url), std::move(delegate), options, userInfo, fit);
}

void WebImageManager::downloadWithURL(const std::optional<pf::Url>& url,
                                      std::weak_ptr<WebImageManagerDelegate> delegate, const pf::Dictionary& userInfo) {
    downloadWithURL(url, std::move(delegate), RetryFailed, userInfo);
}

void WebImageManager::downloadWithURL(const std::optional<pf::Url>& url,
                                      std::weak_ptr<WebImageManagerDelegate> delegate, uint32_t options,
                                      const pf::Dictionary& userInfo, PictureFit fit) {
    auto d = delegate.lock();
    if (!url || !url->isValid() || url->absoluteString().empty() || !d) return;
    const std::string& address = url->absoluteString();
    if (failedURLs_.count(address)) return;
    const std::string key = cacheKey(address, fit);
    Request request{nextId_++, delegate, d.get(), address, options, userInfo, fit};
    lookups_.push_back(request);
    pf::Dictionary info = userInfo;
    info.set(kRequestKey, pf::Value(int64_t(request.id)));
    cache_->queryDiskCacheForKey(key, std::static_pointer_cast<WebImageCacheDelegate>(self<WebImageManager>()), info);
}

std::optional<WebImageManager::Request> WebImageManager::takeLookup(uint64_t id) {
    auto it = std::find_if(lookups_.begin(), lookups_.end(), [id](const Request& r) { return r.id == id; });
    if (it == lookups_.end()) return std::nullopt;  // cancelled meanwhile
    Request r = std::move(*it);
    lookups_.erase(it);
    return r;
}

void WebImageManager::imageCacheDidFindImage(WebImageCache&, const pf::Ref<pf::Image>& image, const std::string&,
                                             const pf::Dictionary& userInfo) {
    auto request = takeLookup(uint64_t(pf::Value(userInfo)[kRequestKey].longLongValue()));
    if (!request) return;
    if (auto d = request->delegate.lock()) d->webImageManagerDidFinishWithImage(*this, image, request->userInfo);
}

void WebImageManager::imageCacheDidNotFindImageForKey(WebImageCache&, const std::string& key,
                                                      const pf::Dictionary& userInfo) {
    auto request = takeLookup(uint64_t(pf::Value(userInfo)[kRequestKey].longLongValue()));
    if (!request || request->delegate.expired()) return;
    auto it = std::find_if(downloads_.begin(), downloads_.end(), [&key](const Download& d) { return d.key == key; });
    if (it == downloads_.end()) {
        auto downloader = pf::make<WebImageDownloader>(
            pf::Url(request->url), std::static_pointer_cast<WebImageDownloaderDelegate>(self<WebImageManager>()),
            request->fit);
        downloads_.push_back({key, downloader, {*request}});
        startDownloads();
        return;
    }
    it->waiting.push_back(*request);
}

void WebImageManager::startDownloads() {
    auto started = [](const Download& d) { return d.started; };
    while (size_t(std::count_if(downloads_.begin(), downloads_.end(), started)) < kMaxActiveDownloads) {
        auto next = std::find_if_not(downloads_.begin(), downloads_.end(), started);
        if (next == downloads_.end()) return;
        next->started = true;
        // Started once it is recorded: a download that fails at once still finds its waiters
        // (and ends, so the loop looks again).
        auto downloader = next->downloader;
        downloader->start();
    }
}

std::vector<WebImageManager::Download>::iterator WebImageManager::downloadFor(const WebImageDownloader& downloader) {
    return std::find_if(downloads_.begin(), downloads_.end(),
                        [&downloader](const Download& d) { return d.downloader.get() == &downloader; });
}

void WebImageManager::imageDownloaderDidFinishWithImage(WebImageDownloader& downloader, const pf::Ref<pf::Image>& image,
                                                        const pf::Data& data) {
    auto it = downloadFor(downloader);
    if (it == downloads_.end()) return;
    Download done = std::move(*it);
    downloads_.erase(it);
    bool toDisk = std::any_of(done.waiting.begin(), done.waiting.end(),
                              [](const Request& r) { return !(r.options & CacheMemoryOnly); });
    cache_->storeImage(image, data, done.key, toDisk);
    for (const auto& r : done.waiting)
        if (auto d = r.delegate.lock()) d->webImageManagerDidFinishWithImage(*this, image, r.userInfo);
    startDownloads();
}

void WebImageManager::imageDownloaderDidFailWithError(WebImageDownloader& downloader, const pf::Error& error) {
    auto it = downloadFor(downloader);
    if (it == downloads_.end()) return;
    Download done = std::move(*it);
    downloads_.erase(it);
    if (WebImageDownloader::isPermanentFailure(error)) failedURLs_.insert(downloader.url().absoluteString());
    for (const auto& r : done.waiting)
        if (auto d = r.delegate.lock()) d->webImageManagerDidFailWithError(*this, error, r.userInfo);
    startDownloads();
}

void WebImageManager::cancelForDelegate(const WebImageManagerDelegate* delegate) {
    if (!delegate) return;
    auto mine = [delegate](const Request& r) { return r.address == delegate; };
    std::erase_if(lookups_, mine);
    for (auto it = downloads_.begin(); it != downloads_.end();) {
        std::erase_if(it->waiting, mine);
        if (it->waiting.empty()) {
            it->downloader->cancel();
            it = downloads_.erase(it);
        } else {
            ++it;
        }
    }
    startDownloads();
}

size_t WebImageManager::runningDownloads() const { return downloads_.size(); }
