// One image download over HTTP, and what happens to the bytes once they have arrived: the
// client-side effects asked for in the image URL ("k5_circle=1" a circle, "k5_radius=N" rounded
// corners with an optional fill crop "k5_crop" to the "resize" size, "k5_qr=name" a themed image
// stacked below), at most one of them, in that order. The result is cached as PNG under the URL,
// so the effect parameters are part of the cache key.
//
//   auto d = WebImageDownloader::downloaderWithURL(url, self<WebImageManager>());
//   ... imageDownloaderDidFinishWithImage(d, image, pngBytes) on the main thread
//
// A download is asked for with the size its picture is shown at (pixels; a side of 0 left free;
// none is the screen's, the whole picture only by name: PictureFit): the picture is decoded at
// that size, so a 4096 x 4096 photo in a list row is kept as the row shows it, and its effect is
// drawn at the pixels it is shown with. A shape is cut from the decoded picture first (the
// circle's square, the rounded picture's rectangle, the part a composed picture shows) and only
// that part is drawn at the shown size: a picture of extreme proportions (1 x 20000) costs what
// its shape shows, never its whole length drawn up. A rounded picture keeps its own proportions
// up to four times the shown side (and the screen's longer side), its crop ("resize") at most
// the shown pixels; a composed picture at most four screens' height of the downloaded one.
//
// A download runs on the main run loop; decoding and drawing run on the pool, one picture at a
// time (PictureDecoding::queue()). Bytes that are no image, or a picture of more than kMaxPixels,
// fail the download; so does an HTTP error.
// At most kMaxBytes (8 MiB, as an API reply) of a picture are kept: a body announced or sent
// longer fails that picture alone (TooLarge), so an endless address costs no one their memory.
// Both limits are every picture's (api/PictureLimits.h).
//
// A transfer fails as timed out (pf::HttpError::TimedOut, a transport failure that may be tried
// again) after kTimeout seconds without a byte, and in any case kTransferDeadline seconds after
// it started, redirects included: every byte pushes the idle time-out back, so without the
// deadline a host sending a byte now and then would hold the download for ever.
//
// Bytes nobody wants any more are not decoded: once the download is cancelled, or every holder
// named by setInterested has gone (the views the picture was for), they are dropped at the end
// of the transfer or when their decoding turn comes, and the delegate hears a Cancelled failure
// (pf::HttpError::Cancelled) unless the download was cancelled.
#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Url.h"
#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"
#include "api/PictureFit.h"
#include "api/PictureLimits.h"
#include "pf/net/HttpConnection.h"
#include "ui/UiNotifications.h"

class WebImageDownloader;

class WebImageDownloaderDelegate {
public:
    virtual ~WebImageDownloaderDelegate() = default;
    virtual void imageDownloaderDidFinish(WebImageDownloader& downloader) {}
    // `data` is what the cache keeps: the processed image as PNG (JPEG when PNG fails).
    virtual void imageDownloaderDidFinishWithImage(WebImageDownloader& downloader, const pf::Ref<pf::Image>& image,
                                                   const pf::Data& data) {}
    virtual void imageDownloaderDidFailWithError(WebImageDownloader& downloader, const pf::Error& error) {}
};

class WebImageDownloader : public pf::Object, public pf::HttpConnectionDelegate {
public:
    static constexpr const char* WebImageDownloadStartNotification = kWebImageDownloadStartNotification;
    static constexpr const char* WebImageDownloadStopNotification = kWebImageDownloadStopNotification;
    static constexpr const char* kErrorDomain = "WebImageDownloaderErrorDomain";
    enum ErrorCode : int64_t { NotAnImage = 1, TooLarge = 2, HttpStatus = 3 };
    // Larger pictures are refused before they are decoded.
    static constexpr int64_t kMaxPixels = PictureLimits::kMaxPixels;
    // The most bytes of one picture held in memory.
    static constexpr int64_t kMaxBytes = PictureLimits::kMaxBytes;
    // Seconds without a byte before a transfer fails.
    static constexpr double kTimeout = 15.0;
    // Seconds a whole transfer may take, redirects included: four idle time-outs, as long as any
    // request of the application waits by default; 8 MiB (kMaxBytes) fit in it at 140 KiB/s.
    // A download that crawls stops holding up others long before (WebImageManager::kStallAfter).
    static constexpr double kTransferDeadline = 60.0;

    // A started download; it keeps itself alive until it has reported.
    static pf::Ref<WebImageDownloader> downloaderWithURL(const pf::Url& url,
                                                         std::weak_ptr<WebImageDownloaderDelegate> delegate,
                                                         PictureFit fit = {});
    ~WebImageDownloader() override;

