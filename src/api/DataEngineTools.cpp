// The request hub: tools, guessing, lottery and calendar.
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

// Tools, guessing, lottery and calendar.

pf::Ref<ZVTaskFacade> DataEngine::syncToolWithAddIds(const std::vector<std::string>& addIds,
                                                     const std::vector<std::string>& delIds, bool installed,
                                                     pf::Action observer, pf::Value context) {
    // The server expects a comma before every id.
    auto commaLed = [](const std::vector<std::string>& ids) {
        // Unlike joined, a comma comes before each id, not between them. For example, {"a","b"}
        // becomes ",a,b", and a single id "a" becomes ",a".
        std::string out;
        for (const std::string& id : ids) out += "," + id;
        return out;
    };
    Params p;
    // Empty lists are left out rather than sent as empty text.
    if (!addIds.empty()) p.text("addIds", commaLed(addIds));
    if (!delIds.empty()) p.text("delIds", commaLed(delIds));
    // flag=true marks the uninstalled case, and installed also picks the endpoint below. The
    // installed path therefore never sends flag.
    if (!installed) p.text("flag", "true");
    return request(installed ? Endpoints::syncToolWithAddIds : Endpoints::syncUninstalledToolsWithAddIds, p.dict,
                   std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInstalledToolListWithObserver(pf::Action observer, pf::Value context) {
    // Asking for the installed list is a sync with no ids. With installed true, that sends no
    // parameters to the syncToolWithAddIds endpoint.
    return syncToolWithAddIds({}, {}, true, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUninstallToolList(int32_t currentPage, int32_t count, pf::Action observer,
                                                           pf::Value context) {
    Params p;
    // flag is always "true" here, as in the uninstalled branch of syncToolWithAddIds.
    p.text("flag", "true").integer("pageSize", count).integer("currentPage", currentPage);
    return request(Endpoints::requestUninstallToolList, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestToolDetail(const std::string& toolId, pf::Action observer, pf::Value context) {
    Params p;
    // toolId is sent even when empty.
    p.text("toolId", toolId);
    return request(Endpoints::requestToolDetail, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestToolUpdateInfo(const std::string& toolId, pf::Action observer,
                                                        pf::Value context) {
    Params p;
    // Same single "toolId" form as requestToolDetail.
    p.text("toolId", toolId);
    return request(Endpoints::requestToolUpdateInfo, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestNativeToolColumn(int32_t toolCode, const std::string& subjectId,
                                                          const std::string& parentColumnId, pf::Action observer,
                                                          pf::Value context) {
    Params p;
    // A parent column id overrides everything else and is sent as "parentSectionId". Only without
    // one are toolCode and subjectId sent, and subjectId goes even when empty.
    if (!parentColumnId.empty()) p.text("parentSectionId", parentColumnId);
    else p.integer("toolCode", toolCode).text("subjectId", subjectId);
    return request(Endpoints::requestNativeToolColumn, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestNativeToolInfosWithColumnId(const std::string& columnId, int32_t sortType,
                                                                     int32_t page, int32_t pageSize,
                                                                     pf::Action observer, pf::Value context) {
    // An empty column id stops the call. It logs, hands the observer and context to
    // deliverMissingIdFailure, and returns a null facade with no request made.
    if (columnId.empty()) {
        ZVLogError("nil column Id of Native Tool");
        deliverMissingIdFailure(std::move(observer), std::move(context));
        return nullptr;
    }
    Params p;
    // The column id goes under the plain key "id".
    p.integer("currentPage", page).integer("pageSize", pageSize).integer("sortType", sortType).text("id", columnId);
    return request(Endpoints::requestNativeToolInfosWithColumnId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestBetBannersWithType(int32_t type, pf::Action observer, pf::Value context) {
    Params p;
    // type is the only parameter for banners.
    p.integer("type", type);
    return request(Endpoints::requestBetBannersWithType, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestBetGamesWithCurrentPage(int32_t currentPage, int32_t pageSize,
                                                                 const std::string& gameId, pf::Action observer,
                                                                 pf::Value context) {
    Params p;
    // Despite the plural key, gameIds carries the single gameId as given, and only when non-empty.
    p.integer("currentPage", currentPage).integer("pageSize", pageSize).textIfSet("gameIds", gameId);
    return request(Endpoints::requestBetGamesWithCurrentPage, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestBetMatchesWithGameId(const std::string& gameId, int32_t type,
                                                              const std::string& competitionId, bool carryCompetitions,
                                                              int64_t sinceTime, int64_t maxTime, int32_t count,
                                                              pf::Action observer, pf::Value context) {
    Params p;
    // needLeague uses the "true"/"false" form. leagueId is optional, and the negative time and
    // count values are dropped on the next lines.
    p.text("gameId", gameId).integer("type", type).boolean("needLeague", carryCompetitions);
    p.textIfSet("leagueId", competitionId).integerIfNotNegative("count", count);
    p.integerIfNotNegative("maxTime", maxTime).integerIfNotNegative("sinceTime", sinceTime);
    return request(Endpoints::requestBetMatchesWithGameId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::betWithId(const std::string& betId, int64_t points, pf::Action observer,
                                            pf::Value context) {
    Params p;
    // points is int64 and is sent as full decimal text, so values beyond 32 bits keep every digit.
    p.text("betId", betId).integer("points", points);
    return request(Endpoints::betWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUserBetsWithUserId(const std::string& userId, int32_t type, int64_t sinceTime,
                                                            int64_t maxTime, int32_t count, pf::Action observer,
                                                            pf::Value context) {
    Params p;
    // An empty userId leaves the parameter out; only type is always sent.
    p.integer("type", type).textIfSet("userId", userId).integerIfNotNegative("count", count);
    p.integerIfNotNegative("maxTime", maxTime).integerIfNotNegative("sinceTime", sinceTime);
    return request(Endpoints::requestUserBetsWithUserId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestOddsWithBetId(const std::string& betId, pf::Action observer,
                                                       pf::Value context) {
    Params p;
    // betId is sent even when empty.
    p.text("betId", betId);
    return request(Endpoints::requestOddsWithBetId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestBetTopListWithType(int32_t type, int32_t style, bool carryIndex,
                                                            pf::Action observer, pf::Value context) {
    Params p;
    // needIndex goes as 1 or 0, not as the "true"/"false" form that boolean() produces.
    p.integer("type", type).integer("style", style).integer("needIndex", carryIndex ? 1 : 0);
    return request(Endpoints::requestBetTopListWithType, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestFriendTopListWithType(int32_t type, int32_t currentPage, int32_t style,
                                                               bool carryIndex, pf::Action observer,
                                                               pf::Value context) {
    Params p;
    // Same fields as the bet top list plus currentPage.
    p.integer("type", type).integer("currentPage", currentPage).integer("style", style);
    p.integer("needIndex", carryIndex ? 1 : 0);
    return request(Endpoints::requestFriendTopListWithType, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestBetPointsWithUserId(const std::string& userId, pf::Action observer,
                                                             pf::Value context) {
    Params p;
    // An empty userId sends no parameters at all.
    p.textIfSet("userId", userId);
    return request(Endpoints::requestBetPointsWithUserId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestBetDetailWithBetId(const std::string& betId, pf::Action observer,
                                                            pf::Value context) {
    Params p;
    // Same single "betId" form as requestOddsWithBetId.
    p.text("betId", betId);
    return request(Endpoints::requestBetDetailWithBetId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requirePointsWithType(int32_t type, pf::Action observer, pf::Value context) {
    Params p;
    // type is the only parameter.
    p.integer("type", type);
    return request(Endpoints::requirePointsWithType, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestRanksWithObserver(pf::Action observer, pf::Value context) {
    Params p;
    // type is fixed text "0", not taken from the caller.
    p.text("type", "0");
    return request(Endpoints::requestRanksWithObserver, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestK6HomeInfoWithObserver(pf::Action observer, pf::Value context) {
    // No parameters are sent.
    return request(Endpoints::requestK6HomeInfoWithObserver, {}, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestLotteryHomeInfoWithObserver(pf::Action observer, pf::Value context) {
    // No parameters are sent.
    return request(Endpoints::requestLotteryHomeInfoWithObserver, {}, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestLotteryResultWihtObserver(pf::Action observer, pf::Value context) {
    // No parameters are sent.
    return request(Endpoints::requestLotteryResultWihtObserver, {}, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestLotteryRecordWithObserver(pf::Action observer, pf::Value context) {
    // No parameters are sent.
    return request(Endpoints::requestLotteryRecordWithObserver, {}, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::submitLotteryAddressWithId(const std::string& addressId, const pf::Array& addresses,
                                                             pf::Action observer, pf::Value context) {
    // Both an address id and at least one address are required. Otherwise the observer goes to
    // deliverMissingIdFailure and the caller gets a null facade with no request made.
    if (addressId.empty() || addresses.empty()) {
        deliverMissingIdFailure(std::move(observer), std::move(context));
        return nullptr;
    }
    Params p;
    // A form carries text only: the list goes as its JSON text.
    p.text("addressId", addressId).text("addresses", JSON::JSONString(pf::Value(addresses)));
    return request(Endpoints::submitLotteryAddressWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestLotteryAwardInfoWithId(const std::string& lotteryId, pf::Action observer,
                                                                pf::Value context) {
    // An empty lottery id stops the call the same way: the failure is delivered to the observer
    // and a null facade is returned.
    if (lotteryId.empty()) {
        deliverMissingIdFailure(std::move(observer), std::move(context));
        return nullptr;
    }
    Params p;
    p.text("lotteryId", lotteryId);
    return request(Endpoints::requestLotteryAwardInfoWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestActionsWithStartTime(double startTime, double endTime, pf::Action observer,
                                                              pf::Value context) {
    Params p;
    // The "%.f" format prints a double with no decimals, rounding to the nearest whole number. For
    // example, 12.6 becomes "13", and a fractional part never reaches the server.
    p.text("startTime", pf::format("%.f", startTime)).text("endTime", pf::format("%.f", endTime));
    return request(Endpoints::requestActionsWithStartTime, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestActionDetailWithId(const std::string& actionId, pf::Action observer,
                                                            pf::Value context) {
    // An empty actionId logs and returns a null facade. Unlike the checks above, the observer is
    // not handed to deliverMissingIdFailure here.
    if (actionId.empty()) {
        ZVLogError("获取活动详情参数错误");
        return nullptr;
    }
    Params p;
    p.text("actionId", actionId);
    return request(Endpoints::requestActionDetailWithId, p.dict, std::move(observer), std::move(context));
}
