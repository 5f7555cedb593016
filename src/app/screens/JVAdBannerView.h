// The banner strip at the top of the home screen: 320 x 135 pictures of the home's banners in a
// horizontally paged strip that pages by itself every 5 s in an endless loop (a copy of the last
// banner before the first and of the first after the last), with page dots; a tap on the current
// banner reaches the delegate with its 1-based position. The paging timer belongs to the strip:
// it stops when the strip leaves its superview or goes, so a replaced strip never fires again;
// while the strip cannot be seen (its screen covered by the cover or the guides, or off the
// window) its turn waits, and comes 5 s after the strip shows again.
#pragma once

#include <cstdint>
#include <vector>

#include "model/InfoBanner.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/ScrollViewDelegate.h"
#include "pf/ui/TapGestureRecognizer.h"
#include "ui/CRVNPageControl.h"

class JVAdBannerViewDelegate {
public:
    virtual ~JVAdBannerViewDelegate() = default;
    virtual void bannerClicked(const pf::Ref<InfoBanner>& banner, int32_t sequence) = 0;
};

class JVAdBannerView : public pf::View, public pf::ScrollViewDelegate, public pf::GestureRecognizerDelegate {
public:
    static constexpr float kPageWidth = 320;
    static constexpr float kHeight = 135;
    static constexpr double kPagingInterval = 5.0;
    static constexpr float kDotsOffset = 8;
    static constexpr float kDotSpan = 13;

    // initWithFrame:bannerItems:isAuto:; the frame alone makes an empty strip.
    static pf::Ref<JVAdBannerView> create(const pf::Rect& frame, std::vector<pf::Ref<InfoBanner>> bannerItems,
                                          bool isAuto);
    explicit JVAdBannerView(const pf::Rect& frame);
    ~JVAdBannerView() override;

    void setDelegate(std::weak_ptr<JVAdBannerViewDelegate> delegate) { delegate_ = std::move(delegate); }

    void startBannerTimer();
    void pauseBannerTimer();
    void scrollToPage(int32_t page, bool animated);
    void scrollToTargetPosition(float x);
    void switchBannerItem();
    void singleTapGestureRecognizer();

    void scrollViewWillBeginDragging(pf::ScrollView& scrollView) override;
    void scrollViewDidScroll(pf::ScrollView& scrollView) override;
    void scrollViewDidEndDragging(pf::ScrollView& scrollView, bool willDecelerate) override;

    // The caption strip, built only on request (the home screen does not ask for it).
    void initialBottomLabel();
    void reloadBannerBottomText();
    static const char* typeName(int32_t infoType);

    const std::vector<pf::Ref<InfoBanner>>& bannerItems() const { return bannerItems_; }
    int32_t currentItemPage() const { return currentItemPage_; }
    bool isOnlyOneBanner() const { return isOnlyOneBanner_; }
    bool isAutoPlay() const { return isAutoPlay_; }
    bool pageControlUsed() const { return pageControlUsed_; }
    const pf::Ref<pf::Timer>& bannerTimer() const { return bannerTimer_; }
    const pf::Ref<pf::ScrollView>& bannerScrollView() const { return bannerScrollView_; }
    const pf::Ref<CRVNPageControl>& bannerPageControl() const { return bannerPageControl_; }
    const std::vector<pf::Ref<pf::ImageView>>& pageImageViews() const { return pageImageViews_; }
    const pf::Ref<pf::ImageView>& imageViewBottom() const { return imageViewBottom_; }
    const pf::Ref<pf::ImageView>& imageViewType() const { return imageViewType_; }
    const pf::Ref<pf::Label>& labelType() const { return labelType_; }
    const pf::Ref<pf::Label>& labelInfo() const { return labelInfo_; }

    void willMoveToSuperview(pf::View* newSuperview) override;
    // Ends the paging for good (the strip leaves the screen, or its home the stack).
    void stopTimer();

private:
    void initialAdBannerView();
    void initialSingleBanner();
    void addShadows();
    void pageWhenSeen();
    void followSight();
    pf::Ref<pf::ImageView> pageImageView(const pf::Ref<InfoBanner>& banner, float x);

    std::vector<pf::Ref<InfoBanner>> bannerItems_;
    int32_t count_ = 0;  // N, the banners without the copies
    int32_t currentItemPage_ = 1;
    bool isOnlyOneBanner_ = false;
    bool isAutoPlay_ = false;
    bool isDragging_ = false;
    bool pageControlUsed_ = false;
    bool waitsForSight_ = false;  // a turn came or was due while the strip could not be seen
    std::weak_ptr<JVAdBannerViewDelegate> delegate_;
    pf::Ref<pf::Timer> bannerTimer_;
    pf::Ref<pf::ScrollView> bannerScrollView_;
    pf::Ref<CRVNPageControl> bannerPageControl_;
    std::vector<pf::Ref<pf::ImageView>> pageImageViews_;
    pf::Ref<pf::ImageView> imageViewBottom_, imageViewType_;
    pf::Ref<pf::Label> labelType_, labelInfo_;
    pf::Lifetime lifetime_;  // the paging timer; cleared when the strip leaves the screen
};
