// The application delegate and the one composition root of the program. Made, it registers every
// module's classes made by name (registerApplicationClasses); at launch it installs
// the real implementation behind every seam the lower layers left open (AppServices), runs the
// global set-up (logger, session state, request hub, the per-account URL cache, statistics,
// actions on login, crash manager), shows the loading screen and, once loading has finished,
// the home screen inside the root navigation controller. It turns a launch push or a deep link
// into the pending launch action, reacts to pushes while running, hands other opened URLs to the
// SNS login, cleans the caches in the background, and follows account changes and invalidations.
//
//   auto delegate = pf::make<AppDelegate>([](int status) { pf::Host::quit(status); });
//   pf::Application::sharedApplication().setDelegate(delegate);
//   pf::Application::sharedApplication().launch();
//
// Observes "NotificationOfAccountDidChange" and "NotificationOfAccountInvalid"; posts
// "Notification_PushToOtherController", "NotificationOfPrivateMessageReceived",
// "Notification_LiveRemind" and "NotificationOfSSOLogin". Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "app/screens/JVLoadingViewController.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/Notification.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Application.h"
#include "pf/ui/Window.h"
#include "ui/DiskURLCache.h"
#include "ui/ExternAction.h"

class AppDelegate : public pf::Object,
                    public pf::ApplicationDelegate,
                    public JVLoadingViewControllerDelegate,
                    public DiskURLCacheDataSource,
                    public DiskURLCacheDelegate,
                    public pf::AlertViewDelegate {
public:
    static constexpr int64_t kURLCacheMemoryCapacity = 10485760;
    static constexpr int64_t kURLCacheDiskCapacity = 209715200;
    static constexpr double kTrashCleaningDelay = 10.0;
    static constexpr float kBackgroundCleaningMegabytes = 100;
    static constexpr int32_t kBackgroundCleaningMinutes = 1440;

    // `exitProcess` ends the process after the load failure (the host's quit in the program).
    explicit AppDelegate(std::function<void(int)> exitProcess = {});
    ~AppDelegate() override;

    // ---- Application callbacks ---------------------------------------------------------------
    bool applicationDidFinishLaunching(pf::Application& app, const pf::Dictionary& options) override;
    // Deep links of the portal's web host, then the SNS login and messenger callbacks of the
    // application's registered URL schemes; any other URL is refused.
    bool applicationOpenURL(pf::Application& app, const pf::Url& url, const std::string& sourceApplication,
                            const pf::Value& annotation) override;
    void applicationDidBecomeActive(pf::Application& app) override;
    void applicationDidEnterBackground(pf::Application& app) override;
    void applicationDidRegisterForRemoteNotifications(pf::Application& app, const pf::Data& deviceToken) override;
    void applicationDidReceiveRemoteNotification(pf::Application& app, const pf::Dictionary& payload) override;

    // ---- Loading -----------------------------------------------------------------------------
    void loadDidSuccuss() override;
    void loadDidFail() override;
    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;

    // ---- URL cache ---------------------------------------------------------------------------
    std::optional<std::string> pathForCacheStorage(DiskURLCache& cache) override;
    void didCreateDiskCacheQueue(DiskURLCache& cache, const pf::Ref<pf::DispatchQueue>& queue) override;
    // The URL cache's folder of an account ("anonymous" for nobody), its id mapped to a folder
    // name as the per-user stores map it.
    static std::string cacheFolderForUser(const std::optional<std::string>& userId);

    // ---- Own operations ----------------------------------------------------------------------
    void globalInit();
    void enter();
    bool handleURL(const pf::Url& url);
    void accountDidChange(const pf::Ref<pf::Notification>& notification);
    void accountDidInvalid(const pf::Ref<pf::Notification>& notification);
    void fakePush();
    // The launch action of a push payload ("atype" 1 to 6), or nothing.
    static pf::Ref<ExternAction> externActionWithPayload(const pf::Dictionary& payload);
    // The application's own URL schemes (its Info values "CFBundleURLTypes").
    static std::vector<std::string> registeredURLSchemes();
    // What the log keeps of a push: its type and the names of its keys, no values.
    static std::string pushSummary(const pf::Dictionary& payload);
    // The log level the program runs at: information (6), or the level asked for by
    // $K5_LOG_LEVEL or the setting "LogLevel" (a digit 0-7; 7 writes debug lines).
    static constexpr uint32_t kShippedLogLevel = 6;
    static uint32_t shippedLogLevel();

    const pf::Ref<pf::Window>& window() const { return window_; }
    const pf::Ref<ZVPortraitNavigationController>& rootNavigationController() const {
        return rootNavigationController_;
    }
    const pf::Ref<ExternAction>& externAction() const { return externAction_; }
    const pf::Ref<JVLoadingViewController>& loadingViewController() const { return loadingViewController_; }
    pf::Application::BackgroundTaskIdentifier bgTask() const { return bgTask_; }
    const pf::Ref<pf::DispatchQueue>& cacheTaskQueue() const { return cacheTaskQueue_; }
    bool isAppBackground() const { return isAppBackground_; }

private:
    void endBackgroundTask();
    void startStatistics();
    void observeAccounts();
    // The forced login over the topmost presented screen that stays, once none is coming or going.
    void presentForcedLogin();

    std::function<void(int)> exitProcess_;
    pf::Ref<pf::Window> window_;
    pf::Ref<JVLoadingViewController> loadingViewController_;
    pf::Ref<ZVPortraitNavigationController> rootNavigationController_;
    pf::Ref<ExternAction> externAction_;
    pf::Application::BackgroundTaskIdentifier bgTask_ = pf::Application::InvalidBackgroundTask;
    pf::Ref<pf::DispatchQueue> cacheTaskQueue_;
    bool isAppBackground_ = false;
};
