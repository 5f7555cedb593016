#include "api/DataEngine.h"

#include <mutex>

#include "ZVKits/ZVFoundation/JsonAddition.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPDownload.h"
#include "ZVKits/ZVTask/ZVTaskEngine.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "api/AlertPresenter.h"
#include "api/ApiConfiguration.h"
#include "api/ApiNotifications.h"
#include "api/Endpoints.h"
#include "api/ErrorUtil.h"
#include "api/HTTPDownloadTask.h"
#include "api/HTTPRequestTask.h"
#include "api/JSON.h"
#include "api/LoginBody.h"
#include "api/LoginTask.h"
#include "api/RequestDeviceKeyTask.h"
#include "api/RunInfo.h"
#include "api/SendInfoTask.h"
#include "api/ShareLibraryServices.h"
#include "api/SyncSNSAccountTask.h"
#include "config/BuildInfo.h"
#include "model/AppSetting.h"
#include "model/JVUser.h"
#include "model/PrivateMessage.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Device.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Timer.h"

// The table speaks the hub's method numbers (two enum types, so compared as their numbers).
static_assert(uint32_t(Endpoint::GET) == uint32_t(DataEngine::GET) &&
              uint32_t(Endpoint::FormPOST) == uint32_t(DataEngine::FormPOST) &&
              uint32_t(Endpoint::MultipartPOST) == uint32_t(DataEngine::MultipartPOST));

namespace {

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

DataEngine::~DataEngine() = default;

std::vector<ShareLibraryServices::OpenPlatformParams> DataEngine::openPlatformParamsTable() {
    std::vector<ShareLibraryServices::OpenPlatformParams> table(10);
    const std::pair<int32_t, const char*> filled[] = {
        {0, "星港微博"}, {1, "新浪微博"}, {2, "腾讯微博"}, {5, "人人网"}, {9, "腾讯开放社区"},
    };
    for (const auto& [id, name] : filled) {
        table[id] = {id,
                     name,
                     ApiConfiguration::sharePlatformValue(id, "AppKey"),
                     ApiConfiguration::sharePlatformValue(id, "AppSecret"),
                     ApiConfiguration::sharePlatformValue(id, "RedirectUri"),
                     1};
    }
    return table;
}

void DataEngine::setUp() {
    std::vector<ShareLibraryServices::OpenPlatformParams> table = openPlatformParamsTable();
    ShareLibraryServices::shared()->loadWithOpenPlatformParams(table);

    lifetime_.observe(kNotificationOptUnbindOk, pf::Value(),
                      [this](const pf::Notification& n) { OpenplatformDidUnbindOk(n); });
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
    refreshUnreadInfoCountTimer_ =
        lifetime_.add(pf::Timer::scheduled(300.0, true, [this](pf::Timer&) { refreshUnreadInfoCount(); }));
    refreshUnreadMessageCountTimer_ =
        lifetime_.add(pf::Timer::scheduled(30.0, true, [this](pf::Timer&) { autoRefreshUnreadMessageCount(); }));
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
        info.setUnreadCounts({.notice = count("adviceCount"),
                              .dynamic = count("dynamicCount"),
                              .comment = count("commentCount"),
                              .praise = count("praiseCount"),
                              .mentionComment = count("atmeCommentCount"),
                              .mentionDiscuss = count("atmeDiscussCount"),
                              .message = count("letterCount"),
                              .fans = count("newFansCount"),
                              .users = count("newInviteCount"),
                              .totalFans = count("totalFans"),
                              .totalFollow = count("followeeCount")});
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
                ZVLogInfo("用户请求积分返回 points:%lld 赠送:%lld type:%d", (long long)points, (long long)givePoints,
                          type);
                if (type == 2) {
                    AlertPresenter::shared()->showAlert(
                        "",
                        pf::format("你的积分低于20分, 系统今日赠送你%lld积分, 赶快参与竞猜吧!", (long long)givePoints),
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
    auto services = ShareLibraryServices::shared();
    pf::Array platforms;
    if (auto platform = services->getOpenPlatformInstance(notification.object().intValue()))
        platforms.push_back(pf::Value(platform));
    startSNSAccountSync(platforms, pf::Action(), pf::Value());
}

pf::Ref<ZVTaskFacade> DataEngine::startRequestTaskWithUrl(
    const std::string& url, uint32_t method, const pf::Dictionary& parameters, double timeout,
    const std::string& listKeyName, const std::string& objectKeyName, const std::string& objectClassName,
    const std::string& responseParserName, pf::Action observer, pf::Value context) {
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
                                                          const std::string& responseParserName, pf::Action observer,
                                                          pf::Value context) {
    return startRequestTaskWithUrl(url, method, parameters, timeout, "", "", "", responseParserName,
                                   std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUnreadInfoCountWithObserver(pf::Action observer, pf::Value context) {
    return request(Endpoints::requestUnreadInfoCountWithObserver, {}, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUnreadMessageCount(int32_t type, int32_t dynamicType, pf::Action observer,
                                                            pf::Value context) {
    pf::Dictionary parameters{{"type", pf::Value(type)}, {"dynamicType", pf::Value(dynamicType)}};
    return request(Endpoints::requestUnreadMessageCount, parameters, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requirePointsWithObserver(pf::Action observer, pf::Value context) {
    return request(Endpoints::requirePointsWithObserver, {}, std::move(observer), std::move(context));
}

void DataEngine::requestShowMoreAppsInfo() {
    std::string model = pf::text::toLower(pf::Device::current().model());
    bool phone = pf::text::contains(model, "iphone") || pf::text::contains(model, "ipod");
    pf::Bundle& bundle = pf::Bundle::main();
    const Endpoint& e = phone ? Endpoints::requestShowMoreAppsInfoPhone : Endpoints::requestShowMoreAppsInfoPad;
    std::string url = pf::format(e.url().c_str(), bundle.bundleIdentifier().c_str(),
                                 BuildInfo::getAppChannelString().c_str(), bundle.bundleVersion().c_str());
    startRequestTaskWithUrl(url, e.method, {}, e.timeout, e.parser,
                            pf::Action(self<DataEngine>(), &DataEngine::onShowMoreAppsInfoResult), pf::Value());
}

pf::Ref<ZVTaskFacade> DataEngine::request(const Endpoint& endpoint, const pf::Dictionary& parameters,
                                          pf::Action observer, pf::Value context) {
    return startRequestTaskWithUrl(endpoint.url(), endpoint.method, parameters, endpoint.timeout, endpoint.listKey,
                                   endpoint.objectKey, endpoint.objectClass, endpoint.parser, std::move(observer),
                                   std::move(context));
}
