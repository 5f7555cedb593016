// The first-run guides: four picture pages, shown once per application version in a window of
// their own above the home screen. A tap on the last page, or a pull past its end, slides them
// away; the delegate (the home screen) then takes the window down.
#pragma once

#include "pf/graphics/Image.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/ScrollViewDelegate.h"
#include "pf/ui/ViewController.h"
#include "ui/CRVNPageControl.h"

class JVGuidesViewControllerDelegate {
public:
    virtual ~JVGuidesViewControllerDelegate() = default;
    virtual void hideGuides() = 0;
};

class JVGuidesViewController : public pf::ViewController, public pf::ScrollViewDelegate {
public:
    static constexpr int kPages = 4;
    static constexpr float kDotsFadeX = 990;
    static constexpr float kDismissX = 1010;
    static constexpr double kDotsFade = 0.5;
    static constexpr double kDismissDuration = 0.5;

    JVGuidesViewController();

    void setDelegate(std::weak_ptr<JVGuidesViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The bundle picture of a base name for this screen: "-568h@2x" on a tall double-scale
    // screen, "@2x" on another double-scale one, the plain file at scale 1.
    static pf::Ref<pf::Image> properImageWithName(const std::string& name);
    static std::string properFileName(const std::string& name, float scale, float screenHeight);

    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return false; }
    void scrollViewDidScroll(pf::ScrollView& scrollView) override;
    void dismissButtonPressed();

    const pf::Ref<pf::ScrollView>& guidesScrollView() const { return guidesScrollView_; }
    const pf::Ref<CRVNPageControl>& pager() const { return pager_; }
    const pf::Ref<pf::ImageView>& bgImageView() const { return bgImageView_; }
    const pf::Ref<pf::ImageView>& imageView(int page) const { return imageViews_[page]; }
    bool isDismissing() const { return isDismissing_; }

private:
    std::weak_ptr<JVGuidesViewControllerDelegate> delegate_;
    pf::Ref<pf::ImageView> imageViews_[kPages];
    pf::Ref<pf::ImageView> bgImageView_;
    pf::Ref<pf::ScrollView> guidesScrollView_;
    pf::Ref<CRVNPageControl> pager_;
    bool isDismissing_ = false;
    bool dotsShown_ = true;
};
