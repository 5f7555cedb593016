// The full-screen player of videos, live broadcasts and their recordings, presented modally. It
// wraps the platform's movie player with its full-screen controls, shows a loading overlay
// (JVPlayerLoadingView) with a back button until the stream can play, records the viewing
// statistics (loaded once, dragging, the time watched), pauses and asks when the device falls back
// to the mobile network, and pauses when a live reminder arrives. Opening it pauses the audio
// player.
//
// Reached through the router by class name with {"videoUrl": text, "user": JVUser, "resId": text}
// (JVRoutable), or made directly:
//
//   auto player = pf::make<JVPlayerViewController>();
//   player->setVideoUrl(pf::Url(item.mediaUrl)); player->setUser(info.user); player->setResId(item.resId);
//   nav->presentViewController(player, true);
//
// Notifications heard: the movie player's load-state, playback-state and finish notifications,
// "NetworkStatusChangedNotification", "Notification_LiveRemind", and the return to the
// foreground. Main thread.
#pragma once

#include <optional>
#include <string>

#include "model/JVUser.h"
#include "pf/foundation/Date.h"
#include "pf/foundation/Url.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ViewController.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"

namespace pf {
class MoviePlayerController;
}

class JVPlayerLoadingViewDelegate {
public:
    virtual ~JVPlayerLoadingViewDelegate() = default;
    virtual void cancelLoad() = 0;
};

// Black, with a large spinner in the middle and a back button (tag 99) at the top left.
class JVPlayerLoadingView : public pf::View {
public:
    static constexpr int64_t kBackButtonTag = 99;

    JVPlayerLoadingView();
    std::shared_ptr<JVPlayerLoadingViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<JVPlayerLoadingViewDelegate> delegate) { delegate_ = std::move(delegate); }
    const pf::Ref<pf::ActivityIndicatorView>& indicatorView() const { return indicatorView_; }
    pf::Ref<pf::Button> backButton();
    // Tells the delegate once.
    void backButtonPressed();
    void layoutSubviews() override;

private:
    std::weak_ptr<JVPlayerLoadingViewDelegate> delegate_;
    pf::Ref<pf::ActivityIndicatorView> indicatorView_;
    bool cancelled_ = false;
};

class JVPlayerViewController : public pf::ViewController,
                               public pf::AlertViewDelegate,
                               public JVPlayerLoadingViewDelegate,
                               public JVRoutable,
                               protected ScreenServices {
public:
    static constexpr uint32_t kAllOrientations = 30;

    JVPlayerViewController();
    ~JVPlayerViewController() override;

    const std::optional<pf::Url>& videoUrl() const { return videoUrl_; }
    void setVideoUrl(const pf::Url& url) { videoUrl_ = url; }
    const pf::Ref<JVUser>& user() const { return user_; }
    void setUser(pf::Ref<JVUser> user) { user_ = std::move(user); }
    const std::string& resId() const { return resId_; }
    void setResId(const std::string& resId) { resId_ = resId; }
    void applyRouteParameters(const pf::Dictionary& parameters) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    uint32_t supportedInterfaceOrientations() const override { return kAllOrientations; }
    bool shouldAutorotate() const override { return true; }
    void willAnimateRotationToInterfaceOrientation(pf::InterfaceOrientation to, double duration) override;

    void dismiss();
    void cancelLoad() override;

    void moviePlayerLoadStateChanged(pf::Ref<pf::Notification> notification);
    void moviePlayerPlayStatechanged(pf::Ref<pf::Notification> notification);
    void moviePlayBackDidFinish(pf::Ref<pf::Notification> notification);
    void reachabilityStatusDidChange(pf::Ref<pf::Notification> notification);
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;
    void liveRemindPush(pf::Ref<pf::Notification> notification);
    void applicationWillEnterForeground(pf::Ref<pf::Notification> notification);

    const pf::Ref<pf::MoviePlayerController>& moviePlayer() const { return moviePlayer_; }
    const pf::Ref<JVPlayerLoadingView>& loadingView() const { return loadingView_; }

private:
    void stopObserving();
    void recordViewingTime();
    std::string urlText() const;

    std::optional<pf::Url> videoUrl_;
    pf::Ref<pf::MoviePlayerController> moviePlayer_;
    std::optional<pf::Date> startOfViewing_;
    pf::Ref<JVPlayerLoadingView> loadingView_;
    bool playingWhenNotified_ = false;
    bool loadedLogged_ = false;
    bool playCalled_ = false;
    bool dismissed_ = false;
    pf::Ref<JVUser> user_;
    std::string resId_;
    pf::Lifetime lifetime_;  // the notification observers, ended at dismissal
};
