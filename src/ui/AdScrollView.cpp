/*
 * Shows a horizontal strip of ad views and pages it by hand. reloadAdView lays the given views
 * into a content view inside a scroll view, adds an optional page control and decorations, and
 * attaches only the first two views. While the strip scrolls, the current page and its neighbours
 * are attached. On release, the strip stops its own deceleration and snaps to a boundary chosen
 * from position and drag speed. loadADImage swaps a slot's view for an image view, in place if the
 * slot is shown.
 */
#include "ui/AdScrollView.h"

#include <algorithm>
#include <cmath>

#include "pf/ui/ImageView.h"
#include "ui/UIImageCustomDir.h"

AdScrollView::AdScrollView(const pf::Rect& frame) : pf::View(frame) {}

// The views must already carry frames in strip coordinates, because the content width is taken
// from the last view's right edge.
pf::Ref<AdScrollView> AdScrollView::initWithFrame(const pf::Rect& frame, std::vector<pf::Ref<pf::View>> views,
                                                  bool pageIndex, bool pageIndexBG) {
    auto strip = pf::make<AdScrollView>(frame);
    strip->isShowIndex_ = pageIndex;
    strip->isShowPageIndexBg_ = pageIndexBG;
    strip->adViewArray_ = std::move(views);
    strip->reloadAdView();
    return strip;
}

void AdScrollView::reloadAdView() {
    const float W = bounds().size.width, H = bounds().size.height;
    paggingWidth_ = kPageWidth;
    previousOffset_ = 0;
    setBackgroundColor(pf::Color::clear());
    const int count = int(adViewArray_.size());
    // With no views the content is zero wide.
    pf::Rect last = count ? adViewArray_.back()->frame() : pf::Rect();
    const float contentWidth = last.origin.x + last.size.width;

    // The old scroll view, decorations and page control are removed first, so a reload does not
    // stack views.
    if (scrollView_) scrollView_->removeFromSuperview();
    for (auto& v : decorations_) v->removeFromSuperview();
    decorations_.clear();
    if (pageControl_) pageControl_->removeFromSuperview();

    adView_ = pf::make<pf::View>(pf::Rect(0, 0, contentWidth, H));
    scrollView_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, W, H));
    scrollView_->setDelegate(std::static_pointer_cast<pf::ScrollViewDelegate>(self<AdScrollView>()));
    scrollView_->setBackgroundColor(pf::Color::clear());
    scrollView_->setShowsHorizontalScrollIndicator(false);
    scrollView_->setContentSize({contentWidth, H});
    scrollView_->addSubview(adView_);
    addSubview(scrollView_);

    if (isShowSideGradient_) {
        for (const auto& [name, x] :
             {std::pair{"newsource_mask_left", 0.0f}, std::pair{"newsource_mask_right", 285.0f}}) {
            auto mask = pf::make<pf::ImageView>(pf::Rect(x, 0, 35, 80));
            mask->setImage(CustomDir::imageWithFileName(name));
            addSubview(mask);
            decorations_.push_back(mask);
        }
    }

    // The page control gets 16 points per page but never less than 40: 2 pages give 40 and 5 give
    // 80. It is centred on the page width, 20 points above the bottom.
    const float pw = std::max(16.0f * count, 40.0f);
    pageControl_ = pf::make<pf::PageControl>(pf::Rect((kPageWidth - pw) / 2, H - 20, pw, 10));
    pageControl_->addTarget(pf::Action(self<AdScrollView>(), &AdScrollView::changeThePage), pf::Control::ValueChanged);
    pageControl_->setNumberOfPages(count);
    // The page control is always created, so scroll callbacks can set its page, but it is added to
    // the view only when the index is to be shown.
    if (isShowIndex_) {
        if (isShowPageIndexBg_) {
            auto bg = pf::make<pf::ImageView>(pf::Rect(pageControl_->frame().origin.x - 5, H - 20, pw + 10, 10));
            bg->setImage(CustomDir::imageWithFileName("pageControl_bg", pf::EdgeInsets{0, 5, 0, 5}));
            addSubview(bg);
            decorations_.push_back(bg);
        }
        addSubview(pageControl_);
    }
    // Only pages 0 and 1 are attached at first; later pages come in as scrolling reaches them.
    loadADViewWithPage(0);
    loadADViewWithPage(1);
}

void AdScrollView::loadADViewWithPage(int page) {
    if (page < 0 || page >= int(adViewArray_.size())) return;
    const auto& view = adViewArray_[size_t(page)];
    if (!view->superview()) adView_->addSubview(view);
}

