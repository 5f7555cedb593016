#include "api/DataEngine.h"

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/AlertPresenter.h"
#include "api/ApiConfiguration.h"
#include "api/HTTPRequestTask.h"
#include "api/LoginBody.h"
#include "api/LoginTask.h"
#include "api/RequestDeviceKeyTask.h"
#include "api/RunInfo.h"
#include "api/ShareLibraryBridge.h"
#include "app/BuildInfo.h"
#include "foundation/Bundle.h"
#include "foundation/Crypto.h"
#include "foundation/Device.h"
#include "foundation/Text.h"
#include "runtime/NotificationCenter.h"
#include "runtime/Timer.h"

namespace {

std::string apiUrl(const char* path) { return APIBaseURL() + path; }

bool signedInMember() {
    RunInfo& info = RunInfo::sharedInstance();
    return info.user() && !info.isGuestUser();
}

std::string errorText(const pf::Ref<ZVTaskResult>& result) {
    return result && result->error() ? result->error()->localizedDescription() : std::string("(none)");
}

}  // namespace

DataEngine& DataEngine::sharedInstance() {
    static pf::Ref<DataEngine> instance = create();
    return *instance;
}

pf::Ref<DataEngine> DataEngine::create() {
    auto engine = pf::make<DataEngine>();
    engine->setUp();
    return engine;
}

DataEngine::DataEngine() = default;

DataEngine::~DataEngine() {
    if (refreshUnreadInfoCountTimer_) refreshUnreadInfoCountTimer_->invalidate();
    if (refreshUnreadMessageCountTimer_) refreshUnreadMessageCountTimer_->invalidate();
    if (unbindObserver_) pf::NotificationCenter::defaultCenter().removeObserver(unbindObserver_.get());
}

void DataEngine::setUp() {
    std::vector<ShareLibraryBridge::OpenPlatformParams> table(10);
    const std::pair<int32_t, const char*> filled[] = {
        {0, "星港微博"}, {1, "新浪微博"}, {2, "腾讯微博"}, {5, "人人网"}, {9, "腾讯开放社区"},
    };
    for (const auto& [id, name] : filled) {
        table[id] = {id, name, ApiConfiguration::sharePlatformValue(id, "AppKey"),
                     ApiConfiguration::sharePlatformValue(id, "AppSecret"),
                     ApiConfiguration::sharePlatformValue(id, "RedirectUri"), 1};
    }
    ShareLibraryBridge::shared()->loadWithOpenPlatformParams(table);

    pf::Weak<DataEngine> weak = self<DataEngine>();
    unbindObserver_ = pf::NotificationCenter::defaultCenter().addObserverForName(
        "Notification_Opt_UnbindOk", pf::Value(), [weak](const pf::Notification& n) {
            if (auto me = weak.lock()) me->OpenplatformDidUnbindOk(n);
        });
    startRefreshUnreadCountTimer();
}

void DataEngine::cancelTask(const pf::Ref<ZVTaskFacade>& facade) {
    if (facade) facade->cancel();
}

void DataEngine::startRefreshUnreadCountTimer() {
    if (refreshUnreadInfoCountTimer_) refreshUnreadInfoCountTimer_->invalidate();
    if (refreshUnreadMessageCountTimer_) refreshUnreadMessageCountTimer_->invalidate();
    pf::Weak<DataEngine> weak = self<DataEngine>();
    refreshUnreadInfoCountTimer_ = pf::Timer::scheduled(300.0, true, [weak](pf::Timer&) {
        if (auto me = weak.lock()) me->refreshUnreadInfoCount();
    });
    refreshUnreadMessageCountTimer_ = pf::Timer::scheduled(30.0, true, [weak](pf::Timer&) {
        if (auto me = weak.lock()) me->autoRefreshUnreadMessageCount();
    });
}

void DataEngine::refreshUnreadInfoCount() {
    if (!signedInMember()) return;
    cancelTask(refreshUnreadInfoCountTask_);
    refreshUnreadInfoCountTask_ = requestUnreadInfoCountWithObserver(
        pf::Action(self<DataEngine>(), &DataEngine::onRequestUnreadInfoCountResult), pf::Value());
}

void DataEngine::onRequestUnreadInfoCountResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result && result->isSuccess()) {
        const pf::Value& payload = result->data();
        if (JsonAddition::safeObjectForKey(payload, "count").intValue() >= 1 && payload.isDictionary())
            pf::NotificationCenter::defaultCenter().post("NotificationOfUnreadInfoCount", pf::Value(),
                                                         *payload.asDictionary());
    } else {
        ZVLogWarning("轮询资讯未读数失败, Error: %s", errorText(result).c_str());
    }
    refreshUnreadInfoCountTask_.reset();
}

void DataEngine::autoRefreshUnreadMessageCount() { refreshUnreadMessageCount(); }

void DataEngine::refreshUnreadMessageCount() {
    if (!signedInMember()) return;
    cancelTask(refreshUnreadMessageCountTask_);
    refreshUnreadMessageCountTask_ = requestUnreadMessageCount(
        255, 2, pf::Action(self<DataEngine>(), &DataEngine::onRequestUnreadMessageCountResult), pf::Value());
}

void DataEngine::onRequestUnreadMessageCountResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result && result->isSuccess()) {
        const pf::Value& counts = result->data()["counts"];
        auto count = [&](const char* key) { return JsonAddition::safeObjectForKey(counts, key).intValue(); };
        RunInfo& info = RunInfo::sharedInstance();
        info.setUnreadNoticeCount(count("adviceCount"));
        info.setUnreadDynamicCount(count("dynamicCount"));
        info.setUnreadCommentCount(count("commentCount"));
        info.setUnreadPraiseCount(count("praiseCount"));
        info.setUnreadMentionCommentCount(count("atmeCommentCount"));
        info.setUnreadMentionDiscussCount(count("atmeDiscussCount"));
        info.setUnreadMessageCount(count("letterCount"));
        info.setUnreadFansCount(count("newFansCount"));
        info.setUnreadUsersCount(count("newInviteCount"));
        info.setTotalFansCount(count("totalFans"));
        info.setTotalFollowCount(count("followeeCount"));
        const pf::Dictionary* dict = counts.asDictionary();
        pf::NotificationCenter::defaultCenter().post("NotificationOfUnreadMessageCount", pf::Value(),
                                                     dict ? *dict : pf::Dictionary());
    } else {
        ZVLogWarning("轮询消息未读数失败, Error: %s", errorText(result).c_str());
    }
    refreshUnreadMessageCountTask_.reset();
}

void DataEngine::requireBetPoints() {
    if (!signedInMember() || requireBetsPointsTask_) return;
    requireBetsPointsTask_ =
        requirePointsWithObserver(pf::Action(self<DataEngine>(), &DataEngine::onRequireBetPointsResult), pf::Value());
}

void DataEngine::onRequireBetPointsResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result && result->isSuccess()) {
        const pf::Value& payload = result->data();
        if (payload.isDictionary()) {
            int64_t points = JsonAddition::safeObjectForKey(payload, "points").longLongValue();
            int64_t givePoints = JsonAddition::safeObjectForKey(payload, "givePoints").longLongValue();
            int32_t type = JsonAddition::safeObjectForKey(payload, "type").intValue();
            if (auto user = RunInfo::sharedInstance().user()) user->setPoints(points);
            if (givePoints > 0) {
                ZVLogInfo("用户请求积分返回 points:%lld 赠送:%lld type:%d", (long long)points, (long long)givePoints, type);
                if (type == 2) {
                    AlertPresenter::shared()->showAlert(
                        "", pf::format("你的积分低于20分, 系统今日赠送你%lld积分, 赶快参与竞猜吧!", (long long)givePoints),
                        "确定", {}, nullptr);
                }
            }
        }
    } else {
        ZVLogWarning("请求赠送积分失败, Error: %s", errorText(result).c_str());
    }
    requireBetsPointsTask_.reset();
}

void DataEngine::onShowMoreAppsInfoResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (result && result->data().isDictionary())
        RunInfo::sharedInstance().setShowMoreApps(result->data()["display"].boolValue());
}

void DataEngine::OpenplatformDidUnbindOk(const pf::Notification& notification) {
    if (!RunInfo::sharedInstance().user()) return;
    auto bridge = ShareLibraryBridge::shared();
    pf::Array platforms;
    if (auto platform = bridge->getOpenPlatformInstance(notification.object().intValue()))
        platforms.push_back(pf::Value(platform));
    bridge->startSNSAccountSync(platforms, pf::Action(), pf::Value());
}

