#include "api/DataEngine.h"
#include "api/ApiNotifications.h"

#include <mutex>

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPDownload.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/AlertPresenter.h"
#include "api/ApiConfiguration.h"
#include "api/ErrorUtil.h"
#include "api/HTTPDownloadTask.h"
#include "api/HTTPRequestTask.h"
#include "api/JSON.h"
#include "api/LoginBody.h"
#include "api/LoginTask.h"
#include "api/RequestDeviceKeyTask.h"
#include "api/RunInfo.h"
#include "api/SendInfoTask.h"
#include "api/ShareLibraryBridge.h"
#include "api/SyncSNSAccountTask.h"
#include "config/BuildInfo.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/Text.h"
#include "model/AppSetting.h"
#include "model/JVUser.h"
#include "model/PrivateMessage.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Timer.h"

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

std::vector<ShareLibraryBridge::OpenPlatformParams> DataEngine::openPlatformParamsTable() {
    std::vector<ShareLibraryBridge::OpenPlatformParams> table(10);
    const std::pair<int32_t, const char*> filled[] = {
        {0, "星港微博"}, {1, "新浪微博"}, {2, "腾讯微博"}, {5, "人人网"}, {9, "腾讯开放社区"},
    };
    for (const auto& [id, name] : filled) {
        table[id] = {id, name, ApiConfiguration::sharePlatformValue(id, "AppKey"),
                     ApiConfiguration::sharePlatformValue(id, "AppSecret"),
                     ApiConfiguration::sharePlatformValue(id, "RedirectUri"), 1};
    }
    return table;
}

void DataEngine::setUp() {
    std::vector<ShareLibraryBridge::OpenPlatformParams> table = openPlatformParamsTable();
    ShareLibraryBridge::shared()->loadWithOpenPlatformParams(table);

    pf::Weak<DataEngine> weak = self<DataEngine>();
    unbindObserver_ = pf::NotificationCenter::defaultCenter().addObserverForName(
        kNotificationOptUnbindOk, pf::Value(), [weak](const pf::Notification& n) {
            if (auto me = weak.lock()) me->OpenplatformDidUnbindOk(n);
        });
    startRefreshUnreadCountTimer();
}

