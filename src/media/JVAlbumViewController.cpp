/*
 * Shows an album's pictures full screen in a paging scroll view, with a top bar, an intro or
 * detail bar and a bottom tool bar over them. AlbumImageView is one zoomable page: it downloads
 * and decodes its picture and reports single taps to its delegate. The controller keeps up to
 * three such pages, retagging each with a page index and moving it as the album scrolls. The
 * bottom bar's buttons comment on, forward, praise, share or save the current picture. Praise
 * results update the item and post a praise-change notification, which other screens' changes also
 * reach the album through. loadView builds the views that viewDidLoad then fills and positions at
 * startPageIndex_.
 */
#include "media/JVAlbumViewController.h"

#include "media/PhotoSaveOutcome.h"

#include <cmath>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "config/BuildInfo.h"
#include "model/ImageItem.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "model/Praise.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/graphics/Image.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Application.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/PanGestureRecognizer.h"
#include "pf/ui/PhotoAlbum.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TextView.h"
#include "ui/Escaped.h"
#include "ui/JVRouter.h"
#include "ui/JVUI.h"
#include "ui/RemoteImage.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

namespace {

// A double tap zooms to a rect half the page's size in each direction, about twice the minimum
// scale.
constexpr float kMaxZoom = 4.0f, kDoubleTapZoom = 2.0f;

// Read afresh on every call, so each layout step uses the screen's current bounds.
pf::Size screenSize() { return pf::Screen::main().bounds().size; }

}  // namespace

// ---- AlbumImageView -----------------------------------------------------------------------------

AlbumImageView::AlbumImageView(const pf::Rect& frame)
    : pf::ScrollView(pf::Rect(frame.origin.x, 0, screenSize().width, screenSize().height)), originR_(frame) {
    // The page keeps the given x but always starts at y 0 with the screen's size; originR_ keeps
    // the frame as passed.
    additionInitialize();
}

void AlbumImageView::additionInitialize() {
    setMinimumZoomScale(1.0f);
    setMaximumZoomScale(kMaxZoom);
    setBounces(false);
    setDecelerationRate(1.0f);
    imgView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, screenSize().width, screenSize().height));
    imgView_->setContentMode(pf::ContentMode::ScaleAspectFit);
    imgView_->setAutoresizingMask(25);
    addSubview(imgView_);
    // Stays false until a decoded picture's cross-dissolve ends; doubleTap and the save button
    // both check it.
    loadingFinish_ = false;
}

void AlbumImageView::didMoveToWindow() {
    pf::ScrollView::didMoveToWindow();
    // The recognizers and the zoom delegate need the view owned; wired once.
    if (wired_ || !window()) return;
    wired_ = true;
    auto me = self<AlbumImageView>();
    setDelegate(std::static_pointer_cast<pf::ScrollViewDelegate>(me));
    auto doubleTapGR = pf::make<pf::TapGestureRecognizer>(pf::Action(me, &AlbumImageView::doubleTap));
    doubleTapGR->setNumberOfTapsRequired(2);
    auto singleTapGR = pf::make<pf::TapGestureRecognizer>(pf::Action(me, &AlbumImageView::singleTap));
    // The single tap waits for the double tap to fail, so zooming does not also toggle the bars.
    singleTapGR->requireGestureRecognizerToFail(doubleTapGR);
    addGestureRecognizer(doubleTapGR);
    addGestureRecognizer(singleTapGR);
}

// Each load resets zoom and state and shows a 200-point-high placeholder; the old download is
// cancelled before the new URL is stored.
void AlbumImageView::loadImageWithUrl(const std::string& url) {
    setZoomScale(1.0f, false);
    isZoomed_ = false;
    loadingFinish_ = false;
    image_ = nullptr;
    imgView_->setImage(JVUI::defaultImageOfSize({screenSize().width, 200}));
    cancelCurrentImageLoad();
    url_ = url;
    // An empty URL, as pictureUrl gives for a missing item, leaves the placeholder.
    if (url.empty()) return;
    // The task is kept in load_ so cancelCurrentImageLoad can cancel it.
    load_ = lifetime_.add(ScreenServices::currentDataEngine().downloadImageWithUrl(
        url, "", pf::Action(self<AlbumImageView>(), &AlbumImageView::onImageResult), {}));
}

void AlbumImageView::onImageResult(pf::Ref<ZVTaskResult> result) {
    // Progress results are ignored; load_ is cleared only on the final result.
    if (!result || result->type() == ZVTaskResult::Progress) return;
    load_ = nullptr;
    // A failed download leaves the placeholder and loadingFinish_ false, so double tap and save
    // stay disabled.
    if (!result->isSuccess()) {
        loadingFinish_ = false;
        return;
    }
    // The placeholder stays while the picture decodes.
    decoding_ = pf::Action(self<AlbumImageView>(), &AlbumImageView::onImageDecoded);
    RemoteImage::decodeDownloadedFile(result->data().stringValue(), decoding_, RemoteImage::kWholePicture);
}

