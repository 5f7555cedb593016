// The request hub: infos, comments, praises, votes, live reminders and the three posts.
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
#include "api/DataEngineParams.h"
#include "api/Endpoints.h"
#include "api/HTTPDownloadTask.h"
#include "api/HTTPRequestTask.h"
#include "api/JSON.h"
#include "api/LoginBody.h"
#include "api/LoginTask.h"
#include "api/RequestDeviceKeyTask.h"
#include "api/RunInfo.h"
#include "api/AuthorSession.h"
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
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Timer.h"

using dataengine_detail::joined;
using dataengine_detail::Params;

// Infos, comments, praises, votes and live reminders.

pf::Ref<ZVTaskFacade> DataEngine::requestHeadInfoListWithObserver(pf::Action observer, pf::Value context) {
    // No parameters are sent, so the endpoint alone decides what comes back.
    return request(Endpoints::requestHeadInfoListWithObserver, {}, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoIdsWithGroup(int32_t group, int32_t sortType, int32_t sourceType,
                                                          pf::Action observer, pf::Value context) {
    Params p;
    p.integer("infoGroup", group).integer("sortType", sortType).integer("sourceType", sourceType);
    // count and attach are fixed at 500 and 25 on every call; callers cannot change them.
    p.integer("count", 500).integer("attach", 25);
    return request(Endpoints::requestInfoIdsWithGroup, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoListWithIds(const std::vector<std::string>& ids, pf::Action observer,
                                                         pf::Value context) {
    Params p;
    // All ids travel in one "infoId" parameter joined by commas; for example, {"a", "b"} is sent
    // as "a,b".
    p.text("infoId", joined(ids, ","));
    return request(Endpoints::requestInfoListWithIds, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoWithId(const std::string& infoId, pf::Action observer, pf::Value context) {
    Params p;
    p.text("infoId", infoId);
    return request(Endpoints::requestInfoWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoSummaryDataWithId(const std::string& infoId, pf::Action observer,
                                                               pf::Value context) {
    Params p;
    p.text("infoId", infoId);
    return request(Endpoints::requestInfoSummaryDataWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoShortUrlWithId(const std::string& infoId, int32_t platform,
                                                            const std::string& productId, pf::Action observer,
                                                            pf::Value context) {
    Params p;
    // The info id is sent under the key "id" here, not "infoId" as in the neighbouring requests.
    p.text("id", infoId).integer("platform", platform).text("productId", productId);
    return request(Endpoints::requestInfoShortUrlWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestCFPWithType(int32_t type, const std::string& infoId, int64_t maxTime,
                                                     int64_t sinceTime, int32_t count, pf::Action observer,
                                                     pf::Value context) {
    // Any other type names no parser: the request then delivers nothing.
    Endpoint endpoint = type == 1   ? Endpoints::requestCommentsWithInfoId
                        : type == 2 ? Endpoints::requestRepostsWithInfoId
                                    : Endpoints::requestPraisesWithInfoId;
    // The endpoint is a local copy, so clearing its parser affects only this request and never the
    // shared Endpoints value.
    if (type < 1 || type > 3) endpoint.parser = "";
    Params p;
    // The type is sent as a parameter as well as choosing the endpoint, so the server sees the
    // same number that picked it.
    p.text("infoId", infoId).integer("type", type);
    p.integerIfNotNegative("count", count).integerIfNotNegative("maxTime", maxTime);
    p.integerIfNotNegative("sinceTime", sinceTime);
    return request(endpoint, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestCommentsWithInfoId(const std::string& infoId, int64_t maxTime,
                                                            int64_t sinceTime, int32_t count, pf::Action observer,
                                                            pf::Value context) {
    // Fixes type 1, so this call always reaches the comments endpoint with its parser.
    return requestCFPWithType(1, infoId, maxTime, sinceTime, count, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestRepostsWithInfoId(const std::string& infoId, int64_t maxTime,
                                                           int64_t sinceTime, int32_t count, pf::Action observer,
                                                           pf::Value context) {
    // Fixes type 2, the reposts case.
    return requestCFPWithType(2, infoId, maxTime, sinceTime, count, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestPraisesWithInfoId(const std::string& infoId, int64_t maxTime,
                                                           int64_t sinceTime, int32_t count, pf::Action observer,
                                                           pf::Value context) {
    // Fixes type 3, the praises case.
    return requestCFPWithType(3, infoId, maxTime, sinceTime, count, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::praiseInfoWithId(const std::string& infoId, bool flag, pf::Action observer,
                                                   pf::Value context) {
    // An empty id returns a null facade and starts no task, so callers must allow for nullptr.
    if (infoId.empty()) return nullptr;
    Params p;
    p.text("infoId", infoId).boolean("flag", flag);
    // The flag both picks the praise or unpraise endpoint and is sent as "flag", so the server
    // sees the same choice that picked the endpoint.
    return request(flag ? Endpoints::praiseInfoWithId : Endpoints::unpraiseInfoWithId, p.dict, std::move(observer),
                   std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::joinWithInfoId(const std::string& infoId, const std::string& resId,
                                                 const std::string& itemId, pf::Action observer, pf::Value context) {
    // All three ids are required; if any one is empty, the result is nullptr and no request is
    // started.
    if (infoId.empty() || resId.empty() || itemId.empty()) return nullptr;
    Params p;
    p.text("infoId", infoId).text("resId", resId).text("itemId", itemId);
    return request(Endpoints::joinWithInfoId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::reportWithInfoId(const std::string& infoId, int32_t type, const std::string& message,
                                                   pf::Action observer, pf::Value context) {
    // An empty id returns nullptr with no task. Report and feedback send the same parameter shape
    // and differ only in endpoint.
    if (infoId.empty()) return nullptr;
    Params p;
    p.text("infoId", infoId).integer("type", type).textIfSet("message", message);
    return request(Endpoints::reportWithInfoId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::feedbackWithInfoId(const std::string& infoId, int32_t type,
                                                     const std::string& message, pf::Action observer,
                                                     pf::Value context) {
    // Same guard as reportWithInfoId: an empty id yields nullptr.
    if (infoId.empty()) return nullptr;
    Params p;
    p.text("infoId", infoId).integer("type", type).textIfSet("message", message);
    return request(Endpoints::feedbackWithInfoId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::subscribeLiveWithInfoId(const std::string& infoId, const std::string& resourceId,
                                                          pf::Action observer, pf::Value context) {
    Params p;
    // The resource id goes under "resId". Subscribe and unsubscribe send identical parameters and
    // differ only in their endpoint.
    p.text("infoId", infoId).text("resId", resourceId);
    return request(Endpoints::subscribeLiveWithInfoId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::unsubscribeLiveWithInfoId(const std::string& infoId, const std::string& resourceId,
                                                            pf::Action observer, pf::Value context) {
    Params p;
    p.text("infoId", infoId).text("resId", resourceId);
    return request(Endpoints::unsubscribeLiveWithInfoId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestSubscribedLivesWithMaxTime(int64_t maxTime, int64_t sinceTime, int32_t count,
                                                                    pf::Action observer, pf::Value context) {
    // The list kind is fixed at 19 with an empty second argument. sinceTime is passed ahead of
    // maxTime, the reverse of this method's own parameter order.
    return requestList(19, "", sinceTime, maxTime, count, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestGalleryWithInfoId(const std::string& infoId, pf::Action observer,
                                                           pf::Value context) {
    Params p;
    p.text("infoId", infoId);
    return request(Endpoints::requestGalleryWithInfoId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestMentionWithNickname(const std::string& nickname, pf::Action observer,
                                                             pf::Value context) {
    Params p;
    // The nickname is sent under the key "name".
    p.text("name", nickname);
    return request(Endpoints::requestMentionWithNickname, p.dict, std::move(observer), std::move(context));
}

namespace {

// Shared path for the three posts below. The task gets the session, the upload models, the old and
// new text, the info id, an operation code and a flag, then runs on the shared engine, and its
// facade is returned.
pf::Ref<ZVTaskFacade> runSendTask(int32_t operation, const std::string& text, const std::string& oldText,
                                  const std::string& infoId, bool flag,
                                  const std::vector<pf::Ref<UploadDataModel>>& models, pf::Action observer,
                                  pf::Value context, pf::Ref<AuthorSession> session) {
    auto task = pf::make<SendInfoTask>(std::move(observer), std::move(context));
    task->setAuthorSession(std::move(session));
    // The parser is always the one named by postDiscuss, even for comments and forwards, so all
    // three post kinds parse their replies the same way.
    task->setResponseParserName(Endpoints::postDiscuss.parser);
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
                                              pf::Action observer, pf::Value context, pf::Ref<AuthorSession> session) {
    // A discussion has no target: oldText and infoId are empty and the flag is false.
    return runSendTask(SendInfoTask::Discuss, text, "", "", false, dataModels, std::move(observer), std::move(context),
                       std::move(session));
}

pf::Ref<ZVTaskFacade> DataEngine::commentInfoWithInfoId(const std::string& infoId, const std::string& text, bool flag,
                                                        const std::string& oldText,
                                                        const std::vector<pf::Ref<UploadDataModel>>& dataModels,
                                                        pf::Action observer, pf::Value context,
                                                        pf::Ref<AuthorSession> session) {
    // Comment is the only post kind that passes an oldText through to the task.
    return runSendTask(SendInfoTask::Comment, text, oldText, infoId, flag, dataModels, std::move(observer),
                       std::move(context), std::move(session));
}

pf::Ref<ZVTaskFacade> DataEngine::forwardInfoWithInfoId(const std::string& infoId, const std::string& text, bool flag,
                                                        const std::vector<pf::Ref<UploadDataModel>>& dataModels,
                                                        pf::Action observer, pf::Value context,
                                                        pf::Ref<AuthorSession> session) {
    // A forward passes the target infoId and the flag but an empty oldText.
    return runSendTask(SendInfoTask::Forward, text, "", infoId, flag, dataModels, std::move(observer),
                       std::move(context), std::move(session));
}
