// The application object: one per process. The host drives its life cycle (launch, becoming
// active, going to the background and back, terminating) and the application tells its delegate
// and posts the matching notifications. It also holds what the phone kept at the application
// level: the icon badge, the status bar, opening URLs with the system, background tasks, the
// idle-timer flag, vibration, and the remote-notification registration that the push stand-in
// (PushNotificationService) answers.
//
//   auto& app = pf::Application::sharedApplication();
//   app.setDelegate(appDelegate);
//   app.launch();                                   // didFinishLaunching, then didBecomeActive
//   app.openURL(pf::Url("https://example.org/"));   // xdg-open (tests install a recorder)
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Url.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/ApplicationNotifications.h"
#include "pf/ui/Responder.h"
#include "pf/ui/Screen.h"
#include "pf/ui/StatusBar.h"

namespace pf {

class Application;
class Timer;
class Window;

inline constexpr char ApplicationDidFinishLaunchingNotification[] = "UIApplicationDidFinishLaunchingNotification";
inline constexpr char ApplicationDidReceiveMemoryWarningNotification[] =
    "UIApplicationDidReceiveMemoryWarningNotification";
inline constexpr char ApplicationLaunchOptionsRemoteNotificationKey[] =
    "UIApplicationLaunchOptionsRemoteNotificationKey";
inline constexpr char ApplicationLaunchOptionsURLKey[] = "UIApplicationLaunchOptionsURLKey";
inline constexpr char ApplicationLaunchOptionsSourceApplicationKey[] = "UIApplicationLaunchOptionsSourceApplicationKey";
inline constexpr char ApplicationLaunchOptionsAnnotationKey[] = "UIApplicationLaunchOptionsAnnotationKey";

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    // `options` holds the push payload or the URL the application was launched for.
    virtual bool applicationDidFinishLaunching(Application& app, const Dictionary& options) { return true; }
    virtual bool applicationOpenURL(Application& app, const Url& url, const std::string& sourceApplication,
                                    const Value& annotation) {
        return false;
    }
    virtual void applicationDidBecomeActive(Application& app) {}
    virtual void applicationWillResignActive(Application& app) {}
    virtual void applicationDidEnterBackground(Application& app) {}
    virtual void applicationWillEnterForeground(Application& app) {}
    virtual void applicationWillTerminate(Application& app) {}
    virtual void applicationDidReceiveMemoryWarning(Application& app) {}
    virtual void applicationDidRegisterForRemoteNotifications(Application& app, const Data& deviceToken) {}
    virtual void applicationDidFailToRegisterForRemoteNotifications(Application& app, const Error& error) {}
    // applicationState() tells whether it arrived while active or by the user opening it.
    virtual void applicationDidReceiveRemoteNotification(Application& app, const Dictionary& payload) {}
};

class Application : public Responder {
public:
    enum class State { Active, Inactive, Background };
    enum RemoteNotificationType : uint32_t { TypeNone = 0, TypeBadge = 1, TypeSound = 2, TypeAlert = 4 };
    enum class StatusBarAnimation { None, Fade, Slide };
    using BackgroundTaskIdentifier = uint64_t;
    static constexpr BackgroundTaskIdentifier InvalidBackgroundTask = 0;
    // How long background tasks may run after the application leaves the screen.
    static constexpr double kBackgroundTimeAllowed = 600;
    // A URL opener: true when the URL was handed on.
    using URLOpener = std::function<bool(const Url&)>;

    static Application& sharedApplication();

    void setDelegate(std::shared_ptr<ApplicationDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }

    // ---- Life cycle, driven by the host --------------------------------------------------------
    bool isLaunched() const { return launched_; }
    // Finishes launching (delegate and notification), then becomes active. False when the
    // delegate declined (a launch URL is then not opened).
    bool launch(const Dictionary& options = {});
    void becomeActive();
    void resignActive();
    // Resigns active first when needed.
    void enterBackground();
    // Back from the background: willEnterForeground, then (unless told not to) didBecomeActive.
    void enterForeground(bool activate = true);
    void terminate();
    State applicationState() const { return state_; }
    // A URL another application handed over: launches first when needed, then asks the delegate.
    bool handleOpenURL(const Url& url, const std::string& sourceApplication = {}, const Value& annotation = {});
    void receiveMemoryWarning();

    Ref<Window> keyWindow() const;
    std::vector<Ref<Window>> windows() const;

