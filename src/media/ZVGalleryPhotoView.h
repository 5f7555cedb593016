// One page of the photo gallery: downloads its picture into the image cache folder (a picture
// already there shows without a request), shows it aspect-fit with a spinner while loading and a
// failure picture when it fails, zooms between 1x and 6x with two fingers or a double tap, and
// tells its delegate of a single tap. A page going away cancels its download.
#pragma once

#include <string>

#include "ZVKits/ZVHTTPEngine/ZVHTTPDownload.h"
#include "pf/runtime/Action.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/TapGestureRecognizer.h"

class ZVGalleryPhotoViewDelegate {
public:
    virtual ~ZVGalleryPhotoViewDelegate() = default;
    virtual void photoViewSingleTap() {}
};

class ZVGalleryPhotoView : public pf::View, public pf::ScrollViewDelegate, public ZVHTTPDownloadDelegate {
public:
    static constexpr float kMaximumZoom = 6.0f;
    static constexpr float kDoubleTapZoom = 2.0f;

    explicit ZVGalleryPhotoView(const pf::Rect& frame);
    ~ZVGalleryPhotoView() override;

    // The file a picture of this address is kept in: "ImageCache" in the caches folder, under
    // the MD5 of the address text.
    static std::string cacheFilePathForUrl(const std::string& url);

    void setImageURL(const std::string& url);
    const std::string& imageURL() const { return imageURL_; }
    void resetZoomWithAnimation(bool animated);
    void resetZoom();
    void resetContentSize();

    void setDelegate(std::weak_ptr<ZVGalleryPhotoViewDelegate> d) { delegate_ = std::move(d); }
    bool isZoomed() const { return isZoomed_; }
    const pf::Ref<pf::Image>& image() const { return image_; }
    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }
    const pf::Ref<pf::ImageView>& imageView() const { return imageView_; }
    const pf::Ref<pf::ImageView>& failedImageView() const { return failedImageView_; }
    const pf::Ref<pf::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    const pf::Ref<ZVHTTPDownload>& download() const { return download_; }

    void handleSingleTap();
    void handleDoubleTap(pf::Ref<pf::GestureRecognizer> recognizer);

    // ---- pf::ScrollViewDelegate, ZVHTTPDownloadDelegate -----------------------------------------
    pf::Ref<pf::View> viewForZoomingInScrollView(pf::ScrollView&) override { return imageView_; }
    void scrollViewDidEndZooming(pf::ScrollView& scrollView, pf::View* view, float scale) override;
    void downloadDidFinish(ZVHTTPDownload& download, const std::string& filePath) override;
    void downloadDidFail(ZVHTTPDownload& download, const pf::Error& error) override;
    // The downloaded picture, decoded off the main thread; null when the file held none.
    void onImageDecoded(pf::Ref<pf::Image> image);

    void layoutSubviews() override;

private:
    void cancelDownload();
    void showFailure();

    pf::Ref<pf::ScrollView> scrollView_;
    pf::Ref<pf::ImageView> imageView_;
    pf::Ref<pf::ActivityIndicatorView> indicatorView_;
    pf::Ref<pf::ImageView> failedImageView_;
    pf::Ref<pf::TapGestureRecognizer> singleTap_, doubleTap_;
    bool isZoomed_ = false;
    bool wired_ = false;
    pf::Ref<pf::Image> image_;
    pf::Ref<ZVHTTPDownload> download_;
    pf::Action decoding_;  // detached when the page is given another address or goes away
    std::weak_ptr<ZVGalleryPhotoViewDelegate> delegate_;
    std::string imageURL_;
};
