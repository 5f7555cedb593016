// The request hub: users, paged lists and messages.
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

// Users, paged lists and messages.

pf::Ref<ZVTaskFacade> DataEngine::requestUserWithUserId(const std::string& userId, pf::Action observer,
                                                        pf::Value context) {
    // Each operation here fills a Params and hands it, with its Endpoints row, the observer and
    // the context, to request. The row, not this code, picks the HTTP method, path and parser. So
    // requestUserWithUserId and requestUserWithNickname reach the same path and differ only in the
    // key they send.
    Params p;
    p.text("userId", userId);
    return request(Endpoints::requestUserWithUserId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestUserWithNickname(const std::string& nickname, pf::Action observer,
                                                          pf::Value context) {
    Params p;
    p.text("nickname", nickname);
    return request(Endpoints::requestUserWithNickname, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::updateUser(const JVUser& user, pf::Action observer, pf::Value context) {
    Params p;
    // Avatar, nickname, signature, province and city go only when textIfSet lets them through.
    // Birthday, gender and shareLocation are added on every call, so those three always reach the
    // server.
    p.textIfSet("avatar", user.avatar())
        .textIfSet("nickname", user.nickname())
        .textIfSet("signature", user.signature());
    // The birthday is multiplied by 1000 and printed with "%.f", which rounds to no decimals, then
    // sent as text. For example, 1234.5678 becomes "1234568". No conversion to an integer type
    // happens here.
    p.text("birthday", pf::format("%.f", user.birthday() * 1000));
    p.integer("gender", user.gender());
    p.textIfSet("province", user.province()).textIfSet("city", user.city());
    p.boolean("shareLocation", user.shareLocation());
    return request(Endpoints::updateUser, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::addFollowWithUid(const std::string& userId, pf::Action observer, pf::Value context) {
    Params p;
    p.text("userId", userId);
    return request(Endpoints::addFollowWithUid, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::deleteFollowWithUid(const std::string& userId, pf::Action observer,
                                                      pf::Value context) {
    Params p;
    p.text("userId", userId);
    return request(Endpoints::deleteFollowWithUid, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::deleteDiscussWithId(const std::string& infoId, pf::Action observer,
                                                      pf::Value context) {
    Params p;
    p.text("infoId", infoId);
    return request(Endpoints::deleteDiscussWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::deleteCommentWithId(const std::string& commentId, const std::string& infoId,
                                                      pf::Action observer, pf::Value context) {
    Params p;
    // Both ids go in the same request; the info id travels beside the comment id.
    p.text("commentId", commentId).text("infoId", infoId);
    return request(Endpoints::deleteCommentWithId, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestTrendsIdsCount(int32_t count, int32_t attachNum, pf::Action observer,
                                                        pf::Value context) {
    Params p;
    // attachNum is sent under the key "num", next to count.
    p.integer("count", count).integer("num", attachNum);
    return request(Endpoints::requestTrendsIdsCount, p.dict, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestTrendsOfIds(const std::vector<std::string>& ids, pf::Action observer,
                                                     pf::Value context) {
    Params p;
    // The ids go as one comma-separated value: {"a", "b", "c"} becomes "a,b,c".
    p.text("ids", joined(ids, ","));
    return request(Endpoints::requestTrendsOfIds, p.dict, std::move(observer), std::move(context));
}

namespace {

// The sender lives in a function-local static, built on first use. Every read and write of it
// takes senderLock, because copying and assigning the same std::function from two threads at once
// would be a data race.
std::mutex senderLock;
DataEngine::PrivateMessageSender& installedSender() {
    static DataEngine::PrivateMessageSender sender;
    return sender;
}

}  // namespace

void DataEngine::setPrivateMessageSender(PrivateMessageSender sender) {
    std::lock_guard lock(senderLock);
    installedSender() = std::move(sender);
}

DataEngine::PrivateMessageSender DataEngine::privateMessageSender() {
    std::lock_guard lock(senderLock);
    // Returns a copy, so the caller can invoke it after the lock is released.
    return installedSender();
}

bool DataEngine::hasPrivateMessageSender() {
    std::lock_guard lock(senderLock);
    return bool(installedSender());
}

pf::Ref<ZVTaskFacade> DataEngine::sendMessageToUid(const std::string& uid, const std::string& localMsgId,
                                                   const std::string& msg, const std::string& image,
                                                   const std::string& audio, int64_t duration, int32_t type,
                                                   pf::Action observer, pf::Value context) {
    // The sender is copied under the lock and called only after the lock is released. The send can
    // therefore install another sender, which takes senderLock again, without deadlocking on the
    // non-recursive mutex. A concurrent setPrivateMessageSender also never waits for a send to
    // finish.
    PrivateMessageSender sender;
    {
        std::lock_guard lock(senderLock);
        sender = installedSender();
    }
    // With no sender installed, nothing is sent and null is returned; the observer is dropped here
    // without being called.
    if (!sender) return nullptr;
    // The message object carries only the content. The recipient uid and localMsgId are passed to
    // the sender separately.
    auto message = pf::make<PrivateMessage>();
    message->setText(msg);
    message->setImageUrl(image);
    message->setAudioUrl(audio);
    message->setDuration(duration);
    message->setType(type);
    return sender(message, localMsgId, uid, std::move(observer), std::move(context));
}

pf::Ref<ZVTaskFacade> DataEngine::requestList(int32_t listType, const std::string& uid, int64_t sinceTime,
                                              int64_t maxTime, int32_t count, pf::Action observer, pf::Value context) {
    // Each list type maps to one endpoint row, which also says whether that list takes maxTime,
    // sinceTime and count.
    struct Row {
        int32_t type;
        const Endpoint* endpoint;
        bool paging;
    };
    static const Row rows[] = {
        {1, &Endpoints::requestList1, true},    {2, &Endpoints::requestList2, false},
        {3, &Endpoints::requestList3, true},    {4, &Endpoints::requestList4, true},
        {5, &Endpoints::requestList5, true},    {6, &Endpoints::requestList6, true},
        {11, &Endpoints::requestList11, false}, {12, &Endpoints::requestList12, true},
        {13, &Endpoints::requestList13, true},  {14, &Endpoints::requestList14, true},
        {15, &Endpoints::requestList15, true},  {16, &Endpoints::requestList16, true},
        {17, &Endpoints::requestList17, true},  {18, &Endpoints::requestList18, true},
        {19, &Endpoints::requestList19, true},  {41, &Endpoints::requestList41, false},
        {42, &Endpoints::requestList42, false}, {43, &Endpoints::requestList43, false},
    };
    const Row* row = nullptr;
    // A linear scan with no break. The types in rows are distinct, so at most one row matches. An
    // unlisted type, such as 7, logs a warning and returns null.
    for (const Row& r : rows)
        if (r.type == listType) row = &r;
    if (!row) {
        ZVLogWarning("what the type really is ???, please go back and check!");
        return nullptr;
    }
    Params p;
    // For the non-paging types 2, 11, 41, 42 and 43, maxTime, sinceTime and count are never passed
    // on, whatever their values.
    if (row->paging) {
        p.integerIfNotNegative("maxTime", maxTime).integerIfNotNegative("sinceTime", sinceTime);
        p.integerIfNotNegative("count", count);
    }
    // userId goes only to types 1 to 6, 11 and 16, and only when uid is not empty.
    if ((listType < 12 || listType == 16) && !uid.empty()) p.text("userId", uid);
    // Types 14 and 15 share one path and are told apart by type 1 or 2. Types 17 and 18 also share
    // a path; 18 adds needUnreadRecords.
    if (listType == 14) p.integer("type", 1);
    if (listType == 15) p.integer("type", 2);
    if (listType == 18) p.text("needUnreadRecords", "true");
    return request(*row->endpoint, p.dict, std::move(observer), std::move(context));
}
