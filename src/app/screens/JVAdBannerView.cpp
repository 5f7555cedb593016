/*
 * Builds and runs the home's banner strip. create drops null banners. For two or more it lays out
 * N + 2 pages, with a copy of the last banner before the first and of the first after the last, so
 * scrollViewDidScroll can jump from either copy to the real page showing the same banner and the
 * loop never ends. One banner gets a plain strip with no paging, and none gets nothing. A
 * repeating timer calls pageWhenSeen, which pages only while the strip is in the window.
 * followSight parks the timer while the strip is hidden, pauseBannerTimer and startBannerTimer
 * bracket a drag, and stopTimer ends it for good.
 */
#include "app/screens/JVAdBannerView.h"

#include <algorithm>
#include <cmath>

#include "pf/foundation/Bundle.h"
#include "pf/runtime/Clock.h"
#include "pf/ui/ShownWatch.h"
#include "ui/Escaped.h"
#include "ui/JVUI.h"
#include "ui/RemoteImage.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

namespace {

// The page dots are files of the application, not of the theme.
pf::Ref<const pf::Image> bundleImage(const char* name) {
    // Looks the PNG up in the application bundle; a missing file gives a null image rather than a
    // failure.
    auto path = pf::Bundle::main().pathForResource(name, "png");
    return path ? pf::Image::fromArtworkFile(*path) : nullptr;
}

}  // namespace

pf::Ref<JVAdBannerView> JVAdBannerView::create(const pf::Rect& frame, std::vector<pf::Ref<InfoBanner>> bannerItems,
                                               bool isAuto) {
    auto view = pf::make<JVAdBannerView>(frame);
    // Null banners are dropped first, so count_ and the copies only ever hold real banners.
    bannerItems.erase(std::remove(bannerItems.begin(), bannerItems.end(), nullptr), bannerItems.end());
    view->count_ = int32_t(bannerItems.size());
    // With N = 3 banners A B C, bannerItems_ becomes C A B C A: pages 0 and 4 are the copies and
    // pages 1 to 3 the real banners. With no banners neither branch runs and the strip stays
    // empty.
    if (view->count_ >= 2) {
        view->bannerItems_.push_back(bannerItems.back());
        view->bannerItems_.insert(view->bannerItems_.end(), bannerItems.begin(), bannerItems.end());
        view->bannerItems_.push_back(bannerItems.front());
        view->isAutoPlay_ = isAuto;
        view->initialAdBannerView();
    } else if (view->count_ == 1) {
        view->bannerItems_ = bannerItems;
        // With one banner nothing is stored in bannerScrollView_, so scrollToPage,
        // switchBannerItem and the scroll callbacks all return early for it, and no timer is made.
        view->isOnlyOneBanner_ = true;
        view->initialSingleBanner();
    }
    return view;
}

JVAdBannerView::JVAdBannerView(const pf::Rect& frame) : pf::View(frame) {}

JVAdBannerView::~JVAdBannerView() { pf::shown::unwatch(this); }

// ---- Layout -----------------------------------------------------------------------------------------

pf::Ref<pf::ImageView> JVAdBannerView::pageImageView(const pf::Ref<InfoBanner>& banner, float x) {
    auto imageView = pf::make<pf::ImageView>(pf::Rect(x, 0, kPageWidth, kHeight));
    imageView->setContentMode(pf::ContentMode::ScaleAspectFill);
    imageView->setClipsToBounds(true);
    // The placeholder shows until the remote picture arrives, and stays when the banner has no
    // picture address.
    imageView->setImage(CustomDir::imageWithFileName("photo_default_timeline"));
    // Asked for as it stands, but kept at the page's size: a banner is a photo of any size.
    if (!banner->bannerImage().empty())
        RemoteImage::setImageWithURL(imageView, Escaped::URLWithUnescapedString(banner->bannerImage()),
                                     JVUI::defaultImageOfSize({kPageWidth, kHeight}), 0, {kPageWidth, kHeight});
    // Every page view is kept in pageImageViews_ in page order, the copies included.
    pageImageViews_.push_back(imageView);
    return imageView;
}

