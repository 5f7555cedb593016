#include "ui/WebImageDownloader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include "api/ImageRedirect.h"
#include "api/PictureDecoding.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/net/HttpError.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/NotificationCenter.h"
#include "ui/Escaped.h"
#include "ui/ImageServiceConfiguration.h"
#include "ui/ScreenMetrics.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace {

pf::Ref<pf::Image> themedImage(const std::string& name) {
    return ScreenServices::currentThemeManager().themedImageNamed(name);
}

std::optional<std::string> param(const std::string& url, const char* name) {
    return Escaped::paramValueFromUrl(url, name);
}

// The picture drawn up, keeping its aspect, until it covers the pixels; one that covers them
// already comes back as it is.
pf::Ref<pf::Image> drawnToCover(const pf::Ref<pf::Image>& image, pf::Size pixels) {
    const float w = float(image->pixelWidth()), h = float(image->pixelHeight());
    if (w <= 0 || h <= 0) return image;
    const float k = std::max(pixels.width / w, pixels.height / h);
    if (k <= 1) return image;
    const float scale = image->scale();
    return image->scaledToSize({std::round(w * k) / scale, std::round(h * k) / scale});
}

std::atomic<uint64_t>& decodes() {
    static std::atomic<uint64_t> count{0};
    return count;
}

pf::Error nobodyWants() {
    return pf::Error::withDescription(pf::HttpError::kDomain, pf::HttpError::Cancelled, "nobody wants the picture");
}

}  // namespace

std::optional<std::string> WebImageDownloader::paramValueFromUrl(const std::string& url, const std::string& name) {
    return Escaped::paramValueFromUrl(url, name);
}

