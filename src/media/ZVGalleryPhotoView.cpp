/*
 * Shows one gallery page. setImageURL starts a download into the file that cacheFilePathForUrl
 * gives for the address. downloadDidFinish passes that file to RemoteImage for decoding, and
 * onImageDecoded then puts the picture in the aspect-fit image view or shows the failure picture.
 * The spinner runs from the download's start until decoding ends or the download fails.
 * Scroll-view delegation and the tap recognizers are set up at the first layoutSubviews, so taps
 * do nothing before that. A new address or the page's destruction cancels download_ and detaches
 * decoding_, and callbacks from any other download are ignored.
 */
#include "media/ZVGalleryPhotoView.h"

#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/PictureLimits.h"
#include "pf/foundation/FileManager.h"
#include "pf/graphics/Image.h"
#include "ui/RemoteImage.h"
#include "ui/StringAdditions.h"
#include "ui/UIImageCustomDir.h"

// The scroll view fills the bounds and zooms the image view inside it between 1x and kMaximumZoom;
// the spinner and the failure picture sit on top, centred.
ZVGalleryPhotoView::ZVGalleryPhotoView(const pf::Rect& frame) : pf::View(frame) {
    const pf::Rect all = bounds();
    scrollView_ = pf::make<pf::ScrollView>(all);
    scrollView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    scrollView_->setMinimumZoomScale(1.0f);
    scrollView_->setMaximumZoomScale(kMaximumZoom);
    scrollView_->setBounces(false);
    scrollView_->setDecelerationRate(0.5f);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    addSubview(scrollView_);

    imageView_ = pf::make<pf::ImageView>(all);
    imageView_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    imageView_->setContentMode(pf::ContentMode::ScaleAspectFit);
    imageView_->setUserInteractionEnabled(true);
    scrollView_->addSubview(imageView_);

    indicatorView_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::White);
    indicatorView_->setHidesWhenStopped(true);
    indicatorView_->setCenter(all.center());
    addSubview(indicatorView_);

    failedImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 103, 78));
    failedImageView_->setImage(CustomDir::imageWithFileName("photo_downloadFailed"));
    failedImageView_->setCenter(all.center());
    failedImageView_->setHidden(true);
    addSubview(failedImageView_);
}

// Detaches the decode and clears the download's delegate before cancelling it, so the page is no
// longer the target of either.
ZVGalleryPhotoView::~ZVGalleryPhotoView() { cancelDownload(); }

// Returns an empty string when MD5 gives nothing. The same address always maps to the same file
// name, which is how setImageURL finds a picture it fetched before. The ImageCache folder is
// created on first use.
std::string ZVGalleryPhotoView::cacheFilePathForUrl(const std::string& url) {
    auto name = Additions::MD5(url);
    if (!name) return {};
    std::string folder = ZVSandbox::libCachePath() + "/ImageCache";
    if (!pf::FileManager::exists(folder)) pf::FileManager::createDirectory(folder);
    return folder + "/" + *name;
}

void ZVGalleryPhotoView::layoutSubviews() {
    // Weak references to itself can be made only once the page is owned.
    if (!wired_) {
        wired_ = true;
        auto me = self<ZVGalleryPhotoView>();
        scrollView_->setDelegate(std::static_pointer_cast<pf::ScrollViewDelegate>(me));
        doubleTap_ = pf::make<pf::TapGestureRecognizer>(pf::Action(me, &ZVGalleryPhotoView::handleDoubleTap));
        doubleTap_->setNumberOfTapsRequired(2);
        singleTap_ = pf::make<pf::TapGestureRecognizer>(pf::Action(me, &ZVGalleryPhotoView::handleSingleTap));
        // Single tap waits for the double tap to fail, so a double tap never also toggles the
        // bars.
        singleTap_->requireGestureRecognizerToFail(doubleTap_);
        scrollView_->addGestureRecognizer(doubleTap_);
        scrollView_->addGestureRecognizer(singleTap_);
    }
    // Recentred on every layout because neither view has an autoresizing mask.
    indicatorView_->setCenter(bounds().center());
    failedImageView_->setCenter(bounds().center());
}

void ZVGalleryPhotoView::cancelDownload() {
    decoding_.detach();
    if (!download_) return;
    download_->setDelegate({});
    download_->cancel();
    download_ = nullptr;
}

