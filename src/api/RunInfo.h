// The session state of the process: the signed-in user and the accounts used on this device,
// the device key pair the server issued, the picture and text preferences, the unread counters
// of the last poll and a few screen flags. Created at start-up, before the request hub; lives
// until the process ends.
//
// Everything is changed on the main thread (the setters check it). The current user and the key pair are also read
// by the request task and the login task on other threads, so those two are guarded by a lock
// and handed out as copies (the user as a Ref that is replaced, never changed in its login
// fields once published).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/runtime/MainThread.h"
#include "model/JVResponseObject.h"
#include "model/JVUser.h"

namespace pf {
class Bundle;
class Notification;
}  // namespace pf

class RunInfo : public pf::Object {
public:
    static constexpr const char* kKeyOfImageQuality = "kKeyOfImageQuality";
    static constexpr const char* kKeyOfIsHighQulityOnWifi = "kKeyOfIsHighQulityOnWifi";
    static constexpr const char* kKeyOfTextOnlyMode = "kKeyOfTextOnlyMode";
    static constexpr const char* kKeyOfEncryptedKey = "EncrpytedKey";
    static constexpr const char* kKeyOfInitId = "InitId";
    static constexpr const char* kKeyOfEverBet = "kKeyOfEverBet";
    static constexpr const char* kKeyOfEverEnterLotteryTool = "kKeyOfEverEnterLotteryTool";
    static constexpr const char* kKeyOfAppVersion = "kKeyOfAppVersion";
    static constexpr const char* kKeyOfCurrentUser = "kKeyOfCurrentUser";
    static constexpr const char* kKeyOfUserList = "kKeyOfUserList";
    static constexpr const char* kKeyOfGuestUser = "kKeyOfGuestUser";
    static constexpr const char* kKeyOfNoRemindBetShareTime = "kKeyOfNoRemindBetShareTime";
    static constexpr const char* kKeyOfEnterBetCenterWeek = "kKeyOfEnterBetCenterWeek";

    struct KeyPair {
        std::string deviceInitId;
        std::string encryptedKey;
        bool usable() const { return !deviceInitId.empty() && !encryptedKey.empty(); }
    };

    // The unread counters of the last poll, held as one value, so that whoever keeps or compares
    // them (a test's scope of the session) cannot miss one added later.
    struct UnreadCounts {
        int32_t notice = 0;          // "adviceCount"
        int32_t dynamic = 0;         // "dynamicCount"
        int32_t comment = 0;         // "commentCount"
        int32_t praise = 0;          // "praiseCount"
        int32_t mentionComment = 0;  // "atmeCommentCount"
        int32_t mentionDiscuss = 0;  // "atmeDiscussCount"
        int32_t message = 0;         // "letterCount"
        int32_t fans = 0;            // "newFansCount"
        int32_t users = 0;           // "newInviteCount"
        int32_t totalFans = 0;       // "totalFans"
        int32_t totalFollow = 0;     // "followeeCount"
        bool operator==(const UnreadCounts&) const = default;
    };

    static RunInfo& sharedInstance();
    // Whether sharedInstance() was made: for a check that must not make it.
    static bool hasSharedInstance();
    RunInfo();  // reads the stored state; use sharedInstance()

    void networkStatusDidChange(pf::Ref<pf::Notification> notification);

    pf::Ref<JVUser> user() const;
    // Makes `user` current and opens its per-user store; stores and posts nothing.
    void setUser(pf::Ref<JVUser> user);
    // Replaces the current user by a fresher copy of the same account (keeps its login fields).
    void updateCurrentUser(const pf::Ref<JVUser>& user);

    JVList<JVUser> users() const { return users_; }
    void setUsers(JVList<JVUser> users) {
        PF_CHECK_MAIN_THREAD();
        users_ = std::move(users);
    }

    bool everBet();
    bool needsShowBetShare();
    void setNoRemindBetShare();
    // The first visit of the betting centre in this calendar week? The week is kept in the per-user
    // store by the date of its Sunday, so the same week number of another year is another week.
    bool firstEnterBetCenterInWeek();
    bool everEnterLotteryTool();

    bool isGuestUser() const;
    bool isLogined() const { return user() != nullptr; }
    bool needsShowGuides() const;
    // The guides rule for a bundle's Info values and the version stored when guides last closed.
    static bool needsShowGuides(const pf::Bundle& bundle, const std::string& storedVersion);
    bool inCellularNetwork() const;

