/*
 * Takes each request through the cache first and only then to the network. downloadWithURL records
 * a Request in lookups_ and asks the cache under the fitted key, with the request's id carried in
 * userInfo. The cache's answer takes the lookup back: a hit is reported at once, and a miss joins
 * or creates the one Download for that key. startDownloads hands out places in the order asked and
 * is run again after every end, cancel and stall timer. A downloader's end moves its Download out
 * of downloads_ before the cache and waiters hear of it, so whatever they call next sees the list
 * without it.
 */
#include "ui/WebImageManager.h"

#include <algorithm>
#include <utility>

#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "ui/Escaped.h"

namespace {
pf::Ref<WebImageManager>& shared() {
    // Never destroyed: at the process's end pictures may still be loading, and their transfers
    // can no longer be ended once the thread's HTTP engine is gone.
    static auto* manager = new pf::Ref<WebImageManager>;
    return *manager;
}
constexpr const char* kRequestKey = "WebImageManagerRequest";
constexpr double kSlack = 1e-6;  // a timer fires with the clock at its fire date exactly

// A weak pointer never given an object (rather than one whose object has gone).
bool namesNothing(const std::weak_ptr<const void>& p) {
    const std::weak_ptr<const void> none;
    // An empty weak pointer shares ownership with nothing, while an expired one still holds its
    // old control block, so only a pointer never given an object is equivalent to `none` both
    // ways.
    return !p.owner_before(none) && !none.owner_before(p);
}
}  // namespace

pf::Ref<WebImageManager> WebImageManager::sharedManager() {
    // Made on first use, and again after setSharedManager(nullptr) has emptied the slot.
    if (!shared()) shared() = pf::make<WebImageManager>(WebImageCache::sharedImageCache());
    return shared();
}

pf::Ref<WebImageManager> WebImageManager::setSharedManager(pf::Ref<WebImageManager> manager) {
    // Hands back whatever the slot held, null included.
    return std::exchange(shared(), std::move(manager));
}

WebImageManager::WebImageManager(pf::Ref<WebImageCache> cache) : cache_(std::move(cache)) {}

WebImageManager::~WebImageManager() {
    if (stallCheck_) stallCheck_->invalidate();
    // The list is moved out first, so the loop walks a local vector that nothing reached from
    // cancel() can change.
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
    // These cases return without any callback to the delegate.
    if (!url || !url->isValid() || url->absoluteString().empty() || !d) return;
    const std::string& address = url->absoluteString();
    // A listed URL is dropped here whatever its fit, and no callback follows.
    if (failedURLs_.count(address)) return;
    const std::string key = cacheKey(address, fit);
    std::weak_ptr<const void> interest = d->webImageManagerInterest();
    // A delegate that names no interest is wanted for as long as it lives itself.
    if (namesNothing(interest)) interest = delegate;  // the delegate's own life
    // The raw address is kept only so cancelForDelegate can match requests without locking the
    // weak pointer.
    Request request{nextId_++, delegate, interest, d.get(), address, options, userInfo, fit};
    lookups_.push_back(request);
    pf::Dictionary info = userInfo;
    // Only the copy sent to the cache carries the id; the caller's userInfo goes back to it
    // unchanged.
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
    // No entry means cancelForDelegate removed the lookup while the cache was looking, so nothing
    // is reported.
    auto request = takeLookup(uint64_t(pf::Value(userInfo)[kRequestKey].longLongValue()));
    if (!request) return;
    if (auto d = request->delegate.lock()) d->webImageManagerDidFinishWithImage(*this, image, request->userInfo);
}

void WebImageManager::imageCacheDidNotFindImageForKey(WebImageCache&, const std::string& key,
                                                      const pf::Dictionary& userInfo) {
    auto request = takeLookup(uint64_t(pf::Value(userInfo)[kRequestKey].longLongValue()));
    if (!request || request->delegate.expired()) return;
    // Downloads are shared by cache key, so one URL asked at two fits is downloaded twice, once
    // per key.
    auto it = std::find_if(downloads_.begin(), downloads_.end(), [&key](const Download& d) { return d.key == key; });
    if (it == downloads_.end()) {
        // Appended at the back, so the queue keeps the order of asking; startDownloads may start
        // it at once.
        downloads_.push_back({key, makeDownloader(request->url, request->fit, self<WebImageManager>()), {*request}});
        tellInterest(downloads_.back());
        startDownloads();
        return;
    }
    it->waiting.push_back(*request);
    // The downloader's holders are replaced with the new list, so the bytes stay wanted while this
    // waiter lives.
    tellInterest(*it);
}

