/*
 * Fetches the name tables, keeps each one as archived data in ZVUserDefaults and posts it to
 * observers. Each request kind has a slot in requests_ that holds its running request, so a start
 * call for a busy kind does nothing, and every final answer or drop empties the slot again. A
 * failed fetch posts the stored table instead, so listeners still get the last known table. Follow
 * and subscription notifications patch the stored tables in place without a fetch, and an account
 * change cancels every running request.
 */
#include "compose/input/RequestTipDataManager.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "api/ApiNotifications.h"
#include "api/DataEngine.h"
#include "api/ResponseBuilding.h"
#include "model/HanziAndPinYinModel.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "model/Source.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "pf/runtime/MainThread.h"
#include "pf/runtime/NotificationCenter.h"

namespace {

// A missing table is posted as an empty Value, so observers check the object's type rather than
// its presence.
void post(const char* name, const std::optional<pf::Value>& table, const pf::Dictionary& userInfo = {}) {
    pf::NotificationCenter::defaultCenter().post(name, table.value_or(pf::Value()), userInfo);
}

// A missing or mistyped stored value reads as an empty container, so the patching code below can
// always append to it.
pf::Array arrayOf(const std::optional<pf::Value>& v) { return v && v->asArray() ? *v->asArray() : pf::Array(); }

pf::Dictionary dictionaryOf(const std::optional<pf::Value>& v) {
    return v && v->asDictionary() ? *v->asDictionary() : pf::Dictionary();
}

// Entries that are not HanziAndPinYinModel give an empty name and so never match a name; callers
// check that the name is non-empty before using it.
std::string hanziOf(const pf::Value& entry) {
    auto model = entry.as<HanziAndPinYinModel>();
    return model ? model->originHanzi() : std::string();
}

// The entry keeps the name together with its full pinyin and its initials.
pf::Value nameEntry(const std::string& name) {
    return pf::Value(HanziAndPinYinModel::initWith(name, ResponseBuilding::fullPinyin(name),
                                                   ResponseBuilding::pinyinInitials(name)));
}

// Adds the name at the end of the table unless it stands there; answers whether it changed.
bool addName(pf::Array& table, const std::string& name) {
    for (const auto& e : table)
        if (hanziOf(e) == name) return false;
    table.push_back(nameEntry(name));
    return true;
}

// Removes only the first entry with that name and answers whether one was removed.
bool removeName(pf::Array& table, const std::string& name) {
    for (size_t i = 0; i < table.size(); ++i)
        if (hanziOf(table[i]) == name) {
            table.erase(i);
            return true;
        }
    return false;
}

// A missing section or a non-array value gives an empty array, which the caller fills and sets
// back under the section.
pf::Array rowsOf(const pf::Dictionary& sorted, const std::string& section) {
    const pf::Value table(sorted);
    const pf::Value& rows = table[section];
    return rows.asArray() ? *rows.asArray() : pf::Array();
}

// The failure in a notification's user info: its domain, code and description.
pf::Value errorValue(const pf::Error& error) {
    return pf::Value(pf::Dictionary{
        {"domain", error.domain()}, {"code", error.code()}, {"description", error.localizedDescription()}});
}

}  // namespace

// Created and started on first use; a local static is initialised once, even when it is first
// reached from two threads.
pf::Ref<RequestTipDataManager> RequestTipDataManager::sharedInstance() {
    static pf::Ref<RequestTipDataManager> shared = [] {
        auto m = pf::make<RequestTipDataManager>();
        m->start();
        return m;
    }();
    return shared;
}

RequestTipDataManager::RequestTipDataManager() = default;

void RequestTipDataManager::start() {
    // started_ keeps a second call from adding the observers twice; they stay registered for as
    // long as lifetime_ lives.
    if (started_) return;
    started_ = true;
    auto me = self<RequestTipDataManager>();
    lifetime_.observe(pf::Action(me, &RequestTipDataManager::followersChanged), kNotificationFollowChange);
    lifetime_.observe(pf::Action(me, &RequestTipDataManager::sourceSubscribed), kNotificationSourceSubsStateChange);
    lifetime_.observe(pf::Action(me, &RequestTipDataManager::accountChanged), kNotificationOfAccountDidChange);
}

// ---- Requests -----------------------------------------------------------------------------------------

