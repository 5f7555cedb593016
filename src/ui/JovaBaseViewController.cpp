/*
 * Provides a base screen controller with shared behaviour: a loading placeholder with retry, login
 * presentation, a re-entry timer, notification routing, an audio play bar and a refresh result
 * banner. In viewDidLoad it subscribes to account, show-info and theme notifications, plus push
 * routing for screens whose class is in kPushClasses. Each appearance re-subscribes to player
 * state changes and syncs the play bar, and each disappearance unsubscribes. The play bar slides
 * its content bar down from above the top edge, hides itself again after kPlayBarAutoHide, and
 * pairs with an animated button in the left navigation items. The result banner slides in, holds
 * for kResultBarHold and slides out, with a generation counter letting only the newest banner act.
 * The file also holds the load-more footer view used under lists.
 */
#include "ui/JovaBaseViewController.h"

#include "api/RunInfo.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Application.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/TabBarController.h"
#include "ui/JVRouter.h"
#include "ui/JVSoundPlayer.h"
#include "api/ApiNotifications.h"
#include "ui/ThemeManager.h"
#include "ui/UiNotifications.h"
#include "ui/UIImageCustomDir.h"

namespace {

// The screens that follow a push payload to its screen while they are on screen.
constexpr const char* kPushClasses[] = {
    "K6HomeViewController",
    "JVInfoViewController",
    "JVSourceViewController",
    "JVUserViewController",
    "K6ToolGuideColumnsViewController",
    "K6ToolVideoColumnsViewController",
    "JVGlobalSearchViewController",
    "JVToolInfoViewController",
    "JVToolWebViewController",
    "JVMeViewController",
};

// Shortcut to the process-wide notification center used by every observer call below.
pf::NotificationCenter& center() { return pf::NotificationCenter::defaultCenter(); }

}  // namespace

JovaBaseViewController::JovaBaseViewController() = default;

JovaBaseViewController::~JovaBaseViewController() = default;

// ---- Loading placeholder ---------------------------------------------------------------------------

void JovaBaseViewController::initLoadingView() {
    // The view's height is reset to the screen height minus the status and navigation bars on
    // every call, even when the placeholder already exists. The placeholder is created only once,
    // sized to the resized bounds, and its retry action calls retryLoading.
    const auto& v = view();
    pf::Rect frame = v->frame();
    v->setFrame({frame.origin.x, frame.origin.y, frame.size.width,
                 pf::Screen::main().bounds().size.height - pf::StatusBar::kHeight - pf::NavigationBar::kHeight});
    if (loadingBgView_) return;
    loadingBgView_ = JVLoadingView::loadingHardBgView(
        {0, 0, v->bounds().size.width, v->bounds().size.height},
        pf::Action(self<JovaBaseViewController>(), &JovaBaseViewController::retryLoading));
}

void JovaBaseViewController::showLoading() {
    // Ensures loadingBgView_ exists before it is added and started.
    initLoadingView();
    view()->addSubview(loadingBgView_);
    loadingBgView_->startLoading();
}

void JovaBaseViewController::setLoadingViewBgImage(const pf::Ref<const pf::Image>& image) {
    // Does nothing until a placeholder exists or when the image is null, so calling it before
    // showLoading has no effect.
    if (image && loadingBgView_) loadingBgView_->setBackgroundColor(pf::Color::patternWithImage(image));
}

// ---- Login --------------------------------------------------------------------------------------------

namespace {
// Presents from the tab bar controller when there is one, or else from the navigation controller.
// A single bool sets both toFirstPageWhenLogined and forceLogin.
void presentLogin(JovaBaseViewController& screen, bool forced) {
    pf::Ref<pf::ViewController> context = screen.tabBarController();
    if (!context) context = screen.navigationController();
    pf::Dictionary parameters{{"toFirstPageWhenLogined", forced}, {"forceLogin", forced}};
    JVRouter::shared()->openScreen("JVLoginViewController", parameters, context, JVRouter::Presentation::Modal);
}
}  // namespace

void JovaBaseViewController::login() { presentLogin(*this, false); }

void JovaBaseViewController::forceLogin() { presentLogin(*this, true); }

// Returns true for a signed-in user. For a guest it opens the non-forced login and returns false.
bool JovaBaseViewController::checkLoginState() {
    if (!runInfo().isGuestUser()) return true;
    login();
    return false;
}

