// What the image downloader does with an image once its bytes have arrived: the client-side
// effects asked for in the image URL ("k5_circle=1" a circle, "k5_radius=N" rounded corners with
// an optional fill crop "k5_crop" to the "resize" size, "k5_qr=name" a themed image stacked
// below), at most one of them, in that order. The result is cached as PNG under the URL, so the
// effect parameters are part of the cache key.
//
// Every operation here is safe on any thread: the decoding and drawing run on a global queue.
//
//   WebImageDownloader::finishDownload(url, bytes, [view](pf::Ref<pf::Image> image, pf::Data png) {...});
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "pf/foundation/Data.h"
#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"

class WebImageDownloader {
public:
    static constexpr const char* WebImageDownloadStopNotification = "WebImageDownloadStopNotification";

    static std::optional<std::string> paramValueFromUrl(const std::string& url, const std::string& name);

    // The centred square cut out and clipped to a circle, at the screen's scale.
    static pf::Ref<pf::Image> circleImage(const pf::Ref<const pf::Image>& image);
    // Rounded corners (quadratic turns at the corners) at scale 1, first filled into the crop
    // size when both its sides are positive.
    static pf::Ref<pf::Image> roundCornerImage(const pf::Ref<const pf::Image>& image, int radius, pf::Size cropSize);
    // Aspect fill into the size at scale 1; an empty image comes back unchanged.
    static pf::Ref<pf::Image> image(const pf::Ref<const pf::Image>& image, pf::Size fillSize);
    // The image at the screen's width with the themed image of the name at that width below it.
    static pf::Ref<pf::Image> imageWithQR(const pf::Ref<const pf::Image>& image, const std::string& qrImageName);
    static pf::Ref<pf::Image> imageWithQR(const pf::Ref<const pf::Image>& image, const pf::Ref<const pf::Image>& qr);

    struct Processed {
        pf::Ref<pf::Image> image;
        pf::Data data;   // PNG (JPEG when PNG encoding fails): what the cache keeps
    };
    // Decodes the bytes and applies the URL's effect. Nothing when the bytes are no image.
    static std::optional<Processed> processDownloadedData(const std::string& url, const pf::Data& bytes);
    // Posts the stop notification, then processes on a global queue of default priority and
    // hands the result to `done` on the main queue (no image when the bytes were none).
    static void finishDownload(const std::string& url, pf::Data bytes,
                               std::function<void(pf::Ref<pf::Image>, pf::Data)> done);

    // The URL a redirect goes on with: a target without a query takes the query of the URL
    // being redirected, so the effect parameters survive.
    static std::string redirectedUrl(const std::string& redirectedFrom, const std::string& target);
};

class WebImageManager {
public:
    // The resizing-CDN form of an image URL with the size as given (not times the scale).
    static std::string urlStringForDownload(const std::string& url, pf::Size imageSize);
};

// The memory-cache side of composed pictures: a key asking for "k5_qr=name" is answered from
// the cached base image (the key without that parameter) instead of a second download.
class WebImageCache {
public:
    struct ComposedKey {
        std::string baseKey;
        std::string qrImageName;
        bool operator==(const ComposedKey&) const = default;
    };
    // Nothing for a key without "k5_qr=" or without a query.
    static std::optional<ComposedKey> composedKey(const std::string& key);
    static pf::Ref<pf::Image> imageWithQR(const pf::Ref<const pf::Image>& image, const std::string& qrImageName) {
        return WebImageDownloader::imageWithQR(image, qrImageName);
    }
};