pf::Ref<WebImageDownloader> WebImageManager::makeDownloader(const std::string& url, const PictureFit& fit,
                                                            const pf::Ref<WebImageManager>& delegate) {
    return pf::make<WebImageDownloader>(pf::Url(url), std::static_pointer_cast<WebImageDownloaderDelegate>(delegate),
                                        fit);
}

void WebImageManager::tellInterest(Download& download) {
    std::vector<std::weak_ptr<const void>> holders;
    for (const auto& r : download.waiting) holders.push_back(r.interest);
    download.downloader->setInterested(std::move(holders));
}

void WebImageManager::dropUnwanted() {
    for (auto it = downloads_.begin(); it != downloads_.end();) {
        // erase_if returns how many it removed; when nothing was removed, the download is left as
        // it is.
        if (std::erase_if(it->waiting, [](const Request& r) { return r.interest.expired(); }) == 0) {
            ++it;
        } else if (it->waiting.empty()) {
            // Every waiter has gone, so the download is cancelled and erased and no one hears of
            // it.
            it->downloader->cancel();
            it = downloads_.erase(it);
        } else {
            tellInterest(*it);
            ++it;
        }
    }
}

// kStallAfter seconds in, or later once it has averaged more than kStallRate.
std::optional<double> WebImageManager::crawlsFrom(const Download& d) {
    if (!d.started || !d.downloader->isTransferring()) return std::nullopt;
    // For example, 160 KiB received counts as crawling from 163840 / 16384 = 10 s after the start,
    // and 40 KiB from 5 s. A transfer that has ended, such as one whose bytes are being decoded,
    // has no moment and always counts as moving.
    return d.startedAt + std::max(kStallAfter, double(d.downloader->receivedLength()) / double(kStallRate));
}

bool WebImageManager::crawling(const Download& d, double now) {
    const auto from = crawlsFrom(d);
    return from && now + kSlack >= *from;
}

void WebImageManager::startDownloads() {
    dropUnwanted();
    const double now = pf::Clock::current().monotonic();
    for (;;) {
        // Counted again on each pass, because a start can fail at once and remove downloads.
        size_t started = 0, moving = 0;
        for (const auto& d : downloads_) {
            if (!d.started) continue;
            ++started;
            if (!crawling(d, now)) ++moving;
        }
        // For example, with 6 started and 2 of them crawling, 4 are moving, so two more may start;
        // no more than 12 are ever started at once.
        if (moving >= kMaxActiveDownloads || started >= kMaxActiveDownloads + kMaxStalledDownloads) break;
        auto next = std::find_if(downloads_.begin(), downloads_.end(), [](const Download& d) { return !d.started; });
        if (next == downloads_.end()) break;
        next->started = true;
        next->startedAt = now;
        // Started once it is recorded: a download that fails at once still finds its waiters
        // (and ends, so the loop looks again).
        auto downloader = next->downloader;
        downloader->start();
    }
    scheduleStallCheck(now);
}

void WebImageManager::scheduleStallCheck(double now) {
    std::optional<double> first;
    size_t started = 0;
    bool waiting = false;
    for (const auto& d : downloads_) {
        if (!d.started) {
            waiting = true;
            continue;
        }
        ++started;
        const auto from = crawlsFrom(d);
        // Only moments still ahead count; transfers already crawling or no longer transferring set
        // no check.
        if (from && now + kSlack < *from && (!first || *from < *first)) first = from;
    }
    // Only ends move a queue held by the crawling ones' own limit, or by pictures being decoded.
    if (!waiting || started >= kMaxActiveDownloads + kMaxStalledDownloads || !first) {
        if (stallCheck_) stallCheck_->invalidate();
        stallCheck_ = nullptr;
        return;
    }
    // Never at once: a check that found nothing to do must not come round again in a loop.
    constexpr double kSoonest = 0.1;
    // For example, a first moment 0.02 s away gives a check 0.1 s from now.
    const double at = std::max(now + kSoonest, *first);
    if (stallCheck_ && stallCheck_->isValid() && stallCheckAt_ == at) return;  // looked for already
    if (stallCheck_) stallCheck_->invalidate();
    stallCheckAt_ = at;
    auto weak = weakSelf<WebImageManager>();
    // The timer holds the manager weakly, so a pending check neither keeps it alive nor runs after
    // it has gone.
    stallCheck_ = pf::Timer::scheduled(at - now, false, [weak](pf::Timer&) {
        if (auto self = weak.lock()) self->startDownloads();
    });
}

