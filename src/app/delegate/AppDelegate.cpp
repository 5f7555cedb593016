#include "app/delegate/AppDelegate.h"

#include <cctype>

#include "Quantaflow/JovaStatManager.h"
#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVDatabaseFile.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPCacheManager.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "api/ApiNotifications.h"
#include "api/DataEngine.h"
#include "api/DeviceInitIdRefetcher.h"
#include "api/RunInfo.h"
#include "app/AppNotifications.h"
#include "app/JovaActionOnLoginManager.h"
#include "app/JovaCacheManager.h"
#include "app/JovaCrashManager.h"
#include "app/JovaSettingManager.h"
#include "app/StartSideWork.h"
#include "app/delegate/AppRegistration.h"
#include "app/delegate/AppServices.h"
#include "app/screens/JVViewControllerSwitch.h"
#include "app/screens/K6HomeViewController.h"
#include "config/BuildInfo.h"
#include "model/AppSetting.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Configuration.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/LibraryWarmup.h"
#include "pf/ui/Screen.h"
#include "share/Messenger/OpenApiServices.h"
#include "ui/Escaped.h"
#include "ui/JovaBaseViewController.h"
#include "ui/ThemeManager.h"
#include "ui/UiNotifications.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

constexpr const char* kLoadFailedTitle = "载入失败";

std::string hexOf(const pf::Data& data) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < data.size(); ++i) {
        out.push_back(digits[data.bytes()[i] >> 4]);
        out.push_back(digits[data.bytes()[i] & 15]);
    }
    return out;
}

std::optional<std::string> payloadId(const pf::Value& value) {
    if (value.isNumber() && !value.isBool()) return pf::format("%d", value.intValue());
    if (value.isString()) return value.stringValue();
    return std::nullopt;
}

const char* stateName(pf::Application::State state) {
    switch (state) {
        case pf::Application::State::Active: return "0";
        case pf::Application::State::Inactive: return "1";
        case pf::Application::State::Background: return "2";
    }
    return "0";
}

}  // namespace

AppDelegate::AppDelegate(std::function<void(int)> exitProcess) : exitProcess_(std::move(exitProcess)) {
    pf::prepareLibrariesInBackground();
    ZVTaskEngine::prepareInBackground();
    ZVDatabaseFile::prepareInBackground();
    registerApplicationClasses();
}

AppDelegate::~AppDelegate() { pf::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this)); }

// ---- Launch -------------------------------------------------------------------------------------------

bool AppDelegate::applicationDidFinishLaunching(pf::Application& app, const pf::Dictionary& options) {
    // The sign-in's side requests wait for the home's content (released by the home).
    StartSideWork::hold();
    globalInit();
    isAppBackground_ = false;
    DataEngine::sharedInstance().requestShowMoreAppsInfo();
    ZVNavigationBarDecorator::applyThemeAppearance(ThemeManager::sharedInstance());

    // The launch picture fills the screen; loadDidSuccuss brings the status bar back.
    app.setStatusBarHidden(true);
    window_ = pf::make<pf::Window>(pf::Screen::main().bounds());
    loadingViewController_ = pf::make<JVLoadingViewController>();
    loadingViewController_->setDelegate(std::static_pointer_cast<AppDelegate>(shared_from_this()));
    window_->setRootViewController(loadingViewController_);
    window_->makeKeyAndVisible();

    pf::Value payload = pf::Value(options)[pf::ApplicationLaunchOptionsRemoteNotificationKey];
    if (const pf::Dictionary* push = payload.asDictionary()) {
        ZVLogInfo("点击PUSH启动应用, PUSH内容: %s", pushSummary(*push).c_str());
        if (auto action = externActionWithPayload(*push)) externAction_ = action;
    }

    observeAccounts();
    app.registerForRemoteNotificationTypes(pf::Application::TypeBadge | pf::Application::TypeSound |
                                           pf::Application::TypeAlert);
    app.setApplicationIconBadgeNumber(0);
    JovaCacheManager::sharedInstance()->startCleanCacheAfterDelay(kTrashCleaningDelay, false);
    JovaSettingManager::sharedInstance()->startSynchronism();
    // The main thread waits for the sign-in from here: it reads the home's stored tools meanwhile.
    pf::RunLoop::main().perform([] { K6HomeViewController::prepareStoredTools(); });
    return true;
}

std::string AppDelegate::pushSummary(const pf::Dictionary& payload) {
    // A push names users, senders and texts: the log keeps its type and the names of its keys.
    const pf::Value type = pf::Value(payload)["atype"];
    std::string summary = "type " + (type.isNull() ? std::string("-") : type.stringValue()) + ", keys";
    for (const auto& [key, value] : payload) summary += " " + key;
    return summary;
}

