/*
 * Holds the process's session state and persists it: preferences and the device key pair go in the
 * standard user defaults, the current user and account list are enciphered records, and the bet
 * flags live in ZVUserDefaults. sharedInstance makes the single instance lazily, subscribes it to
 * network changes and starts reachability monitoring on the main loop. The constructor reads
 * everything back and fills defaults for keys never stored. Setters check for the main thread and
 * write through. The user and the key pair sit behind lock_ because other threads read them.
 */
#include "api/RunInfo.h"
#include "api/ApiNotifications.h"

#include <atomic>
#include <ctime>

#include "ZVKits/ZVFoundation/Security.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Keychain.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "ZVKits/ZVFoundation/ZVVersionUtil.h"
#include "api/ApiConfiguration.h"
#include "api/ShareLibraryServices.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/Reachability.h"
#include "pf/runtime/Thread.h"

namespace {

// Returns nullopt when nobody is signed in, so the per-user stores can be prepared without a user.
std::optional<std::string> idOf(const pf::Ref<JVUser>& user) {
    if (!user) return std::nullopt;
    return user->userId();
}

// Returns a null list, not an empty one, when the stored record is not an array; elements that are
// not JVUser are dropped.
JVList<JVUser> usersFromValue(const pf::Value& value) {
    const pf::Array* items = value.asArray();
    if (!items) return nullptr;
    auto list = std::make_shared<std::vector<pf::Ref<JVUser>>>();
    for (const pf::Value& item : *items) {
        if (auto user = item.as<JVUser>()) list->push_back(std::move(user));
    }
    return list;
}

// The calendar week (Sunday to Saturday, local time) a moment falls in, named by the date of its
// Sunday as yyyymmdd. A number of the week within its year would make the same week of the next
// year look like this one, and split the week that spans the new year in two.
int32_t calendarWeek(pf::Date date) {
    time_t t = time_t(date.secondsSince1970);
    std::tm day{};
    localtime_r(&t, &day);
    // Steps back tm_wday days to Sunday; a day of the month at or below zero is allowed here. For
    // example, day 2 on a Tuesday (wday 2) becomes 0, which mktime turns into the last day of the
    // previous month.
    day.tm_mday -= day.tm_wday;
    day.tm_hour = 12;  // noon: a change of summer time cannot move the day
    day.tm_min = day.tm_sec = 0;
    day.tm_isdst = -1;
    // mktime is called only to normalise the fields of day in place; its return value is not
    // needed.
    mktime(&day);
    return (day.tm_year + 1900) * 10000 + (day.tm_mon + 1) * 100 + day.tm_mday;
}

}  // namespace

namespace {
std::atomic<bool> sharedRunInfoMade{false};
}  // namespace

RunInfo& RunInfo::sharedInstance() {
    // The Ref is made with new and never freed, so the instance outlives static destruction at
    // exit. The lambda runs once, under function-local static initialisation, which C++ makes
    // thread-safe.
    static pf::Ref<RunInfo>& instance = *new pf::Ref<RunInfo>([] {
        auto info = pf::make<RunInfo>();
        // Observed by the session itself, which lives as long as the process (an observer's
        // token dropped here would have ended the observation at once).
        pf::NotificationCenter::defaultCenter().addObserver(info, &RunInfo::networkStatusDidChange,
                                                            pf::NetworkStatusChangedNotification);
        // The monitor polls on the main loop, whichever thread asked first.
        if (pf::Thread::isMainThread()) pf::Reachability::shared().startMonitoring();
        else pf::DispatchQueue::main().async([] { pf::Reachability::shared().startMonitoring(); });
        // Set last, after observation and monitoring are arranged.
        sharedRunInfoMade.store(true);
        return info;
    }());
    return *instance;
}

bool RunInfo::hasSharedInstance() { return sharedRunInfoMade.load(); }