    int32_t imageQuality() const { return imageQuality_; }
    void setImageQuality(int32_t quality);
    bool inTextOnlyMode() const { return inTextOnlyMode_; }
    void setInTextOnlyMode(bool on);
    bool isHighQualityOnWifi() const { return isHighQualityOnWifi_; }
    void setIsHighQualityOnWifi(bool on);

    std::string encryptedKey() const;
    void setEncryptedKey(const std::string& key);  // "" is none: the stored key is removed
    std::string deviceInitId() const;
    void setDeviceInitId(const std::string& initId);
    // Both halves of the pair, read together.
    KeyPair keyPair() const;

    // The stored account records, enciphered under this installation's user-records key (17
    // characters, drawn once and kept in the keychain).
    static constexpr size_t kUserRecordsKeyLength = 17;
    static std::string userRecordsKey();
    static void storeUserRecord(const pf::Value& value, const std::string& key);
    static pf::Value storedUserRecord(const std::string& key);
    void storeCurrentUser();
    void storeUserList();

    pf::Dictionary& msgSendTaskDict() { return msgSendTaskDict_; }

#define RUNINFO_FIELD(Type, name, setter, init) \
public:                                         \
    Type name() const { return name##_; }       \
    void setter(Type v) {                       \
        PF_CHECK_MAIN_THREAD();                 \
        name##_ = v;                            \
    }                                           \
                                                \
private:                                        \
    Type name##_ = init;

    RUNINFO_FIELD(bool, needsShowCover, setNeedsShowCover, true)
    RUNINFO_FIELD(bool, hasCover, setHasCover, false)
    RUNINFO_FIELD(int32_t, headInfoIndex, setHeadInfoIndex, 0)
    RUNINFO_FIELD(bool, cellularNetworkPlayAllowed, setCellularNetworkPlayAllowed, true)
    RUNINFO_FIELD(bool, inBetsCenter, setInBetsCenter, false)
    RUNINFO_FIELD(bool, showMoreApps, setShowMoreApps, false)
    RUNINFO_FIELD(int32_t, statusBarStyle, setStatusBarStyle, 1)
#undef RUNINFO_FIELD

public:
    const UnreadCounts& unreadCounts() const { return unreadCounts_; }
    void setUnreadCounts(const UnreadCounts& counts) {
        PF_CHECK_MAIN_THREAD();
        unreadCounts_ = counts;
    }
    // Each counter on its own, for the screens that show or clear one.
#define RUNINFO_COUNT(name, setter, field)               \
    int32_t name() const { return unreadCounts_.field; } \
    void setter(int32_t v) {                             \
        PF_CHECK_MAIN_THREAD();                          \
        unreadCounts_.field = v;                         \
    }
    RUNINFO_COUNT(unreadNoticeCount, setUnreadNoticeCount, notice)
    RUNINFO_COUNT(unreadDynamicCount, setUnreadDynamicCount, dynamic)
    RUNINFO_COUNT(unreadCommentCount, setUnreadCommentCount, comment)
    RUNINFO_COUNT(unreadPraiseCount, setUnreadPraiseCount, praise)
    RUNINFO_COUNT(unreadMentionCommentCount, setUnreadMentionCommentCount, mentionComment)
    RUNINFO_COUNT(unreadMentionDiscussCount, setUnreadMentionDiscussCount, mentionDiscuss)
    RUNINFO_COUNT(unreadMessageCount, setUnreadMessageCount, message)
    RUNINFO_COUNT(unreadFansCount, setUnreadFansCount, fans)
    RUNINFO_COUNT(unreadUsersCount, setUnreadUsersCount, users)
    RUNINFO_COUNT(totalFansCount, setTotalFansCount, totalFans)
    RUNINFO_COUNT(totalFollowCount, setTotalFollowCount, totalFollow)
#undef RUNINFO_COUNT

public:
    const std::string& forceLoginReason() const { return forceLoginReason_; }
    void setForceLoginReason(std::string reason) {
        PF_CHECK_MAIN_THREAD();
        forceLoginReason_ = std::move(reason);
    }

private:
    mutable std::mutex lock_;  // user_, encryptedKey_, deviceInitId_
    pf::Ref<JVUser> user_;
    std::string encryptedKey_;
    std::string deviceInitId_;

    JVList<JVUser> users_;
    bool inTextOnlyMode_ = false;
    int32_t imageQuality_ = 1;
    bool isHighQualityOnWifi_ = true;
    std::string forceLoginReason_;
    UnreadCounts unreadCounts_;
    pf::Dictionary msgSendTaskDict_;
};
