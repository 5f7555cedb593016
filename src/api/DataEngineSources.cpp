// The request hub: sources, subjects, discovery and input tips.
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

// Sources, subjects, discovery and input tips.

pf::Ref<ZVTaskFacade> DataEngine::requestSubjectWithId(const std::string& subjectId, const std::string& name,
                                                       pf::Action observer, pf::Value context) {
    // A subject id takes priority: the name is sent only when subjectId is empty. When both are
    // empty, the request goes out with no parameters at all.
    Params p;
    if (!subjectId.empty()) p.text("subjectId", subjectId);
    else p.textIfSet("subjectName", name);
    return request(Endpoints::requestSubjectWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestSourceWithId(const std::string& sourceId, pf::Action observer,
                                                      pf::Value context) {
    Params p;
    // sourceId is sent even when empty; nothing here checks it.
    p.text("sourceId", sourceId);
    return request(Endpoints::requestSourceWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::subscribeSourceWithId(const std::string& sourceId, pf::Action observer,
                                                        pf::Value context) {
    Params p;
    // Same single-parameter form as requestSourceWithId; only the endpoint differs.
    p.text("sourceId", sourceId);
    return request(Endpoints::subscribeSourceWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::subscribeSubjectWithId(const std::string& subjectId, pf::Action observer,
                                                         pf::Value context) {
    Params p;
    // Subscribing to a subject sends its id as "subjectId", sent even when empty.
    p.text("subjectId", subjectId);
    return request(Endpoints::subscribeSubjectWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::unsubscribeSourceWithId(const std::string& sourceId, pf::Action observer,
                                                          pf::Value context) {
    Params p;
    // Unsubscribing takes the same "sourceId" parameter as subscribing; the endpoint alone tells
    // the two apart.
    p.text("sourceId", sourceId);
    return request(Endpoints::unsubscribeSourceWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoListOfSource(const std::string& sourceId, int64_t maxTime,
                                                          int64_t sinceTime, int32_t count, pf::Action observer,
                                                          pf::Value context) {
    Params p;
    // Negative values mean "not set". For example, maxTime -1 leaves maxTime out entirely, while 0
    // is sent as "0". The same rule covers sinceTime and count on the next line.
    p.text("sourceId", sourceId).integerIfNotNegative("maxTime", maxTime);
    p.integerIfNotNegative("sinceTime", sinceTime).integerIfNotNegative("count", count);
    return request(Endpoints::requestInfoListOfSource, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestTopInfoListOfSource(const std::string& sourceId, pf::Action observer,
                                                             pf::Value context) {
    Params p;
    // type is fixed at 1 for the top list; callers cannot choose it.
    p.text("sourceId", sourceId).integer("type", 1);
    return request(Endpoints::requestTopInfoListOfSource, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestDiscussListOfSubject(const std::string& subjectId, int32_t currentPage,
                                                              int32_t pageSize, pf::Action observer,
                                                              pf::Value context) {
    Params p;
    // Page and page size are always sent, with no range check, so 0 or a negative number reaches
    // the server as written.
    p.text("subjectId", subjectId).integer("currentPage", currentPage).integer("pageSize", pageSize);
    return request(Endpoints::requestDiscussListOfSubject, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::searchSubjectsAndSourcesWithText(const std::string& text, pf::Action observer,
                                                                   pf::Value context) {
    Params p;
    // The search text is sent under the key "keyword", not "queryStr" as the other searches below
    // use.
    p.text("keyword", text);
    return request(Endpoints::searchSubjectsAndSourcesWithText, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestSubjectList(const std::string& lastId, int32_t listType, int32_t count,
                                                     pf::Action observer, pf::Value context) {
    // listType 18 is refused. An error is logged, no request is made, the observer is not passed
    // anywhere, and the caller gets a null facade.
    if (listType == 18) {
        ZVLogError("请求subject list 类型错误");
        return nullptr;
    }
    Params p;
    // Only listType 45 and 46 map to a server type, as 1 and 2. Any other accepted listType sends
    // no type parameter.
    if (listType == 45) p.integer("type", 1);
    else if (listType == 46) p.integer("type", 2);
    // count is left out when negative and lastId when empty, so the first page is requested with
    // neither.
    p.integerIfNotNegative("count", count).textIfSet("lastId", lastId);
    return request(Endpoints::requestSubjectList, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::searchInfosWithString(const std::string& query, int32_t currentPage, int32_t pageSize,
                                                        bool infosOnly, pf::Action observer, pf::Value context) {
    Params p;
    p.text("queryStr", query).integer("currentPage", currentPage).integer("pageSize", pageSize);
    // When infosOnly is false, filterDiscuss is simply absent rather than sent as "false".
    if (infosOnly) p.text("filterDiscuss", "true");
    return request(Endpoints::searchInfosWithString, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::searchUsersWithString(const std::string& query, int32_t currentPage, int32_t pageSize,
                                                        pf::Action observer, pf::Value context) {
    Params p;
    // Same paging form as searchInfosWithString, without the filterDiscuss option.
    p.text("queryStr", query).integer("currentPage", currentPage).integer("pageSize", pageSize);
    return request(Endpoints::searchUsersWithString, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::searchSourcesWithString(const std::string& query, int32_t currentPage,
                                                          int32_t pageSize, pf::Action observer, pf::Value context) {
    Params p;
    // Same paging form again; only the endpoint differs.
    p.text("queryStr", query).integer("currentPage", currentPage).integer("pageSize", pageSize);
    return request(Endpoints::searchSourcesWithString, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInputTips(const std::string& text, int32_t type, pf::Action observer,
                                                   pf::Value context) {
    Params p;
    // type is always sent, and text is sent even when empty.
    p.text("text", text).integer("type", type);
    return request(Endpoints::requestInputTips, p.dict, std::move(observer), std::move(context));
}

// The two leading string parameters are unnamed and ignored; only count is sent, and only when it
// is not negative.
pf::Ref<ZVTaskFacade> DataEngine::requestHotTopicsWithMaxId(const std::string&, const std::string&, int32_t count,
                                                            pf::Action observer, pf::Value context) {
    Params p;
    p.integerIfNotNegative("count", count);
    return request(Endpoints::requestHotTopicsWithMaxId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestInfoListWithTopicId(const std::string& topicId, const std::string& topicName,
                                                             int32_t currentPage, int32_t pageSize, pf::Action observer,
                                                             pf::Value context) {
    Params p;
    // Paging is always added first, so it goes out even when no topic is given.
    p.integer("currentPage", currentPage).integer("pageSize", pageSize);
    // topicId wins over topicName, which is sent under the lowercase key "topicname". With neither
    // one, an error is logged but the request still goes out with paging only.
    if (!topicId.empty()) p.text("topicId", topicId);
    else if (!topicName.empty()) p.text("topicname", topicName);
    else ZVLogError("请求话题，没带参数！！！");
    return request(Endpoints::requestInfoListWithTopicId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestHotDiscussesWithCurrentPage(int32_t currentPage, int32_t pageSize,
                                                                     pf::Action observer, pf::Value context) {
    Params p;
    // Only paging is sent for hot discussions.
    p.integer("currentPage", currentPage).integer("pageSize", pageSize);
    return request(Endpoints::requestHotDiscussesWithCurrentPage, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::guessInfoListWithCurrentPage(int32_t currentPage, int32_t pageSize,
                                                               pf::Action observer, pf::Value context) {
    Params p;
    // Only paging is sent for guessed infos.
    p.integer("currentPage", currentPage).integer("pageSize", pageSize);
    return request(Endpoints::guessInfoListWithCurrentPage, p.dict, std::move(observer), std::move(context));
}

namespace {

// The filters of the user suggestions: each left out when it does not filter.
void addUserFilters(Params& p, int32_t gender, const std::string& province, const std::string& city, int32_t verified,
                    const pf::Array& game) {
    // A gender of 0 means no filter, and any other value is sent as given.
    if (gender != 0) p.integer("sex", gender);
    p.textIfSet("province", province).textIfSet("city", city);
    // verified is three-way. 0 leaves the filter out, 1 sends isVerified=1, and any other non-zero
    // value sends isVerified=0. For example, verified 2 becomes "0".
    if (verified != 0) p.integer("isVerified", verified == 1 ? 1 : 0);
    // The game list travels as JSON text, and only when it has entries.
    if (!game.empty()) p.text("game", JSON::JSONString(pf::Value(game)));
}

}  // namespace

pf::Ref<ZVTaskFacade> DataEngine::guessUserListWithCurrentPage(int32_t currentPage, int32_t pageSize, int32_t gender,
                                                               const std::string& province, const std::string& city,
                                                               int32_t verified, const pf::Array& game,
                                                               pf::Action observer, pf::Value context) {
    Params p;
    p.integer("currentPage", currentPage).integer("pageSize", pageSize);
    // The filters are appended after paging, and each is dropped when it does not filter, per
    // addUserFilters.
    addUserFilters(p, gender, province, city, verified, game);
    return request(Endpoints::guessUserListWithCurrentPage, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestHotUsersWithCurrentPage(int32_t currentPage, int32_t pageSize, int32_t brief,
                                                                 int32_t gender, const std::string& province,
                                                                 const std::string& city, int32_t verified,
                                                                 const pf::Array& game, pf::Action observer,
                                                                 pf::Value context) {
    Params p;
    // brief is always sent, even when 0, unlike the optional filters that follow.
    p.integer("currentPage", currentPage).integer("pageSize", pageSize).integer("brief", brief);
    addUserFilters(p, gender, province, city, verified, game);
    return request(Endpoints::requestHotUsersWithCurrentPage, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestRecommendedUsersWithCurrentPage(int32_t currentPage, int32_t pageSize,
                                                                         pf::Action observer, pf::Value context) {
    Params p;
    // Recommended users take paging only and no filters.
    p.integer("currentPage", currentPage).integer("pageSize", pageSize);
    return request(Endpoints::requestRecommendedUsersWithCurrentPage, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestVIPUsersWithMaxTime(int64_t maxTime, int64_t sinceTime, int32_t count,
                                                             pf::Action observer, pf::Value context) {
    Params p;
    // All three values are optional, and each one that is negative is left out. With all three
    // negative, the request carries no parameters.
    p.integerIfNotNegative("count", count).integerIfNotNegative("maxTime", maxTime);
    p.integerIfNotNegative("sinceTime", sinceTime);
    return request(Endpoints::requestVIPUsersWithMaxTime, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::checkUsersWithType(int32_t type, const std::vector<std::string>& usernames,
                                                     pf::Action observer, pf::Value context) {
    // The names are wrapped as a JSON array and sent as its text. For example, {"a","b"} becomes
    // ["a","b"], and an empty vector sends [].
    pf::Array names;
    for (const std::string& name : usernames) names.push_back(pf::Value(name));
    Params p;
    p.integer("type", type).text("usernamelist", JSON::JSONString(pf::Value(std::move(names))));
    return request(Endpoints::checkUsersWithType, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUserFriendsNameForObserver(pf::Action observer, int32_t type,
                                                                    pf::Value context) {
    Params p;
    p.integer("type", type);
    // type 1 selects a separate endpoint, yet type is still sent as a parameter on either path.
    return request(
        type == 1 ? Endpoints::requestUserFriendNamesAsStrings : Endpoints::requestUserFriendsNameForObserver, p.dict,
        std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUserSourcesNameForObserver(pf::Action observer, int32_t type,
                                                                    pf::Value context) {
    Params p;
    p.integer("type", type);
    // Same split as the friends variant: type 1 picks the endpoint ending in AsStrings.
    return request(
        type == 1 ? Endpoints::requestUserSourceNamesAsStrings : Endpoints::requestUserSourcesNameForObserver, p.dict,
        std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUserSubjectsForObserver(pf::Action observer, pf::Value context) {
    // No parameters are sent.
    return request(Endpoints::requestUserSubjectsForObserver, {}, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUserTopicNameForObserver(pf::Action observer, pf::Value context) {
    // No parameters are sent.
    return request(Endpoints::requestUserTopicNameForObserver, {}, std::move(observer), std::move(context));
}
