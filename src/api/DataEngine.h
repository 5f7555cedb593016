// The application's single entry to the server's JSON API. Each operation builds its parameters
// and starts an HTTPRequestTask through the core operation over its row of the endpoint table
// (Endpoints.h: method, path, parser, key and class names, time-out), returning the ZVTaskFacade
// that the caller keeps and cancels. The operations are defined in DataEngine<Section>.cpp, one
// file per section below.
// Besides, the hub polls the unread counts on two main-loop timers (300 s and 30 s; nothing is
// sent without a signed-in, non-guest user), asks for the day's free betting points, learns
// whether the recommended-apps entry is shown, hands the share platform table to the share
// library and syncs an SNS binding to the server when the library reports an unbinding.
//
// Wire forms of the operations: integers as decimal text, booleans as "true"/"false", id lists
// joined with ",", paging values ("maxTime", "sinceTime", "count") left out when negative; every
// value is percent-encoded, so no outside value can add a parameter or change a path. An
// operation that refuses its arguments sends nothing and returns a null facade.
//
// Every operation is called on the main thread; results reach the observer there.
#pragma once

#include <vector>

#include "pf/net/HttpCookie.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "api/ShareLibraryServices.h"
#include "pf/runtime/Action.h"
#include "pf/runtime/Lifetime.h"

class AuthorSession;
class ZVTaskFacade;
struct Endpoint;
class ZVTaskResult;
class JVUser;
class AppSetting;
class UploadDataModel;
class PrivateMessage;
namespace pf {
class Timer;
class Notification;
}  // namespace pf

class DataEngine : public pf::Object {
public:
    enum Method : uint32_t { GET = 0, FormPOST = 2, MultipartPOST = 3 };
    static constexpr double kDefaultTimeout = 15.0;

    static DataEngine& sharedInstance();
    // A hub that has done its start-up (share table, unbind observer, timers); sharedInstance()
    // is one of these.
    static pf::Ref<DataEngine> create();
    DataEngine();
    ~DataEngine() override;

    void cancelTask(const pf::Ref<ZVTaskFacade>& facade);

    // The share platform table handed to the share library: rows 0 to 9 by platform id.
    static std::vector<ShareLibraryServices::OpenPlatformParams> openPlatformParamsTable();

    void onRequestUnreadMessageCountResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequestUnreadInfoCountResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onRequireBetPointsResult(pf::Ref<ZVTaskResult> result, pf::Value context);
    void onShowMoreAppsInfoResult(pf::Ref<ZVTaskResult> result, pf::Value context);

    void startRefreshUnreadCountTimer();
    void refreshUnreadInfoCount();
    void requireBetPoints();
    void autoRefreshUnreadMessageCount();
    void refreshUnreadMessageCount();
    void OpenplatformDidUnbindOk(const pf::Notification& notification);

    // The core: method 0 GET, 2 form POST, 3 multipart POST; a time-out of 0 or less is 15 s.
    pf::Ref<ZVTaskFacade> startRequestTaskWithUrl(const std::string& url, uint32_t method,
                                                  const pf::Dictionary& parameters, double timeout,
                                                  const std::string& listKeyName, const std::string& objectKeyName,
                                                  const std::string& objectClassName,
                                                  const std::string& responseParserName, pf::Action observer,
                                                  pf::Value context);
    pf::Ref<ZVTaskFacade> startRequestTaskWithUrl(const std::string& url, uint32_t method,
                                                  const pf::Dictionary& parameters, double timeout,
                                                  const std::string& responseParserName, pf::Action observer,
                                                  pf::Value context);

