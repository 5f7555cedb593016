// The cover: a magazine-like front page with the head info drawn at start-up, in a window of its
// own above the home screen (which makes and removes the window). A tap opens the info once; a
// leftward swipe sends the cover away. Made once by the home screen and reused for every showing.
// Hub: downloadImageWithUrl (the picture at the screen's width). Reads "kKeyOfHeadInfos".
#pragma once

#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/HeadInfo.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/ViewController.h"

class JVCoverViewControllerDelegate {
public:
    virtual ~JVCoverViewControllerDelegate() = default;
    virtual void showCoverWithAnimation() = 0;
    virtual void hideCoverWithAnimation() = 0;
    virtual void headInfoDidSelect(const std::string& infoId) = 0;
};

class JVCoverViewController : public pf::ViewController {
public:
    static constexpr int64_t kArrowTag = 10;
    static constexpr int64_t kRibbonTag = 20;
    static constexpr int64_t kSliderTag = 30;
    static constexpr float kPanelHeight = 150;
    static constexpr double kLightDuration = 2.0;
    static constexpr const char* kFixedTitle = "头条推荐";

    JVCoverViewController();
    ~JVCoverViewController() override;

    void setDelegate(std::weak_ptr<JVCoverViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    bool clickHandled() const { return clickHandled_; }
    void setClickHandled(bool v) { clickHandled_ = v; }
    const pf::Ref<HeadInfo>& headInfo() const { return headInfo_; }
    const pf::Ref<ZVTaskFacade>& downloadTask() const { return downloadTask_; }

    const pf::Ref<pf::ImageView>& coverImageView() const { return coverImageView_; }
    const pf::Ref<pf::ImageView>& lightImageView() const { return lightImageView_; }
    const pf::Ref<pf::Label>& titleLabel() const { return titleLabel_; }
    const pf::Ref<pf::Label>& fixedLabel() const { return fixedLabel_; }

    void loadView() override;
    void configView();
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    bool shouldAutorotate() const override { return false; }

    void enterInfo();
    void hideCoverWithAnimation();
    void onDownloadImageResult(pf::Ref<ZVTaskResult> result, pf::Value context);

private:
    void onCoverImageDecoded(pf::Ref<pf::Image> image);

    pf::Ref<HeadInfo> headInfo_;
    pf::Ref<ZVTaskFacade> downloadTask_;
    bool clickHandled_ = false;
    std::weak_ptr<JVCoverViewControllerDelegate> delegate_;
    pf::Ref<pf::ImageView> coverImageView_;
    pf::Ref<pf::ImageView> lightImageView_;
    pf::Ref<pf::Label> titleLabel_;
    pf::Ref<pf::Label> fixedLabel_;
    pf::Lifetime lifetime_;
};