    // ---- Badge, status bar, idle timer ---------------------------------------------------------
    int64_t applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(int64_t number) { badge_ = number < 0 ? 0 : number; }
    bool isStatusBarHidden() const;
    void setStatusBarHidden(bool hidden, StatusBarAnimation animation = StatusBarAnimation::None);
    StatusBarAnimation lastStatusBarAnimation() const { return lastBarAnimation_; }
    StatusBar::Style statusBarStyle() const;
    void setStatusBarStyle(StatusBar::Style style, bool animated = false);
    // In screen points; zero while hidden.
    Rect statusBarFrame() const;
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled) { idleTimerDisabled_ = disabled; }
    bool isNetworkActivityIndicatorVisible() const { return networkIndicator_; }
    void setNetworkActivityIndicatorVisible(bool visible) { networkIndicator_ = visible; }
    void beginIgnoringInteractionEvents() { ++ignoring_; }
    void endIgnoringInteractionEvents() { ignoring_ = ignoring_ > 0 ? ignoring_ - 1 : 0; }
    bool isIgnoringInteractionEvents() const { return ignoring_ > 0; }

    // ---- Opening URLs with the system ----------------------------------------------------------
    // http and https open in the system's browser (xdg-open); another scheme opens only when the
    // host registered it; everything else cannot be opened.
    bool canOpenURL(const Url& url) const;
    bool openURL(const Url& url);
    // Replaces the system opener (tests record instead); nullptr brings xdg-open back.
    void setURLOpener(URLOpener opener) { opener_ = std::move(opener); }
    // The host's table of other applications' schemes. Without a handler, the URL goes to the
    // opener like a web address.
    void registerURLScheme(const std::string& scheme, URLOpener handler = {});
    void unregisterURLScheme(const std::string& scheme);

    // ---- Background tasks ----------------------------------------------------------------------
    // The expiration handler runs when the allowed background time runs out before the task ended.
    BackgroundTaskIdentifier beginBackgroundTask(std::function<void()> expirationHandler);
    void endBackgroundTask(BackgroundTaskIdentifier identifier);
    size_t backgroundTaskCount() const { return tasks_.size(); }
    // Seconds left in the background; the largest double while in the foreground.
    double backgroundTimeRemaining() const;

    // ---- Remote notifications ------------------------------------------------------------------
    // Asks for a device token; the push stand-in answers the delegate on the main run loop.
    void registerForRemoteNotificationTypes(uint32_t types);
    void unregisterForRemoteNotifications();
    uint32_t enabledRemoteNotificationTypes() const { return pushTypes_; }
    bool hasRequestedRemoteNotifications() const { return pushRequested_; }

    // ---- Device orientation (InterfaceRotation.cpp) ------------------------------------------
    // The device turned (the host's keys, tests). The topmost screen of the key window decides
    // whether the interface follows; when it does, every window that fills the screen takes the
    // turned size (568 x 320 in landscape) in a 0.3 s animation, and the screen and the
    // controllers it shows hear will / animate / did rotate. True when the interface turned.
    bool setDeviceOrientation(InterfaceOrientation orientation);
    InterfaceOrientation deviceOrientation() const { return deviceOrientation_; }
    // After the screens changed (one dismissed): the interface turns to the device's
    // orientation when the topmost screen allows it, and back upright when it allows only that.
    void attemptRotationToDeviceOrientation();
    static constexpr double kRotationDuration = 0.3;

    // ---- Vibration -----------------------------------------------------------------------------
    // The phone buzzes; here it is only counted.
    void vibrate() { ++vibrations_; }
    int vibrationCount() const { return vibrations_; }

    Application();
    ~Application() override;

private:
    friend class PushNotificationService;
    void post(const char* name, const Dictionary& userInfo = {});
    bool finishLaunching(const Dictionary& options);
    void expireBackgroundTasks();
    bool systemOpen(const Url& url);

    std::shared_ptr<ApplicationDelegate> delegate_;
    State state_ = State::Inactive;
    bool launched_ = false;
    bool terminated_ = false;
    int64_t badge_ = 0;
    StatusBarAnimation lastBarAnimation_ = StatusBarAnimation::None;
    bool idleTimerDisabled_ = false;
    bool networkIndicator_ = false;
    int ignoring_ = 0;
    URLOpener opener_;
    std::map<std::string, URLOpener> schemes_;
    std::map<BackgroundTaskIdentifier, std::function<void()>> tasks_;
    BackgroundTaskIdentifier nextTask_ = 1;
    double backgroundDeadline_ = 0;
    Ref<Timer> expiryTimer_;
    uint32_t pushTypes_ = TypeNone;
    bool pushRequested_ = false;
    int vibrations_ = 0;
    InterfaceOrientation deviceOrientation_ = InterfaceOrientation::Portrait;
};

}  // namespace pf
