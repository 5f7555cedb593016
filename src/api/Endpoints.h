// The server API's operations as data: for each, the HTTP method, the path below the service's
// base URL, the response parser and its key and class names, the time-out and what the server
// needs with it (the session cookie, the anti-forgery header). The request hub's operations are
// a line or two over these rows, and every other class that calls the API (the device key and
// login tasks, the send task, the SNS sync, the private-message sender, the tool and app-info
// managers) takes its path and parser from here, so a path is written once. A test walks the
// table and checks that every parser and object class named here is registered, and another
// that the portal serves every path.
//
// A row is written once, in K5_ENDPOINT_ROWS below: that one line declares the constant
// (Endpoints::requestInfoWithId), defines it and lists it in Endpoints::all().
//
//   return request(Endpoints::requestInfoWithId, p.dict, std::move(observer), std::move(context));
//   auto connection = ZVHTTPConnection::connectionWithUrl(Endpoints::loginWithType.url());
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Each row is a constant aggregate defined once in Endpoints.cpp and never changed; callers take
// its address or read its fields.
struct Endpoint {
    // Selects the base URL that url() puts in front of the path: Api for most rows, MoreApps only
    // for the phone and pad more-apps rows.
    enum class Service { Api, MoreApps };
    // The numbers are fixed and have no 1. The method field below holds them as a plain uint32_t.
    // FormPOST serves rows such as updateUser, reportWithInfoId and the SNS upload; MultipartPOST
    // serves the uploads, postDiscuss, commentInfoWithInfoId and forwardInfoWithInfoId.
    enum Method : uint32_t { GET = 0, FormPOST = 2, MultipartPOST = 3 };  // as DataEngine's

    // named() finds a row by this text. Several rows share a path and differ only here, as
    // requestUserWithUserId and requestUserWithNickname do, or requestList/17 and requestList/18.
    const char* name = "";  // the hub operation (a variant after '/')
    // Stays GET unless the row's fourth argument names another method.
    uint32_t method = GET;
    // Some paths carry printf placeholders: each more-apps path has three %s for the caller to
    // fill, since url() does not.
    const char* path = "";    // below the service's base URL
    // Held as a class name, not a type. Many rows share one name, most often JovaResponseParser.
    const char* parser = "";  // a JovaResponseParser class
    // Empty means no list. A row with a list names its reply key here, usually with objectClass,
    // as requestTrendsOfIds does with "list" and Trend. requestInputTips sets "tipList" and no
    // class.
    const char* listKey = "";
    // Set on rows whose reply holds one object, such as "user" with objectClass JVUser for the two
    // user-detail rows.
    const char* objectKey = "";
    // Empty on rows whose parser builds the result without a named class, as KeyResponseParser and
    // LoginResponseParser do.
    const char* objectClass = "";  // the class the reply's object or list is built into
    // Only a few rows set this: loginWithType 30, uploadWithWithName 60 and
    // requestHeadInfoListWithObserver 10.
    double timeout = 0;            // 0: the hub's default (15 s)
    // Cleared only by the key request, the login, register, verify-code, password-reset and
    // code-check rows, the app-info row and the two more-apps rows.
    bool needsSession = true;      // the server answers without a session only when false
    // Every row that clears needsSession clears this too, and no row in the table clears it alone.
    bool needsAntiCsrf = true;     // the session's "X-AntiCsrf" header goes with it
    // Defaults to Api; only the two more-apps rows set it.
    Service service = Service::Api;

    // The service's base URL followed by the path.
    std::string url() const;
};