RunInfo::RunInfo() {
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    imageQuality_ = int32_t(defaults.integerForKey(kKeyOfImageQuality));
    isHighQualityOnWifi_ = defaults.boolForKey(kKeyOfIsHighQulityOnWifi);
    inTextOnlyMode_ = defaults.boolForKey(kKeyOfTextOnlyMode);
    // An absent key is detected through objectForKey returning null, and the default true, false
    // or 1 then replaces what the typed read gave.
    if (defaults.objectForKey(kKeyOfIsHighQulityOnWifi).isNull()) isHighQualityOnWifi_ = true;
    if (defaults.objectForKey(kKeyOfTextOnlyMode).isNull()) inTextOnlyMode_ = false;
    if (defaults.objectForKey(kKeyOfImageQuality).isNull()) imageQuality_ = 1;

    encryptedKey_ = defaults.stringForKey(kKeyOfEncryptedKey).value_or("");
    deviceInitId_ = defaults.stringForKey(kKeyOfInitId).value_or("");

    // storedUserRecord also migrates a record written under the configured key, so both this read
    // and the list below may rewrite their records.
    user_ = storedUserRecord(kKeyOfCurrentUser).as<JVUser>();
    // The per-user store is prepared in the background here, while setUser prepares it in the call
    // itself.
    ZVUserDefaults::sharedInstance().prepareWithUserInBackground(idOf(user_));
    ShareLibraryServices::shared()->setUid(idOf(user_));
    users_ = usersFromValue(storedUserRecord(kKeyOfUserList));

    // The newest system's status-bar style.
    statusBarStyle_ = 1;
}

void RunInfo::networkStatusDidChange(pf::Ref<pf::Notification>) {
    ZVLogInfo("网络环境切换成: %d (0:网络断开 1:WIFI 2:2G/3G)", int(pf::Reachability::shared().currentStatus()));
}

pf::Ref<JVUser> RunInfo::user() const {
    std::lock_guard lock(lock_);
    return user_;
}

// The id is taken before the move empties user, and the per-user store is switched outside the
// lock.
void RunInfo::setUser(pf::Ref<JVUser> user) {
    PF_CHECK_MAIN_THREAD();
    std::optional<std::string> id = idOf(user);
    {
        std::lock_guard lock(lock_);
        user_ = std::move(user);
    }
    ZVUserDefaults::sharedInstance().prepareWithUser(id);
}

void RunInfo::updateCurrentUser(const pf::Ref<JVUser>& fresh) {
    PF_CHECK_MAIN_THREAD();
    pf::Ref<JVUser> current = user();
    // Only a copy of the same account replaces the current user; a null on either side, a
    // different id, or a current user whose userType is 4 leaves everything unchanged.
    if (!fresh || !current || fresh->userId() != current->userId()) return;
    if (current->userType() == 4) return;
    // The server's copy carries no login fields: keep the ones this device signed in with. They
    // are set before the user is published, so other threads never see them change.
    fresh->setPassword(current->password());
    fresh->setUsername(current->username());
    fresh->setLoginType(current->loginType());
    {
        std::lock_guard lock(lock_);
        user_ = fresh;
    }
    // storeCurrentUser reads user() back, so it must come after publishing to write the fresh
    // copy.
    storeCurrentUser();
    if (users_) {
        for (auto& account : *users_) {
            // Only the first matching account in the list is replaced, and the list is stored
            // once.
            if (account && account->userId() == fresh->userId()) {
                account = fresh;
                storeUserList();
                break;
            }
        }
    }
    // Defaults are synchronised before the notification, so observers see the persisted state.
    pf::UserDefaults::standard().synchronize();
    pf::NotificationCenter::defaultCenter().post(kNotificationOfUpdateUserInfo);
}

// Returns false only on the first call on this installation and sets the flag, so every later call
// returns true. everEnterLotteryTool follows the same rule with its own key.
bool RunInfo::everBet() {
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    if (defaults.boolForKey(kKeyOfEverBet)) return true;
    defaults.setBool(true, kKeyOfEverBet);
    defaults.synchronize();
    return false;
}