// ---- Flags ----------------------------------------------------------------------------------------------

bool JovaBaseViewController::stickBackendLongEnough() {
    // Returns true only when more than kReloadThreshold seconds have passed since the last true
    // result, and only then moves the timestamp. With a last time of 1000, a call at 1000 +
    // kReloadThreshold returns false, since the test is strict, and a call one second later
    // returns true and records that time.
    double now = pf::Clock::current().now().timeIntervalSince1970();
    if (now - lastEnterTime_ > kReloadThreshold) {
        lastEnterTime_ = now;
        return true;
    }
    return false;
}

// ---- Notifications ----------------------------------------------------------------------------------

void JovaBaseViewController::observe(const std::string& name,
                                     void (JovaBaseViewController::*handler)(const pf::Ref<pf::Notification>&)) {
    // Removed first, so a screen never hears one notification twice; the lifetime removes it
    // when the screen goes.
    center().removeObserver(static_cast<const void*>(this), name);
    // The action holds this screen through self, and the lifetime ties the subscription to the
    // screen.
    lifetime().observe(pf::Action(self<JovaBaseViewController>(), handler), name);
}

// Each name is first checked as registered before the kind-of test. Because the test is kind-of,
// subclasses of a listed screen also route pushes.
bool JovaBaseViewController::isClassSupportPush() const {
    for (const char* name : kPushClasses)
        if (pf::ClassRegistry::isRegistered(name) && pf::ClassRegistry::isKindOf(*this, name)) return true;
    return false;
}

void JovaBaseViewController::pushNotification(const pf::Ref<pf::Notification>& notification) {
    // Ignored while this screen is off the window, so only a visible screen switches to the pushed
    // screen.
    if (!notification || !isViewInWindow()) return;
    JVRouter::shared()->switchToVCWithUserInfo(notification->userInfo(), navigationController());
}

// Only records the change in a flag and does no re-theming here.
void JovaBaseViewController::themeChangeNotification(const pf::Ref<pf::Notification>&) { setNeedChangeTheme(true); }

void JovaBaseViewController::userDidChange(const pf::Ref<pf::Notification>&) { setUserChanged(true); }

void JovaBaseViewController::showInfo(const pf::Ref<pf::Notification>& notification) {
    if (!notification || !isViewInWindow()) return;
    // The info id is read from the notification's userInfo under kKeyOfShowInfoId as a string.
    pushInfo(pf::Value(notification->userInfo())[kKeyOfShowInfoId].stringValue());
}

void JovaBaseViewController::pushInfo(const std::string& infoId) {
    // Pushes onto this screen's own stack through the router rather than presenting modally.
    JVRouter::shared()->openScreen("JVInfoViewController", pf::Dictionary{{"infoId", infoId}},
                                   self<JovaBaseViewController>(), JVRouter::Presentation::Push);
}

// ---- Life cycle --------------------------------------------------------------------------------------

void JovaBaseViewController::viewDidLoad() {
    ZVViewController::viewDidLoad();
    // Each view load subscribes again, and observe's removal first keeps a reloaded view from
    // hearing a notification twice.
    observe(kNotificationOfAccountDidChange, &JovaBaseViewController::userDidChange);
    observe(kNotificationOfShowInfo, &JovaBaseViewController::showInfo);
    observe(kThemeDidChangeNotification, &JovaBaseViewController::themeChangeNotification);
    if (isClassSupportPush()) observe(kNotificationPushToOtherController, &JovaBaseViewController::pushNotification);
}

void JovaBaseViewController::viewWillAppear(bool animated) {
    ZVViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false);
    // Screens with hideAudioBar_ set neither subscribe to player state nor create a play bar.
    if (hideAudioBar_) return;
    // Removed before adding, because each appearance adds the observer again and viewWillDisappear
    // may not have run in between.
    center().removeObserver(static_cast<const void*>(this), kKeyOfPlayStateChangeNotification);
    center().addObserver(pf::Action(self<JovaBaseViewController>(), &JovaBaseViewController::playStateDidChange),
                         kKeyOfPlayStateChangeNotification);
    // The flag registers the clearing hook only once per controller. The pointer is captured only
    // as the observer key for removal.
    if (!playStateClearRegistered_) {
        playStateClearRegistered_ = true;
        lifetime().onClear([me = static_cast<const void*>(this)] {
            pf::NotificationCenter::defaultCenter().removeObserver(me, kKeyOfPlayStateChangeNotification);
        });
    }
    // Syncs with player changes that happened while the screen was away and unsubscribed.
    updatePlayState();
}

