// The name tables behind the write screen's pickers: the signed-in user's friends, subscribed
// sources, hot topics and game subjects. Fetched from the server, kept in the per-user settings
// store (so they survive restarts and follow account changes), kept current on follows and
// subscriptions, announced by a notification per fetch; also the recent private-message contacts.
//
//   RequestTipDataManager::sharedInstance()->startInputTip();      // the write screen, once
//   auto friends = RequestTipDataManager::sharedInstance()->getSortListOfUser();
//
// Observes "Notification_FollowChange", "Notification_SourceSubsStateChange" and the account
// change (requests running then are stopped: their answers belong to the account that left).
// Posts "NotificationOf{Friends,Sources,Topic,Subject}PYResult", "NotificationOfUsersDicResult",
// "NotificationOfSourcesDicResult" (object: the table). Main thread.
#pragma once

#include <optional>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Notification.h"
#include "ui/ScreenServices.h"

class JVUser;

inline constexpr char kNotificationOfFriendsPYResult[] = "NotificationOfFriendsPYResult";
inline constexpr char kNotificationOfSourcesPYResult[] = "NotificationOfSourcesPYResult";
inline constexpr char kNotificationOfTopicPYResult[] = "NotificationOfTopicPYResult";
inline constexpr char kNotificationOfSubjectPYResult[] = "NotificationOfSubjectPYResult";
inline constexpr char kNotificationOfUsersDicResult[] = "NotificationOfUsersDicResult";
inline constexpr char kNotificationOfSourcesDicResult[] = "NotificationOfSourcesDicResult";

class RequestTipDataManager : public pf::Object, protected ScreenServices {
public:
    static constexpr const char* kKeyOfAllFriendsPY = "kKeyOfAllFriendsPY";
    static constexpr const char* kKeyOfAllInfoSourcesPY = "kKeyOfAllInfoSourcesPY";
    static constexpr const char* kKeyOfAllInfoTopicPY = "kKeyOfAllInfoTopicPY";
    static constexpr const char* kKeyOfAllInfoSubjectPY = "kKeyOfAllInfoSubjectPY";
    static constexpr const char* kKeyOfSubjectNameToUrl = "kKeyOfSubjectNameToUrl";
    static constexpr const char* kKeyOfAllFriendsSortDic = "kKeyOfAllFriendsSortDic";
    static constexpr const char* kKeyOfAllInfoSourceSortDic = "kKeyOfAllInfoSourceSortDic";
    static constexpr const char* kKeyOfLatestContactUser = "kKeyOfLatestContactUser";
    static constexpr size_t kMaxContacts = 20;

    static pf::Ref<RequestTipDataManager> sharedInstance();
    RequestTipDataManager();  // tests make their own; call start() to observe

    // Observes the follow, subscription and account notifications (sharedInstance does it).
    void start();

    void startInputTip();
    void startRequestForSuject();
    void startRequestForUser();
    void startRequestForSource();
    void stopInputTip();
    void stopRequestForSuject();
    void stopRequestForUser();
    void stopRequestForSource();

    // Kind 0 topics, 1 friends, 2 sources, any other subjects; nullopt when none was stored.
    std::optional<pf::Array> getPinYinTable(int kind);
    std::optional<pf::Dictionary> getSubjectNameToUrlDic();
    std::optional<pf::Dictionary> getSortListOfUser();
    std::optional<pf::Dictionary> getSortListOfSource();
    std::vector<pf::Ref<JVUser>> getLatestContactFriend();
    void addContactFriend(const pf::Ref<JVUser>& user);

    // ---- Results ----------------------------------------------------------------------------
    void onRequestUserTipResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestSourceTipResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestTopicTipResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestSubjectTipResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestUserResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onResultSourceResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Notifications ----------------------------------------------------------------------
    void followersChanged(const pf::Notification& notification);
    void sourceSubscribed(const pf::Notification& notification);
    void accountChanged(const pf::Notification& notification);

    bool isRunning(int kind) const;  // 0 friends, 1 sources, 2 topics, 3 subjects, 4 users, 5 sources sectioned

private:
    enum Kind { UserTip, SourceTip, TopicTip, SubjectTip, User, Source, KindCount };
    void drop(Kind kind);
    std::optional<pf::Value> stored(const char* key);
    void store(const char* key, const pf::Value& value);
    bool nameTableResult(Kind kind, const pf::Ref<ZVTaskResult>& result, const char* key, const char* notification,
                         const char* failureLog);

    pf::Ref<ZVTaskFacade> requests_[KindCount];
    bool started_ = false;
    pf::Lifetime lifetime_;
};
