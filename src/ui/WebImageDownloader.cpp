#include "ui/WebImageDownloader.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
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

// How far a rounded or composed picture of extreme proportions runs past the side it is shown
// at: a panorama in a square keeps its look up to four times the square, and a 1 x 20000 strip
// keeps its middle, rather than drawing twenty thousand times its width.
constexpr float kLongestStretch = 4;
// The longest side a square of at most kMaxPixels has.
const int kLongestSquareSide = int(std::sqrt(double(WebImageDownloader::kMaxPixels)));

// Pixels a side of so many points takes at the scale, as a drawing context counts them.
int pixelsOf(double points, double scale) {
    const double pixels = std::ceil(points * scale - 0.001);
    return pixels >= 1 && pixels < 1e9 ? int(pixels) : 0;
}

bool exceedsLimit(double width, double height) { return width * height > double(WebImageDownloader::kMaxPixels); }

bool withinLimit(int64_t width, int64_t height) { return width >= 1 && height >= 1 && !exceedsLimit(width, height); }

// The largest centred part of a picture with the proportions of a target rectangle, as the
// pixels that hold it (one more around it where the picture has them, for the drawing's filter)
// and the rectangle to draw those at so that the part fills the target exactly. Only this part is
// drawn at the shown size: a 1 x 20000 strip shown as a circle is one pixel drawn up, not the
// strip drawn twenty thousand times as long.
struct MiddlePart {
    pf::Ref<pf::Image> pixels;
    pf::Rect drawnAt;
};
std::optional<MiddlePart> middlePart(const pf::Image& image, const pf::Rect& target) {
    const int w = image.pixelWidth(), h = image.pixelHeight();
    if (w <= 0 || h <= 0 || !(target.width() > 0) || !(target.height() > 0)) return std::nullopt;
    const double aspect = double(target.width()) / target.height();
    double partWidth = w, partHeight = h;
    if (double(w) / h > aspect) partWidth = h * aspect;
    else partHeight = w / aspect;
    const double left = (w - partWidth) / 2, top = (h - partHeight) / 2;
    const int x0 = std::max(0, int(std::floor(left)) - 1), y0 = std::max(0, int(std::floor(top)) - 1);
    const int x1 = std::min(w, int(std::ceil(left + partWidth)) + 1);
    const int y1 = std::min(h, int(std::ceil(top + partHeight)) + 1);
    const float scale = image.scale();
    pf::Ref<pf::Image> pixels = x0 == 0 && y0 == 0 && x1 == w && y1 == h
                                    ? image.withScale(scale)
                                    : image.cropped({x0 / scale, y0 / scale, (x1 - x0) / scale, (y1 - y0) / scale});
    if (!pixels || pixels->pixelWidth() != x1 - x0 || pixels->pixelHeight() != y1 - y0) return std::nullopt;
    const double k = target.width() / partWidth;  // points drawn per pixel of the picture
    return MiddlePart{pixels,
                      {float(target.x() - (left - x0) * k), float(target.y() - (top - y0) * k), float((x1 - x0) * k),
                       float((y1 - y0) * k)}};
}

using Outline = std::function<void(pf::GraphicsContext&, float width, float height)>;

