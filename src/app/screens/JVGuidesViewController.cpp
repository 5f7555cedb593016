/*
 * Builds and runs the guide pages. loadView lays out a background image view, a paging scroll view
 * with one image view per page side by side, and a page control near the bottom. viewDidLoad fills
 * the pages with pictures chosen for the screen's scale and height, and wires up the scroll
 * delegate and a tap. Each scroll updates the background, the dots and the current page. Scrolling
 * past kDismissX, or a tap on the last page, runs dismissButtonPressed, which slides the view away
 * and then calls the delegate. isDismissing_ is shared by both paths so the slide happens at most
 * once.
 */
#include "app/screens/JVGuidesViewController.h"

#include <algorithm>
#include <cmath>

#include "pf/foundation/Bundle.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TapGestureRecognizer.h"
#include "ui/UIImageCustomDir.h"

JVGuidesViewController::JVGuidesViewController() { setWantsFullScreenLayout(true); }

std::string JVGuidesViewController::properFileName(const std::string& name, float scale, float screenHeight) {
    // Any scale other than 1 takes the @2x names: ("guide1", 2, 568) gives "guide1-568h@2x", and
    // ("guide1", 2, 480) gives "guide1@2x".
    if (scale == 1.0f) return name;
    return name + (screenHeight == 568 ? "-568h@2x" : "@2x");
}

pf::Ref<pf::Image> JVGuidesViewController::properImageWithName(const std::string& name) {
    const pf::Screen& screen = pf::Screen::main();
    auto path =
        pf::Bundle::main().pathForResource(properFileName(name, screen.scale(), screen.bounds().size.height), "png");
    // A missing resource yields nullptr, which leaves that page's image view without a picture.
    return path ? pf::Image::fromArtworkFile(*path) : nullptr;
}

// ---- Layout -----------------------------------------------------------------------------------------

void JVGuidesViewController::loadView() {
    const pf::Rect bounds = pf::Screen::main().bounds();
    const float W = bounds.size.width, H = bounds.size.height;
    auto view = pf::make<pf::View>(bounds);
    bgImageView_ = pf::make<pf::ImageView>(bounds);
    view->addSubview(bgImageView_);
    guidesScrollView_ = pf::make<pf::ScrollView>(bounds);
    guidesScrollView_->setPagingEnabled(true);
    guidesScrollView_->setShowsHorizontalScrollIndicator(false);
    guidesScrollView_->setBackgroundColor(pf::Color::clear());
    for (int i = 0; i < kPages; ++i) {
        // Each page sits one screen width further right, so on a 320-wide screen page 2 starts at
        // x 640.
        imageViews_[i] = pf::make<pf::ImageView>(pf::Rect(float(i) * W, 0, W, H));
        imageViews_[i]->setContentMode(pf::ContentMode::ScaleAspectFill);
        imageViews_[i]->setClipsToBounds(true);
        guidesScrollView_->addSubview(imageViews_[i]);
    }
    view->addSubview(guidesScrollView_);
    // A 12-point strip placed 40 points above the bottom edge, spanning the full width.
    pager_ = pf::make<CRVNPageControl>(pf::Rect(0, H - 40, W, 12));
    view->addSubview(pager_);
    setView(view);
}

void JVGuidesViewController::viewDidLoad() {
    bgImageView_->setBackgroundColor(pf::Color::black());
    static const char* names[kPages] = {"guide1", "guide2", "guide3", "guide4"};
    for (int i = 0; i < kPages; ++i) imageViews_[i]->setImage(properImageWithName(names[i]));
    auto me = self<JVGuidesViewController>();
    guidesScrollView_->setDelegate(std::static_pointer_cast<pf::ScrollViewDelegate>(me));
    guidesScrollView_->addGestureRecognizer(
        pf::make<pf::TapGestureRecognizer>(pf::Action(me, &JVGuidesViewController::dismissButtonPressed)));
    pager_->setOnImage(CustomDir::imageWithFileName("guide_dot_actived"));
    pager_->setOffImage(CustomDir::imageWithFileName("guide_dot"));
    pager_->setOffset(8);
    pager_->setNumberOfPages(kPages);
    pager_->setCurrentPage(0);
    // Page width is fixed at 320 here rather than the measured width, so four pages give a content
    // width of 1280.
    guidesScrollView_->setContentSize({float(kPages) * 320, view()->bounds().size.height});
}

// ---- Actions ----------------------------------------------------------------------------------------

void JVGuidesViewController::scrollViewDidScroll(pf::ScrollView& scrollView) {
    // Once dismissal has begun, later scroll events change nothing.
    if (isDismissing_) return;
    const float x = scrollView.contentOffset().x;
    bgImageView_->setHidden(x > 20);
    // dotsShown_ keeps the last state, so the fade runs only when the offset crosses kDotsFadeX,
    // not on every scroll event.
    const bool showDots = x <= kDotsFadeX;
    if (showDots != dotsShown_) {
        dotsShown_ = showDots;
        auto pager = pager_;
        pf::View::animate(kDotsFade, [pager, showDots] { pager->setAlpha(showDots ? 1 : 0); });
    }
    const int w = int(view()->bounds().size.width);
    const int X = int(std::floor(x));
    int page = 0;
    // Rounds to the nearest page. With x 500 and w 320, page is 1 and the remainder 180 exceeds
    // 160, so page becomes 2. Offsets below 1 stay page 0, and the w > 0 check avoids dividing by
    // zero.
    if (X >= 1 && w > 0) {
        page = X / w;
        if (float(x - float(page * w)) > float(w) / 2) page += 1;
    }
    // An overscroll past the end can give page 4 (for example x 1300), so the value is clamped to
    // 0..3.
    pager_->setCurrentPage(std::clamp(page, 0, kPages - 1));
    // 1010 is 50 points past the last page's start at 960, so with four 320-wide pages this fires
    // while the last page is current.
    if (x > kDismissX) {
        dismissButtonPressed();
        isDismissing_ = true;
    }
}

void JVGuidesViewController::dismissButtonPressed() {
    // Only the last page responds, and only once.
    if (pager_->currentPage() != kPages - 1 || isDismissing_) return;
    isDismissing_ = true;
    // Detaching the delegate stops scroll callbacks while the view slides away.
    guidesScrollView_->setDelegate({});
    pager_->setHidden(true);
    auto v = view();
    pf::Rect frame = v->frame();
    // A weak handle, so the completion does not keep the controller alive; if it has gone, the
    // delegate is not called.
    pf::Weak<JVGuidesViewController> weak = self<JVGuidesViewController>();
    pf::View::animate(
        kDismissDuration,
        [v, frame] {
            // Moves the view left by one full width while fading it out.
            v->setFrame({frame.origin.x - frame.size.width, frame.origin.y, frame.size.width, frame.size.height});
            v->setAlpha(0);
        },
        [weak](bool) {
            auto me = weak.lock();
            if (!me) return;
            if (auto d = me->delegate_.lock()) d->hideGuides();
        });
}
