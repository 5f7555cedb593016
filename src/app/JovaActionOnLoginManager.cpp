/*
 * Implements the default account-change services and the login manager. The shared manager hears
 * the account-change, login and logout notifications, and it handles a login as an account change.
 * accountDidChange acts only when the user id differs from lastUserId_. It then empties the web
 * cookie jar, moves the push registration to the new account, hands an SNS login's token to the
 * share services, and starts side work for the SNS sync and the unread counts. Services come
 * through services(), which installs the default on first use.
 */
#include "app/JovaActionOnLoginManager.h"
#include "api/ApiNotifications.h"

#include <mutex>

#include "ZVKits/ZVFoundation/Security.h"
#include "Quantaflow/JovaStatManager.h"
#include "api/ApiServices.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "api/ShareLibraryServices.h"
#include "app/AppServiceConfiguration.h"
#include "app/JovaCacheManager.h"
#include "app/RegisterPushDeviceTask.h"
#include "app/StartSideWork.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/UserDefaults.h"
#include "model/JVUser.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/WebViewBackend.h"

namespace {

std::mutex servicesLock;
// Guarded by servicesLock; after setServices with null it is empty, and services() then makes a
// fresh default.
std::shared_ptr<AccountChangeServices> installedServices;

}  // namespace

void AccountChangeServices::scopeShareLibraryToUser(const std::optional<std::string>& userId) {
    ShareLibraryServices::shared()->setUid(userId);
}

void AccountChangeServices::invalidateAccount(const std::string& userId) {
    if (auto cache = JovaCacheManager::sharedInstance()) cache->removeUserAccountsRelatedPath(userId);
}

// Here, removing an account's data is the same as invalidating it: only its folders in the cache
// manager go.
void AccountChangeServices::removeAccountData(const std::string& userId) {
    // Below the assembled application both come to the account's folders here.
    AccountChangeServices::invalidateAccount(userId);
}

void AccountChangeServices::startSNSAccountSync() { ApiServices::currentDataEngine().startSNSAccountSync({}, {}, {}); }

void AccountChangeServices::refreshUnreadCounts(bool inBetsCenter) {
    DataEngine& engine = ApiServices::currentDataEngine();
    engine.refreshUnreadMessageCount();
    engine.refreshUnreadInfoCount();
    if (inBetsCenter) engine.requireBetPoints();
}

void JovaActionOnLoginManager::setServices(std::shared_ptr<AccountChangeServices> services) {
    std::lock_guard<std::mutex> guard(servicesLock);
    installedServices = std::move(services);
}

std::shared_ptr<AccountChangeServices> JovaActionOnLoginManager::services() {
    std::lock_guard<std::mutex> guard(servicesLock);
    if (!installedServices) installedServices = std::make_shared<AccountChangeServices>();
    return installedServices;
}

JovaActionOnLoginManager& JovaActionOnLoginManager::sharedInstance() {
    // Made on the first call and kept for the life of the process, together with its three
    // notification observers.
    static pf::Ref<JovaActionOnLoginManager> shared = create();
    return *shared;
}

pf::Ref<JovaActionOnLoginManager> JovaActionOnLoginManager::create() {
    auto manager = pf::make<JovaActionOnLoginManager>();
    pf::NotificationCenter& center = pf::NotificationCenter::defaultCenter();
    center.addObserver(manager, &JovaActionOnLoginManager::accountDidChange, kNotificationOfAccountDidChange);
    center.addObserver(manager, &JovaActionOnLoginManager::onUserLogin, kNotificationOfLogin);
    center.addObserver(manager, &JovaActionOnLoginManager::onUserLogout, kNotificationOfLogout);
    return manager;
}

JovaActionOnLoginManager::~JovaActionOnLoginManager() = default;

void JovaActionOnLoginManager::setPushDeviceToken(const std::string& token) {
    // An empty token is stored as a null value, which removes it; synchronize then writes out the
    // user defaults.
    Security::setObject(token.empty() ? pf::Value() : pf::Value(token), kKeyOfPushToken,
                        AppServiceConfiguration::pushTokenKey());
    pf::UserDefaults::standard().synchronize();
}

std::string JovaActionOnLoginManager::pushDeviceToken() {
    return Security::objectForKey(kKeyOfPushToken, AppServiceConfiguration::pushTokenKey()).stringValue();
}