// The picture's middle part with the proportions of the pixels, drawn into a fresh transparent
// picture of those pixels at the scale, inside the outline when there is one.
pf::Ref<pf::Image> drawnAt(const pf::Image& source, int width, int height, float scale, const Outline& outline) {
    if (!withinLimit(width, height) || !(scale > 0)) return nullptr;
    const float w = float(width) / scale, h = float(height) / scale;
    auto part = middlePart(source, {0, 0, w, h});
    if (!part) return nullptr;
    auto ctx = pf::GraphicsContext::imageContext({w, h}, scale);
    if (!ctx) return nullptr;
    if (outline) {
        outline(*ctx, w, h);
        ctx->clip();
    }
    ctx->drawImage(*part->pixels, part->drawnAt);
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

void ellipse(pf::GraphicsContext& ctx, float w, float h) { ctx.addEllipse({0, 0, w, h}); }

// Each corner turns with a quadratic curve whose control point is the corner itself.
Outline roundedRect(int radius) {
    return [r = float(radius)](pf::GraphicsContext& ctx, float w, float h) {
        ctx.beginPath();
        ctx.moveTo({r, 0});
        ctx.lineTo({w - r, 0});
        ctx.addQuadCurve({w, 0}, {w, r});
        ctx.lineTo({w, h - r});
        ctx.addQuadCurve({w, h}, {w - r, h});
        ctx.lineTo({r, h});
        ctx.addQuadCurve({0, h}, {0, h - r});
        ctx.lineTo({0, r});
        ctx.addQuadCurve({0, 0}, {r, 0});
        ctx.closePath();
    };
}

// How much the decoded picture must be drawn up to cover the fit; at least 1 (a fitted picture
// was decoded no larger than covering it).
double coverFactor(const pf::Image& image, pf::Size fit) {
    const double k = std::max(fit.width / double(image.pixelWidth()), fit.height / double(image.pixelHeight()));
    return std::max(1.0, k);
}

// The circle's side in pixels: a shape is cut at the pixels it is shown with, so from a source
// smaller than them its edge is the screen's, not the source's stepped when the view draws it
// larger; the whole picture's circle is its square in points at the screen's scale.
int circleSide(const pf::Image& decoded, const PictureFit& fit) {
    const double side = std::min(decoded.pixelWidth(), decoded.pixelHeight());
    const double pixels =
        fit.isWhole() ? pixelsOf(side, ScreenMetrics::scale()) : std::round(side * coverFactor(decoded, fit.pixels()));
    return int(std::clamp<double>(pixels, 1, kLongestSquareSide));
}

// The crop a rounded picture asks for in its "resize" (pixels), within the shown pixels (a side
// of the fit left free bounds nothing), or, for the whole picture, within as many pixels as the
// picture has (so within the pixel limit): the size comes from the address, and a server's
// "resize=8192x8192" is a quarter of a gigabyte whatever the picture.
std::optional<pf::Size> cropOf(const std::optional<std::string>& resize, const pf::Image& decoded,
                               const PictureFit& fit) {
    if (!resize) return std::nullopt;
    // The sized URLs write the sides with "y" (sizeFixedUrl) or "x"; both are read, so the crop
    // the rounded-corner loader asks for does apply.
    const auto parts = pf::text::componentsSeparatedBy(pf::text::replaceOccurrences(*resize, "y", "x"), "x");
    if (parts.size() != 2) return std::nullopt;
    const double w = pf::stringDoubleValue(parts[0]), h = pf::stringDoubleValue(parts[1]);
    if (!(w > 0) || !(h > 0) || !std::isfinite(w) || !std::isfinite(h)) return std::nullopt;
    double k = 1;
    const pf::Size shown = fit.pixels();
    const double own = double(decoded.pixelWidth()) * decoded.pixelHeight();
    if (fit.isWhole()) k = std::min(k, std::sqrt(std::min(own, double(WebImageDownloader::kMaxPixels)) / w / h));
    if (shown.width > 0) k = std::min(k, shown.width / w);
    if (shown.height > 0) k = std::min(k, shown.height / h);
    return pf::Size{float(std::max(1.0, w * k)), float(std::max(1.0, h * k))};
}

// A rounded picture without a crop keeps its own proportions, drawn up to cover the fit, each
// side at most kLongestStretch times the shown side (a free side goes by the other) and no
// longer than the screen's longer side, unless shown longer: a picture fitted to the screen's
// size, as one whose view is not known yet is, is not kept four screens long.
std::pair<int, int> roundedPixels(const pf::Image& decoded, const PictureFit& fit) {
    const int w = decoded.pixelWidth(), h = decoded.pixelHeight();
    if (fit.isWhole()) return {w, h};
    const pf::Size shown = fit.pixels();
    const pf::Size screen = PictureFit::screenPixels();
    const double screenSide = std::max(screen.width, screen.height);
    auto most = [screenSide](double shownSide) {
        return std::ceil(std::max(shownSide, std::min(kLongestStretch * shownSide, screenSide)));
    };
    const double k = coverFactor(decoded, shown);
    return {int(std::clamp<double>(std::round(w * k), 1, most(shown.width > 0 ? shown.width : shown.height))),
            int(std::clamp<double>(std::round(h * k), 1, most(shown.height > 0 ? shown.height : shown.width)))};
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

pf::Ref<pf::Image> WebImageDownloader::circleImage(const pf::Ref<const pf::Image>& image, int sidePixels) {
    if (!image) return nullptr;
    const float scale = ScreenMetrics::scale();
    const int side = sidePixels > 0 ? sidePixels : pixelsOf(std::min(image->size().width, image->size().height), scale);
    if (side <= 0) return nullptr;
    return drawnAt(*image, std::min(side, kLongestSquareSide), std::min(side, kLongestSquareSide), scale, ellipse);
}

pf::Ref<pf::Image> WebImageDownloader::roundCornerImage(const pf::Ref<const pf::Image>& source, int radius,
                                                        pf::Size cropSize) {
    if (!source) return nullptr;
    const bool crop = cropSize.width > 0 && cropSize.height > 0;
    const pf::Size size = crop ? cropSize : source->size();
    if (size.width <= 0 || size.height <= 0) return std::const_pointer_cast<pf::Image>(source);
    return drawnAt(*source, pixelsOf(size.width, 1), pixelsOf(size.height, 1), 1, roundedRect(radius));
}

pf::Ref<pf::Image> WebImageDownloader::image(const pf::Ref<const pf::Image>& img, pf::Size fillSize) {
    if (!img) return nullptr;
    pf::Size size = img->size();
    if (size.width <= 0 || size.height <= 0) return std::const_pointer_cast<pf::Image>(img);
    return drawnAt(*img, pixelsOf(fillSize.width, 1), pixelsOf(fillSize.height, 1), 1, nullptr);
}

pf::Ref<pf::Image> WebImageDownloader::imageWithQR(const pf::Ref<const pf::Image>& img,
                                                   const std::string& qrImageName) {
    return imageWithQR(img, themedImage(qrImageName));
}

pf::Ref<pf::Image> WebImageDownloader::imageWithQR(const pf::Ref<const pf::Image>& img,
                                                   const pf::Ref<const pf::Image>& qr) {
    if (!img || img->size().width <= 0 || img->size().height <= 0) return nullptr;
    const float W = ScreenMetrics::width();
    const float most = kLongestStretch * ScreenMetrics::height();
    const float top = std::min(W * img->size().height / img->size().width, most);
    const float bottom = qr && qr->size().width > 0 ? std::min(W * qr->size().height / qr->size().width, most) : 0;
    if (!withinLimit(pixelsOf(W, 1), pixelsOf(top + bottom, 1))) return nullptr;
    // Only the part of the picture shown at that width is drawn: all of an ordinary one, the
    // middle of one taller than the bound.
    auto part = middlePart(*img, {0, 0, W, top});
    if (!part) return nullptr;
    auto ctx = pf::GraphicsContext::imageContext({W, top + bottom}, 1);
    if (!ctx) return nullptr;
    ctx->save();
    ctx->clipToRect({0, 0, W, top});
    ctx->drawImage(*part->pixels, part->drawnAt);
    ctx->restore();
    if (bottom > 0) ctx->drawImage(*qr, {0, top, W, bottom});
    return pf::GraphicsContext::takeImage(std::move(ctx));
}

std::optional<WebImageDownloader::Processed> WebImageDownloader::processDownloadedData(const std::string& url,
                                                                                       const pf::Data& bytes,
                                                                                       pf::Error* error,
                                                                                       PictureFit fit) {
    auto failWith = [error](ErrorCode code, const char* why) {
        if (error) *error = pf::Error(kErrorDomain, code, pf::Dictionary{{pf::Error::kLocalizedDescriptionKey, why}});
        return std::nullopt;
    };
    // A picture's header tells its size before decoding it takes the memory.
    if (auto announced = pf::Image::announcedPixelSize(bytes);
        announced && exceedsLimit(announced->width, announced->height))
        return failWith(TooLarge, "picture too large");

    auto resize = param(url, "resize");
    auto circle = param(url, "k5_circle");
    auto radius = param(url, "k5_radius");
    auto crop = param(url, "k5_crop");
    auto qr = param(url, "k5_qr");

    pf::Error decodeError;
    pf::Ref<pf::Image> decoded = pf::Image::fromData(bytes, 1, &decodeError, kMaxPixels, fit.pixels());
    if (!decoded && decodeError.code() == pf::Image::TooLarge) return failWith(TooLarge, "picture too large");
    if (!decoded) return failWith(NotAnImage, "not an image");
    if (exceedsLimit(decoded->pixelWidth(), decoded->pixelHeight())) return failWith(TooLarge, "picture too large");
    pf::Ref<pf::Image> result = decoded;
    if (circle && pf::stringIntValue(*circle) != 0) {
        result = circleImage(decoded, circleSide(*decoded, fit));
    } else if (radius && pf::stringIntValue(*radius) != 0) {
        const auto cropSize = crop ? cropOf(resize, *decoded, fit) : std::nullopt;
        const auto [width, height] = cropSize ? std::pair{pixelsOf(cropSize->width, 1), pixelsOf(cropSize->height, 1)}
                                              : roundedPixels(*decoded, fit);
        result = roundCornerImage(decoded, pf::stringIntValue(*radius), {float(width), float(height)});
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
    std::function<void(pf::Ref<pf::Image>, pf::Data, std::optional<pf::Error>)> done, PictureFit fit,
    std::function<bool()> wanted) {
    pf::NotificationCenter::defaultCenter().post(WebImageDownloadStopNotification);
    PictureDecoding::queue().async(
        [url, bytes = std::move(bytes), done = std::move(done), fit, wanted = std::move(wanted)]() mutable {
            if (wanted && !wanted()) {
                bytes = pf::Data();  // let go here, not after the main queue has run the report
                pf::DispatchQueue::main().async([done] { done(nullptr, pf::Data(), nobodyWants()); });
                return;
            }
            decodes().fetch_add(1);
            pf::Error error;
            auto processed = processDownloadedData(url, bytes, &error, fit);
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

WebImageDownloader::WebImageDownloader(pf::Url url, std::weak_ptr<WebImageDownloaderDelegate> delegate, PictureFit fit)
    : url_(std::move(url)), fit_(fit), currentUrl_(url_.absoluteString()), delegate_(std::move(delegate)) {}

WebImageDownloader::~WebImageDownloader() {
    if (connection_) connection_->cancel();
}

pf::Ref<WebImageDownloader> WebImageDownloader::downloaderWithURL(const pf::Url& url,
                                                                  std::weak_ptr<WebImageDownloaderDelegate> delegate,
                                                                  PictureFit fit) {
    auto downloader = pf::make<WebImageDownloader>(url, std::move(delegate), fit);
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

bool WebImageDownloader::isNobodyWanted(const pf::Error& error) {
    return error.domain() == pf::HttpError::kDomain && error.code() == pf::HttpError::Cancelled;
}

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
    finishDownload(url_.absoluteString(), std::exchange(imageData_, pf::Data()), std::move(report), fit_,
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