std::vector<WebImageManager::Download>::iterator WebImageManager::downloadFor(const WebImageDownloader& downloader) {
    return std::find_if(downloads_.begin(), downloads_.end(),
                        [&downloader](const Download& d) { return d.downloader.get() == &downloader; });
}

void WebImageManager::imageDownloaderDidFinishWithImage(WebImageDownloader& downloader, const pf::Ref<pf::Image>& image,
                                                        const pf::Data& data) {
    auto it = downloadFor(downloader);
    // A downloader no longer in the list, cancelled and erased before, is ignored.
    if (it == downloads_.end()) return;
    Download done = std::move(*it);
    downloads_.erase(it);
    // Written to disk unless every waiter asked for CacheMemoryOnly.
    bool toDisk = std::any_of(done.waiting.begin(), done.waiting.end(),
                              [](const Request& r) { return !(r.options & CacheMemoryOnly); });
    cache_->storeImage(image, data, done.key, toDisk);
    for (const auto& r : done.waiting)
        if (auto d = r.delegate.lock()) d->webImageManagerDidFinishWithImage(*this, image, r.userInfo);
    // The finished download's place goes to the next one in the queue.
    startDownloads();
}

void WebImageManager::imageDownloaderDidFailWithError(WebImageDownloader& downloader, const pf::Error& error) {
    auto it = downloadFor(downloader);
    if (it == downloads_.end()) return;
    // The bytes were dropped, but a waiter who asked again meanwhile is still alive.
    if (WebImageDownloader::isNobodyWanted(error) &&
        std::any_of(it->waiting.begin(), it->waiting.end(), [](const Request& r) { return !r.interest.expired(); })) {
        // Someone asked again after the bytes were dropped: the picture is fetched anew.
        it->downloader = makeDownloader(downloader.url().absoluteString(), downloader.fit(), self<WebImageManager>());
        it->started = false;
        tellInterest(*it);
        return startDownloads();
    }
    Download done = std::move(*it);
    downloads_.erase(it);
    // Listed under the original address, which downloadWithURL checks before any fit is
    // considered.
    if (WebImageDownloader::isPermanentFailure(error)) failedURLs_.insert(downloader.url().absoluteString());
    for (const auto& r : done.waiting)
        if (auto d = r.delegate.lock()) d->webImageManagerDidFailWithError(*this, error, r.userInfo);
    startDownloads();
}

void WebImageManager::cancelForDelegate(const WebImageManagerDelegate* delegate) {
    if (!delegate) return;
    // Matched by stored address alone, so this works while the delegate's weak pointers have
    // already expired.
    auto mine = [delegate](const Request& r) { return r.address == delegate; };
    // A cache answer for a lookup removed here finds nothing in takeLookup.
    std::erase_if(lookups_, mine);
    for (auto it = downloads_.begin(); it != downloads_.end();) {
        const bool dropped = std::erase_if(it->waiting, mine) != 0;
        if (it->waiting.empty()) {
            it->downloader->cancel();
            it = downloads_.erase(it);
        } else {
            // The holders are sent again only when this delegate's requests were removed.
            if (dropped) tellInterest(*it);
            ++it;
        }
    }
    // Places freed by the cancelled downloads are filled.
    startDownloads();
}

// Counts both started downloads and those waiting their turn, but not lookups still waiting on the
// cache.
size_t WebImageManager::runningDownloads() const { return downloads_.size(); }