void JVAdBannerView::initialAdBannerView() {
    setBackgroundColor(pf::Color::clear());
    auto me = self<JVAdBannerView>();
    bannerScrollView_ = pf::make<pf::ScrollView>(bounds());
    bannerScrollView_->setDelegate(std::static_pointer_cast<pf::ScrollViewDelegate>(me));
    bannerScrollView_->setBackgroundColor(pf::Color::clear());
    bannerScrollView_->setShowsHorizontalScrollIndicator(false);
    bannerScrollView_->setPagingEnabled(true);
    // The content is N + 2 pages wide, one page per entry of bannerItems_.
    bannerScrollView_->setContentSize({float(count_ + 2) * kPageWidth, kHeight});
    addSubview(bannerScrollView_);
    for (size_t i = 0; i < bannerItems_.size(); ++i)
        bannerScrollView_->addSubview(pageImageView(bannerItems_[i], float(i) * kPageWidth));

    auto tap = pf::make<pf::TapGestureRecognizer>(pf::Action(me, &JVAdBannerView::singleTapGestureRecognizer));
    tap->setDelegate(std::static_pointer_cast<pf::GestureRecognizerDelegate>(me));
    bannerScrollView_->addGestureRecognizer(tap);

    addShadows();

    // The dots span N times kDotSpan: bannerItems_ holds N + 2 entries, so two spans are taken
    // off. For N = 3 the width is 39 and the control starts at x = 140.5, 6 points high around y
    // 121.
    const float width = float(bannerItems_.size()) * kDotSpan - 2 * kDotSpan;
    bannerPageControl_ = pf::make<CRVNPageControl>(pf::Rect((kPageWidth - width) / 2, 121 - 3, width, 6));
    bannerPageControl_->setOnImage(bundleImage("main_pagectrl_on"));
    bannerPageControl_->setOffImage(bundleImage("main_pagectrl_off"));
    bannerPageControl_->setOffset(kDotsOffset);
    bannerPageControl_->setNumberOfPages(count_);
    bannerPageControl_->setCurrentPage(0);
    addSubview(bannerPageControl_);

    // Starts on page 1, the first real banner, not on the leading copy. Through
    // scrollViewDidScroll this also sets the dots to 0 and currentItemPage_ to 1.
    scrollToPage(0, false);

    if (isAutoPlay_) {
        // Any earlier timer and watch are dropped before new ones are made, so the strip never
        // holds two.
        stopTimer();
        bannerTimer_ =
            lifetime_.add(pf::Timer::scheduled(kPagingInterval, true, pf::Action(me, &JVAdBannerView::pageWhenSeen)));
        pf::Weak<JVAdBannerView> weak = me;
        // The watch holds only a weak reference and never keeps the strip alive; when it runs,
        // followSight parks or rearms the timer.
        pf::shown::watch(this, [weak] {
            if (auto strip = weak.lock()) strip->followSight();
        });
    }
}

void JVAdBannerView::initialSingleBanner() {
    auto scroll = pf::make<pf::ScrollView>(bounds());
    scroll->setBackgroundColor(pf::Color::clear());
    // The content is one point wider than the single page.
    scroll->setContentSize({kPageWidth + 1, kHeight});
    scroll->setPagingEnabled(true);
    scroll->setShowsHorizontalScrollIndicator(false);
    scroll->addSubview(pageImageView(bannerItems_.front(), 0));
    addSubview(scroll);
    addShadows();
    auto tap = pf::make<pf::TapGestureRecognizer>(
        pf::Action(self<JVAdBannerView>(), &JVAdBannerView::singleTapGestureRecognizer));
    // The tap goes on the strip itself, because the single banner has no tracked scroll view.
    addGestureRecognizer(tap);
}

void JVAdBannerView::addShadows() {
    auto upper = pf::make<pf::ImageView>(pf::Rect(0, 0, kPageWidth, 17));
    upper->setImage(CustomDir::imageWithFileName("main_shadow_upper"));
    addSubview(upper);
    auto lower = pf::make<pf::ImageView>(pf::Rect(0, 118, kPageWidth, 17));
    lower->setImage(CustomDir::imageWithFileName("main_shadow_lower"));
    addSubview(lower);
}

// ---- Paging -----------------------------------------------------------------------------------------

void JVAdBannerView::scrollToPage(int32_t page, bool animated) {
    if (!bannerScrollView_) return;
    float x = 0;
    // The page is 0-based among the real banners and capped at N − 1; the +1 skips the leading
    // copy. With N = 3, page 0 gives x = 320 and page 7 gives x = 960.
    if (bannerItems_.size() >= 2) x = float(std::min(page, count_ - 1) + 1) * kPageWidth;
    bannerScrollView_->setContentOffset({x, 0}, animated);
    // Called by hand so that a jump without animation still updates the dots and currentItemPage_.
    scrollViewDidScroll(*bannerScrollView_);
}