void AlbumImageView::onImageDecoded(pf::Ref<pf::Image> image) {
    if (!image) {
        loadingFinish_ = false;
        return;
    }
    auto me = self<AlbumImageView>();
    // The picture is set inside the 0.15 s cross-dissolve; only its completion marks the page
    // loaded.
    pf::View::transitionWithView(
        imgView_, 0.15, pf::View::TransitionCrossDissolve, [me, image] { me->setImage(image); },
        [me](bool) { me->loadingFinish_ = true; });
}

// Called from loadImageWithUrl before url_ changes, so the previous picture's download and decode
// are let go first.
void AlbumImageView::cancelCurrentImageLoad() {
    loadingFinish_ = false;
    decoding_.detach();
    if (load_) ScreenServices::currentDataEngine().cancelTask(load_);
    load_ = nullptr;
}

void AlbumImageView::setImage(const pf::Ref<pf::Image>& image) {
    image_ = image;
    imgView_->setImage(image);
}

void AlbumImageView::resetScale() { setZoomScale(minimumZoomScale(), false); }

// Height is capped by the screen height, width by the screen width, and the height is then
// recomputed from the width; on a 320×568 screen a 640×480 picture gives 320×240.
pf::Size AlbumImageView::fitSize(pf::Size image) {
    const pf::Size screen = screenSize();
    const float ratio = image.height > 0 ? image.width / image.height : 0;
    // A zero or negative height, or a zero width, gives ratio 0 and a 1×1 size.
    if (ratio == 0) return {1, 1};
    float h = std::min(image.height, screen.height);
    float w = std::min(h * ratio, screen.width);
    return {w, w / ratio};
}

void AlbumImageView::singleTap() {
    // The delegate is held weakly; once it is gone single taps do nothing.
    if (auto d = aDelegate_.lock()) d->touch();
}

void AlbumImageView::doubleTap(pf::Ref<pf::GestureRecognizer> recognizer) {
    // Double taps are ignored until the picture has finished its transition.
    if (!loadingFinish_ || !recognizer) return;
    if (isZoomed_) {
        setZoomScale(minimumZoomScale(), true);
    } else {
        // On 320×568 bounds the target rect is 160×284, centred on the tapped point of the image
        // view.
        const pf::Point at = recognizer->locationInView(imgView_.get());
        const pf::Size size(bounds().size.width / kDoubleTapZoom, bounds().size.height / kDoubleTapZoom);
        zoomToRect(pf::Rect(at.x - size.width / 2, at.y - size.height / 2, size.width, size.height), true);
    }
    // The flag is flipped by hand here; scrollViewDidEndZooming sets it from the real scale when a
    // zoom ends.
    isZoomed_ = !isZoomed_;
}

void AlbumImageView::scrollViewDidEndZooming(pf::ScrollView& scrollView, pf::View*, float scale) {
    // Any scale other than the minimum counts as zoomed, including a pinch that stops just above
    // it.
    isZoomed_ = scale != scrollView.minimumZoomScale();
}

// ---- JVAlbumIntroView ---------------------------------------------------------------------------

JVAlbumIntroView::JVAlbumIntroView() {
    // The index label uses a different size key from the slash and total labels; updatePageIndex
    // bottom-aligns them.
    labelIndex_ = JVAlbumIntroView::themedLabel("kPicbookDescribeNumColor", "kPicbookDescribePresentNumSize");
    labelSlash_ = JVAlbumIntroView::themedLabel("kPicbookDescribeNumColor", "kPicbookDescribeNumSize");
    labelTotal_ = JVAlbumIntroView::themedLabel("kPicbookDescribeNumColor", "kPicbookDescribeNumSize");
    labelTitle_ = JVAlbumIntroView::themedLabel("kPicbookDescribeNumColor", "kImagesetDetailTitleSize");
    labelIntro_ = JVAlbumIntroView::themedLabel("kImagesetDetailIntroColor", "kImagesetDetailIntroSize");
    // The intro is cut at two lines; the full text is in the detail bar's text view.
    labelIntro_->setNumberOfLines(2);
    labelSlash_->setText("/");
    labelIndex_->setText("0");
    labelTotal_->setText("0");
    for (const auto& l : {labelIndex_, labelSlash_, labelTotal_, labelTitle_, labelIntro_}) addSubview(l);
    // The layout file sends introBarClicked: when the bar is tapped.
    tapButton_ = pf::make<pf::Button>();
    tapButton_->setBackgroundColor(pf::Color::clear());
    // A transparent cover over the whole bar, sized only through its autoresizing mask; loadView
    // adds its introBarClicked target.
    tapButton_->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    addSubview(tapButton_);
}

// ---- JVAlbumViewController ----------------------------------------------------------------------

JVAlbumViewController::JVAlbumViewController() { setHidesBottomBarWhenPushed(true); }

JVAlbumViewController::~JVAlbumViewController() {
    // Only a share board that is a view is taken out of its superview.
    if (auto board = std::dynamic_pointer_cast<pf::View>(shareBoard_)) board->removeFromSuperview();
    // The praise request and the praise observer end with the lifetime.
    if (scrollView_) scrollView_->setDelegate({});
}

