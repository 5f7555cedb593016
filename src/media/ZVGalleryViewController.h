// The full-screen photo gallery, presented modally: pages of pictures side by side, each
// zoomable, the position ("3/5") in a top bar with "关闭" and "保存", a caption area with a title
// and a text, bars that fade on a single tap, turning with the device, and "保存" writing the
// current picture in full size to the photo album. Pages are made for the current picture and
// its neighbours only and recycled.
//
//   auto gallery = ZVGalleryViewController::withPreviewURL(preview, original);   // one picture
//   gallery->setDelegate(self<JVRichViewController>());
//   presenter->presentViewController(gallery, true);
//
// Opened by class name through the router as "ZVGalleryViewController" with "previewURL",
// "originURL" and "delegate". Main thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "ZVKits/ZVHTTPEngine/ZVHTTPDownload.h"
#include "media/ZVGalleryPhotoView.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/StatusBar.h"
#include "pf/ui/ViewController.h"
#include "ui/JVRouter.h"
#include "ui/ZVGalleryViewControllerDelegate.h"
#include "ui/ZVSimpleHUD.h"

class ZVGalleryViewController : public pf::ViewController,
                                public pf::ScrollViewDelegate,
                                public ZVHTTPDownloadDelegate,
                                public ZVSimpleHUDDelegate,
                                public ZVGalleryViewControllerDataSource,
                                public ZVGalleryPhotoViewDelegate,
                                public JVRoutable {
public:
    static constexpr double kFadeDuration = 0.15;
    static constexpr float kPortraitCaptionHeight = 130;
    static constexpr float kLandscapeCaptionHeight = 90;

    ZVGalleryViewController();  // empty; the router gives it its addresses
    static pf::Ref<ZVGalleryViewController> withDataSource(std::weak_ptr<ZVGalleryViewControllerDataSource> dataSource);
    static pf::Ref<ZVGalleryViewController> withPreviewURL(const std::string& previewURL, const std::string& originURL);
    ~ZVGalleryViewController() override;

    // Set before the gallery shows; ignored once its view is built.
    void setCurrentIndex(int64_t index);
    int64_t currentIndex() const { return currentIndex_; }
    void setDelegate(std::weak_ptr<ZVGalleryViewControllerDelegate> d) { delegate_ = std::move(d); }
    std::shared_ptr<ZVGalleryViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void reloadPhotos() {}

    void close();
    void download();
    // The save HUD's close button: the save stops, unseen saves never happen.
    void hudWasCanceled(const pf::Value& context) override;

    // ---- Parts, for the tests -------------------------------------------------------------------
    uint32_t numberOfPhotos() const { return numberOfPhotos_; }
    // The page view of each picture, or nothing where a placeholder stands.
    const std::vector<pf::Ref<ZVGalleryPhotoView>>& photoViews() const { return photoViews_; }
    size_t reusablePhotoViewCount() const { return reusablePhotoViews_.size(); }
    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }
    const pf::Ref<pf::View>& naviBar() const { return naviBar_; }
    const pf::Ref<pf::Label>& naviLabel() const { return naviLabel_; }
    const pf::Ref<pf::View>& captionView() const { return captionView_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<pf::Label>& captionLabel() const { return captionLabel_; }
    const pf::Ref<pf::ScrollView>& captionScrollView() const { return captionScrollView_; }
    const pf::Ref<ZVHTTPDownload>& saveDownload() const { return saveDownload_; }
    bool isRotating() const { return isRotating_; }

    // ---- pf::ViewController ---------------------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return true; }
    uint32_t supportedInterfaceOrientations() const override;
    void willRotateToInterfaceOrientation(pf::InterfaceOrientation to, double duration) override;
    void willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation to, double duration) override;
    void didRotateFromInterfaceOrientation(pf::InterfaceOrientation from) override;

    // ---- Protocols ------------------------------------------------------------------------------
    void applyRouteParameters(const pf::Dictionary& parameters) override;
    void scrollViewDidScroll(pf::ScrollView& scrollView) override;
    void photoViewSingleTap() override;
    void downloadDidFinish(ZVHTTPDownload& download, const std::string& filePath) override;
    void downloadDidFail(ZVHTTPDownload& download, const pf::Error& error) override;
    void downloadDidReceiveBytes(ZVHTTPDownload& download, int64_t received, int64_t expected) override;
    // As its own data source: one picture.
    uint32_t numberOfPhotosInGallery(pf::ViewController&) override { return 1; }
    std::string galleryUrlForPhotoAtIndex(pf::ViewController&, uint32_t) override { return originalImageURL_; }
    std::string galleryUrlForThumbnailAtIndex(pf::ViewController&, uint32_t) override { return previewImageURL_; }

private:
    void setUp(std::weak_ptr<ZVGalleryViewControllerDataSource> dataSource);
    std::shared_ptr<ZVGalleryViewControllerDataSource> dataSource() const { return dataSource_.lock(); }
    void layoutSubviews();
    void layoutScrollView();
    void layoutNaviBar();
    void layoutCaptionView();
    void layoutPhotoViews();
    void updateNaviLabel();
    void updateCaption();
    void saveImage(const std::string& filePath);
    void cancelSave();

    std::weak_ptr<ZVGalleryViewControllerDataSource> dataSource_;
    std::string previewImageURL_;
    std::string originalImageURL_;
    pf::StatusBar::Style previousStatusBarStyle_ = pf::StatusBar::Style::Default;
    uint32_t numberOfPhotos_ = 0;
    int64_t currentIndex_ = 0;
    std::vector<pf::Ref<ZVGalleryPhotoView>> photoViews_;
    std::vector<pf::Ref<ZVGalleryPhotoView>> reusablePhotoViews_;
    pf::Ref<pf::View> naviBar_;
    pf::Ref<pf::ImageView> naviBGImageView_;
    pf::Ref<pf::Label> naviLabel_;
    pf::Ref<pf::Button> naviLeftButton_, naviRightButton_;
    pf::Ref<pf::ScrollView> scrollView_;
    pf::Ref<pf::View> captionView_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<pf::ScrollView> captionScrollView_;
    pf::Ref<pf::Label> captionLabel_;
    bool isAnimating_ = false;
    bool isRotating_ = false;
    std::weak_ptr<ZVGalleryViewControllerDelegate> delegate_;
    // The save in flight: kept so that closing the gallery stops it and nothing calls back.
    pf::Ref<ZVHTTPDownload> saveDownload_;
};