void JVAdBannerView::scrollViewDidScroll(pf::ScrollView& scrollView) {
    if (&scrollView != bannerScrollView_.get()) return;
    const float x = scrollView.contentOffset().x;
    // page is the truncated page index of the offset. ceiling tells an offset at or below zero
    // from one inside page 0. onEdge says whether the offset rests on a page boundary, and is
    // taken before any jump below.
    int32_t page = int32_t(x / kPageWidth);
    const int32_t ceiling = int32_t(std::ceil(x / kPageWidth));
    const bool onEdge = x - float(page) * kPageWidth < 0.01f;
    // On the trailing copy (page N + 1) the view jumps to page 1, and at offset 0 or less it jumps
    // to page N; both show the same banner. With N = 3, x = 1280 becomes 320 and the dots show 0,
    // while x = 0 becomes 960 and the dots show 2.
    if (page == count_ + 1) {
        scrollView.setContentOffset({kPageWidth, 0});
        page = 1;
    } else if (page == 0 && ceiling == 0) {
        scrollView.setContentOffset({float(count_) * kPageWidth, 0});
        page = count_;
    }
    // The dots and currentItemPage_ change only once the offset rests on a page boundary, not
    // mid-slide. currentItemPage_ stays 1-based with the copies counted.
    if (onEdge) {
        bannerPageControl_->setCurrentPage(page - 1);
        currentItemPage_ = page;
    }
}

// The timer's turn: a strip nobody can see does not page (nor ask for the frames of the slide).
void JVAdBannerView::pageWhenSeen() {
    // While hidden the turn is skipped, and followSight parks the timer until the strip shows.
    if (!pf::shown::isShownInWindow(*this)) return followSight();
    switchBannerItem();
}

void JVAdBannerView::followSight() {
    // Does nothing for a strip without a live timer: one banner, no auto play, or stopped.
    if (!bannerTimer_ || !bannerTimer_->isValid()) return;
    const bool seen = pf::shown::isShownInWindow(*this);
    // A fire date in the distant future marks a parked timer, whether it was parked here or by
    // pauseBannerTimer.
    const bool waiting = bannerTimer_->fireDate() == pf::Date::distantFuture();
    if (!seen && !waiting) {
        bannerTimer_->setFireDate(pf::Date::distantFuture());
        waitsForSight_ = true;
    } else if (seen && waitsForSight_) {
        waitsForSight_ = false;
        bannerTimer_->setFireDate(pf::Clock::current().now().byAdding(kPagingInterval));
    }
}

void JVAdBannerView::switchBannerItem() {
    if (!bannerScrollView_) return;
    // Moves, animated, to the page after the one the offset has passed: from 320 it goes to 640.
    // Reaching the trailing copy is undone by scrollViewDidScroll.
    scrollToTargetPosition(float(int32_t(bannerScrollView_->contentOffset().x / kPageWidth) + 1) * kPageWidth);
}

void JVAdBannerView::scrollToTargetPosition(float x) {
    if (bannerScrollView_) bannerScrollView_->setContentOffset({x, 0}, true);
}

void JVAdBannerView::pauseBannerTimer() {
    waitsForSight_ = false;  // paused on purpose: only startBannerTimer resumes it
    if (bannerTimer_) bannerTimer_->setFireDate(pf::Date::distantFuture());
    // Snaps back to the current real page without animation, so a drag starts from a whole page.
    scrollToPage(currentItemPage_ - 1, false);
}

void JVAdBannerView::startBannerTimer() {
    waitsForSight_ = false;
    if (bannerTimer_ && bannerTimer_->isValid())
        bannerTimer_->setFireDate(pf::Clock::current().now().byAdding(kPagingInterval));
    // Rearms the timer for 5 s from now; followSight then parks it again at once if the strip
    // cannot be seen.
    followSight();
}

void JVAdBannerView::stopTimer() {
    pf::shown::unwatch(this);
    // Clears lifetime_, which holds the timer, and forgets the timer. Afterwards followSight and
    // pageWhenSeen find no timer, and only a new initialAdBannerView pages again.
    lifetime_.clear();
    bannerTimer_ = nullptr;
}

void JVAdBannerView::willMoveToSuperview(pf::View* newSuperview) {
    // A strip taken off the screen (the home rebuilds its row) never pages again.
    if (!newSuperview) stopTimer();
}

void JVAdBannerView::scrollViewWillBeginDragging(pf::ScrollView&) {
    isDragging_ = true;
    pageControlUsed_ = false;
    pauseBannerTimer();
}