void JovaActionOnLoginManager::unregisterLastUser() {
    RegisterPushDeviceTask::registerPushService(lastUserId_, pushDeviceToken(), true, {}, {});
    JovaStatManager::sharedInstance().logUserLogout(lastUserId_, lastUserName_);
}

void JovaActionOnLoginManager::accountDidChange(pf::Ref<pf::Notification>) {
    std::string token = pushDeviceToken();
    RunInfo& runInfo = ApiServices::currentRunInfo();
    pf::Ref<JVUser> user = runInfo.user();
    std::optional<std::string> userId;
    if (user) userId = user->userId();
    // Two empty ids are equal too. After a logout, a change notice with nobody signed in does
    // nothing, and a login notice that follows a change notice for the same user does nothing.
    if (userId == lastUserId_) return;
    // No page or tool may see the session of the account before: the web views' jar empties.
    pf::WebViewCookieJar::shared().deleteAll();

    // The previous account is unregistered before the new one registers. The registration is sent
    // even with no user or an empty token, and that token becomes registeredToken_.
    if (lastUserId_) unregisterLastUser();
    RegisterPushDeviceTask::registerPushService(userId, token, false, {}, {});
    registeredToken_ = token;
    accountNoted_ = true;

    auto svc = services();
    svc->scopeShareLibraryToUser(userId);
    // A user with login type 5 gets neither a token hand-over nor the SNS sync.
    if (user && user->loginType() != 5) {
        // For these logins, the password and username fields are read as the SNS access token and
        // uid. Each type maps to a platform id and a token text of its own; for example, type 1
        // gives platform 2 with "access_token=T&openid=U".
        const std::string& accessToken = user->password();
        const std::string& snsUid = user->username();
        std::optional<std::pair<int32_t, std::string>> handOver;
        switch (user->loginType()) {
            case 2:
                handOver.emplace(
                    1, pf::Json::write(pf::Value(pf::Dictionary{{"access_token", accessToken}, {"uid", snsUid}})));
                break;
            case 1:
                handOver.emplace(2, pf::format("access_token=%s&openid=%s", accessToken.c_str(), snsUid.c_str()));
                break;
            case 3:
                handOver.emplace(5, pf::format("access_token=%s&uid=%s", accessToken.c_str(), snsUid.c_str()));
                break;
            default: break;  // QQ (6) and the others hand nothing over
        }
        // The token is handed over only while the services report the platform as unauthorized;
        // the default services always answer false.
        if (handOver && !svc->isSharePlatformAuthorized(handOver->first))
            svc->handAccessTokenToSharePlatform(handOver->first, handOver->second);
        // The lambda holds svc by shared pointer, so the services it started with stay alive even
        // if setServices replaces them meanwhile.
        StartSideWork::run([svc] { svc->startSNSAccountSync(); });
    }

    lastUserId_ = userId;
    lastUserName_ = user ? std::optional<std::string>(user->username()) : std::nullopt;
    JovaStatManager::sharedInstance().logUserLogin(lastUserId_, lastUserName_);

    // The counts are zeroed now and refreshed later in side work; inBetsCenter is captured at this
    // moment, and bet points are asked for only when it is true.
    runInfo.setUnreadCounts({});
    StartSideWork::run([svc, inBetsCenter = runInfo.inBetsCenter()] { svc->refreshUnreadCounts(inBetsCenter); });
    svc->resetPrivateMessageStore();
}

void JovaActionOnLoginManager::didReceivePushDeviceToken(const std::string& token) {
    setPushDeviceToken(token);
    // A first login that ended before the token arrived would otherwise stay unregistered until
    // the next start.
    if (!accountNoted_ || token.empty() || token == registeredToken_) return;
    RegisterPushDeviceTask::registerPushService(lastUserId_, token, false, {}, {});
    registeredToken_ = token;
}

void JovaActionOnLoginManager::onUserLogin(pf::Ref<pf::Notification> notification) { accountDidChange(notification); }

void JovaActionOnLoginManager::onUserLogout(pf::Ref<pf::Notification>) {
    // Logout leaves accountNoted_ and registeredToken_ as they are, so a new token that arrives
    // afterwards is registered with no user id.
    if (lastUserId_) unregisterLastUser();
    lastUserId_.reset();
    lastUserName_.reset();
}