    // Polls and grants.
    pf::Ref<ZVTaskFacade> requestUnreadInfoCountWithObserver(pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestUnreadMessageCount(int32_t type, int32_t dynamicType, pf::Action observer,
                                                    pf::Value context);
    pf::Ref<ZVTaskFacade> requirePointsWithObserver(pf::Action observer, pf::Value context);
    void requestShowMoreAppsInfo();

    // Device key and logins.
    pf::Ref<ZVTaskFacade> requestKeyWithObserver(pf::Action observer, pf::Value context);
    // The pair is the one the caller read from the session state on the main thread.
    pf::Ref<ZVTaskFacade> loginWithType(int32_t type, const std::string& username, const std::string& password,
                                        const std::string& initId, const std::string& encryptKey, double timeout,
                                        pf::Action observer, pf::Value context);

    // Enciphered account requests ("encrypt" and "initId"); every value of a body is
    // percent-encoded and passwords travel as their lower-case MD5.
    pf::Ref<ZVTaskFacade> registerWithPhoneNumber(const std::string& phoneNumber, const std::string& nickname,
                                                  const std::string& password, const std::string& verifyCode,
                                                  pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> registerWithOpenPlatform(int32_t type, const std::string& uid, const std::string& accessToken,
                                                   const std::string& foreignNickname, const std::string& nickname,
                                                   const std::string& headImageUrl, const std::string& signature,
                                                   const std::string& homepage, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> registerWithPgvUsername(const std::string& username, const std::string& password,
                                                  const std::string& nickname, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestVerifyCodeWithPhoneNumber(const std::string& phoneNumber, bool fetchingPassword,
                                                           pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> resetPasswordWithPhoneNumber(const std::string& phoneNumber, const std::string& password,
                                                       const std::string& verifyCode, pf::Action observer,
                                                       pf::Value context);
    pf::Ref<ZVTaskFacade> checkVerifyCodeWithPhoneNumber(const std::string& phoneNumber, bool fetchingPassword,
                                                         const std::string& code, pf::Action observer,
                                                         pf::Value context);
    pf::Ref<ZVTaskFacade> logoutWithObserver(pf::Action observer, pf::Value context);
    // The same switch-logout sent with the session cookies of the account being left, taken
    // before the caller deleted them from the store (so the next account's requests carry none).
    pf::Ref<ZVTaskFacade> logoutWithSessionCookies(const std::vector<pf::HttpCookie>& cookies, pf::Action observer,
                                                   pf::Value context);
    // A null list is a full sync; a list uploads those platforms' bindings.
    pf::Ref<ZVTaskFacade> startSNSAccountSync(const std::optional<pf::Array>& platforms, pf::Action observer,
                                              pf::Value context);

    // ---- Infos, comments, praises, votes and live reminders. ----
    // Paging values (maxTime, sinceTime, count) are left out when negative.
    pf::Ref<ZVTaskFacade> requestHeadInfoListWithObserver(pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestInfoIdsWithGroup(int32_t group, int32_t sortType, int32_t sourceType,
                                                  pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestInfoListWithIds(const std::vector<std::string>& ids, pf::Action observer,
                                                 pf::Value context);
    pf::Ref<ZVTaskFacade> requestInfoWithId(const std::string& infoId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestInfoSummaryDataWithId(const std::string& infoId, pf::Action observer,
                                                       pf::Value context);
    pf::Ref<ZVTaskFacade> requestInfoShortUrlWithId(const std::string& infoId, int32_t platform,
                                                    const std::string& productId, pf::Action observer,
                                                    pf::Value context);
    pf::Ref<ZVTaskFacade> requestCFPWithType(int32_t type, const std::string& infoId, int64_t maxTime,
                                             int64_t sinceTime, int32_t count, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestCommentsWithInfoId(const std::string& infoId, int64_t maxTime, int64_t sinceTime,
                                                    int32_t count, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestRepostsWithInfoId(const std::string& infoId, int64_t maxTime, int64_t sinceTime,
                                                   int32_t count, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestPraisesWithInfoId(const std::string& infoId, int64_t maxTime, int64_t sinceTime,
                                                   int32_t count, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> praiseInfoWithId(const std::string& infoId, bool flag, pf::Action observer,
                                           pf::Value context);
    pf::Ref<ZVTaskFacade> joinWithInfoId(const std::string& infoId, const std::string& resId, const std::string& itemId,
                                         pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> reportWithInfoId(const std::string& infoId, int32_t type, const std::string& message,
                                           pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> feedbackWithInfoId(const std::string& infoId, int32_t type, const std::string& message,
                                             pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> subscribeLiveWithInfoId(const std::string& infoId, const std::string& resourceId,
                                                  pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> unsubscribeLiveWithInfoId(const std::string& infoId, const std::string& resourceId,
                                                    pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestSubscribedLivesWithMaxTime(int64_t maxTime, int64_t sinceTime, int32_t count,
                                                            pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestGalleryWithInfoId(const std::string& infoId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestMentionWithNickname(const std::string& nickname, pf::Action observer,
                                                     pf::Value context);

    // The three posts run a SendInfoTask: uploads of the attachments, then the post; all of them
    // with the author's session when one is given (see AuthorSession), else the shared one.
    pf::Ref<ZVTaskFacade> postDiscuss(const std::string& text, const std::vector<pf::Ref<UploadDataModel>>& dataModels,
                                      pf::Action observer, pf::Value context, pf::Ref<AuthorSession> session = nullptr);
    pf::Ref<ZVTaskFacade> commentInfoWithInfoId(const std::string& infoId, const std::string& text, bool flag,
                                                const std::string& oldText,
                                                const std::vector<pf::Ref<UploadDataModel>>& dataModels,
                                                pf::Action observer, pf::Value context,
                                                pf::Ref<AuthorSession> session = nullptr);
    pf::Ref<ZVTaskFacade> forwardInfoWithInfoId(const std::string& infoId, const std::string& text, bool flag,
                                                const std::vector<pf::Ref<UploadDataModel>>& dataModels,
                                                pf::Action observer, pf::Value context,
                                                pf::Ref<AuthorSession> session = nullptr);

    // ---- Sources, subjects, discovery and input tips. ----
    pf::Ref<ZVTaskFacade> requestSubjectWithId(const std::string& subjectId, const std::string& name,
                                               pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestSourceWithId(const std::string& sourceId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> subscribeSourceWithId(const std::string& sourceId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> subscribeSubjectWithId(const std::string& subjectId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> unsubscribeSourceWithId(const std::string& sourceId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestInfoListOfSource(const std::string& sourceId, int64_t maxTime, int64_t sinceTime,
                                                  int32_t count, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestTopInfoListOfSource(const std::string& sourceId, pf::Action observer,
                                                     pf::Value context);
    pf::Ref<ZVTaskFacade> requestDiscussListOfSubject(const std::string& subjectId, int32_t currentPage,
                                                      int32_t pageSize, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> searchSubjectsAndSourcesWithText(const std::string& text, pf::Action observer,
                                                           pf::Value context);
    // List type 45 or 46 (18 is refused); lastId is sent when not empty.
    pf::Ref<ZVTaskFacade> requestSubjectList(const std::string& lastId, int32_t listType, int32_t count,
                                             pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> searchInfosWithString(const std::string& query, int32_t currentPage, int32_t pageSize,
                                                bool infosOnly, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> searchUsersWithString(const std::string& query, int32_t currentPage, int32_t pageSize,
                                                pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> searchSourcesWithString(const std::string& query, int32_t currentPage, int32_t pageSize,
                                                  pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestInputTips(const std::string& text, int32_t type, pf::Action observer,
                                           pf::Value context);
    pf::Ref<ZVTaskFacade> requestHotTopicsWithMaxId(const std::string& maxId, const std::string& sinceId, int32_t count,
                                                    pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestInfoListWithTopicId(const std::string& topicId, const std::string& topicName,
                                                     int32_t currentPage, int32_t pageSize, pf::Action observer,
                                                     pf::Value context);
    pf::Ref<ZVTaskFacade> requestHotDiscussesWithCurrentPage(int32_t currentPage, int32_t pageSize, pf::Action observer,
                                                             pf::Value context);
    pf::Ref<ZVTaskFacade> guessInfoListWithCurrentPage(int32_t currentPage, int32_t pageSize, pf::Action observer,
                                                       pf::Value context);
    // gender 0, empty province/city, verified 0 and an empty game list are not sent.
    pf::Ref<ZVTaskFacade> guessUserListWithCurrentPage(int32_t currentPage, int32_t pageSize, int32_t gender,
                                                       const std::string& province, const std::string& city,
                                                       int32_t verified, const pf::Array& game, pf::Action observer,
                                                       pf::Value context);
    pf::Ref<ZVTaskFacade> requestHotUsersWithCurrentPage(int32_t currentPage, int32_t pageSize, int32_t brief,
                                                         int32_t gender, const std::string& province,
                                                         const std::string& city, int32_t verified,
                                                         const pf::Array& game, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestRecommendedUsersWithCurrentPage(int32_t currentPage, int32_t pageSize,
                                                                 pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestVIPUsersWithMaxTime(int64_t maxTime, int64_t sinceTime, int32_t count,
                                                     pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> checkUsersWithType(int32_t type, const std::vector<std::string>& usernames,
                                             pf::Action observer, pf::Value context);
    // Note the argument order: observer, then type.
    pf::Ref<ZVTaskFacade> requestUserFriendsNameForObserver(pf::Action observer, int32_t type, pf::Value context);
    pf::Ref<ZVTaskFacade> requestUserSourcesNameForObserver(pf::Action observer, int32_t type, pf::Value context);
    pf::Ref<ZVTaskFacade> requestUserSubjectsForObserver(pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestUserTopicNameForObserver(pf::Action observer, pf::Value context);

    // ---- Users, paged lists and messages. ----
    pf::Ref<ZVTaskFacade> requestUserWithUserId(const std::string& userId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestUserWithNickname(const std::string& nickname, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> updateUser(const JVUser& user, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> addFollowWithUid(const std::string& userId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> deleteFollowWithUid(const std::string& userId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> deleteDiscussWithId(const std::string& infoId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> deleteCommentWithId(const std::string& commentId, const std::string& infoId,
                                              pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestTrendsIdsCount(int32_t count, int32_t attachNum, pf::Action observer,
                                                pf::Value context);
    pf::Ref<ZVTaskFacade> requestTrendsOfIds(const std::vector<std::string>& ids, pf::Action observer,
                                             pf::Value context);
    // Private messages go out through the conversation subsystem's send task, which it installs
    // here; without it nothing is sent.
    using PrivateMessageSender =
        std::function<pf::Ref<ZVTaskFacade>(const pf::Ref<PrivateMessage>& message, const std::string& localMsgId,
                                            const std::string& receiverUid, pf::Action observer, pf::Value context)>;
    static void setPrivateMessageSender(PrivateMessageSender sender);
    static PrivateMessageSender privateMessageSender();
    static bool hasPrivateMessageSender();
    pf::Ref<ZVTaskFacade> sendMessageToUid(const std::string& uid, const std::string& localMsgId,
                                           const std::string& msg, const std::string& image, const std::string& audio,
                                           int64_t duration, int32_t type, pf::Action observer, pf::Value context);
    // The paged lists selected by list type; an unknown type sends nothing and returns null.
    pf::Ref<ZVTaskFacade> requestList(int32_t listType, const std::string& uid, int64_t sinceTime, int64_t maxTime,
                                      int32_t count, pf::Action observer, pf::Value context);

    // ---- Settings, application, files. ----
    pf::Ref<ZVTaskFacade> requestAppSettingsForObserver(pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> setAppSettingsWithAppSetting(const AppSetting& setting, pf::Action observer,
                                                       pf::Value context);
    pf::Ref<ZVTaskFacade> requestAppInfoWithDeviceType(int32_t deviceType, const std::string& version,
                                                       pf::Action observer, pf::Value context);
    // type 3 is audio: "duration" is sent and an empty name becomes "record".
    pf::Ref<ZVTaskFacade> uploadWithWithName(const std::string& name, const pf::Data& data, int32_t type,
                                             const std::string& suffix, int64_t duration, pf::Action observer,
                                             pf::Value context);
    // A picture into a file (the image cache's, named by the URL, when no path is given); one
    // announced or sent longer than PictureLimits::kMaxBytes fails and is not kept.
    pf::Ref<ZVTaskFacade> downloadImageWithUrl(const std::string& url, const std::string& destinationPath,
                                               pf::Action observer, pf::Value context);

    // ---- Tools, guessing, lottery and calendar. ----
    pf::Ref<ZVTaskFacade> syncToolWithAddIds(const std::vector<std::string>& addIds,
                                             const std::vector<std::string>& delIds, bool installed,
                                             pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestInstalledToolListWithObserver(pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestUninstallToolList(int32_t currentPage, int32_t count, pf::Action observer,
                                                   pf::Value context);
    pf::Ref<ZVTaskFacade> requestToolDetail(const std::string& toolId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestToolUpdateInfo(const std::string& toolId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestNativeToolColumn(int32_t toolCode, const std::string& subjectId,
                                                  const std::string& parentColumnId, pf::Action observer,
                                                  pf::Value context);
    pf::Ref<ZVTaskFacade> requestNativeToolInfosWithColumnId(const std::string& columnId, int32_t sortType,
                                                             int32_t page, int32_t pageSize, pf::Action observer,
                                                             pf::Value context);
    pf::Ref<ZVTaskFacade> requestBetBannersWithType(int32_t type, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestBetGamesWithCurrentPage(int32_t currentPage, int32_t pageSize,
                                                         const std::string& gameId, pf::Action observer,
                                                         pf::Value context);
    pf::Ref<ZVTaskFacade> requestBetMatchesWithGameId(const std::string& gameId, int32_t type,
                                                      const std::string& competitionId, bool carryCompetitions,
                                                      int64_t sinceTime, int64_t maxTime, int32_t count,
                                                      pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> betWithId(const std::string& betId, int64_t points, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestUserBetsWithUserId(const std::string& userId, int32_t type, int64_t sinceTime,
                                                    int64_t maxTime, int32_t count, pf::Action observer,
                                                    pf::Value context);
    pf::Ref<ZVTaskFacade> requestOddsWithBetId(const std::string& betId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestBetTopListWithType(int32_t type, int32_t style, bool carryIndex, pf::Action observer,
                                                    pf::Value context);
    pf::Ref<ZVTaskFacade> requestFriendTopListWithType(int32_t type, int32_t currentPage, int32_t style,
                                                       bool carryIndex, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestBetPointsWithUserId(const std::string& userId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestBetDetailWithBetId(const std::string& betId, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requirePointsWithType(int32_t type, pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestRanksWithObserver(pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestK6HomeInfoWithObserver(pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestLotteryHomeInfoWithObserver(pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestLotteryResultWihtObserver(pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestLotteryRecordWithObserver(pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> submitLotteryAddressWithId(const std::string& addressId, const pf::Array& addresses,
                                                     pf::Action observer, pf::Value context);
    pf::Ref<ZVTaskFacade> requestLotteryAwardInfoWithId(const std::string& lotteryId, pf::Action observer,
                                                        pf::Value context);
    pf::Ref<ZVTaskFacade> requestActionsWithStartTime(double startTime, double endTime, pf::Action observer,
                                                      pf::Value context);
    pf::Ref<ZVTaskFacade> requestActionDetailWithId(const std::string& actionId, pf::Action observer,
                                                    pf::Value context);

private:
    // A request that cannot be made without an id still answers: a failure, on the main thread.
    static void deliverMissingIdFailure(pf::Action observer, pf::Value context);
    void setUp();
    // The core operation over one row of the endpoint table.
    pf::Ref<ZVTaskFacade> request(const Endpoint& endpoint, const pf::Dictionary& parameters, pf::Action observer,
                                  pf::Value context);
    pf::Ref<ZVTaskFacade> startEncryptedRequest(const Endpoint& endpoint, const std::string& body, pf::Action observer,
                                                pf::Value context);

    pf::Ref<pf::Timer> refreshUnreadInfoCountTimer_;
    pf::Ref<pf::Timer> refreshUnreadMessageCountTimer_;
    pf::Ref<ZVTaskFacade> refreshUnreadInfoCountTask_;
    pf::Ref<ZVTaskFacade> refreshUnreadMessageCountTask_;
    pf::Ref<ZVTaskFacade> requireBetsPointsTask_;
    pf::Lifetime lifetime_;  // the timers and the unbind observer; last, so it stops them first
};