std::string JVAlbumViewController::pictureUrl(int32_t page) const {
    // Out-of-range pages and a missing info give an empty URL, which AlbumImageView shows as a
    // placeholder.
    if (!info_ || page < 0 || page >= count()) return {};
    auto item = (*info_->imageItems())[size_t(page)];
    // A null item also gives an empty URL.
    return item ? item->url() : std::string();
}

pf::Ref<pf::Button> JVAlbumViewController::toolButton(int64_t tag) const {
    // Tool buttons are found by their tag in the bottom bar; before loadView there is no bar and
    // the result is null.
    return bottomBar_ ? pf::cast<pf::Button>(bottomBar_->viewWithTag(tag)) : nullptr;
}

// Builds all the views; on a 568-point-high screen the bottom bar sits at y 528, the intro bar at
// 448 (80 high) and the detail bar at 399 (129 high), both ending at the bottom bar.
void JVAlbumViewController::loadView() {
    const pf::Size s = screenSize();
    const float W = s.width, H = s.height;
    auto& theme = themeManager();
    auto root = pf::make<pf::View>(pf::Rect(0, 0, W, H));
    root->setBackgroundColor(pf::Color::black());
    setAutomaticallyAdjustsScrollViewInsets(false);
    auto me = self<JVAlbumViewController>();

    scrollView_ = pf::make<pf::ScrollView>(pf::Rect(0, 0, W, H));
    scrollView_->setBackgroundColor(pf::Color::black());
    scrollView_->setBounces(false);
    scrollView_->setPagingEnabled(true);
    scrollView_->setShowsHorizontalScrollIndicator(false);
    // One screen width per picture; an album with no pictures gets a zero-width content size.
    scrollView_->setContentSize({W * float(count()), H});
    scrollView_->setDelegate(std::static_pointer_cast<pf::ScrollViewDelegate>(me));
    root->addSubview(scrollView_);

    const pf::Color barColor = theme.getColorDicWithKey("kImagesetDetailBgColor");
    navBar_ = pf::make<pf::View>(pf::Rect(0, 0, W, 64));
    navBar_->setBackgroundColor(barColor);
    auto back = pf::make<pf::Button>(pf::Rect(10, 30, 32, 21));
    back->setContentMode(pf::ContentMode::Left);
    auto arrow = pf::make<pf::ImageView>(pf::Rect(0, 0, 12, 21));
    arrow->setImage(CustomDir::imageWithFileName("picbook_icon_arrow"));
    back->addSubview(arrow);
    back->addTarget(pf::Action(me, &JVAlbumViewController::popVC), pf::Control::TouchUpInside);
    navBar_->addSubview(back);
    // Its frame is only a starting point: updateHotnessCount moves it once the count's width is
    // known.
    topRightButton_ = pf::make<pf::Button>(pf::Rect(W - 60, 32, 50, 20));
    auto hot = pf::make<pf::ImageView>(pf::Rect(0, 5, 19, 10));
    hot->setImage(CustomDir::imageWithFileName("picbook_icon_hot_white"));
    topRightButton_->addSubview(hot);
    hotnessLabel_ = JVAlbumIntroView::themedLabel("kPicbookDescribeNumColor", "kTimelineContentSize");
    hotnessLabel_->setFrame({24, 0, 40, 20});
    topRightButton_->addSubview(hotnessLabel_);
    topRightButton_->addTarget(pf::Action(me, &JVAlbumViewController::toComment), pf::Control::TouchUpInside);
    navBar_->addSubview(topRightButton_);
    root->addSubview(navBar_);

    introBar_ = pf::make<JVAlbumIntroView>();
    introBar_->setFrame({0, H - 40 - 80, W, 80});
    introBar_->setBackgroundColor(barColor);
    introBar_->labelTotal()->setText(std::to_string(count()));
    introBar_->labelTitle()->setText(info_ ? info_->title() : "");
    introBar_->labelIntro()->setText(info_ ? info_->text() : "");
    introBar_->tapButton()->addTarget(pf::Action(me, &JVAlbumViewController::introBarClicked),
                                      pf::Control::TouchUpInside);
    root->addSubview(introBar_);

    // Built but not added to the root; introBarClicked inserts it and detailBarClicked takes it
    // out again.
    detailBar_ = pf::make<pf::View>(pf::Rect(0, H - 40 - 129, W, 129));
    detailBar_->setBackgroundColor(barColor);
    auto title = JVAlbumIntroView::themedLabel("kPicbookDescribeNumColor", "kImagesetDetailTitleSize");
    title->setFrame({10, 15, W - 20, 20});
    title->setTag(kDetailTitleTag);
    title->setText(info_ ? info_->title() : "");
    detailBar_->addSubview(title);
    auto text = pf::make<pf::TextView>(pf::Rect(10, 47, W - 20, 75));
    text->setEditable(false);
    text->setBackgroundColor(pf::Color::clear());
    text->setTextColor(theme.getColorDicWithKey("kImagesetDetailIntroColor"));
    text->setFont(theme.getFontWithIdentifier("kImagesetDetailIntroSize"));
    text->setText(info_ ? info_->text() : "");
    detailBar_->addSubview(text);
    // Covers the whole detail bar; its tap collapses the bar back to the intro bar.
    auto cover = pf::make<pf::Button>(detailBar_->bounds());
    cover->setTag(kDetailButtonTag);
    cover->setBackgroundColor(pf::Color::clear());
    cover->addTarget(pf::Action(me, &JVAlbumViewController::detailBarClicked), pf::Control::TouchUpInside);
    detailBar_->addSubview(cover);

    bottomBar_ = pf::make<pf::ImageView>(pf::Rect(0, H - 40, W, 40));
    bottomBar_->setImage(CustomDir::imageWithFileName("home_write_tooBarBackground"));
    bottomBar_->setContentMode(pf::ContentMode::Bottom);
    bottomBar_->setClipsToBounds(false);
    bottomBar_->setUserInteractionEnabled(true);
    // The five tool buttons sit 59 points apart; their tags route taps in bottomButtonWithTag.
    const struct {
        int64_t tag;
        float x;
        const char *normal, *highlighted;
    } buttons[] = {
        {kComment, 29, "toolbar_buttonComment_normal", "toolbar_buttonComment_highlighted"},
        {kForward, 88, "toolbar_buttonSend_normal", "toolbar_buttonSend_highlighted"},
        {kPraise, 147, "toolbar_buttonLike_normal", "toolbar_buttonLike_highlighted"},
        {kShare, 206, "toolbar_iconShare", "toolbar_iconShare_highlighted"},
        {kSave, 265, "toolbar_iconDownload", "toolbar_iconDownload_highlighted"},
    };
    for (const auto& b : buttons) {
        auto button = pf::make<pf::Button>(pf::Rect(b.x, 7, 25, 25));
        button->setTag(b.tag);
        button->setBackgroundImage(CustomDir::imageWithFileName(b.normal), pf::Control::StateNormal);
        button->setBackgroundImage(CustomDir::imageWithFileName(b.highlighted), pf::Control::StateHighlighted);
        button->addTarget(pf::Action(me, &JVAlbumViewController::bottomBtnClicked), pf::Control::TouchUpInside);
        bottomBar_->addSubview(button);
    }
    root->addSubview(bottomBar_);
    setView(root);
}

void JVAlbumViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    const float W = screenSize().width;
    auto me = self<JVAlbumViewController>();
    // Up to three pages, tagged 0, 1 and 2; preparePage below retags and moves them to the pages
    // around the start page.
    for (int32_t i = 0; i < 3 && i < count(); ++i) {
        auto page = pf::make<AlbumImageView>(pf::Rect(float(i) * W, 0, W, screenSize().height));
        page->setTag(i);
        page->setADelegate(std::static_pointer_cast<AlbumImageViewDelegate>(me));
        page->loadImageWithUrl(pictureUrl(i));
        scrollView_->addSubview(page);
        reusedImageViewArray_.push_back(page);
    }
    // The observer is held by lifetime() and passes each notification to praiseDidChange.
    lifetime().observe(kNotificationMyPraiseChange, {}, [this](const pf::Notification& n) { praiseDidChange(n); });
    // currentPage_ is set before preparePage, because updatePageIndex reads it.
    currentPage_ = startPageIndex_;
    scrollView_->setContentOffset({W * float(startPageIndex_), 0});
    preparePage(startPageIndex_);
    updateHotnessCount();
}

void JVAlbumViewController::viewDidAppear(bool animated) {
    JovaBaseViewController::viewDidAppear(animated);
    // The status bar's text takes the colour that reads on the top bar's themed colour.
    const pf::Color bar = navBar_->backgroundColor();
    // Perceived brightness of the top bar: white gives 1.0 and the default (dark) status text,
    // black gives 0 and light text.
    const bool light = 0.299f * bar.red + 0.587f * bar.green + 0.114f * bar.blue > 0.5f;
    pf::Application::sharedApplication().setStatusBarStyle(light ? pf::StatusBar::Style::Default
                                                                 : pf::StatusBar::Style::LightContent);
}

void JVAlbumViewController::viewWillAppear(bool animated) {
    JovaBaseViewController::viewWillAppear(animated);
    // The album draws its own top bar, so the navigation bar is hidden while it shows and restored
    // in viewWillDisappear.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    // The controller becomes the delegate of panGR() unless that is already the scroll view's own
    // pan.
    if (auto gr = panGR(); gr && gr != scrollView_->panGestureRecognizer())
        gr->setDelegate(std::static_pointer_cast<pf::GestureRecognizerDelegate>(self<JVAlbumViewController>()));
}

void JVAlbumViewController::viewWillDisappear(bool animated) {
    JovaBaseViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    // Hands back the pan recognizer that gestureRecognizerShouldBegin may have taken.
    restorePanGR();
}