// True when more than 2592000 seconds separate now from the time setNoRemindBetShare stored; the
// stored time is then removed.
bool RunInfo::needsShowBetShare() {
    ZVUserDefaults& store = ZVUserDefaults::sharedInstance();
    double since = store.doubleForKey(kKeyOfNoRemindBetShareTime);
    if (pf::Clock::current().now().secondsSince1970 - since > 2592000.0) {
        store.removeValueForKey(kKeyOfNoRemindBetShareTime);
        return true;
    }
    return false;
}

void RunInfo::setNoRemindBetShare() {
    PF_CHECK_MAIN_THREAD();
    ZVUserDefaults::sharedInstance().setDouble(pf::Clock::current().now().secondsSince1970, kKeyOfNoRemindBetShareTime);
}

// Returns true only when the stored week differs from the current one, and stores the current
// week, so within one week only the first call returns true.
bool RunInfo::firstEnterBetCenterInWeek() {
    ZVUserDefaults& store = ZVUserDefaults::sharedInstance();
    int32_t week = calendarWeek(pf::Clock::current().now());
    if (store.integerForKey(kKeyOfEnterBetCenterWeek) == week) return false;
    store.setInteger(week, kKeyOfEnterBetCenterWeek);
    return true;
}

bool RunInfo::everEnterLotteryTool() {
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    if (defaults.boolForKey(kKeyOfEverEnterLotteryTool)) return true;
    defaults.setBool(true, kKeyOfEverEnterLotteryTool);
    defaults.synchronize();
    return false;
}

bool RunInfo::isGuestUser() const {
    pf::Ref<JVUser> u = user();
    return u && u->loginType() == JVUser::kLoginTypeGuest;
}

// The version stored under kKeyOfAppVersion is read as "" when absent.
bool RunInfo::needsShowGuides() const {
    return needsShowGuides(pf::Bundle::main(),
                           pf::UserDefaults::standard().stringForKey(kKeyOfAppVersion).value_or(""));
}

// Returns false when the bundle's Info sets GuidesForbidden, or when comparing the running version
// with the stored one gives less than 1. Otherwise it is true only when the stored version
// compares below the "Guides Version" value.
bool RunInfo::needsShowGuides(const pf::Bundle& bundle, const std::string& stored) {
    if (bundle.objectForInfoDictionaryKey("GuidesForbidden").boolValue()) return false;
    std::string guides = bundle.objectForInfoDictionaryKey("Guides Version").stringValue();
    std::string running = bundle.bundleVersion();
    if (ZVVersionUtil::compare(running, stored) < 1) return false;
    return ZVVersionUtil::compare(stored, guides) < 0;
}

bool RunInfo::inCellularNetwork() const {
    return pf::Reachability::shared().currentStatus() == pf::Reachability::ReachableViaWWAN;
}

// Each preference setter updates the field, writes the value to the standard defaults and
// synchronises at once.
void RunInfo::setImageQuality(int32_t quality) {
    PF_CHECK_MAIN_THREAD();
    imageQuality_ = quality;
    pf::UserDefaults::standard().setInteger(quality, kKeyOfImageQuality);
    pf::UserDefaults::standard().synchronize();
}

void RunInfo::setInTextOnlyMode(bool on) {
    PF_CHECK_MAIN_THREAD();
    inTextOnlyMode_ = on;
    pf::UserDefaults::standard().setBool(on, kKeyOfTextOnlyMode);
    pf::UserDefaults::standard().synchronize();
}

void RunInfo::setIsHighQualityOnWifi(bool on) {
    PF_CHECK_MAIN_THREAD();
    isHighQualityOnWifi_ = on;
    pf::UserDefaults::standard().setBool(on, kKeyOfIsHighQulityOnWifi);
    pf::UserDefaults::standard().synchronize();
}

std::string RunInfo::encryptedKey() const {
    std::lock_guard lock(lock_);
    return encryptedKey_;
}

std::string RunInfo::deviceInitId() const {
    std::lock_guard lock(lock_);
    return deviceInitId_;
}

// Both halves are read under one lock, so they come from the same moment; two separate getter
// calls could straddle a setter.
RunInfo::KeyPair RunInfo::keyPair() const {
    std::lock_guard lock(lock_);
    return {deviceInitId_, encryptedKey_};
}

