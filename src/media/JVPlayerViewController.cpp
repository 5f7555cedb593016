/*
 * Runs a full-screen video screen and its loading overlay. The overlay covers the screen with a
 * spinner and a back button, which reports once to its delegate, the controller, and so dismisses
 * the screen. viewDidLoad hands an http(s) address to the movie player and starts observing its
 * notifications. When the stream becomes playable the screen plays it once, shows the player's
 * view, removes the overlay and logs statistics. Finishing, failing, cancelling or declining
 * mobile-network playback all end in dismiss(), which runs only once and drops every observer
 * first.
 */
#include "media/JVPlayerViewController.h"

#include <cmath>

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/RunInfo.h"
#include "media/MediaAddress.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/media/MoviePlayerController.h"
#include "pf/runtime/ApplicationNotifications.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Reachability.h"
#include "pf/ui/Application.h"
#include "pf/ui/Screen.h"
#include "ui/JVSoundPlayer.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UiNotifications.h"

// ---- Loading overlay ---------------------------------------------------------------------------------

JVPlayerLoadingView::JVPlayerLoadingView() {
    setBackgroundColor(pf::Color::black());
    indicatorView_ = pf::make<pf::ActivityIndicatorView>(pf::ActivityIndicatorView::Style::WhiteLarge);
    addSubview(indicatorView_);
    auto back = pf::Button::buttonWithType(pf::Button::Type::Custom);
    back->setTag(kBackButtonTag);
    back->setTitle("返回", pf::Control::StateNormal);
    auto& theme = ScreenServices::currentThemeManager();
    back->setTitleColor(theme.getColorDicWithKey("kPublicNavbarButtonTextColor"), pf::Control::StateNormal);
    back->setTitleColor(theme.getColorDicWithKey("kPublicNavbarButtonTextHightlightColor"),
                        pf::Control::StateHighlighted);
    // The back button's tap is routed to backButtonPressed.
    back->addTarget(pf::Action::withoutTarget([this] { backButtonPressed(); }), pf::Control::TouchUpInside);
    addSubview(back);
}

// The button is found again by its tag; the result is null if no view has that tag or it is not a
// button.
pf::Ref<pf::Button> JVPlayerLoadingView::backButton() {
    return std::dynamic_pointer_cast<pf::Button>(viewWithTag(kBackButtonTag));
}

void JVPlayerLoadingView::backButtonPressed() {
    // cancelled_ is set only when a delegate exists, so the delegate is told at most once, while a
    // tap made with no delegate can still be retried.
    if (cancelled_) return;
    auto d = delegate();
    if (!d) return;
    cancelled_ = true;
    d->cancelLoad();
}

void JVPlayerLoadingView::layoutSubviews() {
    const pf::Rect b = bounds();
    indicatorView_->setCenter({b.size.width / 2, b.size.height / 2});
    // The back button keeps a fixed 60 by 44 frame at (8, 20), just under the status bar area,
    // whatever the bounds.
    if (auto back = backButton()) back->setFrame({8, 20, 60, 44});
}

// ---- The screen ----------------------------------------------------------------------------------------

JVPlayerViewController::JVPlayerViewController() {
    // The status bar stays hidden while the screen is shown; viewWillDisappear, dismiss and the
    // return to the foreground keep this in step.
    pf::Application::sharedApplication().setStatusBarHidden(true);
    moviePlayer_ = pf::MoviePlayerController::create();
    // Autoplay is off: play() is called only from moviePlayerLoadStateChanged, once the stream
    // reports itself playable.
    moviePlayer_->setShouldAutoplay(false);
    moviePlayer_->setUseApplicationAudioSession(false);
    moviePlayer_->setControlStyle(pf::MoviePlayerController::ControlStyleFullscreen);
    moviePlayer_->setFullscreen(false);
}

JVPlayerViewController::~JVPlayerViewController() {
    if (moviePlayer_) {
        // A playing movie is paused before it is stopped, and its view is taken out of whatever
        // view still holds it.
        if (moviePlayer_->playbackState() == pf::MoviePlayerController::PlaybackStatePlaying) {
            moviePlayer_->setInitialPlaybackTime(-1);
            moviePlayer_->pause();
        }
        moviePlayer_->stop();
        if (auto v = moviePlayer_->view()) v->removeFromSuperview();
    }
}

void JVPlayerViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    const std::string url = parameters["videoUrl"].stringValue();
    // An empty or missing videoUrl leaves any address set earlier in place, and a user value that
    // is not a JVUser is ignored.
    if (!url.empty()) setVideoUrl(pf::Url(url));
    if (auto user = parameters["user"].as<JVUser>()) setUser(user);
    setResId(parameters["resId"].stringValue());
}

// Gives the address as text for the statistics calls, or an empty string when no address was set.
std::string JVPlayerViewController::urlText() const { return videoUrl_ ? videoUrl_->absoluteString() : std::string(); }