uint32_t AppDelegate::shippedLogLevel() {
    // Information and above; debug lines (identities, whole replies) only when asked for by the
    // environment or the settings store.
    const std::string asked = pf::Configuration::value("K5_LOG_LEVEL", "LogLevel", "");
    if (asked.size() == 1 && asked[0] >= '0' && asked[0] <= '7') return uint32_t(asked[0] - '0');
    return kShippedLogLevel;
}

void AppDelegate::globalInit() {
    ZVSetLogLevel(shippedLogLevel());
    AppServices::install(exitProcess_);
    // One after the other, on one worker: the launch picture is wanted first, and the home's
    // pictures are wanted only after the sign-in; run side by side with the rest of the start,
    // they made every part of it slower.
    JVLoadingViewController::prepareInBackground([] { K6HomeViewController::prepareInBackground(); });
    RunInfo::sharedInstance();
    DeviceInitIdRefetcher::sharedInstance();
    DataEngine::sharedInstance();

    auto self = std::static_pointer_cast<AppDelegate>(shared_from_this());
    auto user = RunInfo::sharedInstance().user();
    auto cache =
        pf::make<DiskURLCache>(kURLCacheMemoryCapacity, kURLCacheDiskCapacity,
                               cacheFolderForUser(user ? std::optional<std::string>(user->userId()) : std::nullopt));
    cache->setDataSource(self);
    cache->setDelegate(this);
    ZVHTTPCacheManager::sharedInstance().setSharedURLCache(cache);

    JovaActionOnLoginManager::sharedInstance();
    JovaCrashManager::sharedInstance();
}

void AppDelegate::startStatistics() {
    // The statistics session opens with the sign-in's outcome rather than at launch: its store, its
    // session and its upload are no part of the first frame, and beside the sign-in and the fonts
    // they made both slower.
    JovaStatManager::sharedInstance();
}

void AppDelegate::observeAccounts() {
    auto& center = pf::NotificationCenter::defaultCenter();
    auto self = std::static_pointer_cast<AppDelegate>(shared_from_this());
    center.addObserver(self, &AppDelegate::accountDidChange, kNotificationOfAccountDidChange);
    center.addObserver(self, &AppDelegate::accountDidInvalid, kNotificationOfAccountInvalid);
}

pf::Ref<ExternAction> AppDelegate::externActionWithPayload(const pf::Dictionary& payload) {
    pf::Value push(payload);
    int32_t type = push["atype"].intValue();
    if (type < 1 || type > 6) return nullptr;
    auto action = pf::make<ExternAction>();
    action->setActionType(type);
    if (auto id = payloadId(push["apid"])) action->setEntryId(*id);
    action->setEntryName(push["apname"].stringValue());
    return action;
}

// ---- Loading and the home screen ------------------------------------------------------------------

void AppDelegate::loadDidSuccuss() {
    startStatistics();
    auto& app = pf::Application::sharedApplication();
    app.setStatusBarHidden(false);
    app.setStatusBarStyle(RunInfo::sharedInstance().statusBarStyle() == 1 ? pf::StatusBar::Style::LightContent
                                                                          : pf::StatusBar::Style::Default);
    enter();
}

void AppDelegate::enter() {
    rootNavigationController_ = nullptr;
    auto home = JVViewControllerSwitch::makeScreen("K6HomeViewController", {});
    if (auto base = std::dynamic_pointer_cast<JovaBaseViewController>(home)) base->setExternAction(externAction_);
    rootNavigationController_ = ZVNavigationBarDecorator::makeNavigationController(home);
    window_->setRootViewController(rootNavigationController_);
    loadingViewController_ = nullptr;
}

void AppDelegate::loadDidFail() {
    startStatistics();
    StartSideWork::release();
    pf::make<pf::AlertView>(
        kLoadFailedTitle, "貌似你没有连接到网络，请检查网络设置后重启应用",
        std::static_pointer_cast<pf::AlertViewDelegate>(std::static_pointer_cast<AppDelegate>(shared_from_this())),
        std::string("确定"))
        ->show();
}

void AppDelegate::alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) {
    if (alert.title() == kLoadFailedTitle && index == alert.cancelButtonIndex() && exitProcess_) exitProcess_(0);
}

// ---- Pushes -------------------------------------------------------------------------------------------

void AppDelegate::applicationDidRegisterForRemoteNotifications(pf::Application&, const pf::Data& deviceToken) {
    std::string token = hexOf(deviceToken);
    // The token is a device secret: the console hears that it came, not what it is.
    ZVConsole::write("register success");
    JovaActionOnLoginManager::sharedInstance().didReceivePushDeviceToken(token);
}

