#include "ui/WebImageDownloader.h"

#include <algorithm>

#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/NotificationCenter.h"
#include "ui/Escaped.h"
#include "ui/ImageServiceConfiguration.h"
#include "ui/ScreenMetrics.h"
#include "ui/ThemeManager.h"

namespace {

pf::Ref<pf::Image> themedImage(const std::string& name) {
    return ThemeManager::sharedInstance().themedImageNamed(name);
}

std::optional<std::string> param(const std::string& url, const char* name) {
    return Escaped::paramValueFromUrl(url, name);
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
    return ctx->makeImage();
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
    return ctx->makeImage();
}

pf::Ref<pf::Image> WebImageDownloader::image(const pf::Ref<const pf::Image>& img, pf::Size fillSize) {
    if (!img) return nullptr;
    pf::Size size = img->size();
    if (size.width <= 0 || size.height <= 0) return std::const_pointer_cast<pf::Image>(img);
    float factor = std::max(fillSize.width / size.width, fillSize.height / size.height);
    float w = size.width * factor, h = size.height * factor;
    auto ctx = pf::GraphicsContext::imageContext(fillSize, 1);
    ctx->drawImage(*img, {(fillSize.width - w) / 2, (fillSize.height - h) / 2, w, h});
    return ctx->makeImage();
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
    return ctx->makeImage();
}

std::optional<WebImageDownloader::Processed> WebImageDownloader::processDownloadedData(const std::string& url,
                                                                                       const pf::Data& bytes) {
    auto resize = param(url, "resize");
    auto circle = param(url, "k5_circle");
    auto radius = param(url, "k5_radius");
    auto crop = param(url, "k5_crop");
    auto qr = param(url, "k5_qr");

    pf::Ref<pf::Image> decoded = pf::Image::fromData(bytes);
    if (!decoded) return std::nullopt;
    pf::Ref<pf::Image> result = decoded;
    if (circle && pf::stringIntValue(*circle) != 0) {
        result = circleImage(decoded);
    } else if (radius && pf::stringIntValue(*radius) != 0) {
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
    if (!result) return std::nullopt;
    auto data = result->pngData();
    if (!data) data = result->jpegData(1.0f);
    return Processed{result, data.value_or(pf::Data())};
}

void WebImageDownloader::finishDownload(const std::string& url, pf::Data bytes,
                                        std::function<void(pf::Ref<pf::Image>, pf::Data)> done) {
    pf::NotificationCenter::defaultCenter().post(WebImageDownloadStopNotification);
    pf::DispatchQueue::global().async([url, bytes = std::move(bytes), done = std::move(done)] {
        auto processed = processDownloadedData(url, bytes);
        pf::DispatchQueue::main().async([processed = std::move(processed), done] {
            if (processed) done(processed->image, processed->data);
            else done(nullptr, pf::Data());
        });
    });
}

std::string WebImageDownloader::redirectedUrl(const std::string& from, const std::string& target) {
    if (target.find('?') != std::string::npos) return target;
    size_t q = from.find('?');
    if (q == std::string::npos) return target;
    size_t next = from.find('?', q + 1);
    std::string query = from.substr(q + 1, next == std::string::npos ? std::string::npos : next - q - 1);
    return target + "?" + query;
}

std::optional<WebImageCache::ComposedKey> WebImageCache::composedKey(const std::string& key) {
    if (key.find("k5_qr=") == std::string::npos) return std::nullopt;
    auto q = key.find('?');
    if (q == std::string::npos) return std::nullopt;
    ComposedKey out;
    std::vector<std::string> kept;
    for (const auto& p : pf::text::componentsSeparatedBy(key.substr(q + 1), "&")) {
        if (p.find("k5_qr=") != std::string::npos) out.qrImageName = p.substr(std::min<size_t>(6, p.size()));
        else kept.push_back(p);
    }
    out.baseKey = key.substr(0, q) + "?" + pf::text::join(kept, "&");
    return out;
}

std::string WebImageManager::urlStringForDownload(const std::string& url, pf::Size size) {
    std::string rewritten = pf::text::replaceOccurrences(url, "http://", ResizingCdnPrefix());
    return pf::format("%s.%.0fx%.0f.auto.jpg", rewritten.c_str(), double(size.width), double(size.height));
}