void JVPlayerViewController::viewDidLoad() {
    pf::ViewController::viewDidLoad();
    view()->setBackgroundColor(pf::Color::black());
    // Opening the video pauses the shared audio player.
    JVSoundPlayer::shared()->pausePlay();

    const pf::Rect screen = pf::Screen::main().bounds();
    loadingView_ = pf::make<JVPlayerLoadingView>();
    // The overlay keeps only a weak pointer to its delegate, so it does not hold the controller
    // alive.
    loadingView_->setDelegate(std::static_pointer_cast<JVPlayerLoadingViewDelegate>(self<JVPlayerViewController>()));
    loadingView_->indicatorView()->startAnimating();
    loadingView_->setFrame(screen);
    view()->addSubview(loadingView_);

    // Video and live addresses come with posts: only http(s) ones reach the player.
    if (videoUrl_ && MediaAddress::isNetworkUrl(*videoUrl_)) moviePlayer_->setContentURL(*videoUrl_);
    else if (videoUrl_) ZVLogWarning("video address refused: not an http(s) address");
    // prepareToPlay runs even when the address was refused, so a refused or missing address
    // reaches the load-state handler like any other.
    moviePlayer_->prepareToPlay();
    auto playerView = moviePlayer_->view();
    playerView->setFrame(screen);
    // The player's view stays hidden behind the overlay until the stream is playable.
    playerView->setHidden(true);
    view()->addSubview(playerView);

    auto me = self<JVPlayerViewController>();
    using Self = JVPlayerViewController;
    // Every observer is held by lifetime_, so clearing it in stopObserving ends them all at once.
    lifetime_.observe(pf::Action(me, &Self::moviePlayBackDidFinish), pf::MoviePlayerPlaybackDidFinishNotification);
    lifetime_.observe(pf::Action(me, &Self::moviePlayerLoadStateChanged),
                      pf::MoviePlayerLoadStateDidChangeNotification);
    lifetime_.observe(pf::Action(me, &Self::moviePlayerPlayStatechanged),
                      pf::MoviePlayerPlaybackStateDidChangeNotification);
    lifetime_.observe(pf::Action(me, &Self::applicationWillEnterForeground),
                      pf::ApplicationWillEnterForegroundNotification);
    lifetime_.observe(pf::Action(me, &Self::liveRemindPush), kNotificationLiveRemind);
    lifetime_.observe(pf::Action(me, &Self::reachabilityStatusDidChange), pf::NetworkStatusChangedNotification);
}

void JVPlayerViewController::viewWillAppear(bool animated) {
    pf::ViewController::viewWillAppear(animated);
    // The player's view is refitted here and on rotation, so it keeps filling the screen in either
    // orientation.
    moviePlayer_->view()->setFrame(view()->bounds());
}

void JVPlayerViewController::willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation, double) {
    moviePlayer_->view()->setFrame(view()->bounds());
}

void JVPlayerViewController::viewWillDisappear(bool animated) {
    pf::ViewController::viewWillDisappear(animated);
    // Time is recorded whenever the screen goes away, dismissed or covered.
    recordViewingTime();
    pf::Application::sharedApplication().setStatusBarHidden(false);
}

void JVPlayerViewController::recordViewingTime() {
    int32_t seconds = 0;
    // The whole seconds since the stream last became playable are counted: started at 10.0 and
    // leaving at 73.7 gives 63. The count is 0 if the stream never played, and negative values are
    // clamped to 0.
    if (startOfViewing_) seconds = int32_t(std::floor(pf::Clock::current().now().timeIntervalSince(*startOfViewing_)));
    JovaStatManager::sharedInstance().logVideoPlayCostTime(user_ ? std::optional(user_->userId()) : std::nullopt,
                                                           user_ ? std::optional(user_->nickname()) : std::nullopt,
                                                           resId_, urlText(), std::max(0, seconds));
}

void JVPlayerViewController::stopObserving() { lifetime_.clear(); }

void JVPlayerViewController::dismiss() {
    // Cancel, finish and both alerts can each lead here; the flag makes the teardown happen once.
    if (dismissed_) return;
    dismissed_ = true;
    auto& app = pf::Application::sharedApplication();
    app.setStatusBarHidden(false);
    // A style value of 1 in the run info restores the light status bar, and any other value
    // restores the default.
    app.setStatusBarStyle(runInfo().statusBarStyle() == 1 ? pf::StatusBar::Style::LightContent
                                                          : pf::StatusBar::Style::Default);
    // Observers are dropped before the dismissal, so no later player or network notification
    // reaches a closing screen.
    stopObserving();
    dismissViewController(true);
}

void JVPlayerViewController::cancelLoad() { dismiss(); }

// ---- The movie player's reports ----------------------------------------------------------------

