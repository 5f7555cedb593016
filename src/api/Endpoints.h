// The server API's operations as data: for each, the HTTP method, the path below the service's
// base URL, the response parser and its key and class names, the time-out and what the server
// needs with it (the session cookie, the anti-forgery header). The request hub's operations are
// a line or two over these rows, and every other class that calls the API (the device key and
// login tasks, the send task, the SNS sync, the private-message sender, the tool and app-info
// managers) takes its path and parser from here, so a path is written once. A test walks the
// table and checks that every parser and object class named here is registered.
//
//   return request(Endpoints::requestInfoWithId, p.dict, std::move(observer), std::move(context));
//   auto connection = ZVHTTPConnection::connectionWithUrl(Endpoints::login.url());
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct Endpoint {
    enum class Service { Api, MoreApps };
    enum Method : uint32_t { GET = 0, FormPOST = 2, MultipartPOST = 3 };   // as DataEngine's

    const char* name = "";          // the hub operation (a variant after '/')
    uint32_t method = GET;
    const char* path = "";          // below the service's base URL
    const char* parser = "";        // a JovaResponseParser class
    const char* listKey = "";
    const char* objectKey = "";
    const char* objectClass = "";   // the class the reply's object or list is built into
    double timeout = 0;             // 0: the hub's default (15 s)
    bool needsSession = true;       // the server answers without a session only when false
    bool needsAntiCsrf = true;      // the session's "X-AntiCsrf" header goes with it
    Service service = Service::Api;

    // The service's base URL followed by the path.
    std::string url() const;
};

namespace Endpoints {

// Every row, in the order of the hub's header; `named` finds one by name (null when none).
const std::vector<const Endpoint*>& all();
const Endpoint* named(std::string_view name);

// ---- Polls, grants and the recommended-apps descriptor. ----
extern const Endpoint requestUnreadInfoCountWithObserver, requestUnreadMessageCount, requirePointsWithObserver,
    requestShowMoreAppsInfoPhone, requestShowMoreAppsInfoPad;
// ---- Device key, logins and the enciphered account requests. ----
extern const Endpoint requestKeyWithObserver, loginWithType, registerWithPhoneNumber, registerWithOpenPlatform,
    registerWithPgvUsername, requestVerifyCodeWithPhoneNumber, requestVerifyCodeForPassword,
    resetPasswordWithPhoneNumber, checkVerifyCodeWithPhoneNumber, logoutWithObserver, syncDownSNSAccounts,
    syncUpSNSAccounts;
// ---- Infos, comments, praises, votes and live reminders. ----
extern const Endpoint requestHeadInfoListWithObserver, requestInfoIdsWithGroup, requestInfoListWithIds,
    requestInfoWithId, requestInfoSummaryDataWithId, requestInfoShortUrlWithId, requestCommentsWithInfoId,
    requestRepostsWithInfoId, requestPraisesWithInfoId, praiseInfoWithId, unpraiseInfoWithId, joinWithInfoId,
    reportWithInfoId, feedbackWithInfoId, subscribeLiveWithInfoId, unsubscribeLiveWithInfoId,
    requestGalleryWithInfoId, requestMentionWithNickname, uploadAttachment, postDiscuss, commentInfoWithInfoId,
    forwardInfoWithInfoId;
// ---- Sources, subjects, discovery and input tips. ----
extern const Endpoint requestSubjectWithId, requestSourceWithId, subscribeSourceWithId, subscribeSubjectWithId,
    unsubscribeSourceWithId, requestInfoListOfSource, requestTopInfoListOfSource, requestDiscussListOfSubject,
    searchSubjectsAndSourcesWithText, requestSubjectList, searchInfosWithString, searchUsersWithString,
    searchSourcesWithString, requestInputTips, requestHotTopicsWithMaxId, requestInfoListWithTopicId,
    requestHotDiscussesWithCurrentPage, guessInfoListWithCurrentPage, guessUserListWithCurrentPage,
    requestHotUsersWithCurrentPage, requestRecommendedUsersWithCurrentPage, requestVIPUsersWithMaxTime,
    checkUsersWithType, requestUserFriendsNameForObserver, requestUserFriendNamesAsStrings,
    requestUserSourcesNameForObserver, requestUserSourceNamesAsStrings, requestUserSubjectsForObserver,
    requestUserTopicNameForObserver;
// ---- Users, paged lists and messages. ----
extern const Endpoint requestUserWithUserId, requestUserWithNickname, updateUser, addFollowWithUid,
    deleteFollowWithUid, deleteDiscussWithId, deleteCommentWithId, requestTrendsIdsCount, requestTrendsOfIds,
    sendPrivateMessage;
// The paged lists of requestList, by list type.
extern const Endpoint requestList1, requestList2, requestList3, requestList4, requestList5, requestList6,
    requestList11, requestList12, requestList13, requestList14, requestList15, requestList16, requestList17,
    requestList18, requestList19, requestList41, requestList42, requestList43;
// ---- Settings, application, files. ----
extern const Endpoint requestAppSettingsForObserver, setAppSettingsWithAppSetting, requestAppInfoWithDeviceType,
    uploadWithWithName;
// ---- Tools, guessing, lottery and calendar. ----
extern const Endpoint syncToolWithAddIds, syncUninstalledToolsWithAddIds, requestUninstallToolList,
    requestToolDetail, requestToolUpdateInfo, requestNativeToolColumn, requestNativeToolInfosWithColumnId,
    requestBetBannersWithType, requestBetGamesWithCurrentPage, requestBetMatchesWithGameId, betWithId,
    requestUserBetsWithUserId, requestOddsWithBetId, requestBetTopListWithType, requestFriendTopListWithType,
    requestBetPointsWithUserId, requestBetDetailWithBetId, requirePointsWithType, requestRanksWithObserver,
    requestK6HomeInfoWithObserver, requestLotteryHomeInfoWithObserver, requestLotteryResultWihtObserver,
    requestLotteryRecordWithObserver, submitLotteryAddressWithId, requestLotteryAwardInfoWithId,
    requestActionsWithStartTime, requestActionDetailWithId;

}  // namespace Endpoints