void RequestTipDataManager::startInputTip() {
    PF_CHECK_MAIN_THREAD();
    auto me = self<RequestTipDataManager>();
    // A kind whose slot is set is already running and is not asked again. The friends request here
    // and the one in startRequestForUser call the same method with different second arguments and
    // report to different callbacks.
    if (!requests_[UserTip])
        requests_[UserTip] = dataEngine().requestUserFriendsNameForObserver(
            pf::Action(me, &RequestTipDataManager::onRequestUserTipResult), 1, {});
    if (!requests_[SourceTip])
        requests_[SourceTip] = dataEngine().requestUserSourcesNameForObserver(
            pf::Action(me, &RequestTipDataManager::onRequestSourceTipResult), 1, {});
    if (!requests_[TopicTip])
        requests_[TopicTip] = dataEngine().requestUserTopicNameForObserver(
            pf::Action(me, &RequestTipDataManager::onRequestTopicTipResult), {});
}

void RequestTipDataManager::startRequestForSuject() {
    if (!requests_[SubjectTip])
        requests_[SubjectTip] = dataEngine().requestUserSubjectsForObserver(
            pf::Action(self<RequestTipDataManager>(), &RequestTipDataManager::onRequestSubjectTipResult), {});
}

void RequestTipDataManager::startRequestForUser() {
    if (!requests_[User])
        requests_[User] = dataEngine().requestUserFriendsNameForObserver(
            pf::Action(self<RequestTipDataManager>(), &RequestTipDataManager::onRequestUserResult), 2, {});
}

void RequestTipDataManager::startRequestForSource() {
    if (!requests_[Source])
        requests_[Source] = dataEngine().requestUserSourcesNameForObserver(
            pf::Action(self<RequestTipDataManager>(), &RequestTipDataManager::onResultSourceResult), 2, {});
}

void RequestTipDataManager::drop(Kind kind) {
    // Cancels, then clears the slot, so isRunning turns false and the next start for this kind
    // sends a new request.
    if (requests_[kind]) requests_[kind]->cancel();
    requests_[kind] = nullptr;
}

void RequestTipDataManager::stopInputTip() {
    drop(SourceTip);
    drop(TopicTip);
    drop(UserTip);
}
void RequestTipDataManager::stopRequestForSuject() { drop(SubjectTip); }
void RequestTipDataManager::stopRequestForUser() { drop(User); }
void RequestTipDataManager::stopRequestForSource() { drop(Source); }

bool RequestTipDataManager::isRunning(int kind) const {
    // The index follows Kind's order; any value outside 0..5 answers false.
    return kind >= 0 && kind < KindCount && requests_[kind] != nullptr;
}

// ---- Store --------------------------------------------------------------------------------------------

std::optional<pf::Value> RequestTipDataManager::stored(const char* key) {
    // A missing key gives nullopt; otherwise the unarchived value is returned whatever its type,
    // and each caller checks it.
    auto data = ZVUserDefaults::sharedInstance().dataForKey(key);
    if (!data) return std::nullopt;
    return pf::KeyedUnarchiver::unarchiveObject(*data);
}

void RequestTipDataManager::store(const char* key, const pf::Value& value) {
    ZVUserDefaults::sharedInstance().setData(pf::KeyedArchiver::archivedData(value), key);
}

std::optional<pf::Array> RequestTipDataManager::getPinYinTable(int kind) {
    // Example: kind 3, -1 or 9 all read the subject table. A stored value that is not an array
    // gives nullopt, just as a missing one does.
    const char* key = kind == 0   ? kKeyOfAllInfoTopicPY
                      : kind == 1 ? kKeyOfAllFriendsPY
                      : kind == 2 ? kKeyOfAllInfoSourcesPY
                                  : kKeyOfAllInfoSubjectPY;
    auto v = stored(key);
    if (!v || !v->asArray()) return std::nullopt;
    return *v->asArray();
}

std::optional<pf::Dictionary> RequestTipDataManager::getSubjectNameToUrlDic() {
    return ZVUserDefaults::sharedInstance().dictionaryForKey(kKeyOfSubjectNameToUrl);
}

std::optional<pf::Dictionary> RequestTipDataManager::getSortListOfUser() {
    auto v = stored(kKeyOfAllFriendsSortDic);
    if (!v || !v->asDictionary()) return std::nullopt;
    return *v->asDictionary();
}

std::optional<pf::Dictionary> RequestTipDataManager::getSortListOfSource() {
    auto v = stored(kKeyOfAllInfoSourceSortDic);
    if (!v || !v->asDictionary()) return std::nullopt;
    return *v->asDictionary();
}