void JVPlayerViewController::moviePlayerLoadStateChanged(pf::Ref<pf::Notification> notification) {
    // Notifications from any other movie player are ignored.
    if (notification->object().asObject() != moviePlayer_) return;
    const uint32_t state = moviePlayer_->loadState();
    // An unknown load state means the stream cannot load, and the screen closes.
    if (state == pf::MoviePlayerController::LoadStateUnknown) {
        ZVLogInfo("Cannot load the movie");
        dismiss();
        return;
    }
    // Load states without the playable bit, such as a stall, change nothing.
    if (!(state & pf::MoviePlayerController::LoadStatePlayable)) return;
    ZVLogInfo("moviePlayerLoadStateChanged");
    moviePlayer_->view()->setHidden(false);
    // play() is called only the first time the stream becomes playable, so a later recovery from a
    // stall does not restart playback the user paused.
    if (!playCalled_) {
        playCalled_ = true;
        moviePlayer_->play();
    }
    // Watched from the last time the stream became playable.
    startOfViewing_ = pf::Clock::current().now();
    if (!loadedLogged_) {
        loadedLogged_ = true;
        JovaStatManager::sharedInstance().logVideoLoaded(user_ ? std::optional(user_->userId()) : std::nullopt,
                                                         user_ ? std::optional(user_->nickname()) : std::nullopt,
                                                         resId_, urlText());
    }
    // The overlay is taken off screen but is still referenced by loadingView_.
    if (loadingView_) {
        loadingView_->indicatorView()->stopAnimating();
        loadingView_->setHidden(true);
        loadingView_->removeFromSuperview();
    }
}

void JVPlayerViewController::moviePlayerPlayStatechanged(pf::Ref<pf::Notification> notification) {
    if (notification->object().asObject() != moviePlayer_) return;
    const auto state = moviePlayer_->playbackState();
    if (state == pf::MoviePlayerController::PlaybackStateSeekingForward ||
        state == pf::MoviePlayerController::PlaybackStateSeekingBackward) {
        // A drag event is logged for every change into forward or backward seeking.
        JovaStatManager::sharedInstance().logVideoProgressDrag(user_ ? std::optional(user_->userId()) : std::nullopt,
                                                               user_ ? std::optional(user_->nickname()) : std::nullopt,
                                                               resId_, urlText());
    }
}

void JVPlayerViewController::moviePlayBackDidFinish(pf::Ref<pf::Notification> notification) {
    if (notification->object().asObject() != moviePlayer_) return;
    // The finish reason is read from userInfo, and only a playback error is handled differently.
    const int64_t reason = notification->userInfo()[pf::MoviePlayerPlaybackDidFinishReasonUserInfoKey].longLongValue();
    if (reason == pf::MoviePlayerController::FinishReasonPlaybackError) {
        if (loadingView_) loadingView_->indicatorView()->stopAnimating();
        ZVLogInfo("视频播放失败");
        // The hint about the network connection appears only when the network is unreachable;
        // otherwise the message is empty.
        const std::string message = pf::Reachability::shared().isReachable() ? "" : "请检查网络连接";
        auto alert = pf::make<pf::AlertView>(
            "视频播放失败", message, std::static_pointer_cast<pf::AlertViewDelegate>(self<JVPlayerViewController>()),
            "确定");
        alert->show();
        return;
    }
    // Any other finish reason, such as the end of the movie, closes the screen.
    dismiss();
}

void JVPlayerViewController::reachabilityStatusDidChange(pf::Ref<pf::Notification>) {
    // Only a change to the mobile network is handled; a change to WiFi or to no network is
    // ignored.
    if (pf::Reachability::shared().currentStatus() != pf::Reachability::ReachableViaWWAN) return;
    // The flag remembers whether this handler paused playback, so the alert resumes only what it
    // stopped.
    playingWhenNotified_ = moviePlayer_->playbackState() == pf::MoviePlayerController::PlaybackStatePlaying;
    if (playingWhenNotified_) moviePlayer_->pause();
    auto me = std::static_pointer_cast<pf::AlertViewDelegate>(self<JVPlayerViewController>());
    pf::Ref<pf::AlertView> alert;
    // When the run info allows mobile playback, the user may go on with "继续播放". Otherwise the only
    // button is the cancel button, which closes the screen.
    if (runInfo().cellularNetworkPlayAllowed())
        alert = pf::make<pf::AlertView>("", "已切换为2G/3G网络环境，继续播放视频？", me, "取消播放",
                                        std::vector<std::string>{"继续播放"});
    else alert = pf::make<pf::AlertView>("", "2G/3G网络会导致播放不流畅，请使用WiFi网络", me, "确定");
    alert->show();
}

void JVPlayerViewController::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    // The cancel button of either network alert or the error alert closes the screen.
    if (index == alert.cancelButtonIndex()) {
        dismiss();
        return;
    }
    // Any other button resumes playback only when the network change paused it, then clears the
    // flag.
    if (playingWhenNotified_) {
        moviePlayer_->play();
        playingWhenNotified_ = false;
    }
}

void JVPlayerViewController::liveRemindPush(pf::Ref<pf::Notification>) {
    // A live reminder pauses playback, and nothing here resumes it.
    if (moviePlayer_->playbackState() == pf::MoviePlayerController::PlaybackStatePlaying) moviePlayer_->pause();
}

void JVPlayerViewController::applicationWillEnterForeground(pf::Ref<pf::Notification>) {
    // Returning to the foreground can show the status bar again, so it is hidden again here.
    pf::Application::sharedApplication().setStatusBarHidden(true);
}
