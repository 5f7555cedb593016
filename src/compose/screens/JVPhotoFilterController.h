// The photo filter screen: the picture in a zoomable preview, a strip of ten filters (0 none ...
// 9 tilt-shift) whose results are cached per filter, and for tilt-shift a sharp band placed with a
// long press and sized with a pinch over guide lines. "完成" writes the filtered picture, records
// its path, filter and band in the caller's ImageModel and hands it back (originPhotoChanged);
// "取消" closes without telling anyone. Opened by the write screen (and the conversation) by class
// name with "delegate", "previewImage" (JPEG bytes), "originImagePath", "aImageModel",
// "curIndex", "isMoreFilter". No hub calls.
//
// Filters run one at a time on a serial worker that holds the screen weakly; every run carries
// its filter index and a generation, and its result is shown and cached only while it is still
// the current choice, so a slow run that ends after a later quick one changes nothing.
#pragma once

#include <atomic>
#include <optional>

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "compose/MCFilterWorker.h"
#include "compose/PhotoFilterHandOver.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/runtime/Timer.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/GestureRecognizer.h"
#include "pf/ui/ScrollView.h"

// One button of the filter strip: the thumbnail, the caption, and the selection frame on top.
class FilterButton : public pf::Button {
public:
    explicit FilterButton(const pf::Rect& frame);
    void setFilterImage(const pf::Ref<pf::Image>& image) { filterImageView_->setImage(image); }
    void setFilterCaption(const std::string& caption) { filterCaption_->setText(caption); }
    void setSelected(bool selected) override;
    const pf::Ref<pf::ImageView>& selectedBg() const { return selectedBg_; }
    const pf::Ref<pf::Label>& filterCaption() const { return filterCaption_; }

private:
    pf::Ref<pf::ImageView> filterImageView_, selectedBg_;
    pf::Ref<pf::Label> filterCaption_;
};

class JVPhotoFilterController : public ZVViewController,
                                protected ScreenServices,
                                public JVRoutable,
                                public pf::ScrollViewDelegate,
                                public pf::GestureRecognizerDelegate {
public:
    static constexpr int kFilterCount = 10;
    static constexpr float kMaxPinch = 22.0f;
    static constexpr double kGuideLinesShown = 1.0;

    JVPhotoFilterController();
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    void setDelegate(std::weak_ptr<PhotoFilterDelegate> d) { delegate_ = std::move(d); }
    void setPreviewImage(const pf::Data& jpeg);
    void setOriginImagePath(const std::string& path) { originImagePath_ = path; }
    void setAImageModel(const pf::Ref<ImageModel>& model) { aImageModel_ = model; }
    void setIsMoreFilter(bool on) { isMoreFilter_ = on; }
    void setCurIndex(int index);
    void showActiveView();
    void hideActiveView();

    // A picture just picked, saved as the original and as its preview, handed to the filter
    // screen presented over `presenter`, which reports to `delegate`. `filtering` is false when
    // the filter screen could not be shown: the caller then uses the picture as it is. Screens of
    // other subsystems open the filter screen through the router with PhotoFilterHandOver.
    struct PickedPhoto {
        pf::Ref<ImageModel> model;
        bool filtering = false;
    };
    static PickedPhoto presentForPickedImage(pf::ViewController& presenter, const pf::Ref<pf::Object>& delegate,
                                             const pf::Ref<pf::Image>& picked);
    static const std::vector<std::string>& filterNameAry();
    // The guide lines' y and height for a zoomed picture height (upper band edge, lower band
    // edge, upper fall-off edge, lower fall-off edge).
    static std::vector<std::pair<float, float>> guideLines(float centre, float radius, float zoomedHeight);

    // ---- Layout ------------------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- Actions -----------------------------------------------------------------------------
    void onFilterBtn(pf::Ref<pf::Object> sender);
    void onOkBtn();
    void backButton();
    void longPressGestureUpdated(pf::Ref<pf::Object> sender);
    void scale(pf::Ref<pf::Object> sender);
    // The pinch's step: the band height follows the pinch from where the last one ended, at most
    // 22 times the initial 0.1 of the picture.
    void applyPinch(float recognizerScale, pf::GestureRecognizer::State state);
    void showTiltLines();
    void moveLines();
    void hideTiltLines();

    // ---- Delegates ---------------------------------------------------------------------------
    pf::Ref<pf::View> viewForZoomingInScrollView(pf::ScrollView&) override { return previewImage_; }
    void scrollViewDidEndZooming(pf::ScrollView& s, pf::View* view, float scale) override;
    void zoomTo(float scale);
    bool gestureRecognizerShouldBegin(pf::GestureRecognizer& recognizer) override;

    int curIndex() const { return curIndex_; }
    float tiltShifRadius() const { return tiltShifRadius_; }
    float tiltShifCenter() const { return tiltShifCenter_; }
    float curScale() const { return curScale_; }
    const pf::Ref<pf::Image>& filterImage() const { return filterImage_; }
    const pf::Ref<pf::Image>& originImage() const { return originImage_; }
    const pf::Ref<ImageModel>& aImageModel() const { return aImageModel_; }
    bool isBusy() const { return busy_; }
    bool isMoreFilter() const { return isMoreFilter_; }
    int runsStarted() const { return runsStarted_; }
    std::vector<pf::Ref<pf::View>> tiltLines() const;
    const pf::Ref<pf::ScrollView>& photoBrower() const { return photoBrower_; }
    const pf::Ref<pf::ImageView>& previewImage() const { return previewImage_; }
    pf::Ref<FilterButton> filterButton(int index) const;

private:
    void startRun(int index, bool showLines);
    void runFinished(int index, uint64_t generation, pf::Ref<pf::Image> result, bool showLines);
    void resizeImageView();
    void centre(bool animated);
    pf::Size zoomedImageSize() const;
    float fitScale() const;
    void close();

    int curIndex_ = 0;
    float tiltShifRadius_ = 0.1f;
    float tiltShifCenter_ = 0.5f;
    float curScale_ = 1;
    bool zoomingByCode_ = false;  // our own zoom changes are no user's zoom ending
    float lastPinchScale_ = 1;
    pf::Ref<pf::Image> originImage_, filterImage_;
    std::string originImagePath_;
    pf::Ref<ImageModel> aImageModel_;
    std::weak_ptr<PhotoFilterDelegate> delegate_;
    bool isMoreFilter_ = false;
    bool busy_ = false;
    int runsStarted_ = 0;
    uint64_t generation_ = 0;
    pf::Ref<MCFilterWorker> worker_;
    pf::Ref<pf::ScrollView> photoBrower_, filterBrower_;
    pf::Ref<pf::ImageView> previewImage_;
    pf::Ref<pf::View> buttonsView_;
    pf::Ref<pf::ActivityIndicatorView> activityView_;
    pf::Ref<pf::GestureRecognizer> longPress_, pinch_;
    pf::Ref<pf::Timer> hideLinesTimer_;
    std::optional<pf::Dictionary> pending_;
};