pf::Ref<pf::Image> WebImageDownloader::circleImage(const pf::Ref<const pf::Image>& image) {
    if (!image) return nullptr;
    pf::Size size = image->size();
    float side = std::min(size.width, size.height);
    if (side <= 0) return nullptr;
    auto square = image->cropped({(size.width - side) / 2, (size.height - side) / 2, side, side});
    auto ctx = pf::GraphicsContext::imageContext({side, side}, ScreenMetrics::scale());
    ctx->addEllipse({0, 0, side, side});
    ctx->clip();
    ctx->drawImage(*square, {0, 0, side, side});
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

pf::Ref<pf::Image> WebImageDownloader::roundCornerImage(const pf::Ref<const pf::Image>& source, int radius,
                                                        pf::Size cropSize) {
    pf::Ref<const pf::Image> img = source;
    if (cropSize.width > 0 && cropSize.height > 0) img = image(img, cropSize);
    if (!img) return nullptr;
    pf::Size size = img->size();
    if (size.width <= 0 || size.height <= 0) return std::const_pointer_cast<pf::Image>(img);
    auto ctx = pf::GraphicsContext::imageContext(size, 1);
    // Each corner turns with a quadratic curve whose control point is the corner itself.
    float x = 0, y = 0, w = size.width, h = size.height, r = float(radius);
    ctx->beginPath();
    ctx->moveTo({x + r, y});
    ctx->lineTo({x + w - r, y});
    ctx->addQuadCurve({x + w, y}, {x + w, y + r});
    ctx->lineTo({x + w, y + h - r});
    ctx->addQuadCurve({x + w, y + h}, {x + w - r, y + h});
    ctx->lineTo({x + r, y + h});
    ctx->addQuadCurve({x, y + h}, {x, y + h - r});
    ctx->lineTo({x, y + r});
    ctx->addQuadCurve({x, y}, {x + r, y});
    ctx->closePath();
    ctx->clip();
    ctx->drawImage(*img, {0, 0, w, h});
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

pf::Ref<pf::Image> WebImageDownloader::image(const pf::Ref<const pf::Image>& img, pf::Size fillSize) {
    if (!img) return nullptr;
    pf::Size size = img->size();
    if (size.width <= 0 || size.height <= 0) return std::const_pointer_cast<pf::Image>(img);
    float factor = std::max(fillSize.width / size.width, fillSize.height / size.height);
    float w = size.width * factor, h = size.height * factor;
    auto ctx = pf::GraphicsContext::imageContext(fillSize, 1);
    ctx->drawImage(*img, {(fillSize.width - w) / 2, (fillSize.height - h) / 2, w, h});
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

pf::Ref<pf::Image> WebImageDownloader::imageWithQR(const pf::Ref<const pf::Image>& img,
                                                   const std::string& qrImageName) {
    return imageWithQR(img, themedImage(qrImageName));
}

pf::Ref<pf::Image> WebImageDownloader::imageWithQR(const pf::Ref<const pf::Image>& img,
                                                   const pf::Ref<const pf::Image>& qr) {
    if (!img || img->size().width <= 0) return nullptr;
    float W = ScreenMetrics::width();
    float top = W * img->size().height / img->size().width;
    float bottom = qr && qr->size().width > 0 ? W * qr->size().height / qr->size().width : 0;
    auto ctx = pf::GraphicsContext::imageContext({W, top + bottom}, 1);
    ctx->drawImage(*img, {0, 0, W, top});
    if (bottom > 0) ctx->drawImage(*qr, {0, top, W, bottom});
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

std::optional<WebImageDownloader::Processed> WebImageDownloader::processDownloadedData(const std::string& url,
                                                                                       const pf::Data& bytes,
                                                                                       pf::Error* error,
                                                                                       pf::Size fitPixels) {
    auto failWith = [error](ErrorCode code, const char* why) {
        if (error) *error = pf::Error(kErrorDomain, code, pf::Dictionary{{pf::Error::kLocalizedDescriptionKey, why}});
        return std::nullopt;
    };
    auto tooLarge = [](pf::Size s) { return double(s.width) * double(s.height) > double(kMaxPixels); };
    // A picture's header tells its size before decoding it takes the memory.
    if (auto announced = pf::Image::announcedPixelSize(bytes); announced && tooLarge(*announced))
        return failWith(TooLarge, "picture too large");

    auto resize = param(url, "resize");
    auto circle = param(url, "k5_circle");
    auto radius = param(url, "k5_radius");
    auto crop = param(url, "k5_crop");
    auto qr = param(url, "k5_qr");

    pf::Error decodeError;
    pf::Ref<pf::Image> decoded = pf::Image::fromData(bytes, 1, &decodeError, kMaxPixels, fitPixels);
    if (!decoded && decodeError.code() == pf::Image::TooLarge) return failWith(TooLarge, "picture too large");
    if (!decoded) return failWith(NotAnImage, "not an image");
    if (tooLarge({float(decoded->pixelWidth()), float(decoded->pixelHeight())}))
        return failWith(TooLarge, "picture too large");
    const bool fitted = fitPixels.width > 0 || fitPixels.height > 0;
    const bool circled = circle && pf::stringIntValue(*circle) != 0;
    const bool rounded = radius && pf::stringIntValue(*radius) != 0;
    // A shape is cut at the pixels it is shown with: from a source smaller than them, its edge
    // would be the source's, stepped when the view draws it larger.
    if (fitted && (circled || rounded)) decoded = drawnToCover(decoded, fitPixels);
    pf::Ref<pf::Image> result = decoded;
    if (circled) {
        // A fitted picture already has the pixels it is shown with: taken at the screen's scale,
        // its circle keeps them rather than drawing each four times over.
        result = circleImage(fitted ? decoded->withScale(ScreenMetrics::scale()) : decoded);
    } else if (rounded) {
        pf::Size cropSize{0, 0};
        if (crop && resize) {
            // The sized URLs write the sides with "y" (sizeFixedUrl) or "x"; both are read, so
            // the crop the rounded-corner loader asks for does apply.
            std::string sides = pf::text::replaceOccurrences(*resize, "y", "x");
            auto parts = pf::text::componentsSeparatedBy(sides, "x");
            if (parts.size() == 2)
                cropSize = {float(pf::stringDoubleValue(parts[0])), float(pf::stringDoubleValue(parts[1]))};
        }
        result = roundCornerImage(decoded, pf::stringIntValue(*radius), cropSize);
    } else if (qr && !qr->empty()) {
        result = imageWithQR(decoded, *qr);
    }
    if (!result) return failWith(NotAnImage, "not an image");
    auto data = result->pngData();
    if (!data) data = result->jpegData(1.0f);
    return Processed{result, data.value_or(pf::Data())};
}

void WebImageDownloader::finishDownload(
    const std::string& url, pf::Data bytes,
    std::function<void(pf::Ref<pf::Image>, pf::Data, std::optional<pf::Error>)> done, pf::Size fitPixels,
    std::function<bool()> wanted) {
    pf::NotificationCenter::defaultCenter().post(WebImageDownloadStopNotification);
    PictureDecoding::queue().async(
        [url, bytes = std::move(bytes), done = std::move(done), fitPixels, wanted = std::move(wanted)]() mutable {
            if (wanted && !wanted()) {
                bytes = pf::Data();  // let go here, not after the main queue has run the report
                pf::DispatchQueue::main().async([done] { done(nullptr, pf::Data(), nobodyWants()); });
                return;
            }
            decodes().fetch_add(1);
            pf::Error error;
            auto processed = processDownloadedData(url, bytes, &error, fitPixels);
            pf::DispatchQueue::main().async([processed = std::move(processed), error, done] {
                if (processed) done(processed->image, processed->data, std::nullopt);
                else done(nullptr, pf::Data(), error);
            });
        });
}

std::string WebImageDownloader::redirectedUrl(const std::string& from, const std::string& target) {
    return ImageRedirect::carryQuery(from, target);
}

// ---- The download ---------------------------------------------------------------------------------

WebImageDownloader::WebImageDownloader(pf::Url url, std::weak_ptr<WebImageDownloaderDelegate> delegate,
                                       pf::Size fitPixels)
    : url_(std::move(url)), fitPixels_(fitPixels), currentUrl_(url_.absoluteString()), delegate_(std::move(delegate)) {}

WebImageDownloader::~WebImageDownloader() {
    if (connection_) connection_->cancel();
}

pf::Ref<WebImageDownloader> WebImageDownloader::downloaderWithURL(const pf::Url& url,
                                                                  std::weak_ptr<WebImageDownloaderDelegate> delegate,
                                                                  pf::Size fitPixels) {
    auto downloader = pf::make<WebImageDownloader>(url, std::move(delegate), fitPixels);
    downloader->start();
    return downloader;
}

void WebImageDownloader::start() {
    if (connection_ || cancelled_) return;
    pf::HttpRequest request(url_.absoluteString(), kTimeout);
    request.setTotalTimeout(kTransferDeadline);
    request.setMaximumBodyLength(kMaxBytes);
    auto weak = weakSelf<WebImageDownloader>();
    request.setRedirectHook([weak](const std::string& next, const pf::HttpResponse&) -> std::optional<std::string> {
        auto self = weak.lock();
        if (!self) return std::nullopt;
        self->currentUrl_ = redirectedUrl(self->currentUrl_, next);
        return self->currentUrl_;
    });
    keepAlive_ = self<WebImageDownloader>();
    pf::NotificationCenter::defaultCenter().post(WebImageDownloadStartNotification);
    connection_ =
        pf::HttpConnection::start(std::move(request), std::static_pointer_cast<pf::HttpConnectionDelegate>(keepAlive_));
}

void WebImageDownloader::cancel() {
    cancelled_ = true;
    {
        std::lock_guard lock(interest_->mutex);
        interest_->cancelled = true;
    }
    if (connection_) connection_->cancel();
    connection_ = nullptr;
    keepAlive_ = nullptr;
}

void WebImageDownloader::setInterested(std::vector<std::weak_ptr<const void>> holders) {
    std::lock_guard lock(interest_->mutex);
    interest_->named = true;
    interest_->holders = std::move(holders);
}

bool WebImageDownloader::Interest::wanted() {
    std::lock_guard lock(mutex);
    if (cancelled) return false;
    return !named || std::any_of(holders.begin(), holders.end(), [](const auto& h) { return !h.expired(); });
}

uint64_t WebImageDownloader::decodesBegun() { return decodes().load(); }

bool WebImageDownloader::isPermanentFailure(const pf::Error& error) {
    if (error.domain() != kErrorDomain) return false;
    if (error.code() != HttpStatus) return true;
    int64_t status = error.userInfo()["status"].longLongValue();
    return status >= 400 && status < 500 && status != 408 && status != 429;
}

void WebImageDownloader::connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse& response) {
    status_ = response.statusCode();
    imageData_ = pf::Data();
    // A screenful of photos arrives at once and waits for its turn to decode: each is held at
    // its length, not at what doubling its buffer as it grew left.
    const int64_t announced = response.expectedContentLength();
    if (announced > 0 && announced <= kMaxBytes) imageData_.vector().reserve(size_t(announced));
}

void WebImageDownloader::connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) {
    if (cancelled_ || !connection_) return;
    if (int64_t(imageData_.size() + data.size()) > kMaxBytes) return failTooLarge();
    imageData_.append(data);
}

void WebImageDownloader::failTooLarge() {
    if (connection_) connection_->cancel();
    connection_ = nullptr;
    imageData_ = pf::Data();
    pf::NotificationCenter::defaultCenter().post(WebImageDownloadStopNotification);
    fail(pf::Error(kErrorDomain, TooLarge, pf::Dictionary{{pf::Error::kLocalizedDescriptionKey, "picture too large"}}));
}

void WebImageDownloader::connectionDidFinishLoading(pf::HttpConnection&) {
    connection_ = nullptr;
    if (cancelled_) return;
    if (status_ >= 400) {
        pf::NotificationCenter::defaultCenter().post(WebImageDownloadStopNotification);
        return fail(pf::Error(kErrorDomain, HttpStatus, pf::Dictionary{{"status", status_}}));
    }
    if (auto d = delegate()) d->imageDownloaderDidFinish(*this);
    auto self = this->self<WebImageDownloader>();
    auto report = [self](pf::Ref<pf::Image> image, pf::Data data, std::optional<pf::Error> error) {
        if (self->cancelled_) return self->finished();
        auto d = self->delegate();
        if (image && d) d->imageDownloaderDidFinishWithImage(*self, image, data);
        else if (d) d->imageDownloaderDidFailWithError(*self, error.value_or(pf::Error(kErrorDomain, NotAnImage)));
        self->finished();
    };
    if (!interest_->wanted()) {
        // Nobody to show it to: the bytes go now rather than wait for a decoding turn.
        imageData_ = pf::Data();
        pf::NotificationCenter::defaultCenter().post(WebImageDownloadStopNotification);
        return report(nullptr, pf::Data(), nobodyWants());
    }
    // Handed over, not copied: the bytes wait for their decoding turn once, not twice.
    finishDownload(url_.absoluteString(), std::exchange(imageData_, pf::Data()), std::move(report), fitPixels_,
                   [interest = interest_] { return interest->wanted(); });
}

void WebImageDownloader::connectionDidFailWithError(pf::HttpConnection&, const pf::Error& error) {
    if (cancelled_) return;
    if (error.domain() == pf::HttpError::kDomain && error.code() == pf::HttpError::DataLengthExceedsMaximum)
        return failTooLarge();
    connection_ = nullptr;
    pf::NotificationCenter::defaultCenter().post(WebImageDownloadStopNotification);
    fail(error);
}

void WebImageDownloader::fail(const pf::Error& error) {
    auto keep = self<WebImageDownloader>();
    if (auto d = delegate()) d->imageDownloaderDidFailWithError(*this, error);
    finished();
}

void WebImageDownloader::finished() { keepAlive_ = nullptr; }
