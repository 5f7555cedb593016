// A horizontal strip of caller-made pages that snaps page by page (320 points), with a page
// control, optional side masks and an optional background behind the page control. Pages are
// put into the strip lazily: the page shown and its neighbours.
//
//   auto strip = AdScrollView::initWithFrame({0, 0, 320, 180}, pages, /*pageIndex*/ true, /*pageIndexBG*/ true);
//   header->addSubview(strip);
//
// A release snaps to the nearest page; a quick flick (more than 5 points between the last two
// scroll events) goes on to the next page in its direction; the result never leaves the content.
#pragma once

#include <vector>

#include "pf/ui/PageControl.h"
#include "pf/ui/ScrollView.h"
#include "pf/ui/ScrollViewDelegate.h"

class AdScrollView : public pf::View, public pf::ScrollViewDelegate {
public:
    static constexpr float kPageWidth = 320;
    static constexpr double kSnapDuration = 0.3;

    static pf::Ref<AdScrollView> initWithFrame(const pf::Rect& frame, std::vector<pf::Ref<pf::View>> views,
                                               bool pageIndex, bool pageIndexBG);
    explicit AdScrollView(const pf::Rect& frame);

    void reloadAdView();
    void loadADViewWithPage(int page);
    void changeThePage();
    // Replaces the page at the 1-based index with an image view of the image.
    void loadADImage(const pf::Ref<const pf::Image>& image, int index);
    // Stops a running deceleration where it is.
    void killScroll(pf::ScrollView& scrollView);
    void scrollToRect(const pf::Rect& rect);

    void scrollViewDidScroll(pf::ScrollView& scrollView) override;
    void scrollViewWillBeginDragging(pf::ScrollView& scrollView) override;
    void scrollViewWillEndDragging(pf::ScrollView& scrollView, pf::Point velocity, pf::Point& target) override;
    void scrollViewDidEndDragging(pf::ScrollView& scrollView, bool willDecelerate) override;
    void scrollViewWillBeginDecelerating(pf::ScrollView& scrollView) override;

    const pf::Ref<pf::PageControl>& pageControl() const { return pageControl_; }
    const pf::Ref<pf::ScrollView>& scrollView() const { return scrollView_; }
    const pf::Ref<pf::View>& adView() const { return adView_; }
    const std::vector<pf::Ref<pf::View>>& adViewArray() const { return adViewArray_; }
    void setAdViewArray(std::vector<pf::Ref<pf::View>> views) { adViewArray_ = std::move(views); }
    float paggingWidth() const { return paggingWidth_; }
    void setPaggingWidth(float w) { paggingWidth_ = w; }
    float itemWidth() const { return itemWidth_; }
    void setItemWidth(float w) { itemWidth_ = w; }
    bool isShowSideGradient() const { return isShowSideGradient_; }
    void setIsShowSideGradient(bool on) { isShowSideGradient_ = on; }
    float dragSpeed() const { return dragSpeed_; }

private:
    bool pageControlUsed_ = false;
    bool isShowIndex_ = false;
    bool isShowPageIndexBg_ = false;
    float previousOffset_ = 0;
    float dragSpeed_ = 0;
    bool isDragging_ = false;
    bool isShowSideGradient_ = false;
    pf::Ref<pf::PageControl> pageControl_;
    pf::Ref<pf::ScrollView> scrollView_;
    pf::Ref<pf::View> adView_;
    std::vector<pf::Ref<pf::View>> adViewArray_;
    std::vector<pf::Ref<pf::View>> decorations_;
    float paggingWidth_ = kPageWidth;
    float itemWidth_ = 0;
};