void JVAdBannerView::scrollViewDidEndDragging(pf::ScrollView& scrollView, bool willDecelerate) {
    if (isDragging_ || pageControlUsed_) {
        isDragging_ = false;
        pageControlUsed_ = false;
        startBannerTimer();
    }
    // Without deceleration the strip is moved by hand: x = 400 gives (400 + 320) / 320 = 2, so
    // 640, and x = 700 gives 960.
    if (!willDecelerate)
        scrollToTargetPosition(float(int32_t((scrollView.contentOffset().x + kPageWidth) / kPageWidth)) * kPageWidth);
}

// ---- Tap --------------------------------------------------------------------------------------------

void JVAdBannerView::singleTapGestureRecognizer() {
    auto d = delegate_.lock();
    // Without a delegate or banners the tap is ignored.
    if (!d || bannerItems_.empty()) return;
    if (isOnlyOneBanner_) {
        // A single banner always reports position 1.
        d->bannerClicked(bannerItems_.front(), 1);
        return;
    }
    // Guards the index into bannerItems_. Entry k, for k from 1 to N, is banner k, so the banner
    // and its 1-based position come from the same value.
    if (currentItemPage_ < 0 || currentItemPage_ >= int32_t(bannerItems_.size())) return;
    scrollToPage(currentItemPage_ - 1, false);
    d->bannerClicked(bannerItems_[size_t(currentItemPage_)], currentItemPage_);
}

// ---- Caption strip ----------------------------------------------------------------------------------

const char* JVAdBannerView::typeName(int32_t infoType) {
    static const char* names[] = {"文本", "图文", "音频", "电台", "视频", "直播", "图集", "专题", "投票", "PK"};
    // Only types 20 to 29 have a name; any other type gives null.
    return infoType >= 20 && infoType <= 29 ? names[infoType - 20] : nullptr;
}

void JVAdBannerView::initialBottomLabel() {
    ThemeManager& theme = ScreenServices::currentThemeManager();
    // Each piece is built only when missing, so repeated calls add no second bar, tag or label,
    // and the theme is read only for pieces built now.
    if (!imageViewBottom_) {
        imageViewBottom_ = pf::make<pf::ImageView>(pf::Rect(0, 89, kPageWidth, 41));
        imageViewBottom_->setImage(CustomDir::imageWithFileName("bar_news_banner"));
        addSubview(imageViewBottom_);
    }
    if (!imageViewType_) {
        imageViewType_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 46, 41));
        imageViewType_->setImage(CustomDir::imageWithFileName("tag_news_banner"));
        imageViewType_->setAlpha(1);
        labelType_ = pf::make<pf::Label>(pf::Rect(7, 10, 42, 20));
        labelType_->setTextAlignment(pf::TextAlignment::Left);
        labelType_->setBackgroundColor(pf::Color::clear());
        labelType_->setTextColor(theme.getColorDicWithKey("kNewsBannerTypeTitleColor"));
        labelType_->setFont(theme.getFontWithIdentifier("kNewsBannerTypeTitleSize"));
        imageViewType_->addSubview(labelType_);
        imageViewBottom_->addSubview(imageViewType_);
    }
    if (!labelInfo_) {
        labelInfo_ = pf::make<pf::Label>(pf::Rect(46, 10, 210, 20));
        labelInfo_->setTextAlignment(pf::TextAlignment::Left);
        labelInfo_->setBackgroundColor(pf::Color::clear());
        labelInfo_->setTextColor(theme.getColorDicWithKey("kNewsBannerTitleColor"));
        labelInfo_->setFont(theme.getFontWithIdentifier("kNewsBannerTitleSize"));
        imageViewBottom_->addSubview(labelInfo_);
    }
}

void JVAdBannerView::reloadBannerBottomText() {
    // Does nothing until initialBottomLabel has built the caption.
    if (!labelInfo_ || bannerItems_.empty()) return;
    // A single banner always uses entry 0. Otherwise currentItemPage_ is clamped into
    // bannerItems_, so a copy page reads its copy.
    size_t index = isOnlyOneBanner_ ? 0 : size_t(std::clamp(currentItemPage_, 0, int32_t(bannerItems_.size()) - 1));
    const auto& banner = bannerItems_[index];
    // Empty text keeps whatever caption was shown before.
    if (!banner->bannerText().empty()) labelInfo_->setText(banner->bannerText());
    const char* name = typeName(banner->infoType());
    // With a type name, the tag is put back into the bar and the caption starts after its 46
    // points. Without one, the tag is removed and the caption moves to x 7.
    if (banner->infoType() != 0 && name) {
        imageViewBottom_->addSubview(imageViewType_);
        labelInfo_->setFrame({46, 10, 210, 20});
        labelType_->setText(name);
    } else {
        imageViewType_->removeFromSuperview();
        labelInfo_->setFrame({7, 10, 210, 20});
    }
}