// One row per operation: ROW(constant, name, method, path, parser, further fields by name). The
// name is the hub operation's, with a variant after '/'; the further fields are Endpoint's
// members after `parser`, in their order (.listKey, .objectKey, .objectClass, .timeout,
// .needsSession, .needsAntiCsrf, .service). Rows go in the order of the hub's header.
// clang-format off
#define K5_ENDPOINT_ROWS(ROW) \
    /* ---- Polls, grants and the recommended-apps descriptor. ---- */ \
    ROW(requestUnreadInfoCountWithObserver, "requestUnreadInfoCountWithObserver", GET, "/info/getUnReadInfoCount.json", "JovaResponseParser") \
    ROW(requestUnreadMessageCount, "requestUnreadMessageCount", GET, "/message/unread_count.json", "JovaUnreadCountParser") \
    ROW(requirePointsWithObserver, "requirePointsWithObserver", GET, "/guessing/givePoints.json", "JovaResponseParser") \
    ROW(requestShowMoreAppsInfoPhone, "requestShowMoreAppsInfo/phone", GET, "/dma/iOS/phone/%s/%s/%s/info.json", "RawDataResponseParser", .needsSession = false, .needsAntiCsrf = false, .service = Endpoint::Service::MoreApps) \
    ROW(requestShowMoreAppsInfoPad, "requestShowMoreAppsInfo/pad", GET, "/dma/iOS/pad/%s/%s/%s/info.json", "RawDataResponseParser", .needsSession = false, .needsAntiCsrf = false, .service = Endpoint::Service::MoreApps) \
    /* ---- Device key, logins and the enciphered account requests. ---- */ \
    ROW(requestKeyWithObserver, "requestKeyWithObserver", GET, "/login/id_key_get.json", "KeyResponseParser", .needsSession = false, .needsAntiCsrf = false) \
    ROW(loginWithType, "loginWithType", GET, "/login/login.json", "LoginResponseParser", .timeout = 30.0, .needsSession = false, .needsAntiCsrf = false) \
    ROW(registerWithPhoneNumber, "registerWithPhoneNumber", GET, "/login/mobile_register.json", "LoginResponseParser", .needsSession = false, .needsAntiCsrf = false) \
    ROW(registerWithOpenPlatform, "registerWithOpenPlatform", GET, "/login/third_register.json", "LoginResponseParser", .needsSession = false, .needsAntiCsrf = false) \
    ROW(registerWithPgvUsername, "registerWithPgvUsername", GET, "/login/pgv_register.json", "LoginResponseParser", .needsSession = false, .needsAntiCsrf = false) \
    ROW(requestVerifyCodeWithPhoneNumber, "requestVerifyCodeWithPhoneNumber", GET, "/login/getMobileCode.json", "VerifyCodeResponseParser", .needsSession = false, .needsAntiCsrf = false) \
    ROW(requestVerifyCodeForPassword, "requestVerifyCodeWithPhoneNumber/password", GET, "/login/getMobilePasswordCode.json", "VerifyCodeResponseParser", .needsSession = false, .needsAntiCsrf = false) \
    ROW(resetPasswordWithPhoneNumber, "resetPasswordWithPhoneNumber", GET, "/login/updateMobilePassword.json", "JovaResponseParser", .needsSession = false, .needsAntiCsrf = false) \
    ROW(checkVerifyCodeWithPhoneNumber, "checkVerifyCodeWithPhoneNumber", GET, "/login/validateCode.json", "JovaResponseParser", .needsSession = false, .needsAntiCsrf = false) \
    ROW(logoutWithObserver, "logoutWithObserver", GET, "/login/switch_logout.json", "JovaResponseParser") \
    ROW(syncDownSNSAccounts, "startSNSAccountSync/down", GET, "/set/get_bindingInfo.json", "SnycDownSNSAccountParser") \
    ROW(syncUpSNSAccounts, "startSNSAccountSync/up", FormPOST, "/set/uploadBindingAccount.json", "SnycUpSNSAccountParser") \
    /* ---- Infos, comments, praises, votes and live reminders. ---- */ \
    ROW(requestHeadInfoListWithObserver, "requestHeadInfoListWithObserver", GET, "/info/getHeadRecommend.json", "List_Info_Recommend_Parser", .timeout = 10.0) \
    ROW(requestInfoIdsWithGroup, "requestInfoIdsWithGroup", GET, "/info/getInfoIds.json", "InfoIdsResponseParser") \
    ROW(requestInfoListWithIds, "requestInfoListWithIds", FormPOST, "/info/getInfoList.json", "JovaResponseParser", .listKey = "list", .objectClass = "InfoSummary") \
    ROW(requestInfoWithId, "requestInfoWithId", GET, "/info/getInfoDetail.json", "JovaResponseParser", .objectKey = "info", .objectClass = "Info") \
    ROW(requestInfoSummaryDataWithId, "requestInfoSummaryDataWithId", GET, "/info/getInfoList.json", "InfoSummaryDataResponseParser") \
    ROW(requestInfoShortUrlWithId, "requestInfoShortUrlWithId", GET, "/info/getInfoDetailShortUrl.json", "CommResponseParser") \
    ROW(requestCommentsWithInfoId, "requestCommentsWithInfoId", GET, "/info/getInfoCfp.json", "List_Info_Comment_Parser") \
    ROW(requestRepostsWithInfoId, "requestRepostsWithInfoId", GET, "/info/getInfoCfp.json", "List_Info_Repost_Parser") \
    ROW(requestPraisesWithInfoId, "requestPraisesWithInfoId", GET, "/info/getInfoCfp.json", "List_Info_Praise_Parser") \
    ROW(praiseInfoWithId, "praiseInfoWithId", GET, "/info/praiseInfo.json", "JovaResponseParser", .objectKey = "praise", .objectClass = "Praise") \
    ROW(unpraiseInfoWithId, "praiseInfoWithId/undo", GET, "/info/praiseInfo.json", "JovaResponseParser") \
    ROW(joinWithInfoId, "joinWithInfoId", GET, "/info/join.json", "JoinResponseParser") \
    ROW(reportWithInfoId, "reportWithInfoId", FormPOST, "/info/report.json", "JovaResponseParser") \
    ROW(feedbackWithInfoId, "feedbackWithInfoId", FormPOST, "/info/feedback.json", "JovaResponseParser") \
    ROW(subscribeLiveWithInfoId, "subscribeLiveWithInfoId", GET, "/res/live.json", "JovaResponseParser") \
    ROW(unsubscribeLiveWithInfoId, "unsubscribeLiveWithInfoId", GET, "/res/unlive.json", "JovaResponseParser") \
    ROW(requestGalleryWithInfoId, "requestGalleryWithInfoId", GET, "/info/getGallery.json", "GalleryInfoResponseParse") \
    ROW(requestMentionWithNickname, "requestMentionWithNickname", GET, "/mention/at.json", "MentionResponseParser") \
    ROW(uploadAttachment, "postDiscuss/upload", MultipartPOST, "/info/upload.json", "UploadResponseParser") \
    ROW(postDiscuss, "postDiscuss", MultipartPOST, "/info/postDiscuss.json", "SendResultResponseParser") \
    ROW(commentInfoWithInfoId, "commentInfoWithInfoId", MultipartPOST, "/info/commentInfo.json", "SendResultResponseParser") \
    ROW(forwardInfoWithInfoId, "forwardInfoWithInfoId", MultipartPOST, "/info/forwardInfo.json", "SendResultResponseParser") \
    /* ---- Sources, subjects, discovery and input tips. ---- */ \
    ROW(requestSubjectWithId, "requestSubjectWithId", GET, "/source/getSubjectDetail.json", "JovaResponseParser", .objectKey = "subject", .objectClass = "Subject") \
    ROW(requestSourceWithId, "requestSourceWithId", GET, "/source/getSourceDetail.json", "JovaResponseParser", .objectKey = "source", .objectClass = "Source") \
    ROW(subscribeSourceWithId, "subscribeSourceWithId", GET, "/source/subscribe.json", "JovaResponseParser") \
    ROW(subscribeSubjectWithId, "subscribeSubjectWithId", GET, "/source/subscribe.json", "JovaResponseParser") \
    ROW(unsubscribeSourceWithId, "unsubscribeSourceWithId", GET, "/source/unsubscribe.json", "JovaResponseParser") \
    ROW(requestInfoListOfSource, "requestInfoListOfSource", GET, "/source/getSourceInfoList.json", "List_Info_Parser") \
    ROW(requestTopInfoListOfSource, "requestTopInfoListOfSource", GET, "/source/getSourceInfoList.json", "List_Info_Parser") \
    ROW(requestDiscussListOfSubject, "requestDiscussListOfSubject", GET, "/source/getSubjectDiscussList.json", "List_Info_Parser") \
    ROW(searchSubjectsAndSourcesWithText, "searchSubjectsAndSourcesWithText", GET, "/source/search.json", "SearchSAndCResponseParser") \
    ROW(requestSubjectList, "requestSubjectList", GET, "/source/listSubject.json", "List_Subs_Game_Subject_Parser") \
    ROW(searchInfosWithString, "searchInfosWithString", GET, "/square/info_list.json", "JovaResponseParser", .objectKey = "searchResult", .objectClass = "InfoSearchResult") \
    ROW(searchUsersWithString, "searchUsersWithString", GET, "/square/person_list.json", "JovaResponseParser", .objectKey = "searchResult", .objectClass = "UserSearchResult") \
    ROW(searchSourcesWithString, "searchSourcesWithString", GET, "/square/source_list.json", "SearchSAndCResponseParser") \
    ROW(requestInputTips, "requestInputTips", GET, "/square/getInputTips.json", "JovaResponseParser", .listKey = "tipList") \
    ROW(requestHotTopicsWithMaxId, "requestHotTopicsWithMaxId", GET, "/square/topic_list.json", "TopicListParser") \
    ROW(requestInfoListWithTopicId, "requestInfoListWithTopicId", GET, "/square/topic_info_list.json", "TopicInfoListResponseParser") \
    ROW(requestHotDiscussesWithCurrentPage, "requestHotDiscussesWithCurrentPage", GET, "/square/discuss_list.json", "List_Info_Parser") \
    ROW(guessInfoListWithCurrentPage, "guessInfoListWithCurrentPage", GET, "/square/guess_list.json", "List_Info_Parser") \
    ROW(guessUserListWithCurrentPage, "guessUserListWithCurrentPage", GET, "/square/friend_guess_list.json", "PopUserListResponseParser") \
    ROW(requestHotUsersWithCurrentPage, "requestHotUsersWithCurrentPage", GET, "/square/friend_pop_list.json", "PopUserListResponseParser") \
    ROW(requestRecommendedUsersWithCurrentPage, "requestRecommendedUsersWithCurrentPage", GET, "/square/friend_recommand_list.json", "JovaResponseParser", .listKey = "list", .objectClass = "JVUser") \
    ROW(requestVIPUsersWithMaxTime, "requestVIPUsersWithMaxTime", GET, "/square/authenticated_user_list.json", "JovaResponseParser", .listKey = "list", .objectClass = "JVUser") \
    ROW(checkUsersWithType, "checkUsersWithType", FormPOST, "/set/check_jovauser.json", "JovaResponseParser", .listKey = "usernameList", .objectClass = "FriendStatus") \
    ROW(requestUserFriendsNameForObserver, "requestUserFriendsNameForObserver", GET, "/info/getUserInputTipList.json", "FriendsTipResponseParser") \
    ROW(requestUserFriendNamesAsStrings, "requestUserFriendsNameForObserver/strings", GET, "/info/getUserInputTipList.json", "InputTipStringResponseParser") \
    ROW(requestUserSourcesNameForObserver, "requestUserSourcesNameForObserver", GET, "/info/getSourceInputTipList.json", "SourceTipResponseParser") \
    ROW(requestUserSourceNamesAsStrings, "requestUserSourcesNameForObserver/strings", GET, "/info/getSourceInputTipList.json", "InputTipStringResponseParser") \
    ROW(requestUserSubjectsForObserver, "requestUserSubjectsForObserver", GET, "/info/getSubjectInputTipList.json", "SubjectsTipResponseParser") \
    ROW(requestUserTopicNameForObserver, "requestUserTopicNameForObserver", GET, "/info/getTopicInputTipList.json", "InputTipStringResponseParser") \
    /* ---- Users, paged lists and messages. ---- */ \
    ROW(requestUserWithUserId, "requestUserWithUserId", GET, "/user/getUserDetail.json", "JovaResponseParser", .objectKey = "user", .objectClass = "JVUser") \
    ROW(requestUserWithNickname, "requestUserWithNickname", GET, "/user/getUserDetail.json", "JovaResponseParser", .objectKey = "user", .objectClass = "JVUser") \
    ROW(updateUser, "updateUser", FormPOST, "/user/updateUser.json", "JovaResponseParser") \
    ROW(addFollowWithUid, "addFollowWithUid", GET, "/user/follow.json", "JovaResponseParser") \
    ROW(deleteFollowWithUid, "deleteFollowWithUid", GET, "/user/cancelFollow.json", "JovaResponseParser") \
    ROW(deleteDiscussWithId, "deleteDiscussWithId", GET, "/user/deleteDiscuss.json", "JovaResponseParser") \
    ROW(deleteCommentWithId, "deleteCommentWithId", GET, "/user/deleteComment.json", "JovaResponseParser") \
    ROW(requestTrendsIdsCount, "requestTrendsIdsCount", GET, "/message/dynamic_ids.json", "JovaTrendsResponseParser") \
    ROW(requestTrendsOfIds, "requestTrendsOfIds", GET, "/message/friend_dynamic_list.json", "JovaResponseParser", .listKey = "list", .objectClass = "Trend") \
    ROW(sendPrivateMessage, "sendMessageToUid", FormPOST, "/message/private_reply.json", "JovaResponseParser", .objectKey = "letter", .objectClass = "PrivateMessage") \
    /* The paged lists of requestList, by list type. */ \
    ROW(requestList1, "requestList/1", GET, "/user/getDiscussList.json", "List_User_Discuss_Parser") \
    ROW(requestList2, "requestList/2", GET, "/user/getSubscribeList.json", "List_User_Subject_Parser") \
    ROW(requestList3, "requestList/3", GET, "/user/getPraiseList.json", "List_User_Info_Praised_Parser") \
    ROW(requestList4, "requestList/4", GET, "/user/getCommentList.json", "List_User_Info_Commented_Parser") \
    ROW(requestList5, "requestList/5", GET, "/user/getFansList.json", "List_User_Fan_Parser") \
    ROW(requestList6, "requestList/6", GET, "/user/getFollowList.json", "List_User_Follow_Parser") \
    ROW(requestList11, "requestList/11", GET, "/message/advice_list.json", "List_Me_Message_Parser") \
    ROW(requestList12, "requestList/12", GET, "/message/praised_list.json", "List_Me_Discuss_BePraised_Parser") \
    ROW(requestList13, "requestList/13", GET, "/message/comment_discuss_list.json", "List_Me_Discuss_BeCommented_Parser") \
    ROW(requestList14, "requestList/14", GET, "/message/at_discuss_list.json", "List_Me_Discuss_BeMentioned_Parser") \
    ROW(requestList15, "requestList/15", GET, "/message/at_discuss_list.json", "List_Me_Comment_BeMentioned_Parser") \
    ROW(requestList16, "requestList/16", GET, "/message/peer_private_list.json", "List_Me_Friend_Message_Parser") \
    ROW(requestList17, "requestList/17", GET, "/message/private_list.json", "List_Me_Conversation_Parser") \
    ROW(requestList18, "requestList/18", GET, "/message/private_list.json", "List_Me_Conversation_Parser") \
    ROW(requestList19, "requestList/19", GET, "/user/liveList.json", "List_Info_Parser") \
    ROW(requestList41, "requestList/41", GET, "/source/getRecommendSubjectList.json", "List_Subs_Latest_Subjects_Parser") \
    ROW(requestList42, "requestList/42", GET, "/source/getHotestSubjectList.json", "List_Subs_Hot_Subject_Parser") \
    ROW(requestList43, "requestList/43", GET, "/source/getLatestSourceList.json", "List_Subs_Latest_Source_Parser") \
    /* ---- Settings, application, files. ---- */ \
    ROW(requestAppSettingsForObserver, "requestAppSettingsForObserver", GET, "/set/app_get.json", "AppSettingResponseParser") \
    ROW(setAppSettingsWithAppSetting, "setAppSettingsWithAppSetting", FormPOST, "/set/app_set.json", "AppSettingResponseParser") \
    ROW(requestAppInfoWithDeviceType, "requestAppInfoWithDeviceType", GET, "/app/getAppInfo.json", "CommResponseParser", .needsSession = false, .needsAntiCsrf = false) \
    ROW(uploadWithWithName, "uploadWithWithName", MultipartPOST, "/info/upload.json", "UploadResponseParser", .timeout = 60.0) \
    /* ---- Tools, guessing, lottery and calendar. ---- */ \
    ROW(syncToolWithAddIds, "syncToolWithAddIds", GET, "/tool/list.json", "JovaResponseParser", .listKey = "mytoollist", .objectClass = "JVTool") \
    ROW(syncUninstalledToolsWithAddIds, "syncToolWithAddIds/uninstalled", GET, "/tool/list.json", "JovaResponseParser", .listKey = "otherlist", .objectClass = "JVTool") \
    ROW(requestUninstallToolList, "requestUninstallToolList", GET, "/tool/list.json", "JovaResponseParser", .listKey = "otherlist", .objectClass = "JVTool") \
    ROW(requestToolDetail, "requestToolDetail", GET, "/tool/detail.json", "JovaResponseParser", .objectKey = "tooldetail", .objectClass = "JVTool") \
    ROW(requestToolUpdateInfo, "requestToolUpdateInfo", GET, "/tool/updateDetail.json", "JovaResponseParser", .objectKey = "updatedetail", .objectClass = "JVTool") \
    ROW(requestNativeToolColumn, "requestNativeToolColumn", GET, "/tool/getToolSection.json", "JovaResponseParser", .listKey = "toolSectionList", .objectClass = "K6ToolColumnItem") \
    ROW(requestNativeToolInfosWithColumnId, "requestNativeToolInfosWithColumnId", GET, "/tool/getInfoListByToolSection.json", "List_Info_Parser") \
    ROW(requestBetBannersWithType, "requestBetBannersWithType", GET, "/guessing/getBanner.json", "JovaResponseParser", .listKey = "bannerList", .objectClass = "BetBanner") \
    ROW(requestBetGamesWithCurrentPage, "requestBetGamesWithCurrentPage", GET, "/guessing/getGameList.json", "JovaResponseParser", .listKey = "gameList", .objectClass = "BetGame") \
    ROW(requestBetMatchesWithGameId, "requestBetMatchesWithGameId", GET, "/guessing/getGuessingList.json", "BetMatchesResponseParser") \
    ROW(betWithId, "betWithId", GET, "/guessing/betting.json", "JovaResponseParser") \
    ROW(requestUserBetsWithUserId, "requestUserBetsWithUserId", GET, "/guessing/myGuess.json", "MyBetsResponseParser") \
    ROW(requestOddsWithBetId, "requestOddsWithBetId", GET, "/guessing/getOdds.json", "JovaResponseParser", .listKey = "itemList", .objectClass = "BetItem") \
    ROW(requestBetTopListWithType, "requestBetTopListWithType", GET, "/guessing/getTop.json", "BetTopListResponseParser") \
    ROW(requestFriendTopListWithType, "requestFriendTopListWithType", GET, "/guessing/getTop.json", "BetTopListResponseParser") \
    ROW(requestBetPointsWithUserId, "requestBetPointsWithUserId", GET, "/guessing/getPoints.json", "JovaResponseParser") \
    ROW(requestBetDetailWithBetId, "requestBetDetailWithBetId", GET, "/guessing/getBetDetail.json", "JovaResponseParser", .objectKey = "guessDetail", .objectClass = "BetMatch") \
    ROW(requirePointsWithType, "requirePointsWithType", GET, "/guessing/givePoints.json", "JovaResponseParser") \
    ROW(requestRanksWithObserver, "requestRanksWithObserver", GET, "/guessing/getUserTop.json", "JovaResponseParser") \
    ROW(requestK6HomeInfoWithObserver, "requestK6HomeInfoWithObserver", GET, "/gameAssistant/index.json", "K6HomeInfoResponseParser") \
    ROW(requestLotteryHomeInfoWithObserver, "requestLotteryHomeInfoWithObserver", GET, "/guessing/homepage.json", "JovaResponseParser", .objectKey = "list", .objectClass = "K6LotteryToolHomeInfo") \
    ROW(requestLotteryResultWihtObserver, "requestLotteryResultWihtObserver", GET, "/guessing/lottery.json", "JovaResponseParser", .objectKey = "list", .objectClass = "K6LotteryResult") \
    ROW(requestLotteryRecordWithObserver, "requestLotteryRecordWithObserver", GET, "/guessing/myLottery.json", "JovaResponseParser", .objectKey = "list", .objectClass = "K6LotteryRecord") \
    ROW(submitLotteryAddressWithId, "submitLotteryAddressWithId", FormPOST, "/guessing/inputInfo.json", "JovaResponseParser") \
    ROW(requestLotteryAwardInfoWithId, "requestLotteryAwardInfoWithId", GET, "/guessing/recieve.json", "JovaResponseParser") \
    ROW(requestActionsWithStartTime, "requestActionsWithStartTime", GET, "/tool/getCalendarListInfo.json", "JovaResponseParser", .listKey = "actionList", .objectClass = "K6Action") \
    ROW(requestActionDetailWithId, "requestActionDetailWithId", GET, "/tool/getCalendarDetailInfo.json", "JovaResponseParser", .objectKey = "action", .objectClass = "K6Action")
// clang-format on

namespace Endpoints {

// Every row, in the order of the table; `named` finds one by name (null when none).
const std::vector<const Endpoint*>& all();
// Matches the whole name, so a variant needs its suffix: "praiseInfoWithId/undo", not
// "praiseInfoWithId", reaches unpraiseInfoWithId.
const Endpoint* named(std::string_view name);

// The same table is expanded a third time, here only into extern declarations. Each constant is
// defined once by K5_DEFINE_ENDPOINT in Endpoints.cpp, so a new ROW line gives the declaration,
// the definition and the entry in all() together.
#define K5_DECLARE_ENDPOINT(constant, ...) extern const Endpoint constant;
K5_ENDPOINT_ROWS(K5_DECLARE_ENDPOINT)
#undef K5_DECLARE_ENDPOINT

}  // namespace Endpoints