void AdScrollView::loadADImage(const pf::Ref<const pf::Image>& image, int index) {
    // index counts from 1, and anything outside 1…count is ignored. The image view takes the
    // slot's frame and replaces the slot even when it is not yet shown; loadADViewWithPage
    // attaches it later.
    if (index < 1 || index > int(adViewArray_.size())) return;
    auto& slot = adViewArray_[size_t(index - 1)];
    auto imageView = pf::make<pf::ImageView>(slot->frame());
    imageView->setContentMode(pf::ContentMode::ScaleToFill);
    imageView->setImage(image);
    if (slot->superview()) {
        slot->removeFromSuperview();
        adView_->addSubview(imageView);
    }
    slot = imageView;
}

void AdScrollView::changeThePage() {
    // Handles a tap on the page control: attaches the page and its neighbours and scrolls there.
    // pageControlUsed_ then keeps scrollViewDidScroll from moving the control during the
    // animation, until the next drag begins.
    const int page = pageControl_->currentPage();
    for (int p : {page - 1, page, page + 1}) loadADViewWithPage(p);
    const pf::Size size = bounds().size;
    scrollView_->scrollRectToVisible({page * size.width, 0, size.width, size.height}, true);
    pageControlUsed_ = true;
}

void AdScrollView::killScroll(pf::ScrollView& scrollView) {
    // Setting the current offset without animation stops any deceleration in progress.
    scrollView.setContentOffset(scrollView.contentOffset(), false);
}

void AdScrollView::scrollToRect(const pf::Rect& rect) {
    auto scroller = scrollView_;
    pf::View::animate(kSnapDuration, [scroller, rect] { scroller->setContentOffset({rect.origin.x, 0}); });
}

void AdScrollView::scrollViewWillBeginDragging(pf::ScrollView&) {
    isDragging_ = true;
    pageControlUsed_ = false;
}

void AdScrollView::scrollViewDidScroll(pf::ScrollView& scrollView) {
    if (pageControlUsed_) return;
    const float x = scrollView.contentOffset().x;
    if (isDragging_) {
        // While dragging, the speed is the offset change since the last callback, in points. It
        // chooses the snap direction.
        dragSpeed_ = x - previousOffset_;
        previousOffset_ = x;
    }
    const float width = scrollView.bounds().size.width;
    // The page flips at half a width. On a 320-wide strip, x = 150 gives floor(−10/320) + 1 = 0,
    // and x = 170 gives floor(10/320) + 1 = 1.
    const int page = int(std::floor((x - width / 2) / width)) + 1;
    pageControl_->setCurrentPage(page);
    for (int p : {page - 1, page, page + 1}) loadADViewWithPage(p);
}

void AdScrollView::scrollViewWillEndDragging(pf::ScrollView& scrollView, pf::Point, pf::Point& target) {
    // The strip snaps by itself: the finger's throw ends where the finger let go.
    target = scrollView.contentOffset();
}

void AdScrollView::scrollViewWillBeginDecelerating(pf::ScrollView& scrollView) { killScroll(scrollView); }

void AdScrollView::scrollViewDidEndDragging(pf::ScrollView& scrollView, bool) {
    isDragging_ = false;
    const int maxX = adView_ ? int(adView_->frame().size.width - kPageWidth) : -int(kPageWidth);
    const int x = int(scrollView.contentOffset().x);
    const int P = int(paggingWidth_);
    // By default the target is the nearest page, rounding up when more than 160 points past a page
    // start. With a page width of 320, x = 500 is 180 past 320, so a still release targets 640.
    const int n = int(float(x) / paggingWidth_ + (P > 0 && x % P > 160 ? 1 : 0));
    int target = int(paggingWidth_ * float(n));
    const float v = dragSpeed_;
    // A drag faster than 5 points per callback goes to the page boundary in its direction.
    if (v > 5) {
        target = int(paggingWidth_ * std::ceil(float(x) / paggingWidth_));
    } else if (v < -5) {
        target = int(paggingWidth_ * std::floor(float(x) / paggingWidth_));
    } else if (itemWidth_ > 10) {
        if (v > 0) target = int(itemWidth_ * std::ceil(float(x) / itemWidth_));
        else if (v < 0) target = int(itemWidth_ * std::floor(float(x) / itemWidth_));
    }
    // The target is clamped to 0…maxX, the last page's start, and the strip scrolls there animated
    // over kSnapDuration.
    const int result = target <= maxX ? std::max(target, 0) : maxX;
    scrollToRect({float(result), 0, kPageWidth, bounds().size.height});
}