void ZVGalleryPhotoView::showFailure() {
    indicatorView_->stopAnimating();
    failedImageView_->setHidden(false);
}

void ZVGalleryPhotoView::setImageURL(const std::string& url) {
    // A reused page given back its own address with its picture still loaded keeps the picture and
    // makes no request.
    if (url == imageURL_ && image_) {
        indicatorView_->stopAnimating();
        return;
    }
    image_ = nullptr;
    imageURL_ = url;
    // An empty address shows the failure picture at once and makes no request.
    if (url.empty()) {
        cancelDownload();
        imageView_->setImage(nullptr);
        showFailure();
        return;
    }
    imageView_->setImage(nullptr);
    cancelDownload();
    layoutIfNeeded();
    download_ = pf::make<ZVHTTPDownload>();
    download_->setUrl(url);
    download_->setDestinationFilePath(cacheFilePathForUrl(url));
    // Caps the file size at the shared picture limit.
    download_->setMaximumLength(PictureLimits::kMaxBytes);
    download_->setDelegate(std::static_pointer_cast<ZVHTTPDownloadDelegate>(self<ZVGalleryPhotoView>()));
    indicatorView_->startAnimating();
    failedImageView_->setHidden(true);
    // A picture already in the folder is reported as finished at once.
    download_->start();
}

void ZVGalleryPhotoView::downloadDidFinish(ZVHTTPDownload& download, const std::string& filePath) {
    // A callback from a download this page has already dropped is ignored.
    if (&download != download_.get()) return;
    download_ = nullptr;
    // The spinner keeps turning while the picture decodes.
    decoding_ = pf::Action(self<ZVGalleryPhotoView>(), &ZVGalleryPhotoView::onImageDecoded);
    RemoteImage::decodeDownloadedFile(filePath, decoding_, RemoteImage::kWholePicture);
}

void ZVGalleryPhotoView::onImageDecoded(pf::Ref<pf::Image> image) {
    image_ = std::move(image);
    indicatorView_->stopAnimating();
    // A null result means the file held no picture, so the failure picture is shown instead of an
    // empty view.
    if (!image_) {
        showFailure();
        return;
    }
    imageView_->setImage(image_);
    failedImageView_->setHidden(true);
}

void ZVGalleryPhotoView::downloadDidFail(ZVHTTPDownload& download, const pf::Error&) {
    if (&download != download_.get()) return;
    download_ = nullptr;
    showFailure();
}

// An animated reset leaves isZoomed_ for scrollViewDidEndZooming to update. A non-animated reset,
// used on reuse and rotation, clears it at once.
void ZVGalleryPhotoView::resetZoomWithAnimation(bool animated) {
    scrollView_->setZoomScale(scrollView_->minimumZoomScale(), animated);
    if (!animated) isZoomed_ = false;
}

void ZVGalleryPhotoView::resetZoom() { scrollView_->setZoomScale(scrollView_->minimumZoomScale(), true); }

void ZVGalleryPhotoView::resetContentSize() { scrollView_->setContentSize(scrollView_->bounds().size); }

void ZVGalleryPhotoView::handleSingleTap() {
    if (auto d = delegate_.lock()) d->photoViewSingleTap();
}

void ZVGalleryPhotoView::handleDoubleTap(pf::Ref<pf::GestureRecognizer> recognizer) {
    if (!image_ || !recognizer) return;
    // With 320x480 bounds and a target of 2, the rect is 160x240 centred on the tap, and filling
    // the view with it gives 2x. When the page is already zoomed, the target is the minimum of 1,
    // so the rect is the full 320x480 and the page returns to 1x.
    const float target = isZoomed_ ? scrollView_->minimumZoomScale() : kDoubleTapZoom;
    const pf::Point at = recognizer->locationInView(imageView_.get());
    const pf::Size size(scrollView_->bounds().size.width / target, scrollView_->bounds().size.height / target);
    scrollView_->zoomToRect(pf::Rect(at.x - size.width / 2, at.y - size.height / 2, size.width, size.height), true);
}

void ZVGalleryPhotoView::scrollViewDidEndZooming(pf::ScrollView& scrollView, pf::View*, float scale) {
    // Any scale other than the minimum counts as zoomed.
    isZoomed_ = scale != scrollView.minimumZoomScale();
}