void JovaBaseViewController::viewDidAppear(bool animated) {
    ZVViewController::viewDidAppear(animated);
    auto& app = pf::Application::sharedApplication();
    app.setStatusBarHidden(false);
    // A runInfo style of 1 selects light content, and any other value selects the default style.
    app.setStatusBarStyle(runInfo().statusBarStyle() == 1 ? pf::StatusBar::Style::LightContent
                                                          : pf::StatusBar::Style::Default);
    if (!infoIdAutoShow_.empty()) {
        // Shown once: coming back to this screen must not push the same detail again.
        std::string infoId = std::move(infoIdAutoShow_);
        // A moved-from std::string is valid but unspecified, so the clear guarantees empty() is
        // true on the next appearance.
        infoIdAutoShow_.clear();
        pushInfo(infoId);
    }
}

void JovaBaseViewController::viewWillDisappear(bool animated) {
    ZVViewController::viewWillDisappear(animated);
    // Player changes are heard only while the screen is between viewWillAppear and
    // viewWillDisappear.
    center().removeObserver(static_cast<const void*>(this), kKeyOfPlayStateChangeNotification);
}

// ---- Play bar ---------------------------------------------------------------------------------------------

void JovaBaseViewController::playStateDidChange(const pf::Ref<pf::Notification>&) {
    if (!hideAudioBar_) updatePlayState();
}

void JovaBaseViewController::updatePlayState() {
    // On first use this creates the bar, already hidden and without animation. If
    // JVPlayBarView::make gives nothing, playBar_ stays null and the next line returns.
    if (!playBar_) setPlayBarHidden(true, false);
    if (!playBar_) return;  // no play bar in this application
    if (!playBar_->superview()) view()->addSubview(playBar_);
    playBar_->configView();
    auto player = JVSoundPlayer::shared();
    const int32_t state = player->getPlayerState();
    const bool radio = player->getPlayType() == JVSoundPlayer::Radio;
    playBar_->titleLabel()->setText(player->playerTitle());
    // Paused keeps the navigation button without animation and shows play, stop and the paused
    // image, and the bar keeps its current visibility.
    if (state == JVSoundPlayer::Paused) {
        insertPlayButtonAnimated(false);
        playBar_->playButton()->setHidden(false);
        playBar_->pauseButton()->setHidden(true);
        playBar_->stopButton()->setHidden(false);
        playBar_->playingImageView()->setHidden(true);
        playBar_->pausedImageView()->setHidden(false);
        return;
    }
    // Playing animates the navigation button. For radio, the pause button and the playing image
    // stay hidden.
    if (state == JVSoundPlayer::Playing) insertPlayButtonAnimated(true);
    playBar_->playButton()->setHidden(true);
    playBar_->pauseButton()->setHidden(radio);
    playBar_->stopButton()->setHidden(false);
    playBar_->playingImageView()->setHidden(radio);
    playBar_->pausedImageView()->setHidden(true);
    // Any state other than playing or paused, such as a stopped player, removes the navigation
    // button and slides the bar away.
    if (state != JVSoundPlayer::Playing) {
        removePlayButton();
        setPlayBarHidden(true, true);
    }
}