void JVAlbumViewController::restorePanGR() {
    // Only acts after gestureRecognizerShouldBegin has swapped the recognizers.
    if (!holdedGR_) return;
    scrollView_->panGestureRecognizer()->removeTarget(this);
    setPanGR(holdedGR_);
    holdedGR_ = nullptr;
}

bool JVAlbumViewController::gestureRecognizerShouldBegin(pf::GestureRecognizer& recognizer) {
    // Once swapped, panGR() is the scroll view's pan, whose view is scrollView_, so it returns
    // true here and is not swapped a second time.
    if (&recognizer != panGR().get() || recognizer.view() == scrollView_) return true;
    // Past the first picture the finger pages the album; a zoomed first picture pans itself.
    if (scrollView_->contentOffset().x > 0) return false;
    if (auto first = getImageViewAtIndex(0); first && first->isZoomed() && first->contentOffset().x > 0) return false;
    // The original recognizer is kept until restorePanGR; the scroll view's pan now also drives
    // pan(), and it takes panGR()'s place.
    holdedGR_ = panGR();
    auto scrollPan = scrollView_->panGestureRecognizer();
    scrollPan->addTarget(pf::Action(self<ZVViewController>(), &ZVViewController::pan));
    setPanGR(scrollPan);
    return true;
}

void JVAlbumViewController::popVC() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// The detail bar starts at the intro bar's frame, transparent and above it; both grow to the
// detail frame while they cross-fade, and the intro bar is then put back at its own frame and
// taken out.
void JVAlbumViewController::introBarClicked() {
    const pf::Rect introFrame = introBar_->frame();
    const pf::Rect detailFrame = detailBar_->frame();
    detailBar_->setFrame(introFrame);
    detailBar_->setAlpha(0);
    view()->insertSubviewAbove(detailBar_, introBar_);
    auto me = self<JVAlbumViewController>();
    pf::View::animate(
        kBarFade,
        [me, detailFrame] {
            me->introBar_->setFrame(detailFrame);
            me->detailBar_->setFrame(detailFrame);
            me->detailBar_->setAlpha(1);
            me->introBar_->setAlpha(0);
        },
        [me, introFrame](bool) {
            me->introBar_->setFrame(introFrame);
            me->introBar_->removeFromSuperview();
        });
}

// The mirror of introBarClicked; the intro frame is rebuilt from the screen size, the same rect
// loadView gives it.
void JVAlbumViewController::detailBarClicked() {
    const pf::Size s = screenSize();
    const pf::Rect introFrame(0, s.height - 40 - 80, s.width, 80);
    const pf::Rect detailFrame = detailBar_->frame();
    introBar_->setFrame(detailFrame);
    introBar_->setAlpha(0);
    view()->insertSubviewAbove(introBar_, detailBar_);
    auto me = self<JVAlbumViewController>();
    pf::View::animate(
        kBarFade,
        [me, introFrame] {
            me->introBar_->setFrame(introFrame);
            me->detailBar_->setFrame(introFrame);
            me->introBar_->setAlpha(1);
            me->detailBar_->setAlpha(0);
        },
        [me, detailFrame](bool) {
            me->detailBar_->setFrame(detailFrame);
            me->detailBar_->removeFromSuperview();
        });
}

void JVAlbumViewController::touch() { hideNavBarAndStatusBar(); }

// Whether the status bar is hidden decides which way the bars toggle.
void JVAlbumViewController::hideNavBarAndStatusBar() {
    auto& app = pf::Application::sharedApplication();
    auto me = self<JVAlbumViewController>();
    if (app.isStatusBarHidden()) {
        // Bars are re-added at alpha 0 and faded in; the detail bar is not among them, so the
        // intro bar always comes back.
        for (const auto& bar : {navBar_, pf::Ref<pf::View>(introBar_), pf::Ref<pf::View>(bottomBar_)}) {
            bar->setAlpha(0);
            view()->addSubview(bar);
        }
        pf::View::animate(kBarFade, [me] {
            me->navBar_->setAlpha(1);
            me->introBar_->setAlpha(1);
            me->bottomBar_->setAlpha(1);
        });
        app.setStatusBarHidden(false, pf::Application::StatusBarAnimation::Fade);
    } else {
        // Hiding fades all four bars, the detail bar included, and removes them once the fade
        // ends.
        app.setStatusBarHidden(true, pf::Application::StatusBarAnimation::Fade);
        pf::View::animate(
            kBarFade,
            [me] {
                me->navBar_->setAlpha(0);
                me->bottomBar_->setAlpha(0);
                me->introBar_->setAlpha(0);
                me->detailBar_->setAlpha(0);
            },
            [me](bool) {
                me->navBar_->removeFromSuperview();
                me->bottomBar_->removeFromSuperview();
                me->introBar_->removeFromSuperview();
                me->detailBar_->removeFromSuperview();
            });
    }
}