std::vector<pf::Ref<JVUser>> RequestTipDataManager::getLatestContactFriend() {
    std::vector<pf::Ref<JVUser>> users;
    // Stored entries that are not JVUser are skipped.
    for (const auto& v : arrayOf(stored(kKeyOfLatestContactUser)))
        if (auto user = v.as<JVUser>()) users.push_back(user);
    return users;
}

void RequestTipDataManager::addContactFriend(const pf::Ref<JVUser>& user) {
    if (!user) return;
    auto users = getLatestContactFriend();
    // Moves the user to the front: an earlier entry with the same userId is removed first, so no
    // user appears twice. With 20 stored and a new user, the list grows to 21 and the last, oldest
    // entry is cut; re-adding a stored user only reorders the list.
    for (auto it = users.begin(); it != users.end(); ++it)
        if ((*it)->userId() == user->userId()) {
            users.erase(it);
            break;
        }
    users.insert(users.begin(), user);
    if (users.size() > kMaxContacts) users.resize(kMaxContacts);
    pf::Array list;
    for (const auto& u : users) list.push_back(pf::Value(u));
    store(kKeyOfLatestContactUser, pf::Value(list));
}

// ---- Results ------------------------------------------------------------------------------------------

bool RequestTipDataManager::nameTableResult(Kind kind, const pf::Ref<ZVTaskResult>& result, const char* key,
                                            const char* notification, const char* failureLog) {
    // Progress reports leave the slot set. Only a final answer frees it, and it does so before the
    // data is checked, so even a malformed answer lets the next start ask again.
    if (!result || result->isProgress()) return false;
    drop(kind);
    if (result->isSuccess()) {
        // A success whose data is not a dictionary stores and posts nothing and answers false.
        if (!result->data().asDictionary()) return false;
        // The table is the "list" member; it is stored and posted as it comes and replaces the
        // stored table.
        const pf::Value list = result->data()["list"];
        store(key, list);
        post(notification, list);
        return true;
    }
    ZVLogInfo("%s", failureLog);
    // On failure the last stored table, or an empty Value when there is none, is posted under the
    // same name, so the picker still fills from storage.
    post(notification, stored(key));
    return false;
}

void RequestTipDataManager::onRequestUserTipResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    nameTableResult(UserTip, result, kKeyOfAllFriendsPY, kNotificationOfFriendsPYResult, "请求好友列表失败");
}

void RequestTipDataManager::onRequestSourceTipResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    nameTableResult(SourceTip, result, kKeyOfAllInfoSourcesPY, kNotificationOfSourcesPYResult,
                    "请求订阅资讯源列表失败");
}

void RequestTipDataManager::onRequestTopicTipResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    nameTableResult(TopicTip, result, kKeyOfAllInfoTopicPY, kNotificationOfTopicPYResult, "请求联想的热门话题列表失败");
}

void RequestTipDataManager::onRequestSubjectTipResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (nameTableResult(SubjectTip, result, kKeyOfAllInfoSubjectPY, kNotificationOfSubjectPYResult,
                        "请求联想主题列表失败")) {
        // The icon dictionary is kept only after the subject table itself was stored, and only
        // when the answer holds one.
        if (auto icons = result->data()[kKeyOfSubjectNameToUrl].asDictionary())
            ZVUserDefaults::sharedInstance().setDictionary(*icons, kKeyOfSubjectNameToUrl);
    }
}

void RequestTipDataManager::onRequestUserResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    drop(User);
    if (result->isSuccess()) {
        if (!result->data().asDictionary()) return;
        // Here the table is the whole data dictionary of sections, not a "list" member.
        store(kKeyOfAllFriendsSortDic, result->data());
        post(kNotificationOfUsersDicResult, result->data());
        return;
    }
    ZVLogInfo("请求用户实体列表失败");
    pf::Dictionary info;
    // The user info carries the error only when the result has one; the object is again the stored
    // table.
    if (result->error()) info.set("error", errorValue(*result->error()));
    post(kNotificationOfUsersDicResult, stored(kKeyOfAllFriendsSortDic), info);
}

void RequestTipDataManager::onResultSourceResult(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (!result || result->isProgress()) return;
    drop(Source);
    if (result->isSuccess()) {
        // The data is stored and posted whatever its type.
        store(kKeyOfAllInfoSourceSortDic, result->data());
        post(kNotificationOfSourcesDicResult, result->data());
        return;
    }
    ZVLogInfo("请求资讯源实体列表失败");
    pf::Dictionary info;
    if (result->error()) info.set("error", errorValue(*result->error()));
    post(kNotificationOfSourcesDicResult, stored(kKeyOfAllInfoSourceSortDic), info);
}