// An unchanged key returns before touching defaults, and an empty key removes the stored entry
// instead of storing "". The defaults are written after the lock is released.
void RunInfo::setEncryptedKey(const std::string& key) {
    PF_CHECK_MAIN_THREAD();
    {
        std::lock_guard lock(lock_);
        if (key == encryptedKey_) return;
        encryptedKey_ = key;
    }
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    if (key.empty()) defaults.removeObjectForKey(kKeyOfEncryptedKey);
    else defaults.setObject(pf::Value(key), kKeyOfEncryptedKey);
    defaults.synchronize();
}

void RunInfo::setDeviceInitId(const std::string& initId) {
    PF_CHECK_MAIN_THREAD();
    {
        std::lock_guard lock(lock_);
        // The check and the assignment take the lock separately; only the main thread calls this
        // setter (it checks), so no other writer can come between them. The log shows only whether
        // an id is present, never its value.
        if (initId == deviceInitId_) return;
    }
    ZVLogInfo("init id: %s", initId.empty() ? "(none)" : "***");
    {
        std::lock_guard lock(lock_);
        deviceInitId_ = initId;
    }
    pf::UserDefaults& defaults = pf::UserDefaults::standard();
    if (initId.empty()) defaults.removeObjectForKey(kKeyOfInitId);
    else defaults.setObject(pf::Value(initId), kKeyOfInitId);
    defaults.synchronize();
}

// The account records are enciphered under a key drawn once per installation and kept in the
// keychain, not under a key every copy of the program shares. Records written under the
// configured key by an earlier version are read once and rewritten under the installation's.
std::string RunInfo::userRecordsKey() {
    static constexpr const char* kService = "K5UserRecords";
    static constexpr const char* kAccount = "recordsKey";
    // A stored key is reused only when it is exactly kUserRecordsKeyLength bytes long; otherwise a
    // new key is drawn and replaces it in the keychain.
    if (auto stored = pf::Keychain::password(kService, kAccount); stored && stored->length() == kUserRecordsKeyLength)
        return std::string(reinterpret_cast<const char*>(stored->bytes()), stored->length());
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    pf::Data random = pf::Crypto::randomBytes(kUserRecordsKeyLength);
    std::string key;
    // Each random byte picks an alphabet character by modulo; sizeof counts the terminating NUL,
    // hence the minus one, leaving 62 choices.
    for (size_t i = 0; i < random.length(); ++i) key += kAlphabet[random.bytes()[i] % (sizeof kAlphabet - 1)];
    pf::Keychain::setPassword(kService, kAccount, pf::Data::fromString(key));
    return key;
}

void RunInfo::storeUserRecord(const pf::Value& value, const std::string& key) {
    Security::setObject(value, key, userRecordsKey());
}

pf::Value RunInfo::storedUserRecord(const std::string& key) {
    // Reads under the installation key first. On a null result it falls back to the configured
    // key, and rewrites any record found there under the installation key so the next read finds
    // it directly.
    pf::Value value = Security::objectForKey(key, userRecordsKey());
    if (!value.isNull()) return value;
    pf::Value legacy = Security::objectForKey(key, ApiConfiguration::userRecordsKey());
    if (!legacy.isNull()) Security::setObject(legacy, key, userRecordsKey());
    return legacy;
}

void RunInfo::storeCurrentUser() {
    pf::Ref<JVUser> u = user();
    // With nobody signed in, a null value is stored in place of the record.
    storeUserRecord(u ? pf::Value(u) : pf::Value(), kKeyOfCurrentUser);
}

void RunInfo::storeUserList() {
    // A null account list is stored as a null record, not as an empty array.
    if (!users_) {
        storeUserRecord(pf::Value(), kKeyOfUserList);
        return;
    }
    pf::Array list;
    for (const auto& account : *users_) list.push_back(pf::Value(account));
    storeUserRecord(pf::Value(std::move(list)), kKeyOfUserList);
}
