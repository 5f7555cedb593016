/*
 * Keeps at most one RemoteImageLoader per image view, in a function-static map keyed by the view's
 * address. setImageWithURL sweeps out loaders whose views died, cancels the view's earlier load,
 * shows the placeholder, then registers a new loader and asks the shared WebImageManager for the
 * picture at the view's pixel size. The loader, as the manager's delegate, sets the image and
 * removes its own map entry when the load succeeds or fails. The sized, circled, rounded and QR
 * setters only build a URL and forward to setImageWithURL; decodeDownloadedFile turns point sizes
 * into pixels for PictureDecoding.
 */
#include "ui/RemoteImage.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "api/PictureDecoding.h"
#include "pf/ui/Screen.h"
#include "ui/Escaped.h"
#include "ui/ScreenMetrics.h"
#include "ui/WebImageDownloader.h"
#include "ui/WebImageManager.h"

namespace {

class RemoteImageLoader : public pf::Object, public WebImageManagerDelegate {
public:
    // key_ keeps the raw address so done() can still find the entry after the weak reference has
    // expired.
    RemoteImageLoader(const pf::Ref<pf::ImageView>& view) : view_(view), key_(view.get()) {}
    void webImageManagerDidFinishWithImage(WebImageManager&, const pf::Ref<pf::Image>& image,
                                           const pf::Dictionary&) override;
    void webImageManagerDidFailWithError(WebImageManager&, const pf::Error&, const pf::Dictionary&) override;
    // The picture is for the view: once it has gone, nobody waits for it or decodes it.
    std::weak_ptr<const void> webImageManagerInterest() const override { return view_; }
    // True only while downloadWithURL runs inside setImageWithURL; a result delivered during that
    // call is set without a transition.
    bool starting = false;
    bool viewGone() const { return view_.expired(); }

private:
    void done();
    pf::Weak<pf::ImageView> view_;
    const pf::ImageView* key_;
};

// One load per image view, found by the view's address; entries of views gone are swept.
std::unordered_map<const pf::ImageView*, pf::Ref<RemoteImageLoader>>& loads() {
    static std::unordered_map<const pf::ImageView*, pf::Ref<RemoteImageLoader>> map;
    return map;
}

void RemoteImageLoader::webImageManagerDidFinishWithImage(WebImageManager&, const pf::Ref<pf::Image>& image,
                                                          const pf::Dictionary&) {
    // Holds a strong reference because done() erases the map's reference to this loader while the
    // method is still running.
    auto keep = self<RemoteImageLoader>();
    if (auto view = view_.lock()) {
        if (starting) {
            view->setImage(image);  // from memory: nothing to dissolve from
        } else {
            pf::View::transitionWithView(view, RemoteImage::kCrossDissolve, pf::View::TransitionCrossDissolve,
                                         [view, image] { view->setImage(image); });
        }
    }
    done();
}

void RemoteImageLoader::webImageManagerDidFailWithError(WebImageManager&, const pf::Error&, const pf::Dictionary&) {
    done();
}

void RemoteImageLoader::done() {
    auto& map = loads();
    // Erases only when the entry is still this loader: if a newer load for the same view replaced
    // it, that newer entry must stay.
    if (auto it = map.find(key_); it != map.end() && it->second.get() == this) map.erase(it);
}

// Loads of views that went away are dropped (and their downloads, when nobody else waits).
void sweep() {
    auto& map = loads();
    // Erasing while iterating relies on erase returning the next iterator.
    for (auto it = map.begin(); it != map.end();) {
        if (!it->second->viewGone()) {
            ++it;
            continue;
        }
        // The loader is copied out before erasing, so the pointer handed to cancelForDelegate
        // stays valid.
        auto loader = it->second;
        it = map.erase(it);
        WebImageManager::sharedManager()->cancelForDelegate(loader.get());
    }
}

void cancel(const pf::ImageView* view) {
    auto& map = loads();
    auto it = map.find(view);
    if (it == map.end()) return;
    // Same order as in sweep: keep the loader alive, drop the entry, then cancel its download.
    auto loader = it->second;
    map.erase(it);
    WebImageManager::sharedManager()->cancelForDelegate(loader.get());
}

// A size asked for as it stands; nothing asked for, the view's; a view not laid out yet may
// still become as large as the screen, and no larger.
pf::Size sizeToShow(pf::Size asked, pf::Size own) {
    // For example, asked {90, 0} is returned as is (a side of 0 left free); asked {0, 0} with a
    // view of {320, 44} gives {320, 44}; asked {0, 0} with a view of {0, 0} gives the screen's
    // bounds.
    if (asked.width > 0 || asked.height > 0) return asked;
    if (own.width > 0 && own.height > 0) return own;
    return pf::Screen::main().bounds().size;
}

}  // namespace