void AppDelegate::applicationDidReceiveRemoteNotification(pf::Application& app, const pf::Dictionary& payload) {
    pf::Application::State state = app.applicationState();
    app.setApplicationIconBadgeNumber(0);
    // A damaged settings file reads as none: the push is still handled, without the vibration.
    if (auto setting = AppSetting::loadFromLocalData(); setting && setting->shock()) app.vibrate();
    pf::Value push(payload);
    auto& center = pf::NotificationCenter::defaultCenter();
    if (isAppBackground_ && push.has("atype")) center.post(kNotificationPushToOtherController, {}, payload);
    int32_t type = push["type"].intValue();
    if (type >= 1 && type <= 7) {
        DataEngine::sharedInstance().refreshUnreadMessageCount();
        if (type == 2) center.post(kNotificationOfPrivateMessageReceived);
    }
    if (type == 8) {
        center.post(kNotificationLiveRemind);
        std::string title = "直播将在5分钟之后开始";
        std::string infoTitle = push["infoTitle"].isString() ? push["infoTitle"].stringValue() : "";
        if (!infoTitle.empty()) title += "\n" + infoTitle;
        pf::make<pf::AlertView>(title, "你可以在个人主页下的直播提醒中找到它哦", pf::Weak<pf::AlertViewDelegate>(),
                                std::string("确定"))
            ->show();
    }
    ZVLogInfo("应用运行中收到push通知, 内容: %s state:%s", pushSummary(payload).c_str(), stateName(state));
}

void AppDelegate::fakePush() {
    pf::NotificationCenter::defaultCenter().post(kNotificationPushToOtherController, {},
                                                 pf::Dictionary{{"atype", "1"}, {"apid", "64147"}});
}

// ---- Opened URLs --------------------------------------------------------------------------------------

std::vector<std::string> AppDelegate::registeredURLSchemes() {
    std::vector<std::string> schemes;
    if (const pf::Array* types = pf::Bundle::main().objectForInfoDictionaryKey("CFBundleURLTypes").asArray())
        for (const pf::Value& type : *types)
            if (const pf::Array* list = type["CFBundleURLSchemes"].asArray())
                for (const pf::Value& scheme : *list)
                    if (!scheme.stringValue().empty()) schemes.push_back(pf::text::toLower(scheme.stringValue()));
    return schemes;
}

bool AppDelegate::applicationOpenURL(pf::Application&, const pf::Url& url, const std::string& sourceApplication,
                                     const pf::Value& annotation) {
    if (handleURL(url)) return true;
    // Only the callbacks of the application's own schemes reach the SNS logins and the messengers;
    // a URL of any other scheme is not ours to take. The messengers come back on schemes made of
    // the app ids registered with them, which follow their configuration.
    // Compared as text: the schemes of SNS callbacks ("jova_cc") are not all valid URL schemes.
    std::string text = pf::text::toLower(url.absoluteString());
    std::vector<std::string> schemes = registeredURLSchemes();
    for (const auto& scheme : OpenApiServices::callbackSchemes()) schemes.push_back(pf::text::toLower(scheme));
    bool ours = false;
    for (const auto& scheme : schemes) ours = ours || text.rfind(scheme + ":", 0) == 0;
    if (!ours) return false;
    // The sender tells a Sina callback from a forged one (the login reads "sourceApplication").
    pf::NotificationCenter::defaultCenter().post(
        kNotificationOfSSOLogin, {},
        pf::Dictionary{{"url", url.absoluteString()}, {"sourceApplication", sourceApplication}});
    OpenApiServices::sharedInstance().handleOpenURL(url, sourceApplication, annotation);
    return true;
}

bool AppDelegate::handleURL(const pf::Url& url) {
    std::string webHost = pf::Url(BuildInfo::getWebURLString()).host();
    if (!url.isValid() || webHost.empty() || pf::text::toLower(url.host()) != webHost) return false;
    int32_t type = pf::stringIntValue(Escaped::paramterWithName(url, "type").value_or(""));
    if (type >= 1 && type <= 6) {
        auto action = pf::make<ExternAction>();
        action->setActionType(type);
        action->setEntryId(Escaped::paramterWithName(url, "id").value_or(""));
        action->setEntryName(Escaped::paramterWithName(url, "name").value_or(""));
        externAction_ = action;
    }
    return true;
}

// ---- Background and foreground ---------------------------------------------------------------------