void JovaBaseViewController::setPlayBarHidden(bool hidden, bool animated) {
    // A new bar starts hidden with its content bar one full height above the top (y =
    // -contentHeight), ready to slide down.
    if (!playBar_) {
        auto bar = JVPlayBarView::make();
        if (!bar) return;
        float height = bar->frame().size.height;
        bar->setFrame({0, 0, kPlayBarWidth, height});
        // Never drawn over the navigation bar while it slides.
        bar->setClipsToBounds(true);
        bar->setDelegate(std::static_pointer_cast<JVPlayBarDelegate>(self<JovaBaseViewController>()));
        bar->setHidden(true);
        float contentHeight = bar->contentBar()->frame().size.height;
        bar->contentBar()->setFrame({0, -contentHeight, kPlayBarWidth, contentHeight});
        playBar_ = bar;
    }
    if (!playBar_->superview()) view()->addSubview(playBar_);
    // The bar is unhidden before the animation when showing, but hidden only after it when hiding,
    // so both slides stay visible.
    if (!hidden) playBar_->setHidden(false);
    view()->bringSubviewToFront(playBar_);

    const auto& content = playBar_->contentBar();
    float h = content->frame().size.height;
    // With a content height of 40, hidden targets y = -40 and shown targets y = 0.
    pf::Rect target{0, hidden ? -h : 0, kPlayBarWidth, h};
    if (!animated) {
        content->setFrame(target);
        playBar_->setHidden(hidden);
    } else {
        auto bar = playBar_;
        pf::View::animate(
            kPlayBarSlide, [content, target] { content->setFrame(target); },
            [bar, hidden](bool) { bar->setHidden(hidden); });
    }

    // Every call cancels a pending auto-hide, and each show starts a new kPlayBarAutoHide
    // countdown, so a repeated show restarts the timer.
    if (showTimer_) showTimer_->invalidate();
    showTimer_ = nullptr;
    if (!hidden)
        showTimer_ = lifetime().add(
            pf::Timer::scheduled(kPlayBarAutoHide, false,
                                 pf::Action(self<JovaBaseViewController>(), &JovaBaseViewController::autoHidePlayBar)));
}

void JovaBaseViewController::autoHidePlayBar() { setPlayBarHidden(true, true); }

pf::Ref<pf::Button> JovaBaseViewController::playButton() {
    // Finds the play button by kPlayButtonTag among the left items. A tagged custom view that is
    // not a button yields null.
    for (const auto& item : navigationItem()->leftBarButtonItems())
        if (item->customView() && item->customView()->tag() == kPlayButtonTag)
            return std::dynamic_pointer_cast<pf::Button>(item->customView());
    return nullptr;
}

void JovaBaseViewController::insertPlayButtonAnimated(bool animate) {
    // When the button already exists, only its animation is switched, so repeated calls never add
    // a second button.
    if (auto existing = playButton()) {
        if (animate) existing->imageView()->startAnimating();
        else existing->imageView()->stopAnimating();
        return;
    }
    std::vector<pf::Ref<const pf::Image>> frames;
    // Builds "icon_frequency_01" up to the kPlayButtonFrames-th name and skips names with no
    // image. With no frames at all, the button gets a null image.
    for (int i = 1; i <= kPlayButtonFrames; ++i)
        if (auto image = CustomDir::imageWithFileName(pf::format("icon_frequency_0%d", i))) frames.push_back(image);
    auto button = pf::make<pf::Button>(pf::Rect(0, 0, kPlayButtonSide, kPlayButtonSide));
    button->setImage(frames.empty() ? nullptr : frames.front(), pf::Control::StateNormal);
    button->setBackgroundColor(pf::Color::clear());
    button->imageView()->setAnimationImages(frames);
    button->imageView()->setAnimationDuration(kPlayButtonAnimation);
    if (animate) button->imageView()->startAnimating();
    button->addTarget(pf::Action(self<JovaBaseViewController>(), &JovaBaseViewController::playButtonPressed),
                      pf::Control::TouchUpInside);
    button->setTag(kPlayButtonTag);
    button->setAdjustsImageWhenHighlighted(false);
    // Appended after the existing left items, so a back or close item keeps its place.
    auto items = navigationItem()->leftBarButtonItems();
    items.push_back(pf::BarButtonItem::withCustomView(button));
    navigationItem()->setLeftBarButtonItems(items);
}

void JovaBaseViewController::removePlayButton() {
    // Keeps every left item except those whose custom view carries kPlayButtonTag. Items without a
    // custom view always stay.
    std::vector<pf::Ref<pf::BarButtonItem>> kept;
    for (const auto& item : navigationItem()->leftBarButtonItems())
        if (!item->customView() || item->customView()->tag() != kPlayButtonTag) kept.push_back(item);
    navigationItem()->setLeftBarButtonItems(kept);
}

void JovaBaseViewController::playButtonPressed() {
    // A content bar above the top (y < 0), or no bar yet, counts as hidden, so the press shows the
    // bar. Otherwise the press hides it.
    if (!playBar_ || playBar_->contentBar()->frame().origin.y < 0) setPlayBarHidden(false, true);
    else setPlayBarHidden(true, true);
}

