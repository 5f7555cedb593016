// The shared image loader: asks the image cache for a URL (memory, then disk) and downloads it
// when neither holds it, once for every delegate waiting on that URL. Delegates are held weakly
// and identified by address: cancelForDelegate drops all of one delegate's requests (a cell
// about to show another row's picture), and a download nobody waits for any more is cancelled.
//
//   WebImageManager::sharedManager()->downloadWithURL(url, self<Loader>(), /*options*/ 0);
//   ... webImageManagerDidFinishWithImage(manager, image, userInfo) on the main thread
//
// A load names the size its picture is shown at (pixels; a side of 0 left free; none, the
// screen's; the whole picture only by name, PictureFit::whole()): the picture is decoded,
// processed and cached at that size, under a key of its own (cacheKey), so a row's thumbnail and
// the detail's full-width picture of one URL do not stand in for each other.
//
// At most kMaxActiveDownloads pictures are in hand at once, from their first byte until they are
// decoded (crawling transfers aside, below); the others wait their turn in the order asked. A
// screenful of photos arrives faster than it decodes, and each waits with its bytes (up to 8 MiB)
// until its turn.
//
// A download that crawls does not keep the others waiting: one that has run kStallAfter seconds
// and averaged less than kStallRate bytes a second since it started stops counting against the
// six (and counts again if it picks up), so the queue moves on while it runs on to its own
// deadline (WebImageDownloader::kTransferDeadline, 60 s) and fails there as a transport failure,
// not listed. Pictures that load within 3 s on a working connection (a list's thumbnails) are
// never taken for crawling ones, and six pictures on a host that sends a byte every few seconds
// hold the seventh back 5 s. Memory stays bounded: at most kMaxStalledDownloads transfers run
// beyond the six (twelve in all, whatever crawls), and a crawling one holds fewer than
// kStallRate x 60 s = 960 KiB of bytes; only one that picks up again may grow to 8 MiB, and it
// then counts against the six again, so nothing new starts while six are moving.
//
// A picture nobody wants any more (every view it was for gone, or its delegates cancelled) gives
// its place back at the next turn of the queue and is never decoded.
//
// A URL whose bytes were no usable image (or that the server says does not exist) goes on the
// failed list and is not asked again; a transport failure is not listed. The shared manager
// lives as long as the process. Main thread.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "pf/foundation/Url.h"
#include "pf/foundation/Value.h"
#include "pf/graphics/Geometry.h"
#include "pf/runtime/Timer.h"
#include "ui/WebImageCache.h"
#include "ui/WebImageDownloader.h"

class WebImageManager;

class WebImageManagerDelegate {
public:
    virtual ~WebImageManagerDelegate() = default;
    virtual void webImageManagerDidFinishWithImage(WebImageManager& manager, const pf::Ref<pf::Image>& image,
                                                   const pf::Dictionary& userInfo) {}
    virtual void webImageManagerDidFailWithError(WebImageManager& manager, const pf::Error& error,
                                                 const pf::Dictionary& userInfo) {}
    // What the wish for the picture lasts as long as, when not as long as the delegate (a view's
    // load: the view): once it has gone, the picture is neither waited for nor decoded for it.
    // Read on the decoding queue too, through the weak pointer only.
    virtual std::weak_ptr<const void> webImageManagerInterest() const { return {}; }
};

class WebImageManager : public pf::Object, public WebImageCacheDelegate, public WebImageDownloaderDelegate {
public:
    enum Options : uint32_t {
        RetryFailed = 1,
        LowPriority = 2,
        CacheMemoryOnly = 4,  // the picture is kept in memory, never written to disk
    };
    static constexpr size_t kMaxActiveDownloads = 6;
    // A transfer this old whose average rate is below kStallRate (bytes a second) is crawling.
    static constexpr double kStallAfter = 5.0;
    static constexpr int64_t kStallRate = 16 * 1024;
    // Crawling transfers allowed beside the six that count.
    static constexpr size_t kMaxStalledDownloads = 6;

    static pf::Ref<WebImageManager> sharedManager();
    // Puts a manager in place (null: one over the shared cache, made on first use); answers the
    // one it replaced, null when none was made yet. The composition root installs the
    // application's; tests replace it through ScreenServices::Replacement.
    static pf::Ref<WebImageManager> setSharedManager(pf::Ref<WebImageManager> manager);