    void start();
    void cancel();
    // Who the picture is for, held weakly (main thread; none named: whoever holds the
    // downloader). Read on the decoding queue when the bytes' turn comes.
    void setInterested(std::vector<std::weak_ptr<const void>> holders);
    // The transfer is under way (started, not ended); its body's bytes so far.
    bool isTransferring() const { return connection_ != nullptr; }
    int64_t receivedLength() const { return int64_t(imageData_.size()); }
    // Pictures whose decoding began, in this process: what a test counts.
    static uint64_t decodesBegun();
    const pf::Url& url() const { return url_; }
    const PictureFit& fit() const { return fit_; }
    const pf::Data& imageData() const { return imageData_; }
    std::shared_ptr<WebImageDownloaderDelegate> delegate() const { return delegate_.lock(); }
    // Whether a failure should not be tried again (the bytes are no usable image, or the
    // server said the picture is not there); transport failures and server faults may pass.
    static bool isPermanentFailure(const pf::Error& error);
    // Whether the download ended undecoded because nobody wanted its picture any more (or was
    // cancelled): asked for again, it is fetched anew.
    static bool isNobodyWanted(const pf::Error& error);

    void connectionDidReceiveResponse(pf::HttpConnection& connection, const pf::HttpResponse& response) override;
    void connectionDidReceiveData(pf::HttpConnection& connection, const pf::Data& data) override;
    void connectionDidFinishLoading(pf::HttpConnection& connection) override;
    void connectionDidFailWithError(pf::HttpConnection& connection, const pf::Error& error) override;

    // ---- The processing, usable on its own -----------------------------------------------------
    static std::optional<std::string> paramValueFromUrl(const std::string& url, const std::string& name);

    // Each effect draws only what it shows: the part of the picture it keeps is cut first, then
    // drawn at the size the effect makes. Nothing when a step gives no picture or the result
    // would pass kMaxPixels.
    // The centred square cut out and clipped to a circle, at the screen's scale, a side of so many
    // pixels (0: the picture's shorter side in points at that scale), at most 4096.
    static pf::Ref<pf::Image> circleImage(const pf::Ref<const pf::Image>& image, int sidePixels = 0);
    // Rounded corners (quadratic turns at the corners) at scale 1, first filled into the crop
    // size when both its sides are positive.
    static pf::Ref<pf::Image> roundCornerImage(const pf::Ref<const pf::Image>& image, int radius, pf::Size cropSize);
    // Aspect fill into the size at scale 1; an empty image comes back unchanged, an empty size
    // gives nothing.
    static pf::Ref<pf::Image> image(const pf::Ref<const pf::Image>& image, pf::Size fillSize);
    // The image at the screen's width with the themed image of the name at that width below it;
    // of a picture taller than four screens at that width, its middle four screens.
    static pf::Ref<pf::Image> imageWithQR(const pf::Ref<const pf::Image>& image, const std::string& qrImageName);
    static pf::Ref<pf::Image> imageWithQR(const pf::Ref<const pf::Image>& image, const pf::Ref<const pf::Image>& qr);

    struct Processed {
        pf::Ref<pf::Image> image;
        pf::Data data;  // PNG (JPEG when PNG encoding fails): what the cache keeps
    };
    // Decodes the bytes, scaled down to cover the fit (Image::fromData), and applies the URL's
    // effect at the pixels the picture is shown with. Nothing (and the error) when the bytes are
    // no image or too large a picture (NotAnImage, TooLarge), or when the effect gives no picture
    // (NotAnImage).
    static std::optional<Processed> processDownloadedData(const std::string& url, const pf::Data& bytes,
                                                          pf::Error* error = nullptr, PictureFit fit = {});
    // Posts the stop notification, then processes on the decoding queue (default priority) and
    // hands the result to `done` on the main queue (no image and the error on failure). When
    // `wanted` says no as the bytes' turn comes (it is called on the decoding queue), they are
    // dropped undecoded and `done` gets a Cancelled error.
    static void finishDownload(const std::string& url, pf::Data bytes,
                               std::function<void(pf::Ref<pf::Image>, pf::Data, std::optional<pf::Error>)> done,
                               PictureFit fit = {}, std::function<bool()> wanted = {});

    // The URL a redirect goes on with: a target without a query takes the image parameters of
    // the URL being redirected (the whole query on the same origin), so the effects survive.
    static std::string redirectedUrl(const std::string& redirectedFrom, const std::string& target);

    WebImageDownloader(pf::Url url, std::weak_ptr<WebImageDownloaderDelegate> delegate, PictureFit fit = {});

private:
    // Whether the picture is still wanted: shared with the decoding queue, hence guarded.
    struct Interest {
        std::mutex mutex;
        bool cancelled = false;
        bool named = false;  // holders were named: wanted while one of them lives
        std::vector<std::weak_ptr<const void>> holders;
        bool wanted();
    };
    void fail(const pf::Error& error);
    void failTooLarge();
    void finished();

    pf::Url url_;
    PictureFit fit_;
    std::string currentUrl_;  // after redirects
    std::weak_ptr<WebImageDownloaderDelegate> delegate_;
    pf::Ref<pf::HttpConnection> connection_;
    pf::Ref<WebImageDownloader> keepAlive_;
    std::shared_ptr<Interest> interest_ = std::make_shared<Interest>();
    pf::Data imageData_;
    int status_ = 0;
    bool cancelled_ = false;
};
