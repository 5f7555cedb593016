/*
 * Builds a gallery tile in code, downloads its picture into the shared photo cache path, decodes
 * it off the main thread and shows it aspect-fit inside a shadow frame. The work runs from
 * setImageURL to downloadDidFinish, then onImageDecoded, or ends at downloadDidFail. Two fields
 * say what is in flight: download_ while fetching and decoding_ while decoding. Each callback
 * checks or clears them, so a tile given a new address ignores results from the old one.
 */
#include "media/JVInfoGalleryImageView.h"

#include "media/ZVGalleryPhotoView.h"
#include "api/PictureLimits.h"
#include "pf/graphics/Image.h"
#include "ui/RemoteImage.h"
#include "ui/UIImageCustomDir.h"

// The constructor alone leaves the shadow and failure image views empty; awakeFromNib gives them
// their images.
pf::Ref<JVInfoGalleryImageView> JVInfoGalleryImageView::loadFromNib() {
    auto tile = pf::make<JVInfoGalleryImageView>(pf::Rect(0, 0, 320, 200));
    tile->awakeFromNib();
    return tile;
}

JVInfoGalleryImageView::JVInfoGalleryImageView(const pf::Rect& frame) : pf::View(frame) {
    // The layout file: the shadow behind, the picture filling the tile less a margin for the
    // shadow, the failure picture and the spinner in the middle.
    const pf::Rect all = bounds();
    bgImageView_ = pf::make<pf::ImageView>(all);
    bgImageView_->setHidden(true);
    addSubview(bgImageView_);
    // The 10-point inset leaves room for the shadow: a 320 x 200 tile gets a 300 x 180 picture box
    // at (10, 10), which grows with the tile.
    imageView_ = pf::make<pf::ImageView>(all.insetBy(10, 10));
    imageView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    imageView_->setContentMode(pf::ContentMode::ScaleAspectFit);
    addSubview(imageView_);
    failedImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 103, 78));
    failedImageView_->setCenter(all.center());
    failedImageView_->setHidden(true);
    addSubview(failedImageView_);
    indicatorView_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    indicatorView_->setHidesWhenStopped(true);
    indicatorView_->setCenter(all.center());
    addSubview(indicatorView_);
}

JVInfoGalleryImageView::~JVInfoGalleryImageView() { cancelDownload(); }

void JVInfoGalleryImageView::awakeFromNib() {
    bgImageView_->setImage(CustomDir::imageWithFileName("photoset_shadow", pf::EdgeInsets{10, 10, 10, 10}));
    failedImageView_->setImage(CustomDir::imageWithFileName("photo_downloadFailed"));
}

// Detaching the decode action stops a decode already running from delivering into this tile. The
// delegate is cleared before cancel, so the cancelled download cannot call back either.
void JVInfoGalleryImageView::cancelDownload() {
    decoding_.detach();
    decoding_ = {};
    if (!download_) return;
    download_->setDelegate({});
    download_->cancel();
    download_ = nullptr;
}

void JVInfoGalleryImageView::setImageURL(const std::string& url) {
    // The same address with a picture already shown only clears the spinner and failure state. The
    // same address without a picture, whether it failed or is still loading, starts again from
    // scratch.
    if (url == imageURL_ && image_) {
        failedImageView_->setHidden(true);
        indicatorView_->stopAnimating();
        return;
    }
    image_ = nullptr;
    imageURL_ = url;
    bgImageView_->setHidden(true);
    imageView_->setImage(nullptr);
    // This must happen before download_ is replaced, or the old download would keep running with
    // this tile as its delegate.
    cancelDownload();
    download_ = pf::make<ZVHTTPDownload>();
    download_->setUrl(url);
    download_->setDestinationFilePath(ZVGalleryPhotoView::cacheFilePathForUrl(url));
    download_->setMaximumLength(PictureLimits::kMaxBytes);
    download_->setDelegate(std::static_pointer_cast<ZVHTTPDownloadDelegate>(self<JVInfoGalleryImageView>()));
    indicatorView_->startAnimating();
    failedImageView_->setHidden(true);
    // A picture already in the folder is reported as finished at once.
    download_->start();
}

void JVInfoGalleryImageView::downloadDidFinish(ZVHTTPDownload& download, const std::string& filePath) {
    // A callback from a download other than the current one is stale and dropped.
    if (&download != download_.get()) return;
    download_ = nullptr;
    // The spinner keeps turning while the picture decodes.
    decoding_ = pf::Action(self<JVInfoGalleryImageView>(), &JVInfoGalleryImageView::onImageDecoded);
    // Shown whole within the tile: decoded no larger than the tile shows it.
    RemoteImage::decodeDownloadedFile(filePath, decoding_, imageView_->bounds().size, pf::Image::Fitting::Inside);
}

void JVInfoGalleryImageView::onImageDecoded(pf::Ref<pf::Image> image) {
    // Clearing this first makes isLoading false before any early return.
    decoding_ = {};
    image_ = std::move(image);
    indicatorView_->stopAnimating();
    // Null means the file held no decodable picture, which is shown the same way as a failed
    // download.
    if (!image_) {
        failedImageView_->setHidden(false);
        return;
    }
    imageView_->setImage(image_);
    // bgFrame reads image_, so it must run after image_ is set above.
    bgImageView_->setFrame(bgFrame());
    bgImageView_->setHidden(false);
    failedImageView_->setHidden(true);
}

// The error is not inspected; every failure shows the same failure picture.
void JVInfoGalleryImageView::downloadDidFail(ZVHTTPDownload& download, const pf::Error&) {
    if (&download != download_.get()) return;
    download_ = nullptr;
    indicatorView_->stopAnimating();
    failedImageView_->setHidden(false);
}

pf::Rect JVInfoGalleryImageView::bgFrame() const {
    if (!image_) return pf::Rect();
    const float w = image_->size().width, h = image_->size().height;
    // A zero or negative picture size would divide by zero below, so it gives an empty frame.
    if (w <= 0 || h <= 0) return pf::Rect();
    const pf::Rect box = imageView_->frame();
    const float W = box.size.width, H = box.size.height;
    // The picture is fitted to the box's width or its height, whichever limits it. Example: a 400
    // x 300 image in a 300 x 180 box gives 0.75 > 0.6, so the height limits it and the drawn size
    // is 240 x 180. With the box centre at (160, 100), the result is (35, 5, 250, 190).
    const pf::Size drawn = h / w > H / W ? pf::Size(H * w / h, H) : pf::Size(W, W * h / w);
    const pf::Point c = box.center();
    return pf::Rect(c.x - drawn.width / 2 - kShadowMargin, c.y - drawn.height / 2 - kShadowMargin,
                    drawn.width + 2 * kShadowMargin, drawn.height + 2 * kShadowMargin);
}
