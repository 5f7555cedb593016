// The base of the content screens. It gives every screen the same services: a loading
// placeholder over the content area (its retry link calls retryLoading), login prompts, the
// flags subclasses test when they appear (the account changed, the screen stayed away long
// enough to reload), the shared audio play bar with its animated icon in the navigation bar, a
// refresh result bar that slides down and back up by itself, routing of background push
// payloads (ten screen classes only), the pending launch action of the home screen, and an info
// id whose detail screen is pushed when the screen appears.
//
//   class JVSourceViewController : public JovaBaseViewController {
//       void viewWillAppear(bool animated) override {
//           JovaBaseViewController::viewWillAppear(animated);
//           if (stickBackendLongEnough() || userChanged()) { setUserChanged(false); showLoading(); reload(); }
//       }
//       void retryLoading() override { reload(); }
//   };
//
// Screens are opened through the router (JVRouter) by class name; the player and the play bar
// come from the media subsystem (JVSoundPlayer, a class registered as "JVPlayBar"). The session
// and the theme are reached through ScreenServices; the observers and timers the base starts live
// in the screen's lifetime. Main thread.
// Observes "NotificationOfAccountDidChange", "NotificationOfShowInfo", "ThemeDidChangeNotification",
// "kKeyOfPlayStateChangeNotification" and, for ten screen classes, "Notification_PushToOtherController".
#pragma once

#include <string>

#include "ZVKits/ZVViewController/ZVViewController.h"
#include "pf/runtime/Notification.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/ActivityIndicatorView.h"
#include "ui/ExternAction.h"
#include "ui/JVLoadingView.h"
#include "ui/JVPlayBarView.h"
#include "ui/ScreenServices.h"
#include "ui/JVRefreshResultBar.h"
#include "ui/ScreenServices.h"

class JovaBaseViewController : public ZVViewController, public JVPlayBarDelegate, protected ScreenServices {
public:
    static constexpr int64_t kPlayButtonTag = 3191038;
    static constexpr float kPlayButtonSide = 34;
    static constexpr int kPlayButtonFrames = 7;
    static constexpr double kPlayButtonAnimation = 1.0;
    static constexpr float kPlayBarWidth = 320;
    static constexpr double kPlayBarSlide = 0.15;
    static constexpr double kPlayBarAutoHide = 5.0;
    static constexpr double kResultBarSlide = 0.3;
    static constexpr double kResultBarHold = 3.0;
    static constexpr double kReloadThreshold = 300.0;

    JovaBaseViewController();
    ~JovaBaseViewController() override;

    // ---- Loading placeholder ------------------------------------------------------------------
    // The view gets the content area's height (screen − status bar − navigation bar); the
    // placeholder is made once.
    void initLoadingView();
    // Adds the placeholder on top and starts its loading look.
    void showLoading();
    // What the placeholder's retry link calls; screens ask their data again here.
    virtual void retryLoading() {}
    void setLoadingViewBgImage(const pf::Ref<const pf::Image>& image);
    const pf::Ref<JVLoadingView>& loadingBgView() const { return loadingBgView_; }

    // ---- Login -----------------------------------------------------------------------------------
    void forceLogin();
    void login();
    // True for a signed-in user; the guest is shown the login screen and gets false.
    bool checkLoginState();

    // ---- Flags -----------------------------------------------------------------------------------
    bool userChanged() const { return userChanged_; }
    void setUserChanged(bool v) { userChanged_ = v; }
    bool needChangeTheme() const { return needChangeTheme_; }
    void setNeedChangeTheme(bool v) { needChangeTheme_ = v; }
    bool hideAudioBar() const { return hideAudioBar_; }
    void setHideAudioBar(bool v) { hideAudioBar_ = v; }
    const std::string& infoIdAutoShow() const { return infoIdAutoShow_; }
    void setInfoIdAutoShow(const std::string& v) { infoIdAutoShow_ = v; }
    const pf::Ref<ExternAction>& externAction() const { return externAction_; }
    void setExternAction(const pf::Ref<ExternAction>& v) { externAction_ = v; }
    double lastEnterTime() const { return lastEnterTime_; }
    void setLastEnterTime(double seconds) { lastEnterTime_ = seconds; }
    // True (and the time remembered) when more than 300 s passed since the last true answer;
    // the first call on a new screen is true.
    bool stickBackendLongEnough();

    // ---- Refresh result bar ----------------------------------------------------------------------
    void showRefreshResult(const std::string& text);
    void resultTimeOut();
    const pf::Ref<JVRefreshResultBar>& resultBar() const { return resultBar_; }

    // ---- Play bar (driven by the play-state notification) ----------------------------------------
    void updatePlayState();
    void playStateDidChange(const pf::Ref<pf::Notification>& notification);
    void insertPlayButtonAnimated(bool animate);
    void removePlayButton();
    void playButtonPressed();
    void autoHidePlayBar();
    void setPlayBarHidden(bool hidden, bool animated);
    const pf::Ref<JVPlayBarView>& playBar() const { return playBar_; }
    // The navigation-bar play icon, or nothing.
    pf::Ref<pf::Button> playButton();

    void playButtonPressedAtPlayBar(JVPlayBarView& bar) override;
    void pauseButtonPressedAtPlayBar(JVPlayBarView& bar) override;
    void stopButtonPressedAtPlayBar(JVPlayBarView& bar) override;

    // ---- Notifications ---------------------------------------------------------------------------
    bool isClassSupportPush() const;
    void pushNotification(const pf::Ref<pf::Notification>& notification);
    void themeChangeNotification(const pf::Ref<pf::Notification>& notification);
    void userDidChange(const pf::Ref<pf::Notification>& notification);
    void showInfo(const pf::Ref<pf::Notification>& notification);

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    void pushInfo(const std::string& infoId);
    void observe(const std::string& name, void (JovaBaseViewController::*handler)(const pf::Ref<pf::Notification>&));
    bool playStateClearRegistered_ = false;

    pf::Ref<JVLoadingView> loadingBgView_;
    bool hideAudioBar_ = false;
    std::string infoIdAutoShow_;
    double lastEnterTime_ = 0;
    pf::Ref<JVPlayBarView> playBar_;
    pf::Ref<pf::Timer> showTimer_;
    pf::Ref<pf::Timer> resultTimer_;
    pf::Ref<JVRefreshResultBar> resultBar_;
    uint64_t resultGeneration_ = 0;
    bool userChanged_ = false;
    bool needChangeTheme_ = false;
    pf::Ref<ExternAction> externAction_;
};

// A small list footer: a grey spinner and "正在加载...". No screen of the system makes one; the
// list framework has its own load-more row.
class JVLoadMoreFootView : public pf::View {
public:
    explicit JVLoadMoreFootView(const pf::Rect& frame);
    const pf::Ref<pf::ActivityIndicatorView>& activityIndicator() const { return activityIndicator_; }
    const pf::Ref<pf::Label>& infoLabel() const { return infoLabel_; }
    bool isLoading() const { return isLoading_; }
    void setIsLoading(bool v) { isLoading_ = v; }

private:
    pf::Ref<pf::ActivityIndicatorView> activityIndicator_;
    pf::Ref<pf::Label> infoLabel_;
    bool isLoading_ = false;
};