void DataEngine::deliverMissingIdFailure(pf::Action observer, pf::Value context) {
    pf::Error error(ErrorUtil::kJovaResponseErrorDomain, ErrorUtil::kUnexpectedResponseCode,
                    pf::Dictionary{{"NSLocalizedDescription", "参数错误"}});
    pf::DispatchQueue::main().async([observer = std::move(observer), context = std::move(context), error] {
        if (!observer.isNull()) observer(pf::Value(ZVTaskResult::failResultWithError(error)), context);
    });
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
            pf::NotificationCenter::defaultCenter().post(kNotificationOfUnreadInfoCount, pf::Value(),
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
        pf::NotificationCenter::defaultCenter().post(kNotificationOfUnreadMessageCount, pf::Value(),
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
    startSNSAccountSync(platforms, pf::Action(), pf::Value());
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

pf::Ref<ZVTaskFacade> DataEngine::logoutWithSessionCookies(const std::vector<pf::HttpCookie>& cookies,
                                                           pf::Action observer, pf::Value context) {
    auto connection = ZVHTTPConnection::connectionWithUrl(apiUrl("/login/switch_logout.json"));
    connection->setHTTPMethod(GET);
    connection->setParameters({{"initId", pf::Value(RunInfo::sharedInstance().deviceInitId())}});
    connection->setTimeout(kDefaultTimeout);
    std::string cookieHeader;
    pf::Dictionary headers;
    for (const auto& cookie : cookies) {
        cookieHeader += (cookieHeader.empty() ? "" : "; ") + cookie.name + "=" + cookie.value;
        if (pf::text::toLower(cookie.name) == "x-anticsrf") headers.set("X-AntiCsrf", cookie.value);
    }
    if (!cookieHeader.empty()) headers.set("Cookie", cookieHeader);
    connection->setCustomHeaders(std::move(headers));

    auto task = pf::make<HTTPRequestTask>(std::move(observer), std::move(context));
    task->setConnection(connection);
    task->setResponseParserName("JovaResponseParser");
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}

pf::Ref<ZVTaskFacade> DataEngine::startSNSAccountSync(const std::optional<pf::Array>& platforms, pf::Action observer,
                                                      pf::Value context) {
    auto task = pf::make<SyncSNSAccountTask>(platforms, std::move(observer), std::move(context));
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}

// ---- The operations of the server API. ----
//
// Wire forms: integers go out as decimal text, booleans as "true"/"false", id lists joined
// with ","; every value is percent-encoded by the connection, so no value can add a parameter
// or change the path.

namespace {

class Params {
public:
    Params& text(const char* key, const std::string& value) {
        dict.set(key, pf::Value(value));
        return *this;
    }
    Params& textIfSet(const char* key, const std::string& value) { return value.empty() ? *this : text(key, value); }
    Params& integer(const char* key, int64_t value) { return text(key, pf::format("%lld", (long long)value)); }
    Params& integerIfNotNegative(const char* key, int64_t value) { return value < 0 ? *this : integer(key, value); }
    Params& boolean(const char* key, bool value) { return text(key, value ? "true" : "false"); }
    pf::Dictionary dict;
};

std::string joined(const std::vector<std::string>& ids, const char* separator) {
    std::string out;
    for (size_t i = 0; i < ids.size(); ++i) {
        if (i) out += separator;
        out += ids[i];
    }
    return out;
}

}  // namespace

pf::Ref<ZVTaskFacade> DataEngine::request(uint32_t method, const char* path, const pf::Dictionary& parameters,
                                          const std::string& parser, pf::Action observer, pf::Value context,
                                          const std::string& listKey, const std::string& objectKey,
                                          const std::string& className, double timeout) {
    return startRequestTaskWithUrl(apiUrl(path), method, parameters, timeout, listKey, objectKey, className, parser,
                                   std::move(observer), std::move(context));
}

// Infos, comments, praises, votes and live reminders.

pf::Ref<ZVTaskFacade> DataEngine::requestHeadInfoListWithObserver(pf::Action observer, pf::Value context) {
    return request(GET, "/info/getHeadRecommend.json", {}, "List_Info_Recommend_Parser", std::move(observer),
                   std::move(context), "", "", "", 10.0);
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoIdsWithGroup(int32_t group, int32_t sortType, int32_t sourceType,
                                                          pf::Action observer, pf::Value context) {
    Params p;
    p.integer("infoGroup", group).integer("sortType", sortType).integer("sourceType", sourceType);
    p.integer("count", 500).integer("attach", 25);
    return request(GET, "/info/getInfoIds.json", p.dict, "InfoIdsResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoListWithIds(const std::vector<std::string>& ids, pf::Action observer,
                                                         pf::Value context) {
    Params p;
    p.text("infoId", joined(ids, ","));
    return request(FormPOST, "/info/getInfoList.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "list", "", "InfoSummary");
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoWithId(const std::string& infoId, pf::Action observer,
                                                    pf::Value context) {
    Params p;
    p.text("infoId", infoId);
    return request(GET, "/info/getInfoDetail.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "", "info", "Info");
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoSummaryDataWithId(const std::string& infoId, pf::Action observer,
                                                               pf::Value context) {
    Params p;
    p.text("infoId", infoId);
    return request(GET, "/info/getInfoList.json", p.dict, "InfoSummaryDataResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoShortUrlWithId(const std::string& infoId, int32_t platform,
                                                            const std::string& productId, pf::Action observer,
                                                            pf::Value context) {
    Params p;
    p.text("id", infoId).integer("platform", platform).text("productId", productId);
    return request(GET, "/info/getInfoDetailShortUrl.json", p.dict, "CommResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestCFPWithType(int32_t type, const std::string& infoId, int64_t maxTime,
                                                     int64_t sinceTime, int32_t count, pf::Action observer,
                                                     pf::Value context) {
    // Any other type names no parser: the request then delivers nothing.
    const char* parser = type == 1 ? "List_Info_Comment_Parser"
                         : type == 2 ? "List_Info_Repost_Parser"
                         : type == 3 ? "List_Info_Praise_Parser"
                                     : "";
    Params p;
    p.text("infoId", infoId).integer("type", type);
    p.integerIfNotNegative("count", count).integerIfNotNegative("maxTime", maxTime);
    p.integerIfNotNegative("sinceTime", sinceTime);
    return request(GET, "/info/getInfoCfp.json", p.dict, parser, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestCommentsWithInfoId(const std::string& infoId, int64_t maxTime,
                                                            int64_t sinceTime, int32_t count, pf::Action observer,
                                                            pf::Value context) {
    return requestCFPWithType(1, infoId, maxTime, sinceTime, count, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestRepostsWithInfoId(const std::string& infoId, int64_t maxTime,
                                                           int64_t sinceTime, int32_t count, pf::Action observer,
                                                           pf::Value context) {
    return requestCFPWithType(2, infoId, maxTime, sinceTime, count, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestPraisesWithInfoId(const std::string& infoId, int64_t maxTime,
                                                           int64_t sinceTime, int32_t count, pf::Action observer,
                                                           pf::Value context) {
    return requestCFPWithType(3, infoId, maxTime, sinceTime, count, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::praiseInfoWithId(const std::string& infoId, bool flag, pf::Action observer,
                                                   pf::Value context) {
    if (infoId.empty()) return nullptr;
    Params p;
    p.text("infoId", infoId).boolean("flag", flag);
    return request(GET, "/info/praiseInfo.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "", flag ? "praise" : "", flag ? "Praise" : "");
}

pf::Ref<ZVTaskFacade> DataEngine::joinWithInfoId(const std::string& infoId, const std::string& resId,
                                                 const std::string& itemId, pf::Action observer, pf::Value context) {
    if (infoId.empty() || resId.empty() || itemId.empty()) return nullptr;
    Params p;
    p.text("infoId", infoId).text("resId", resId).text("itemId", itemId);
    return request(GET, "/info/join.json", p.dict, "JoinResponseParser", std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::reportWithInfoId(const std::string& infoId, int32_t type,
                                                   const std::string& message, pf::Action observer,
                                                   pf::Value context) {
    if (infoId.empty()) return nullptr;
    Params p;
    p.text("infoId", infoId).integer("type", type).textIfSet("message", message);
    return request(FormPOST, "/info/report.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::feedbackWithInfoId(const std::string& infoId, int32_t type,
                                                     const std::string& message, pf::Action observer,
                                                     pf::Value context) {
    if (infoId.empty()) return nullptr;
    Params p;
    p.text("infoId", infoId).integer("type", type).textIfSet("message", message);
    return request(FormPOST, "/info/feedback.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::subscribeLiveWithInfoId(const std::string& infoId, const std::string& resourceId,
                                                          pf::Action observer, pf::Value context) {
    Params p;
    p.text("infoId", infoId).text("resId", resourceId);
    return request(GET, "/res/live.json", p.dict, "JovaResponseParser", std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::unsubscribeLiveWithInfoId(const std::string& infoId,
                                                            const std::string& resourceId, pf::Action observer,
                                                            pf::Value context) {
    Params p;
    p.text("infoId", infoId).text("resId", resourceId);
    return request(GET, "/res/unlive.json", p.dict, "JovaResponseParser", std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestSubscribedLivesWithMaxTime(int64_t maxTime, int64_t sinceTime,
                                                                    int32_t count, pf::Action observer,
                                                                    pf::Value context) {
    return requestList(19, "", sinceTime, maxTime, count, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestGalleryWithInfoId(const std::string& infoId, pf::Action observer,
                                                           pf::Value context) {
    Params p;
    p.text("infoId", infoId);
    return request(GET, "/info/getGallery.json", p.dict, "GalleryInfoResponseParse", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestMentionWithNickname(const std::string& nickname, pf::Action observer,
                                                             pf::Value context) {
    Params p;
    p.text("name", nickname);
    return request(GET, "/mention/at.json", p.dict, "MentionResponseParser", std::move(observer),
                   std::move(context));
}

namespace {

pf::Ref<ZVTaskFacade> runSendTask(int32_t operation, const std::string& text, const std::string& oldText,
                                  const std::string& infoId, bool flag,
                                  const std::vector<pf::Ref<UploadDataModel>>& models, pf::Action observer,
                                  pf::Value context) {
    auto task = pf::make<SendInfoTask>(std::move(observer), std::move(context));
    task->setResponseParserName("SendResultResponseParser");
    task->setUploadModels(models);
    task->setText(text);
    task->setOldText(oldText);
    task->setInfoId(infoId);
    task->setOperation(operation);
    task->setFlag(flag);
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}

}  // namespace

pf::Ref<ZVTaskFacade> DataEngine::postDiscuss(const std::string& text,
                                              const std::vector<pf::Ref<UploadDataModel>>& dataModels,
                                              pf::Action observer, pf::Value context) {
    return runSendTask(SendInfoTask::Discuss, text, "", "", false, dataModels, std::move(observer),
                       std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::commentInfoWithInfoId(const std::string& infoId, const std::string& text, bool flag,
                                                        const std::string& oldText,
                                                        const std::vector<pf::Ref<UploadDataModel>>& dataModels,
                                                        pf::Action observer, pf::Value context) {
    return runSendTask(SendInfoTask::Comment, text, oldText, infoId, flag, dataModels, std::move(observer),
                       std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::forwardInfoWithInfoId(const std::string& infoId, const std::string& text, bool flag,
                                                        const std::vector<pf::Ref<UploadDataModel>>& dataModels,
                                                        pf::Action observer, pf::Value context) {
    return runSendTask(SendInfoTask::Forward, text, "", infoId, flag, dataModels, std::move(observer),
                       std::move(context));
}

// Sources, subjects, discovery and input tips.

pf::Ref<ZVTaskFacade> DataEngine::requestSubjectWithId(const std::string& subjectId, const std::string& name,
                                                       pf::Action observer, pf::Value context) {
    Params p;
    if (!subjectId.empty()) p.text("subjectId", subjectId);
    else p.textIfSet("subjectName", name);
    return request(GET, "/source/getSubjectDetail.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "", "subject", "Subject");
}

pf::Ref<ZVTaskFacade> DataEngine::requestSourceWithId(const std::string& sourceId, pf::Action observer,
                                                      pf::Value context) {
    Params p;
    p.text("sourceId", sourceId);
    return request(GET, "/source/getSourceDetail.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "", "source", "Source");
}

pf::Ref<ZVTaskFacade> DataEngine::subscribeSourceWithId(const std::string& sourceId, pf::Action observer,
                                                        pf::Value context) {
    Params p;
    p.text("sourceId", sourceId);
    return request(GET, "/source/subscribe.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::subscribeSubjectWithId(const std::string& subjectId, pf::Action observer,
                                                         pf::Value context) {
    Params p;
    p.text("subjectId", subjectId);
    return request(GET, "/source/subscribe.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::unsubscribeSourceWithId(const std::string& sourceId, pf::Action observer,
                                                          pf::Value context) {
    Params p;
    p.text("sourceId", sourceId);
    return request(GET, "/source/unsubscribe.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoListOfSource(const std::string& sourceId, int64_t maxTime,
                                                          int64_t sinceTime, int32_t count, pf::Action observer,
                                                          pf::Value context) {
    Params p;
    p.text("sourceId", sourceId).integerIfNotNegative("maxTime", maxTime);
    p.integerIfNotNegative("sinceTime", sinceTime).integerIfNotNegative("count", count);
    return request(GET, "/source/getSourceInfoList.json", p.dict, "List_Info_Parser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestTopInfoListOfSource(const std::string& sourceId, pf::Action observer,
                                                             pf::Value context) {
    Params p;
    p.text("sourceId", sourceId).integer("type", 1);
    return request(GET, "/source/getSourceInfoList.json", p.dict, "List_Info_Parser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestDiscussListOfSubject(const std::string& subjectId, int32_t currentPage,
                                                              int32_t pageSize, pf::Action observer,
                                                              pf::Value context) {
    Params p;
    p.text("subjectId", subjectId).integer("currentPage", currentPage).integer("pageSize", pageSize);
    return request(GET, "/source/getSubjectDiscussList.json", p.dict, "List_Info_Parser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::searchSubjectsAndSourcesWithText(const std::string& text, pf::Action observer,
                                                                   pf::Value context) {
    Params p;
    p.text("keyword", text);
    return request(GET, "/source/search.json", p.dict, "SearchSAndCResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestSubjectList(const std::string& lastId, int32_t listType, int32_t count,
                                                     pf::Action observer, pf::Value context) {
    if (listType == 18) {
        ZVLogError("请求subject list 类型错误");
        return nullptr;
    }
    Params p;
    if (listType == 45) p.integer("type", 1);
    else if (listType == 46) p.integer("type", 2);
    p.integerIfNotNegative("count", count).textIfSet("lastId", lastId);
    return request(GET, "/source/listSubject.json", p.dict, "List_Subs_Game_Subject_Parser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::searchInfosWithString(const std::string& query, int32_t currentPage,
                                                        int32_t pageSize, bool infosOnly, pf::Action observer,
                                                        pf::Value context) {
    Params p;
    p.text("queryStr", query).integer("currentPage", currentPage).integer("pageSize", pageSize);
    if (infosOnly) p.text("filterDiscuss", "true");
    return request(GET, "/square/info_list.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "", "searchResult", "InfoSearchResult");
}

pf::Ref<ZVTaskFacade> DataEngine::searchUsersWithString(const std::string& query, int32_t currentPage,
                                                        int32_t pageSize, pf::Action observer, pf::Value context) {
    Params p;
    p.text("queryStr", query).integer("currentPage", currentPage).integer("pageSize", pageSize);
    return request(GET, "/square/person_list.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "", "searchResult", "UserSearchResult");
}

pf::Ref<ZVTaskFacade> DataEngine::searchSourcesWithString(const std::string& query, int32_t currentPage,
                                                          int32_t pageSize, pf::Action observer, pf::Value context) {
    Params p;
    p.text("queryStr", query).integer("currentPage", currentPage).integer("pageSize", pageSize);
    return request(GET, "/square/source_list.json", p.dict, "SearchSAndCResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInputTips(const std::string& text, int32_t type, pf::Action observer,
                                                   pf::Value context) {
    Params p;
    p.text("text", text).integer("type", type);
    return request(GET, "/square/getInputTips.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "tipList");
}

pf::Ref<ZVTaskFacade> DataEngine::requestHotTopicsWithMaxId(const std::string&, const std::string&, int32_t count,
                                                            pf::Action observer, pf::Value context) {
    Params p;
    p.integerIfNotNegative("count", count);
    return request(GET, "/square/topic_list.json", p.dict, "TopicListParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoListWithTopicId(const std::string& topicId,
                                                             const std::string& topicName, int32_t currentPage,
                                                             int32_t pageSize, pf::Action observer,
                                                             pf::Value context) {
    Params p;
    p.integer("currentPage", currentPage).integer("pageSize", pageSize);
    if (!topicId.empty()) p.text("topicId", topicId);
    else if (!topicName.empty()) p.text("topicname", topicName);
    else ZVLogError("请求话题，没带参数！！！");
    return request(GET, "/square/topic_info_list.json", p.dict, "TopicInfoListResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestHotDiscussesWithCurrentPage(int32_t currentPage, int32_t pageSize,
                                                                     pf::Action observer, pf::Value context) {
    Params p;
    p.integer("currentPage", currentPage).integer("pageSize", pageSize);
    return request(GET, "/square/discuss_list.json", p.dict, "List_Info_Parser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::guessInfoListWithCurrentPage(int32_t currentPage, int32_t pageSize,
                                                               pf::Action observer, pf::Value context) {
    Params p;
    p.integer("currentPage", currentPage).integer("pageSize", pageSize);
    return request(GET, "/square/guess_list.json", p.dict, "List_Info_Parser", std::move(observer),
                   std::move(context));
}

namespace {

// The filters of the user suggestions: each left out when it does not filter.
void addUserFilters(Params& p, int32_t gender, const std::string& province, const std::string& city,
                    int32_t verified, const pf::Array& game) {
    if (gender != 0) p.integer("sex", gender);
    p.textIfSet("province", province).textIfSet("city", city);
    if (verified != 0) p.integer("isVerified", verified == 1 ? 1 : 0);
    if (!game.empty()) p.text("game", JSON::JSONString(pf::Value(game)));
}

}  // namespace

pf::Ref<ZVTaskFacade> DataEngine::guessUserListWithCurrentPage(int32_t currentPage, int32_t pageSize, int32_t gender,
                                                               const std::string& province, const std::string& city,
                                                               int32_t verified, const pf::Array& game,
                                                               pf::Action observer, pf::Value context) {
    Params p;
    p.integer("currentPage", currentPage).integer("pageSize", pageSize);
    addUserFilters(p, gender, province, city, verified, game);
    return request(GET, "/square/friend_guess_list.json", p.dict, "PopUserListResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestHotUsersWithCurrentPage(int32_t currentPage, int32_t pageSize,
                                                                 int32_t brief, int32_t gender,
                                                                 const std::string& province, const std::string& city,
                                                                 int32_t verified, const pf::Array& game,
                                                                 pf::Action observer, pf::Value context) {
    Params p;
    p.integer("currentPage", currentPage).integer("pageSize", pageSize).integer("brief", brief);
    addUserFilters(p, gender, province, city, verified, game);
    return request(GET, "/square/friend_pop_list.json", p.dict, "PopUserListResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestRecommendedUsersWithCurrentPage(int32_t currentPage, int32_t pageSize,
                                                                         pf::Action observer, pf::Value context) {
    Params p;
    p.integer("currentPage", currentPage).integer("pageSize", pageSize);
    return request(GET, "/square/friend_recommand_list.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "list", "", "JVUser");
}

pf::Ref<ZVTaskFacade> DataEngine::requestVIPUsersWithMaxTime(int64_t maxTime, int64_t sinceTime, int32_t count,
                                                             pf::Action observer, pf::Value context) {
    Params p;
    p.integerIfNotNegative("count", count).integerIfNotNegative("maxTime", maxTime);
    p.integerIfNotNegative("sinceTime", sinceTime);
    return request(GET, "/square/authenticated_user_list.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "list", "", "JVUser");
}

pf::Ref<ZVTaskFacade> DataEngine::checkUsersWithType(int32_t type, const std::vector<std::string>& usernames,
                                                     pf::Action observer, pf::Value context) {
    pf::Array names;
    for (const std::string& name : usernames) names.push_back(pf::Value(name));
    Params p;
    p.integer("type", type).text("usernamelist", JSON::JSONString(pf::Value(std::move(names))));
    return request(FormPOST, "/set/check_jovauser.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "usernameList", "", "FriendStatus");
}

pf::Ref<ZVTaskFacade> DataEngine::requestUserFriendsNameForObserver(pf::Action observer, int32_t type,
                                                                    pf::Value context) {
    Params p;
    p.integer("type", type);
    return request(GET, "/info/getUserInputTipList.json", p.dict,
                   type == 1 ? "InputTipStringResponseParser" : "FriendsTipResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUserSourcesNameForObserver(pf::Action observer, int32_t type,
                                                                    pf::Value context) {
    Params p;
    p.integer("type", type);
    return request(GET, "/info/getSourceInputTipList.json", p.dict,
                   type == 1 ? "InputTipStringResponseParser" : "SourceTipResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUserSubjectsForObserver(pf::Action observer, pf::Value context) {
    return request(GET, "/info/getSubjectInputTipList.json", {}, "SubjectsTipResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUserTopicNameForObserver(pf::Action observer, pf::Value context) {
    return request(GET, "/info/getTopicInputTipList.json", {}, "InputTipStringResponseParser", std::move(observer),
                   std::move(context));
}

// Users, paged lists and messages.

pf::Ref<ZVTaskFacade> DataEngine::requestUserWithUserId(const std::string& userId, pf::Action observer,
                                                        pf::Value context) {
    Params p;
    p.text("userId", userId);
    return request(GET, "/user/getUserDetail.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "", "user", "JVUser");
}

pf::Ref<ZVTaskFacade> DataEngine::requestUserWithNickname(const std::string& nickname, pf::Action observer,
                                                          pf::Value context) {
    Params p;
    p.text("nickname", nickname);
    return request(GET, "/user/getUserDetail.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "", "user", "JVUser");
}

pf::Ref<ZVTaskFacade> DataEngine::updateUser(const JVUser& user, pf::Action observer, pf::Value context) {
    Params p;
    p.textIfSet("avatar", user.avatar()).textIfSet("nickname", user.nickname()).textIfSet("signature", user.signature());
    p.text("birthday", pf::format("%.f", user.birthday() * 1000));
    p.integer("gender", user.gender());
    p.textIfSet("province", user.province()).textIfSet("city", user.city());
    p.boolean("shareLocation", user.shareLocation());
    return request(FormPOST, "/user/updateUser.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::addFollowWithUid(const std::string& userId, pf::Action observer,
                                                   pf::Value context) {
    Params p;
    p.text("userId", userId);
    return request(GET, "/user/follow.json", p.dict, "JovaResponseParser", std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::deleteFollowWithUid(const std::string& userId, pf::Action observer,
                                                      pf::Value context) {
    Params p;
    p.text("userId", userId);
    return request(GET, "/user/cancelFollow.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::deleteDiscussWithId(const std::string& infoId, pf::Action observer,
                                                      pf::Value context) {
    Params p;
    p.text("infoId", infoId);
    return request(GET, "/user/deleteDiscuss.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::deleteCommentWithId(const std::string& commentId, const std::string& infoId,
                                                      pf::Action observer, pf::Value context) {
    Params p;
    p.text("commentId", commentId).text("infoId", infoId);
    return request(GET, "/user/deleteComment.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestTrendsIdsCount(int32_t count, int32_t attachNum, pf::Action observer,
                                                        pf::Value context) {
    Params p;
    p.integer("count", count).integer("num", attachNum);
    return request(GET, "/message/dynamic_ids.json", p.dict, "JovaTrendsResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestTrendsOfIds(const std::vector<std::string>& ids, pf::Action observer,
                                                     pf::Value context) {
    Params p;
    p.text("ids", joined(ids, ","));
    return request(GET, "/message/friend_dynamic_list.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "list", "", "Trend");
}

namespace {

std::mutex senderLock;
DataEngine::PrivateMessageSender& privateMessageSender() {
    static DataEngine::PrivateMessageSender sender;
    return sender;
}

}  // namespace

void DataEngine::setPrivateMessageSender(PrivateMessageSender sender) {
    std::lock_guard lock(senderLock);
    privateMessageSender() = std::move(sender);
}

pf::Ref<ZVTaskFacade> DataEngine::sendMessageToUid(const std::string& uid, const std::string& localMsgId,
                                                   const std::string& msg, const std::string& image,
                                                   const std::string& audio, int64_t duration, int32_t type,
                                                   pf::Action observer, pf::Value context) {
    PrivateMessageSender sender;
    {
        std::lock_guard lock(senderLock);
        sender = privateMessageSender();
    }
    if (!sender) return nullptr;
    auto message = pf::make<PrivateMessage>();
    message->setText(msg);
    message->setImageUrl(image);
    message->setAudioUrl(audio);
    message->setDuration(duration);
    message->setType(type);
    return sender(message, localMsgId, uid, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestList(int32_t listType, const std::string& uid, int64_t sinceTime,
                                              int64_t maxTime, int32_t count, pf::Action observer,
                                              pf::Value context) {
    struct Row {
        int32_t type;
        const char* path;
        bool paging;
        const char* parser;
    };
    static const Row rows[] = {
        {1, "/user/getDiscussList.json", true, "List_User_Discuss_Parser"},
        {2, "/user/getSubscribeList.json", false, "List_User_Subject_Parser"},
        {3, "/user/getPraiseList.json", true, "List_User_Info_Praised_Parser"},
        {4, "/user/getCommentList.json", true, "List_User_Info_Commented_Parser"},
        {5, "/user/getFansList.json", true, "List_User_Fan_Parser"},
        {6, "/user/getFollowList.json", true, "List_User_Follow_Parser"},
        {11, "/message/advice_list.json", false, "List_Me_Message_Parser"},
        {12, "/message/praised_list.json", true, "List_Me_Discuss_BePraised_Parser"},
        {13, "/message/comment_discuss_list.json", true, "List_Me_Discuss_BeCommented_Parser"},
        {14, "/message/at_discuss_list.json", true, "List_Me_Discuss_BeMentioned_Parser"},
        {15, "/message/at_discuss_list.json", true, "List_Me_Comment_BeMentioned_Parser"},
        {16, "/message/peer_private_list.json", true, "List_Me_Friend_Message_Parser"},
        {17, "/message/private_list.json", true, "List_Me_Conversation_Parser"},
        {18, "/message/private_list.json", true, "List_Me_Conversation_Parser"},
        {19, "/user/liveList.json", true, "List_Info_Parser"},
        {41, "/source/getRecommendSubjectList.json", false, "List_Subs_Latest_Subjects_Parser"},
        {42, "/source/getHotestSubjectList.json", false, "List_Subs_Hot_Subject_Parser"},
        {43, "/source/getLatestSourceList.json", false, "List_Subs_Latest_Source_Parser"},
    };
    const Row* row = nullptr;
    for (const Row& r : rows)
        if (r.type == listType) row = &r;
    if (!row) {
        ZVLogWarning("what the type really is ???, please go back and check!");
        return nullptr;
    }
    Params p;
    if (row->paging) {
        p.integerIfNotNegative("maxTime", maxTime).integerIfNotNegative("sinceTime", sinceTime);
        p.integerIfNotNegative("count", count);
    }
    if ((listType < 12 || listType == 16) && !uid.empty()) p.text("userId", uid);
    if (listType == 14) p.integer("type", 1);
    if (listType == 15) p.integer("type", 2);
    if (listType == 18) p.text("needUnreadRecords", "true");
    return request(GET, row->path, p.dict, row->parser, std::move(observer), std::move(context));
}

// Settings, application, files.

pf::Ref<ZVTaskFacade> DataEngine::requestAppSettingsForObserver(pf::Action observer, pf::Value context) {
    return request(GET, "/set/app_get.json", {}, "AppSettingResponseParser", std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::setAppSettingsWithAppSetting(const AppSetting& setting, pf::Action observer,
                                                               pf::Value context) {
    auto flag = [](bool on) { return pf::Value(on ? "true" : "false"); };
    pf::Dictionary config{{"receiveAllMessage", flag(setting.receiveAllMessage())},
                          {"receiveAllComment", flag(setting.receiveAllComment())},
                          {"banPush", flag(setting.banPush())},
                          {"praise", flag(setting.praise())},
                          {"atMe", flag(setting.atMe())},
                          {"newComment", flag(setting.newComment())},
                          {"newLetter", flag(setting.newLetter())},
                          {"newFans", flag(setting.newFans())},
                          {"friendDynamic", flag(setting.friendDynamic())},
                          {"shock", flag(setting.shock())},
                          {"sound", flag(setting.sound())}};
    if (setting.timestamp().isNumber() && setting.timestamp().doubleValue() != 0)
        config.set("timestamp", setting.timestamp());
    Params p;
    p.text("config", JSON::JSONString(pf::Value(std::move(config))));
    return request(FormPOST, "/set/app_set.json", p.dict, "AppSettingResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestAppInfoWithDeviceType(int32_t deviceType, const std::string& version,
                                                               pf::Action observer, pf::Value context) {
    Params p;
    p.integer("apptype", deviceType).text("version", version).text("channel", BuildInfo::getAppChannelString());
    return request(GET, "/app/getAppInfo.json", p.dict, "CommResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::uploadWithWithName(const std::string& name, const pf::Data& data, int32_t type,
                                                     const std::string& suffix, int64_t duration,
                                                     pf::Action observer, pf::Value context) {
    Params p;
    p.textIfSet("name", name).integer("type", type).text("ext", suffix);
    if (type == 3) {
        p.integer("duration", duration);
        if (name.empty()) p.text("name", "record");
    }
    p.dict.set("data", pf::Value(data));
    return request(MultipartPOST, "/info/upload.json", p.dict, "UploadResponseParser", std::move(observer),
                   std::move(context), "", "", "", 60.0);
}

// Tools, guessing, lottery and calendar.

pf::Ref<ZVTaskFacade> DataEngine::syncToolWithAddIds(const std::vector<std::string>& addIds,
                                                     const std::vector<std::string>& delIds, bool installed,
                                                     pf::Action observer, pf::Value context) {
    // The server expects a comma before every id.
    auto commaLed = [](const std::vector<std::string>& ids) {
        std::string out;
        for (const std::string& id : ids) out += "," + id;
        return out;
    };
    Params p;
    if (!addIds.empty()) p.text("addIds", commaLed(addIds));
    if (!delIds.empty()) p.text("delIds", commaLed(delIds));
    if (!installed) p.text("flag", "true");
    return request(GET, "/tool/list.json", p.dict, "JovaResponseParser", std::move(observer), std::move(context),
                   installed ? "mytoollist" : "otherlist", "", "JVTool");
}

pf::Ref<ZVTaskFacade> DataEngine::requestInstalledToolListWithObserver(pf::Action observer, pf::Value context) {
    return syncToolWithAddIds({}, {}, true, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUninstallToolList(int32_t currentPage, int32_t count, pf::Action observer,
                                                           pf::Value context) {
    Params p;
    p.text("flag", "true").integer("pageSize", count).integer("currentPage", currentPage);
    return request(GET, "/tool/list.json", p.dict, "JovaResponseParser", std::move(observer), std::move(context),
                   "otherlist", "", "JVTool");
}

pf::Ref<ZVTaskFacade> DataEngine::requestToolDetail(const std::string& toolId, pf::Action observer,
                                                    pf::Value context) {
    Params p;
    p.text("toolId", toolId);
    return request(GET, "/tool/detail.json", p.dict, "JovaResponseParser", std::move(observer), std::move(context),
                   "", "tooldetail", "JVTool");
}

pf::Ref<ZVTaskFacade> DataEngine::requestToolUpdateInfo(const std::string& toolId, pf::Action observer,
                                                        pf::Value context) {
    Params p;
    p.text("toolId", toolId);
    return request(GET, "/tool/updateDetail.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "", "updatedetail", "JVTool");
}

pf::Ref<ZVTaskFacade> DataEngine::requestNativeToolColumn(int32_t toolCode, const std::string& subjectId,
                                                          const std::string& parentColumnId, pf::Action observer,
                                                          pf::Value context) {
    Params p;
    if (!parentColumnId.empty()) p.text("parentSectionId", parentColumnId);
    else p.integer("toolCode", toolCode).text("subjectId", subjectId);
    return request(GET, "/tool/getToolSection.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "toolSectionList", "", "K6ToolColumnItem");
}

pf::Ref<ZVTaskFacade> DataEngine::requestNativeToolInfosWithColumnId(const std::string& columnId, int32_t sortType,
                                                                     int32_t page, int32_t pageSize,
                                                                     pf::Action observer, pf::Value context) {
    if (columnId.empty()) {
        ZVLogError("nil column Id of Native Tool");
        deliverMissingIdFailure(std::move(observer), std::move(context));
        return nullptr;
    }
    Params p;
    p.integer("currentPage", page).integer("pageSize", pageSize).integer("sortType", sortType).text("id", columnId);
    return request(GET, "/tool/getInfoListByToolSection.json", p.dict, "List_Info_Parser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestBetBannersWithType(int32_t type, pf::Action observer, pf::Value context) {
    Params p;
    p.integer("type", type);
    return request(GET, "/guessing/getBanner.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "bannerList", "", "BetBanner");
}

pf::Ref<ZVTaskFacade> DataEngine::requestBetGamesWithCurrentPage(int32_t currentPage, int32_t pageSize,
                                                                 const std::string& gameId, pf::Action observer,
                                                                 pf::Value context) {
    Params p;
    p.integer("currentPage", currentPage).integer("pageSize", pageSize).textIfSet("gameIds", gameId);
    return request(GET, "/guessing/getGameList.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "gameList", "", "BetGame");
}

pf::Ref<ZVTaskFacade> DataEngine::requestBetMatchesWithGameId(const std::string& gameId, int32_t type,
                                                              const std::string& competitionId,
                                                              bool carryCompetitions, int64_t sinceTime,
                                                              int64_t maxTime, int32_t count, pf::Action observer,
                                                              pf::Value context) {
    Params p;
    p.text("gameId", gameId).integer("type", type).boolean("needLeague", carryCompetitions);
    p.textIfSet("leagueId", competitionId).integerIfNotNegative("count", count);
    p.integerIfNotNegative("maxTime", maxTime).integerIfNotNegative("sinceTime", sinceTime);
    return request(GET, "/guessing/getGuessingList.json", p.dict, "BetMatchesResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::betWithId(const std::string& betId, int64_t points, pf::Action observer,
                                            pf::Value context) {
    Params p;
    p.text("betId", betId).integer("points", points);
    return request(GET, "/guessing/betting.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUserBetsWithUserId(const std::string& userId, int32_t type,
                                                            int64_t sinceTime, int64_t maxTime, int32_t count,
                                                            pf::Action observer, pf::Value context) {
    Params p;
    p.integer("type", type).textIfSet("userId", userId).integerIfNotNegative("count", count);
    p.integerIfNotNegative("maxTime", maxTime).integerIfNotNegative("sinceTime", sinceTime);
    return request(GET, "/guessing/myGuess.json", p.dict, "MyBetsResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestOddsWithBetId(const std::string& betId, pf::Action observer,
                                                       pf::Value context) {
    Params p;
    p.text("betId", betId);
    return request(GET, "/guessing/getOdds.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "itemList", "", "BetItem");
}

pf::Ref<ZVTaskFacade> DataEngine::requestBetTopListWithType(int32_t type, int32_t style, bool carryIndex,
                                                            pf::Action observer, pf::Value context) {
    Params p;
    p.integer("type", type).integer("style", style).integer("needIndex", carryIndex ? 1 : 0);
    return request(GET, "/guessing/getTop.json", p.dict, "BetTopListResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestFriendTopListWithType(int32_t type, int32_t currentPage, int32_t style,
                                                               bool carryIndex, pf::Action observer,
                                                               pf::Value context) {
    Params p;
    p.integer("type", type).integer("currentPage", currentPage).integer("style", style);
    p.integer("needIndex", carryIndex ? 1 : 0);
    return request(GET, "/guessing/getTop.json", p.dict, "BetTopListResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestBetPointsWithUserId(const std::string& userId, pf::Action observer,
                                                             pf::Value context) {
    Params p;
    p.textIfSet("userId", userId);
    return request(GET, "/guessing/getPoints.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestBetDetailWithBetId(const std::string& betId, pf::Action observer,
                                                            pf::Value context) {
    Params p;
    p.text("betId", betId);
    return request(GET, "/guessing/getBetDetail.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "", "guessDetail", "BetMatch");
}

pf::Ref<ZVTaskFacade> DataEngine::requirePointsWithType(int32_t type, pf::Action observer, pf::Value context) {
    Params p;
    p.integer("type", type);
    return request(GET, "/guessing/givePoints.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestRanksWithObserver(pf::Action observer, pf::Value context) {
    Params p;
    p.text("type", "0");
    return request(GET, "/guessing/getUserTop.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestK6HomeInfoWithObserver(pf::Action observer, pf::Value context) {
    return request(GET, "/gameAssistant/index.json", {}, "K6HomeInfoResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestLotteryHomeInfoWithObserver(pf::Action observer, pf::Value context) {
    return request(GET, "/guessing/homepage.json", {}, "JovaResponseParser", std::move(observer), std::move(context),
                   "", "list", "K6LotteryToolHomeInfo");
}

pf::Ref<ZVTaskFacade> DataEngine::requestLotteryResultWihtObserver(pf::Action observer, pf::Value context) {
    return request(GET, "/guessing/lottery.json", {}, "JovaResponseParser", std::move(observer), std::move(context),
                   "", "list", "K6LotteryResult");
}

pf::Ref<ZVTaskFacade> DataEngine::requestLotteryRecordWithObserver(pf::Action observer, pf::Value context) {
    return request(GET, "/guessing/myLottery.json", {}, "JovaResponseParser", std::move(observer),
                   std::move(context), "", "list", "K6LotteryRecord");
}

pf::Ref<ZVTaskFacade> DataEngine::submitLotteryAddressWithId(const std::string& addressId,
                                                             const pf::Array& addresses, pf::Action observer,
                                                             pf::Value context) {
    if (addressId.empty() || addresses.empty()) {
        deliverMissingIdFailure(std::move(observer), std::move(context));
        return nullptr;
    }
    Params p;
    // A form carries text only: the list goes as its JSON text.
    p.text("addressId", addressId).text("addresses", JSON::JSONString(pf::Value(addresses)));
    return request(FormPOST, "/guessing/inputInfo.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestLotteryAwardInfoWithId(const std::string& lotteryId, pf::Action observer,
                                                                pf::Value context) {
    if (lotteryId.empty()) {
        deliverMissingIdFailure(std::move(observer), std::move(context));
        return nullptr;
    }
    Params p;
    p.text("lotteryId", lotteryId);
    return request(GET, "/guessing/recieve.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestActionsWithStartTime(double startTime, double endTime, pf::Action observer,
                                                              pf::Value context) {
    Params p;
    p.text("startTime", pf::format("%.f", startTime)).text("endTime", pf::format("%.f", endTime));
    return request(GET, "/tool/getCalendarListInfo.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "actionList", "", "K6Action");
}

pf::Ref<ZVTaskFacade> DataEngine::requestActionDetailWithId(const std::string& actionId, pf::Action observer,
                                                            pf::Value context) {
    if (actionId.empty()) {
        ZVLogError("获取活动详情参数错误");
        return nullptr;
    }
    Params p;
    p.text("actionId", actionId);
    return request(GET, "/tool/getCalendarDetailInfo.json", p.dict, "JovaResponseParser", std::move(observer),
                   std::move(context), "", "action", "K6Action");
}

pf::Ref<ZVTaskFacade> DataEngine::downloadImageWithUrl(const std::string& url, const std::string& destinationPath,
                                                       pf::Action observer, pf::Value context) {
    auto download = pf::make<ZVHTTPDownload>();
    download->setUrl(url);
    download->setDestinationFilePath(destinationPath);
    auto task = pf::make<HTTPDownloadTask>(std::move(observer), std::move(context));
    task->setDownload(download);
    ZVTaskEngine::sharedInstance().runTask(task);
    return task->facade();
}