void JVAlbumViewController::bottomBtnClicked(pf::Ref<pf::Object> sender) {
    // Only a button sender is handled; its tag selects the action.
    if (auto button = pf::cast<pf::Button>(sender)) bottomButtonWithTag(button->tag());
}

void JVAlbumViewController::bottomButtonWithTag(int64_t tag) {
    // Without info no tool button does anything, save included.
    if (!info_) return;
    auto me = self<JVAlbumViewController>();
    switch (tag) {
        case kComment:
        case kForward: {
            if (!checkLoginState()) return;
            // controllerType 1 opens the write screen for a comment, 2 for a forward.
            pf::Dictionary params{{"controllerType", tag == kComment ? 1 : 2}, {"originalInfoId", info_->infoId()}};
            JVRouter::shared()->openScreen("JVWriteViewController", params, me, JVRouter::Presentation::Modal);
            break;
        }
        case kPraise: {
            // Only one praise request at a time: a tap while praiseTask_ is set is ignored.
            if (!checkLoginState() || praiseTask_) return;
            // An item already praised is unpraised, and the matching result handler is chosen.
            const bool undo = info_->praised();
            ZVSimpleHUD::showProgressWithMessage(undo ? "取消称赞中..." : "称赞中...", pf::Value("praise"),
                                                 std::static_pointer_cast<ZVSimpleHUDDelegate>(me));
            praiseTask_ = lifetime().add(
                dataEngine().praiseInfoWithId(info_->infoId(), !undo,
                                              undo ? pf::Action(me, &JVAlbumViewController::onUnpraiseResult)
                                                   : pf::Action(me, &JVAlbumViewController::onPraiseResult),
                                              {}));
            break;
        }
        case kShare: {
            // The share board belongs to the share subsystem: made by its class name, kept, and
            // given the current picture before every show.
            pf::Dictionary params{{"newsId", info_->infoId()},
                                  {"shareTitle", info_->title().empty() ? "推荐 " + info_->title() + " 发表的资讯"
                                                                        : "推荐：" + info_->title()},
                                  {"shareContent", info_->text()},
                                  {"shareType", 1},
                                  {"newsName", info_->title()},
                                  {"newsFullUrl", fullUrlToShare()},
                                  {"imageUrl", imageUrlToShare().value_or("")}};
            // Source fields are set only when the item has an author.
            if (const auto& author = info_->user()) {
                params.set("sourceId", author->userId());
                params.set("sourceName", author->nickname());
            }
            // The shared picture, loaded here and now, so the board has it even when the page
            // itself is still on its way: with the "qr" code below it for the compose screen's
            // preview and the mail ("aImageView"), plain for the messengers ("oImageView").
            if (auto shared = imageUrlToShare(); shared && pf::Url(*shared).isValid()) {
                auto withCode = pf::make<pf::ImageView>();
                RemoteImage::setQRImageWithURL(withCode, pf::Url(*shared), "qr", nullptr);
                auto plain = pf::make<pf::ImageView>();
                RemoteImage::setImageWithURL(plain, pf::Url(*shared));
                // The "image" entry is set only when the coded picture is already available as
                // setQRImageWithURL returns.
                if (auto now = withCode->image())
                    params.set("image", pf::Value(pf::Ref<pf::Object>(std::const_pointer_cast<pf::Image>(now))));
                params.set("aImageView", pf::Value(pf::Ref<pf::Object>(withCode)));
                params.set("oImageView", pf::Value(pf::Ref<pf::Object>(plain)));
            }
            // An existing board is reused with the new parameters; a new one comes from the router
            // only when none is kept or the kept one is not an overlay.
            if (auto board = std::dynamic_pointer_cast<JVRoutableOverlay>(shareBoard_)) {
                board->applyRouteParameters(params);
                board->showOver(me);
            } else {
                shareBoard_ = JVRouter::openOverlay("JVShareListView", params, me);
                // A null board shows a HUD; shareBoard_ stays null, so the next tap tries the
                // router again.
                if (!shareBoard_) ZVSimpleHUD::showWithTitle("分享暂不可用", "");
            }
            break;
        }
        case kSave: {
            auto page = getImageViewAtIndex(currentPage_);
            // Saving needs a page at currentPage_ that has finished loading and holds an image;
            // otherwise only a log line is written.
            if (!page || !page->loadingFinish() || !page->image()) {
                ZVLogInfo("图片尚未下载完成");
                return;
            }
            std::weak_ptr<JVAlbumViewController> weak = me;
            // The callback holds the controller weakly, so an album closed before saving ends gets
            // no call.
            pf::PhotoAlbum::saveImage(*page->image(), [weak](std::optional<pf::Error> error) {
                if (auto self = weak.lock()) self->imageDidFinishSaving(error);
            });
            break;
        }
        default: break;
    }
}

void JVAlbumViewController::imageDidFinishSaving(std::optional<pf::Error> error) { PhotoSaveOutcome::show(error); }