    explicit WebImageManager(pf::Ref<WebImageCache> cache);
    // Ends the downloads it started: each keeps itself alive while it runs, so one left behind
    // by a manager that is gone (replaced) would run on for nobody.
    ~WebImageManager() override;

    void downloadWithURL(const std::optional<pf::Url>& url, std::weak_ptr<WebImageManagerDelegate> delegate,
                         uint32_t options = 0, const pf::Dictionary& userInfo = {}, PictureFit fit = {});
    void downloadWithURL(const std::string& url, std::weak_ptr<WebImageManagerDelegate> delegate, uint32_t options = 0,
                         const pf::Dictionary& userInfo = {}, PictureFit fit = {});
    // The cache lookup of the package's own form: options 1 and the given entries.
    void downloadWithURL(const std::optional<pf::Url>& url, std::weak_ptr<WebImageManagerDelegate> delegate,
                         const pf::Dictionary& userInfo);
    void cancelForDelegate(const WebImageManagerDelegate* delegate);

    bool isFailedURL(const std::string& url) const { return failedURLs_.count(url) != 0; }
    const pf::Ref<WebImageCache>& imageCache() const { return cache_; }
    // Every download asked for and not ended, waiting its turn or not.
    size_t runningDownloads() const;

    // The resizing-CDN form of an image URL with the size as given (not times the scale).
    static std::string urlStringForDownload(const std::string& url, pf::Size imageSize);
    // The image cache's key of a URL's picture: the URL's absolute string, followed, for a
    // picture fitted to a size, by that size (after a space, which no URL holds); the whole
    // picture's is the URL alone.
    static std::string cacheKey(const std::string& url, const PictureFit& fit);

    void imageCacheDidFindImage(WebImageCache& cache, const pf::Ref<pf::Image>& image, const std::string& key,
                                const pf::Dictionary& userInfo) override;
    void imageCacheDidNotFindImageForKey(WebImageCache& cache, const std::string& key,
                                         const pf::Dictionary& userInfo) override;
    void imageDownloaderDidFinishWithImage(WebImageDownloader& downloader, const pf::Ref<pf::Image>& image,
                                           const pf::Data& data) override;
    void imageDownloaderDidFailWithError(WebImageDownloader& downloader, const pf::Error& error) override;

private:
    struct Request {
        uint64_t id;
        std::weak_ptr<WebImageManagerDelegate> delegate;
        std::weak_ptr<const void> interest;
        const WebImageManagerDelegate* address;
        std::string url;
        uint32_t options;
        pf::Dictionary userInfo;
        PictureFit fit;
    };
    struct Download {
        std::string key;
        pf::Ref<WebImageDownloader> downloader;
        std::vector<Request> waiting;
        bool started = false;
        double startedAt = 0;  // pf::Clock's monotonic seconds
    };
    std::optional<Request> takeLookup(uint64_t id);
    std::vector<Download>::iterator downloadFor(const WebImageDownloader& downloader);
    // Starts the downloads waiting their turn while fewer than the most are in hand.
    void startDownloads();
    // Drops, without a word, the waiters whose interest has gone, and the downloads left without any.
    void dropUnwanted();
    // The moment a transfer under way is crawling from if no further byte comes (none while it is
    // not transferring); crawling is being past it.
    static std::optional<double> crawlsFrom(const Download& download);
    static bool crawling(const Download& download, double now);
    // When the queue waits on transfers only, looks again when the first of them could be crawling.
    void scheduleStallCheck(double now);
    static pf::Ref<WebImageDownloader> makeDownloader(const std::string& url, const PictureFit& fit,
                                                      const pf::Ref<WebImageManager>& delegate);
    static void tellInterest(Download& download);

    pf::Ref<WebImageCache> cache_;
    uint64_t nextId_ = 1;
    std::vector<Request> lookups_;     // waiting for the cache
    std::vector<Download> downloads_;  // one per cache key
    std::set<std::string> failedURLs_;
    pf::Ref<pf::Timer> stallCheck_;
    double stallCheckAt_ = 0;  // when stallCheck_ fires
};