// ---- Notifications ------------------------------------------------------------------------------------

void RequestTipDataManager::followersChanged(const pf::Notification& notification) {
    // A status of 1 follows, and anything else unfollows. Two tables change: the pinyin name list,
    // matched by nickname, and the sectioned table, matched by userId within the section of the
    // nickname's letter. Each table is written back only when it changed.
    const pf::Value info(notification.userInfo());
    auto user = info[kKeyOfFollowUser].as<JVUser>();
    if (!user || user->nickname().empty()) return;
    const std::string name = user->nickname();
    const std::string section = ResponseBuilding::sectionLetter(name);
    pf::Dictionary sorted = dictionaryOf(stored(kKeyOfAllFriendsSortDic));
    pf::Array names = arrayOf(stored(kKeyOfAllFriendsPY));
    pf::Array rows = rowsOf(sorted, section);
    auto sameUser = [&](const pf::Value& v) {
        auto u = v.as<JVUser>();
        return u && u->userId() == user->userId();
    };
    if (info["status"].intValue() == 1) {
        if (addName(names, name)) store(kKeyOfAllFriendsPY, pf::Value(names));
        // The user is already in its section: the name list may have changed, but the sectioned
        // table is left as it is.
        for (const auto& r : rows)
            if (sameUser(r)) return;
        rows.push_back(pf::Value(user));
        sorted.set(section, pf::Value(rows));
        store(kKeyOfAllFriendsSortDic, pf::Value(sorted));
        return;
    }
    if (removeName(names, name)) store(kKeyOfAllFriendsPY, pf::Value(names));
    if (rows.empty()) return;
    for (size_t i = 0; i < rows.size(); ++i)
        if (sameUser(rows[i])) {
            rows.erase(i);
            // Removing the last row of a section removes the section, so the picker shows no empty
            // header.
            if (rows.empty()) sorted.remove(section);
            else sorted.set(section, pf::Value(rows));
            store(kKeyOfAllFriendsSortDic, pf::Value(sorted));
            return;
        }
}

void RequestTipDataManager::sourceSubscribed(const pf::Notification& notification) {
    const pf::Value info(notification.userInfo());
    auto source = info[kKeyOfSource].as<::Source>();
    if (!source || source->sourceName().empty()) return;
    const std::string name = source->sourceName();
    const std::string section = ResponseBuilding::sectionLetter(name);
    const bool subscribed = info["status"].intValue() == 1;
    pf::Array names = arrayOf(stored(kKeyOfAllInfoSourcesPY));
    if (subscribed ? addName(names, name) : removeName(names, name)) store(kKeyOfAllInfoSourcesPY, pf::Value(names));
    // Works like followersChanged, with a third table: when the source has a subject name, it is
    // added to or removed from the subject name list.
    if (!source->subjectName().empty()) {
        pf::Array subjects = arrayOf(stored(kKeyOfAllInfoSubjectPY));
        if (subscribed ? addName(subjects, source->subjectName()) : removeName(subjects, source->subjectName()))
            store(kKeyOfAllInfoSubjectPY, pf::Value(subjects));
    }
    pf::Dictionary sorted = dictionaryOf(stored(kKeyOfAllInfoSourceSortDic));
    pf::Array rows = rowsOf(sorted, section);
    auto sameSource = [&](const pf::Value& v) {
        auto s = v.as<::Source>();
        return s && s->sourceId() == source->sourceId();
    };
    if (subscribed) {
        for (const auto& r : rows)
            if (sameSource(r)) return;
        rows.push_back(pf::Value(source));
        sorted.set(section, pf::Value(rows));
        store(kKeyOfAllInfoSourceSortDic, pf::Value(sorted));
        return;
    }
    if (rows.empty()) return;
    for (size_t i = 0; i < rows.size(); ++i)
        if (sameSource(rows[i])) {
            rows.erase(i);
            if (rows.empty()) sorted.remove(section);
            else sorted.set(section, pf::Value(rows));
            store(kKeyOfAllInfoSourceSortDic, pf::Value(sorted));
            return;
        }
}

// Only the requests are cancelled; the stored tables are not touched here.
void RequestTipDataManager::accountChanged(const pf::Notification&) {
    // An answer that arrives after the switch belongs to the account that left; the next start
    // fetches the new account's tables.
    for (int k = 0; k < KindCount; ++k) drop(Kind(k));
}