void JVAlbumViewController::updateHotnessCount() {
    if (!info_ || !hotnessLabel_) return;
    // Hotness is comments plus praises plus forwards.
    hotnessLabel_->setText(std::to_string(info_->commentCount() + info_->praiseCount() + info_->forwardCount()));
    hotnessLabel_->sizeToFit();
    pf::Rect l = hotnessLabel_->frame();
    // The label sits 5 points right of the 19-point hot icon.
    l.origin.x = 19 + 5;
    hotnessLabel_->setFrame(l);
    pf::Rect b = topRightButton_->frame();
    // The label's right edge ends 10 points from the screen edge: with a 30-point label on a
    // 320-point screen, maxX is 54 and the button's x is 256.
    b.origin.x = screenSize().width - 10 - l.maxX();
    topRightButton_->setFrame(b);
}

void JVAlbumViewController::updatePageIndex() {
    if (!introBar_) return;
    const float W = screenSize().width;
    auto index = introBar_->labelIndex();
    // An album without pictures reads "0/0", not "1/0".
    index->setText(std::to_string(count() > 0 ? currentPage_ + 1 : 0));
    index->sizeToFit();
    pf::Rect f = index->frame();
    // The index label is pinned at (13, 8) with its fitted size.
    index->setFrame({13, 8, f.size.width, f.size.height});
    auto slash = introBar_->labelSlash();
    slash->sizeToFit();
    pf::Rect sf = slash->frame();
    // The slash's bottom is aligned with the index's bottom, since the index font size differs.
    slash->setFrame({index->frame().maxX() + 1, 8 + f.size.height - sf.size.height, sf.size.width, sf.size.height});
    auto total = introBar_->labelTotal();
    total->sizeToFit();
    pf::Rect tf = total->frame();
    // The total overlaps the slash by one point and shares its y.
    total->setFrame({slash->frame().maxX() - 1, slash->frame().origin.y, tf.size.width, tf.size.height});
    // Title and intro start 14 points after the total and end 10 points from the right edge.
    const float textX = total->frame().maxX() + 14;
    introBar_->labelTitle()->setFrame({textX, 6, W - 10 - textX, 26});
    introBar_->labelIntro()->setFrame({textX, 32, W - 10 - textX, 40});
}

std::optional<std::string> JVAlbumViewController::imageUrlToShare() const {
    const std::string url = pictureUrl(currentPage_);
    if (url.empty()) return std::nullopt;
    // The shared picture's URL is built for size {300, 0}; a URL that cannot be built gives
    // nullopt, like an empty one.
    auto sized = Escaped::imageURLWithUnescapedString(url, {300, 0});
    return sized ? std::optional<std::string>(sized->absoluteString()) : std::nullopt;
}

std::string JVAlbumViewController::fullUrlToShare() const {
    const std::string app = pf::Bundle::main().objectForInfoDictionaryKey("ShareAppIdentifier").stringValue();
    // Without info the URL ends in a bare "/".
    return BuildInfo::getWebURLString() + "/information/" + app + "/" + (info_ ? info_->infoId() : std::string());
}

void JVAlbumViewController::onPraiseResult(pf::Ref<ZVTaskResult> result) {
    // The finished task is cancelled before being forgotten, which clears the way for the next
    // praise tap.
    if (praiseTask_) dataEngine().cancelTask(praiseTask_);
    praiseTask_ = nullptr;
    // On failure the item is left as it was and an error HUD is shown.
    if (!result || !result->isSuccess()) {
        ZVLogWarning(" 图库界面称赞失败, infoId:%s, error:%s", info_->infoId().c_str(),
                     result && result->error() ? result->error()->localizedDescription().c_str() : "");
        ZVSimpleHUD::showError(result ? result->error() : std::nullopt, "称赞失败, 请稍后再试");
        return;
    }
    ZVSimpleHUD::hideAnimated(true);
    info_->setPraised(true);
    info_->setPraiseCount(info_->praiseCount() + 1);
    // Posted with this controller as object so its own praiseDidChange skips it; other screens
    // match it by originalInfoId.
    pf::Dictionary userInfo{{"status", 1}};
    if (auto praise = result->data().as<Praise>()) userInfo.set("praise", pf::Value(pf::Ref<pf::Object>(praise)));
    userInfo.set("originalInfoId", info_->infoId());
    pf::NotificationCenter::defaultCenter().post(
        kNotificationMyPraiseChange, pf::Value(pf::Ref<pf::Object>(self<JVAlbumViewController>())), userInfo);
    updatePraiseButton();
    updateHotnessCount();
}

void JVAlbumViewController::onUnpraiseResult(pf::Ref<ZVTaskResult> result) {
    if (praiseTask_) dataEngine().cancelTask(praiseTask_);
    praiseTask_ = nullptr;
    if (!result || !result->isSuccess()) {
        ZVLogWarning(" 图库界面取消称赞失败, infoId:%s, error:%s", info_->infoId().c_str(),
                     result && result->error() ? result->error()->localizedDescription().c_str() : "");
        ZVSimpleHUD::showError(result ? result->error() : std::nullopt, "取消赞失败, 请稍后再试");
        return;
    }
    ZVSimpleHUD::hideAnimated(true);
    info_->setPraised(false);
    // The praise count is kept from going below zero.
    info_->setPraiseCount(std::max(0, info_->praiseCount() - 1));
    pf::NotificationCenter::defaultCenter().post(kNotificationMyPraiseChange,
                                                 pf::Value(pf::Ref<pf::Object>(self<JVAlbumViewController>())),
                                                 pf::Dictionary{{"status", 0}, {"originalInfoId", info_->infoId()}});
    updatePraiseButton();
    updateHotnessCount();
}

