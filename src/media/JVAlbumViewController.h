// One picture album full screen: its pictures side by side in a paging scroll view (three
// recycled, zoomable picture views), a top bar with back and the hotness count (to the
// comments), a compact caption bar that swaps with a larger one, and a tool bar with comment,
// forward, praise, share and save. A single tap shows or hides every bar with the status bar.
//
//   auto album = pf::make<JVAlbumViewController>();
//   album->setInfo(gallerySummary);
//   album->setStartPageIndex(2);
//   nav->pushViewController(album, true);
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/GalleryInfoSummary.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/TapGestureRecognizer.h"
#include "ui/JovaBaseViewController.h"
#include "ui/ZVSimpleHUD.h"

// Told of a single tap on a picture.
class AlbumImageViewDelegate {
public:
    virtual ~AlbumImageViewDelegate() = default;
    virtual void touch() {}
};

// One zoomable picture of the album.
class AlbumImageView : public pf::ScrollView, public pf::ScrollViewDelegate {
public:
    explicit AlbumImageView(const pf::Rect& frame);

    void loadImageWithUrl(const std::string& url);
    void cancelCurrentImageLoad();
    void setImage(const pf::Ref<pf::Image>& image);
    void resetScale();
    static pf::Size fitSize(pf::Size image);

    bool loadingFinish() const { return loadingFinish_; }
    bool isZoomed() const { return isZoomed_; }
    const pf::Rect& originR() const { return originR_; }
    const std::string& url() const { return url_; }
    const pf::Ref<pf::ImageView>& imgView() const { return imgView_; }
    const pf::Ref<pf::Image>& image() const { return image_; }
    void setADelegate(std::weak_ptr<AlbumImageViewDelegate> d) { aDelegate_ = std::move(d); }

    void singleTap();
    void doubleTap(pf::Ref<pf::GestureRecognizer> recognizer);
    void onImageResult(pf::Ref<ZVTaskResult> result);
    // The downloaded picture, decoded off the main thread; null when the file held none.
    void onImageDecoded(pf::Ref<pf::Image> image);
    // The picture's download while it runs.
    const pf::Ref<ZVTaskFacade>& load() const { return load_; }

    pf::Ref<pf::View> viewForZoomingInScrollView(pf::ScrollView&) override { return imgView_; }
    void scrollViewDidEndZooming(pf::ScrollView& scrollView, pf::View* view, float scale) override;
    void didMoveToWindow() override;

private:
    void additionInitialize();

    pf::Ref<pf::ImageView> imgView_;
    pf::Ref<pf::Image> image_;
    pf::Rect originR_;
    bool loadingFinish_ = false;
    bool isZoomed_ = false;
    bool wired_ = false;
    std::string url_;
    pf::Ref<ZVTaskFacade> load_;
    pf::Action decoding_;  // detached when the view is given another picture
    std::weak_ptr<AlbumImageViewDelegate> aDelegate_;
    pf::Lifetime lifetime_;  // the picture's download
};

// The compact caption bar: page number, "/", total, title, introduction.
class JVAlbumIntroView : public pf::View {
public:
    JVAlbumIntroView();
    // A clear label in a theme colour and text size (the album's labels are all made so).
    static pf::Ref<pf::Label> themedLabel(const std::string& colorKey, const std::string& sizeKey);
    const pf::Ref<pf::Label>& labelIndex() const { return labelIndex_; }
    const pf::Ref<pf::Label>& labelSlash() const { return labelSlash_; }
    const pf::Ref<pf::Label>& labelTotal() const { return labelTotal_; }
    const pf::Ref<pf::Label>& labelTitle() const { return labelTitle_; }
    const pf::Ref<pf::Label>& labelIntro() const { return labelIntro_; }
    // The layout file's tap on the bar.
    const pf::Ref<pf::Button>& tapButton() const { return tapButton_; }

private:
    pf::Ref<pf::Label> labelIndex_, labelSlash_, labelTotal_, labelTitle_, labelIntro_;
    pf::Ref<pf::Button> tapButton_;
};