pf::Ref<ZVTaskFacade> DataEngine::startRequestTaskWithUrl(const std::string& url, uint32_t method,
                                                          const pf::Dictionary& parameters, double timeout,
                                                          const std::string& listKeyName,
                                                          const std::string& objectKeyName,
                                                          const std::string& objectClassName,
                                                          const std::string& responseParserName,
                                                          pf::Action observer, pf::Value context) {
    auto connection = ZVHTTPConnection::connectionWithUrl(url);
    connection->setHTTPMethod(method);
    connection->setParameters(parameters);
    connection->setTimeout(timeout > 0 ? timeout : kDefaultTimeout);

    auto task = pf::make<HTTPRequestTask>(std::move(observer), std::move(context));
    task->setConnection(connection);
    task->setListKeyName(listKeyName);
    task->setObjectClassName(objectClassName);
    task->setObjectKeyName(objectKeyName);
    task->setResponseParserName(responseParserName);
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}

pf::Ref<ZVTaskFacade> DataEngine::startRequestTaskWithUrl(const std::string& url, uint32_t method,
                                                          const pf::Dictionary& parameters, double timeout,
                                                          const std::string& responseParserName,
                                                          pf::Action observer, pf::Value context) {
    return startRequestTaskWithUrl(url, method, parameters, timeout, "", "", "", responseParserName,
                                   std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUnreadInfoCountWithObserver(pf::Action observer, pf::Value context) {
    return startRequestTaskWithUrl(apiUrl("/info/getUnReadInfoCount.json"), GET, {}, 0, "JovaResponseParser",
                                   std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUnreadMessageCount(int32_t type, int32_t dynamicType, pf::Action observer,
                                                            pf::Value context) {
    pf::Dictionary parameters{{"type", pf::Value(type)}, {"dynamicType", pf::Value(dynamicType)}};
    return startRequestTaskWithUrl(apiUrl("/message/unread_count.json"), GET, parameters, 0, "JovaUnreadCountParser",
                                   std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requirePointsWithObserver(pf::Action observer, pf::Value context) {
    return startRequestTaskWithUrl(apiUrl("/guessing/givePoints.json"), GET, {}, 0, "JovaResponseParser",
                                   std::move(observer), std::move(context));
}

void DataEngine::requestShowMoreAppsInfo() {
    std::string model = pf::text::toLower(pf::Device::current().model());
    bool phone = pf::text::contains(model, "iphone") || pf::text::contains(model, "ipod");
    pf::Bundle& bundle = pf::Bundle::main();
    std::string path = pf::format(phone ? "/dma/iOS/phone/%s/%s/%s/info.json" : "/dma/iOS/pad/%s/%s/%s/info.json",
                                  bundle.bundleIdentifier().c_str(), BuildInfo::getAppChannelString().c_str(),
                                  bundle.bundleVersion().c_str());
    startRequestTaskWithUrl(ApiConfiguration::moreAppsURL() + path, GET, {}, 0, "RawDataResponseParser",
                            pf::Action(self<DataEngine>(), &DataEngine::onShowMoreAppsInfoResult), pf::Value());
}

pf::Ref<ZVTaskFacade> DataEngine::requestKeyWithObserver(pf::Action observer, pf::Value context) {
    auto task = pf::make<RequestDeviceKeyTask>(std::move(observer), std::move(context));
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}

pf::Ref<ZVTaskFacade> DataEngine::loginWithType(int32_t type, const std::string& username,
                                                const std::string& password, const std::string& initId,
                                                const std::string& encryptKey, double timeout, pf::Action observer,
                                                pf::Value context) {
    auto task = pf::make<LoginTask>(std::move(observer), std::move(context));
    task->setUsername(username);
    task->setLoginType(uint32_t(type));
    task->setPassword(password);
    task->setTimeout(timeout);
    task->setKeyPair(initId, encryptKey);
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}

pf::Ref<ZVTaskFacade> DataEngine::startEncryptedRequest(const std::string& path, const std::string& body,
                                                        const std::string& parser, pf::Action observer,
                                                        pf::Value context) {
    RunInfo::KeyPair pair = RunInfo::sharedInstance().keyPair();
    pf::Dictionary parameters{{"encrypt", pf::Value(LoginBody::encryptedBody(body, pair.encryptedKey))},
                              {"initId", pf::Value(pair.deviceInitId)}};
    return startRequestTaskWithUrl(APIBaseURL() + path, GET, parameters, 0, parser, std::move(observer),
                                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::registerWithPhoneNumber(const std::string& phoneNumber, const std::string& nickname,
                                                          const std::string& password, const std::string& verifyCode,
                                                          pf::Action observer, pf::Value context) {
    using LoginBody::encode;
    std::string body = "phoneNumber=" + encode(phoneNumber) + "&nickname=" + encode(nickname) +
                       "&password=" + encode(pf::Crypto::md5Hex(password)) + "&verifyCode=" + encode(verifyCode);
    return startEncryptedRequest("/login/mobile_register.json", body, "LoginResponseParser", std::move(observer),
                                 std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::registerWithOpenPlatform(int32_t type, const std::string& uid,
                                                           const std::string& accessToken,
                                                           const std::string& foreignNickname,
                                                           const std::string& nickname, const std::string& headImageUrl,
                                                           const std::string& signature, const std::string& homepage,
                                                           pf::Action observer, pf::Value context) {
    using LoginBody::encode;
    std::string body = pf::format("type=%d", type) + "&uid=" + encode(uid) + "&accessToken=" + encode(accessToken) +
                       "&foreignNickname=" + encode(foreignNickname) + "&nickname=" + encode(nickname) +
                       "&avatar=" + encode(headImageUrl) + "&userType=0&userAttr=5&signature=" + encode(signature) +
                       "&homepage=" + encode(homepage);
    return startEncryptedRequest("/login/third_register.json", body, "LoginResponseParser", std::move(observer),
                                 std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::registerWithPgvUsername(const std::string& username, const std::string& password,
                                                          const std::string& nickname, pf::Action observer,
                                                          pf::Value context) {
    using LoginBody::encode;
    std::string body = "username=" + encode(username) + "&password=" + encode(pf::Crypto::md5Hex(password)) +
                       "&nickname=" + encode(nickname);
    return startEncryptedRequest("/login/pgv_register.json", body, "LoginResponseParser", std::move(observer),
                                 std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestVerifyCodeWithPhoneNumber(const std::string& phoneNumber,
                                                                   bool fetchingPassword, pf::Action observer,
                                                                   pf::Value context) {
    std::string body = "phoneNumber=" + LoginBody::encode(phoneNumber);
    return startEncryptedRequest(fetchingPassword ? "/login/getMobilePasswordCode.json" : "/login/getMobileCode.json",
                                 body, "VerifyCodeResponseParser", std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::resetPasswordWithPhoneNumber(const std::string& phoneNumber,
                                                               const std::string& password,
                                                               const std::string& verifyCode, pf::Action observer,
                                                               pf::Value context) {
    using LoginBody::encode;
    std::string body = "phoneNumber=" + encode(phoneNumber) + "&verifyCode=" + encode(verifyCode) +
                       "&password=" + encode(pf::Crypto::md5Hex(password));
    return startEncryptedRequest("/login/updateMobilePassword.json", body, "JovaResponseParser", std::move(observer),
                                 std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::checkVerifyCodeWithPhoneNumber(const std::string& phoneNumber,
                                                                 bool fetchingPassword, const std::string& code,
                                                                 pf::Action observer, pf::Value context) {
    pf::Dictionary parameters{{"phoneNumber", pf::Value(phoneNumber)},
                              {"type", pf::Value(pf::format("%d", fetchingPassword ? 2 : 1))},
                              {"verifyCode", pf::Value(code)}};
    return startRequestTaskWithUrl(apiUrl("/login/validateCode.json"), GET, parameters, 0, "JovaResponseParser",
                                   std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::logoutWithObserver(pf::Action observer, pf::Value context) {
    pf::Dictionary parameters{{"initId", pf::Value(RunInfo::sharedInstance().deviceInitId())}};
    return startRequestTaskWithUrl(apiUrl("/login/switch_logout.json"), GET, parameters, 0, "JovaResponseParser",
                                   std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::startSNSAccountSync(const pf::Array& platforms, pf::Action observer,
                                                      pf::Value context) {
    return ShareLibraryBridge::shared()->startSNSAccountSync(platforms, std::move(observer), std::move(context));
}