void JVAlbumViewController::updatePraiseButton() {
    // The button shows the liked images while the item is praised.
    auto button = toolButton(kPraise);
    if (!button || !info_) return;
    const bool on = info_->praised();
    button->setBackgroundImage(
        CustomDir::imageWithFileName(on ? "toolbar_buttonLiked_normal" : "toolbar_buttonLike_normal"),
        pf::Control::StateNormal);
    button->setBackgroundImage(
        CustomDir::imageWithFileName(on ? "toolbar_buttonLiked_highlighted" : "toolbar_buttonLike_highlighted"),
        pf::Control::StateHighlighted);
}

void JVAlbumViewController::praiseDidChange(const pf::Notification& notification) {
    if (!info_) return;
    // Skips this controller's own posts, already applied in the result handlers.
    if (notification.object().asObject() == self<JVAlbumViewController>()) return;
    pf::Value info(notification.userInfo());
    // Notifications for other items are ignored.
    if (info["originalInfoId"].stringValue() != info_->infoId()) return;
    // Only the praised flag and the button change; the hotness count is not touched.
    info_->setPraised(info["status"].longLongValue() != 0);
    updatePraiseButton();
}

void JVAlbumViewController::toComment() {
    if (!info_) return;
    // usedInAlbum is passed to the info screen it opens.
    JVRouter::shared()->openScreen("JVInfoViewController", {{"infoId", info_->infoId()}, {"usedInAlbum", true}},
                                   self<JVAlbumViewController>(), JVRouter::Presentation::Push);
}

void JVAlbumViewController::scrollViewDidScroll(pf::ScrollView& scrollView) {
    if (&scrollView != scrollView_.get()) return;
    pf::Point o = scrollView.contentOffset();
    // A negative offset is pulled back to 0 and no page is prepared for it.
    if (o.x < 0) {
        scrollView.setContentOffset({0, o.y});
        return;
    }
    const float W = screenSize().width;
    // The page changes halfway across: with W 320, an offset of 150 gives floor(-170/320) + 1 = 0,
    // and 170 gives floor(10/320) + 1 = 1.
    const int32_t page = int32_t(std::floor((o.x - W / 2) / W)) + 1;
    currentPage_ = page;
    preparePage(page);
}

void JVAlbumViewController::preparePage(int32_t page) {
    updatePageIndex();
    const int32_t n = count();
    // Keeps three pages around `page` inside the album: with 10 pictures, page 0 wants 0, 1, 2 and
    // page 9 wants 7, 8, 9; with 2 pictures, first is -1 and the -1 is skipped below.
    const int32_t first = std::min(std::max(page - 1, 0), n - 3);
    std::vector<int32_t> wanted{first, first + 1, first + 2};
    auto isWanted = [&](int64_t tag) { return std::find(wanted.begin(), wanted.end(), tag) != wanted.end(); };
    std::vector<pf::Ref<AlbumImageView>> free;
    for (const auto& v : reusedImageViewArray_)
        if (!isWanted(v->tag())) free.push_back(v);
    const float W = screenSize().width;
    for (int32_t p : wanted) {
        // Out-of-range pages, pages already shown and an empty free list are skipped; a view that
        // stays wanted keeps its picture.
        if (p < 0 || p >= n || getImageViewAtIndex(p) || free.empty()) continue;
        auto v = free.back();
        free.pop_back();
        v->setTag(p);
        v->loadImageWithUrl(pictureUrl(p));
        // The reused view keeps its size and moves to the page's x, p × W.
        pf::Rect f = v->pf::View::frame();
        f.origin.x = float(p) * W;
        v->setFrame(f);
    }
}

pf::Ref<AlbumImageView> JVAlbumViewController::getImageViewAtIndex(int32_t page) const {
    // Tags are page indexes, so the first view tagged `page` is that page; none means it is not
    // loaded.
    for (const auto& v : reusedImageViewArray_)
        if (v->tag() == page) return v;
    return nullptr;
}

pf::Ref<pf::Label> JVAlbumIntroView::themedLabel(const std::string& colorKey, const std::string& sizeKey) {
    auto& theme = ScreenServices::currentThemeManager();
    // Labels get a clear background and the theme's colour and font for the given keys; text and
    // frame are set by the caller.
    auto l = pf::make<pf::Label>();
    l->setBackgroundColor(pf::Color::clear());
    l->setTextColor(theme.getColorDicWithKey(colorKey));
    l->setFont(theme.getFontWithIdentifier(sizeKey));
    return l;
}