namespace RemoteImage {

void setImageWithURL(const pf::Ref<pf::ImageView>& view, const std::optional<pf::Url>& url,
                     pf::Ref<const pf::Image> placeholder, uint32_t options, pf::Size shownSize) {
    // A null view does nothing at all, not even the placeholder.
    if (!view) return;
    // Entries of views that died are dropped before the map is looked up for this view.
    sweep();
    cancel(view.get());
    // The placeholder shows even when there is no URL; an empty url leaves just the placeholder
    // and starts no load.
    view->setImage(std::move(placeholder));
    if (!url) return;
    auto loader = pf::make<RemoteImageLoader>(view);
    // Registered before the request, so a loader that finishes during the call finds its own entry
    // and removes it in done().
    loads()[view.get()] = loader;
    loader->starting = true;
    WebImageManager::sharedManager()->downloadWithURL(url, loader, options, {},
                                                      shownPixels(sizeToShow(shownSize, view->bounds().size)));
    loader->starting = false;
}

void setSizedImageWithUrl(const pf::Ref<pf::ImageView>& view, const std::string& url, pf::Size shownSize,
                          pf::Ref<const pf::Image> placeholder) {
    setImageWithURL(view, Escaped::imageURLWithUnescapedString(url, shownSize), std::move(placeholder), 0, shownSize);
}

void setCircledImageWithUrl(const pf::Ref<pf::ImageView>& view, const std::string& url, pf::Size size,
                            pf::Ref<const pf::Image> placeholder) {
    setImageWithURL(view, circledImageUrl(url, size), std::move(placeholder), 0, size);
}

void setRoundCornerImageWithUrl(const pf::Ref<pf::ImageView>& view, const std::string& url, pf::Size size, float radius,
                                bool crop, pf::Ref<const pf::Image> placeholder) {
    setImageWithURL(view, roundCornerImageUrl(url, size, radius, crop), std::move(placeholder), 0, size);
}

void setQRImageWithURL(const pf::Ref<pf::ImageView>& view, const pf::Url& url, const std::string& qrImageName,
                       pf::Ref<const pf::Image> placeholder) {
    // No size is passed, so the decode size comes from the view's bounds, or the screen's.
    setImageWithURL(view, qrImageUrl(url, qrImageName), std::move(placeholder));
}

void setImageWithURL(const pf::Ref<pf::ImageView>& view, const std::string& url, pf::Size imageSize,
                     pf::Ref<const pf::Image> placeholder) {
    // imageSize only shapes the URL; the decode size again comes from the view, since no shownSize
    // is passed.
    setImageWithURL(view, Escaped::URLWithUnescapedString(WebImageManager::urlStringForDownload(url, imageSize)),
                    std::move(placeholder));
}

void cancelCurrentImageLoad(const pf::Ref<pf::ImageView>& view) {
    if (view) cancel(view.get());
}

size_t pendingLoads() {
    // Sweeps first, so loads of views already gone are not counted.
    sweep();
    return loads().size();
}

// The screen's scale is read here, on the main thread, so the decode is given its pixels.
void decodeDownloadedFile(const std::string& path, pf::Action done, pf::Size shownSize, pf::Image::Fitting fitting) {
    // With no view, an all-zero shown size falls straight back to the screen's bounds.
    PictureDecoding::decodeFile(path, std::move(done), shownPixels(sizeToShow(shownSize, {})), fitting);
}

void decodeDownloadedFile(const std::string& path, pf::Action done, WholePicture) {
    PictureDecoding::decodeFile(path, std::move(done), PictureFit::whole());
}

pf::Size shownPixels(pf::Size shownSize) {
    const float scale = ScreenMetrics::scale();
    // For example, 25.3 points at scale 3 is 75.9, rounded to 76 pixels; a negative side becomes
    // 0.
    return {std::max(0.f, std::round(shownSize.width * scale)), std::max(0.f, std::round(shownSize.height * scale))};
}

}  // namespace RemoteImage