class JVAlbumViewController : public JovaBaseViewController,
                              public pf::ScrollViewDelegate,
                              public pf::GestureRecognizerDelegate,
                              public ZVSimpleHUDDelegate,
                              public AlbumImageViewDelegate {
public:
    static constexpr double kBarFade = 0.25;
    static constexpr int64_t kDetailTitleTag = 1000, kDetailButtonTag = 1002;
    enum ToolTag : int64_t { kComment = 1, kForward = 2, kPraise = 3, kShare = 4, kSave = 5 };

    JVAlbumViewController();
    ~JVAlbumViewController() override;

    int32_t startPageIndex() const { return startPageIndex_; }
    void setStartPageIndex(int32_t index) { startPageIndex_ = index; }
    const pf::Ref<GalleryInfoSummary>& info() const { return info_; }
    void setInfo(const pf::Ref<GalleryInfoSummary>& info) { info_ = info; }
    int32_t currentPageIndex() const { return currentPage_; }

    void popVC();
    void introBarClicked();
    void detailBarClicked();
    void hideNavBarAndStatusBar();
    void bottomBtnClicked(pf::Ref<pf::Object> sender);
    void bottomButtonWithTag(int64_t tag);
    void imageDidFinishSaving(std::optional<pf::Error> error);
    void updateHotnessCount();
    void updatePageIndex();
    std::optional<std::string> imageUrlToShare() const;
    // The album's page on the web site: "<site>/information/<app>/<album id>".
    std::string fullUrlToShare() const;
    void onPraiseResult(pf::Ref<ZVTaskResult> result);
    void onUnpraiseResult(pf::Ref<ZVTaskResult> result);
    void updatePraiseButton();
    void praiseDidChange(const pf::Notification& notification);
    void toComment();
    void touch() override;
    void preparePage(int32_t page);
    pf::Ref<AlbumImageView> getImageViewAtIndex(int32_t page) const;

    // ---- Parts, for the tests -------------------------------------------------------------------
    const std::vector<pf::Ref<AlbumImageView>>& reusedImageViewArray() const { return reusedImageViewArray_; }
    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }
    const pf::Ref<pf::View>& navBar() const { return navBar_; }
    const pf::Ref<JVAlbumIntroView>& introBar() const { return introBar_; }
    const pf::Ref<pf::View>& detailBar() const { return detailBar_; }
    const pf::Ref<pf::ImageView>& bottomBar() const { return bottomBar_; }
    const pf::Ref<pf::Button>& topRightButton() const { return topRightButton_; }
    const pf::Ref<ZVTaskFacade>& praiseTask() const { return praiseTask_; }
    pf::Ref<pf::Button> toolButton(int64_t tag) const;

    // ---- pf::ViewController, delegates -----------------------------------------------------------
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void scrollViewDidScroll(pf::ScrollView& scrollView) override;
    bool gestureRecognizerShouldBegin(pf::GestureRecognizer& recognizer) override;
    bool gestureRecognizerShouldRecognizeSimultaneously(pf::GestureRecognizer&, pf::GestureRecognizer&) override {
        return true;
    }

private:
    int32_t count() const { return info_ && info_->imageItems() ? int32_t(info_->imageItems()->size()) : 0; }
    std::string pictureUrl(int32_t page) const;
    void restorePanGR();

    int32_t currentPage_ = 0;
    int32_t startPageIndex_ = 0;
    pf::Ref<GalleryInfoSummary> info_;
    pf::Ref<ZVTaskFacade> praiseTask_;
    pf::Ref<pf::Object> shareBoard_;  // the share board, once opened
    pf::Ref<pf::PanGestureRecognizer> holdedGR_;
    std::vector<pf::Ref<AlbumImageView>> reusedImageViewArray_;
    pf::Ref<pf::View> navBar_;
    pf::Ref<JVAlbumIntroView> introBar_;
    pf::Ref<pf::View> detailBar_;
    pf::Ref<pf::ImageView> bottomBar_;
    pf::Ref<pf::Button> topRightButton_;
    pf::Ref<pf::Label> hotnessLabel_;
    pf::Ref<pf::ScrollView> scrollView_;
};