void AppDelegate::applicationDidEnterBackground(pf::Application& app) {
    isAppBackground_ = true;
    auto self = std::static_pointer_cast<AppDelegate>(shared_from_this());
    pf::Weak<AppDelegate> weak = self;
    bgTask_ = app.beginBackgroundTask([weak] {
        pf::DispatchQueue::main().async([weak] {
            if (auto me = weak.lock()) me->endBackgroundTask();
        });
    });
    double remaining = app.backgroundTimeRemaining();
    pf::Ref<pf::DispatchQueue> queue = cacheTaskQueue_;
    pf::DispatchQueue::global(pf::DispatchQueue::Priority::Default).async([weak, remaining, queue] {
        ZVConsole::write("App staus: applicationDidEnterBackground");
        ZVConsole::writef("backgroundTimeRemaining: %.0f", remaining);
        JovaCacheManager::sharedInstance()->startCleanWhenCacheSizeMoreThan(kBackgroundCleaningMegabytes,
                                                                            kBackgroundCleaningMinutes, queue.get());
        pf::DispatchQueue::main().async([weak] {
            if (auto me = weak.lock()) me->endBackgroundTask();
        });
    });
}

void AppDelegate::endBackgroundTask() {
    if (bgTask_ == pf::Application::InvalidBackgroundTask) return;
    pf::Application::sharedApplication().endBackgroundTask(bgTask_);
    bgTask_ = pf::Application::InvalidBackgroundTask;
}

void AppDelegate::applicationDidBecomeActive(pf::Application& app) {
    isAppBackground_ = false;
    if (app.applicationIconBadgeNumber() != 0) DataEngine::sharedInstance().refreshUnreadMessageCount();
    app.setApplicationIconBadgeNumber(0);
}

// ---- Accounts -----------------------------------------------------------------------------------------

std::string AppDelegate::cacheFolderForUser(const std::optional<std::string>& userId) {
    // Nobody signed in has the folder "anonymous" (lower case, unlike the per-user settings).
    if (!userId || userId->empty()) return pf::joinPath(DiskURLCache::defaultCachePath(), "anonymous");
    return pf::joinPath(DiskURLCache::defaultCachePath(), ZVUserDefaults::folderNameForUser(*userId));
}

std::optional<std::string> AppDelegate::pathForCacheStorage(DiskURLCache&) {
    auto user = RunInfo::sharedInstance().user();
    return cacheFolderForUser(user ? std::optional<std::string>(user->userId()) : std::nullopt);
}

void AppDelegate::didCreateDiskCacheQueue(DiskURLCache&, const pf::Ref<pf::DispatchQueue>& queue) {
    cacheTaskQueue_ = queue;
}

void AppDelegate::accountDidChange(const pf::Ref<pf::Notification>& notification) {
    if (notification && pf::Value(notification->userInfo())["toFirstPage"].boolValue() && rootNavigationController_)
        rootNavigationController_->popToRootViewControllerAnimated(false);
    if (auto cache = std::dynamic_pointer_cast<DiskURLCache>(ZVHTTPCacheManager::sharedInstance().cache()))
        cache->reload();
}

void AppDelegate::accountDidInvalid(const pf::Ref<pf::Notification>&) {
    if (!RunInfo::sharedInstance().user()) return;
    // The account goes from the list and also stops being the stored current one, so the next
    // start does not sign it in again.
    std::optional<std::string> droppedId = JVLoadingViewController::deleteCurrentUser();
    if (rootNavigationController_) {
        rootNavigationController_->popToRootViewControllerAnimated(false);
        presentForcedLogin();
    }
    if (auto cache = std::dynamic_pointer_cast<DiskURLCache>(ZVHTTPCacheManager::sharedInstance().cache()))
        cache->reload();
    // Its sign-in, settings and caches go; what its user wrote waits for it to sign in again.
    if (droppedId) JovaActionOnLoginManager::services()->invalidateAccount(*droppedId);
}

void AppDelegate::presentForcedLogin() {
    if (!rootNavigationController_) return;
    // A screen presented over the home (a form, the write screen) may be open: the login goes
    // over the topmost one, which keeps what was typed in it; the home alone cannot present
    // while it presents. A screen still coming or going is waited for: one that is leaving
    // would come back over the home when the login closes, with nothing left to close it, and
    // one that is arriving would be covered before it is in place.
    pf::Ref<pf::ViewController> top = rootNavigationController_;
    while (auto presented = top->presentedViewController()) {
        if (presented->isBeingPresented() || presented->isBeingDismissed()) {
            auto weak = weakSelf<AppDelegate>();
            presented->performAfterModalTransition([weak] {
                if (auto self = weak.lock()) self->presentForcedLogin();
            });
            return;
        }
        top = presented;
    }
    JVRouter::shared()->openScreen("JVLoginViewController",
                                   pf::Dictionary{{"toFirstPageWhenLogined", true}, {"forceLogin", true}}, top,
                                   JVRouter::Presentation::Modal);
}