// These three delegate callbacks only pass the bar's buttons on to the shared player. The
// resulting state change returns through playStateDidChange.
void JovaBaseViewController::playButtonPressedAtPlayBar(JVPlayBarView&) { JVSoundPlayer::shared()->resumePlay(); }

void JovaBaseViewController::pauseButtonPressedAtPlayBar(JVPlayBarView&) { JVSoundPlayer::shared()->pausePlay(); }

void JovaBaseViewController::stopButtonPressedAtPlayBar(JVPlayBarView&) { JVSoundPlayer::shared()->stopPlay(); }

// ---- Refresh result bar --------------------------------------------------------------------------

void JovaBaseViewController::showRefreshResult(const std::string& text) {
    if (!resultBar_) {
        resultBar_ = pf::make<JVRefreshResultBar>();
        pf::Size size = resultBar_->frame().size;
        resultBar_->setFrame({0, 0, size.width, size.height});
        view()->addSubview(resultBar_);
    }
    // Each call bumps the generation. A completion from an older call sees a different number and
    // does nothing: after calls 1 and 2, the first slide-in sees 2 ≠ 1 and starts no hold.
    ++resultGeneration_;
    resultBar_->configView();
    // A hold timer from an earlier result is cancelled, so a new text gets the full
    // kResultBarHold.
    if (resultTimer_) resultTimer_->invalidate();
    resultTimer_ = nullptr;
    resultBar_->resultLabel()->setText(text);
    const auto& content = resultBar_->contentBar();
    const pf::Size contentSize = content->frame().size;
    const float barHeight = resultBar_->frame().size.height;
    // The content starts one content height above the top and slides down to y = 0.
    content->setFrame({0, -contentSize.height, contentSize.width, barHeight});
    auto weak = weakSelf<JovaBaseViewController>();
    uint64_t generation = resultGeneration_;
    pf::View::animate(
        kResultBarSlide,
        [content, contentSize] {
            content->setFrame({0, 0, contentSize.width, contentSize.height});
        },
        [weak, generation](bool) {
            // The weak reference keeps a pending animation from holding the controller alive. If
            // the controller is gone, the completion does nothing.
            auto self = weak.lock();
            // Only the latest slide-in starts the hold.
            if (!self || generation != self->resultGeneration_) return;
            if (self->resultTimer_) self->resultTimer_->invalidate();
            self->resultTimer_ = self->lifetime().add(
                pf::Timer::scheduled(kResultBarHold, false, pf::Action(self, &JovaBaseViewController::resultTimeOut)));
        });
}

void JovaBaseViewController::resultTimeOut() {
    resultTimer_ = nullptr;
    if (!resultBar_) return;
    // Slides the content back above the top. The bar is removed only once the slide finishes.
    const auto& content = resultBar_->contentBar();
    const pf::Size contentSize = content->frame().size;
    const float barHeight = resultBar_->frame().size.height;
    auto weak = weakSelf<JovaBaseViewController>();
    uint64_t generation = resultGeneration_;
    pf::View::animate(
        kResultBarSlide,
        [content, contentSize, barHeight] {
            content->setFrame({0, -contentSize.height, contentSize.width, barHeight});
        },
        [weak, generation](bool) {
            auto self = weak.lock();
            // A new result during the slide-out keeps the bar.
            if (!self || generation != self->resultGeneration_ || !self->resultBar_) return;
            self->resultBar_->removeFromSuperview();
            self->resultBar_ = nullptr;
        });
}

// ---- List footer ------------------------------------------------------------------------------------

JVLoadMoreFootView::JVLoadMoreFootView(const pf::Rect& frame) : pf::View(frame) {
    // The spinner animates from construction, so the footer always looks busy, and the label's
    // text is set here once.
    activityIndicator_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::Gray);
    activityIndicator_->setFrame({88, 15, 20, 20});
    activityIndicator_->startAnimating();
    infoLabel_ = pf::make<pf::Label>(pf::Rect(116, 14, 156, 21));
    infoLabel_->setText("正在加载...");
    addSubview(activityIndicator_);
    addSubview(infoLabel_);
}
