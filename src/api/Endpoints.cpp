#include "api/Endpoints.h"

#include "api/ApiConfiguration.h"

std::string Endpoint::url() const {
    return (service == Service::MoreApps ? ApiConfiguration::moreAppsURL() : APIBaseURL()) + path;
}

namespace Endpoints {

// clang-format off
const Endpoint requestUnreadInfoCountWithObserver{.name = "requestUnreadInfoCountWithObserver", .method = Endpoint::GET, .path = "/info/getUnReadInfoCount.json", .parser = "JovaResponseParser"};
const Endpoint requestUnreadMessageCount{.name = "requestUnreadMessageCount", .method = Endpoint::GET, .path = "/message/unread_count.json", .parser = "JovaUnreadCountParser"};
const Endpoint requirePointsWithObserver{.name = "requirePointsWithObserver", .method = Endpoint::GET, .path = "/guessing/givePoints.json", .parser = "JovaResponseParser"};
const Endpoint requestShowMoreAppsInfoPhone{.name = "requestShowMoreAppsInfo/phone", .method = Endpoint::GET, .path = "/dma/iOS/phone/%s/%s/%s/info.json", .parser = "RawDataResponseParser", .needsSession = false, .needsAntiCsrf = false, .service = Endpoint::Service::MoreApps};
const Endpoint requestShowMoreAppsInfoPad{.name = "requestShowMoreAppsInfo/pad", .method = Endpoint::GET, .path = "/dma/iOS/pad/%s/%s/%s/info.json", .parser = "RawDataResponseParser", .needsSession = false, .needsAntiCsrf = false, .service = Endpoint::Service::MoreApps};
const Endpoint requestKeyWithObserver{.name = "requestKeyWithObserver", .method = Endpoint::GET, .path = "/login/id_key_get.json", .parser = "KeyResponseParser", .needsSession = false, .needsAntiCsrf = false};
const Endpoint loginWithType{.name = "loginWithType", .method = Endpoint::GET, .path = "/login/login.json", .parser = "LoginResponseParser", .timeout = 30.0, .needsSession = false, .needsAntiCsrf = false};
const Endpoint registerWithPhoneNumber{.name = "registerWithPhoneNumber", .method = Endpoint::GET, .path = "/login/mobile_register.json", .parser = "LoginResponseParser", .needsSession = false, .needsAntiCsrf = false};
const Endpoint registerWithOpenPlatform{.name = "registerWithOpenPlatform", .method = Endpoint::GET, .path = "/login/third_register.json", .parser = "LoginResponseParser", .needsSession = false, .needsAntiCsrf = false};
const Endpoint registerWithPgvUsername{.name = "registerWithPgvUsername", .method = Endpoint::GET, .path = "/login/pgv_register.json", .parser = "LoginResponseParser", .needsSession = false, .needsAntiCsrf = false};
const Endpoint requestVerifyCodeWithPhoneNumber{.name = "requestVerifyCodeWithPhoneNumber", .method = Endpoint::GET, .path = "/login/getMobileCode.json", .parser = "VerifyCodeResponseParser", .needsSession = false, .needsAntiCsrf = false};
const Endpoint requestVerifyCodeForPassword{.name = "requestVerifyCodeWithPhoneNumber/password", .method = Endpoint::GET, .path = "/login/getMobilePasswordCode.json", .parser = "VerifyCodeResponseParser", .needsSession = false, .needsAntiCsrf = false};
const Endpoint resetPasswordWithPhoneNumber{.name = "resetPasswordWithPhoneNumber", .method = Endpoint::GET, .path = "/login/updateMobilePassword.json", .parser = "JovaResponseParser", .needsSession = false, .needsAntiCsrf = false};
const Endpoint checkVerifyCodeWithPhoneNumber{.name = "checkVerifyCodeWithPhoneNumber", .method = Endpoint::GET, .path = "/login/validateCode.json", .parser = "JovaResponseParser", .needsSession = false, .needsAntiCsrf = false};
const Endpoint logoutWithObserver{.name = "logoutWithObserver", .method = Endpoint::GET, .path = "/login/switch_logout.json", .parser = "JovaResponseParser"};
const Endpoint syncDownSNSAccounts{.name = "startSNSAccountSync/down", .method = Endpoint::GET, .path = "/set/get_bindingInfo.json", .parser = "SnycDownSNSAccountParser"};
const Endpoint syncUpSNSAccounts{.name = "startSNSAccountSync/up", .method = Endpoint::FormPOST, .path = "/set/uploadBindingAccount.json", .parser = "SnycUpSNSAccountParser"};
const Endpoint requestHeadInfoListWithObserver{.name = "requestHeadInfoListWithObserver", .method = Endpoint::GET, .path = "/info/getHeadRecommend.json", .parser = "List_Info_Recommend_Parser", .timeout = 10.0};
const Endpoint requestInfoIdsWithGroup{.name = "requestInfoIdsWithGroup", .method = Endpoint::GET, .path = "/info/getInfoIds.json", .parser = "InfoIdsResponseParser"};
const Endpoint requestInfoListWithIds{.name = "requestInfoListWithIds", .method = Endpoint::FormPOST, .path = "/info/getInfoList.json", .parser = "JovaResponseParser", .listKey = "list", .objectClass = "InfoSummary"};
const Endpoint requestInfoWithId{.name = "requestInfoWithId", .method = Endpoint::GET, .path = "/info/getInfoDetail.json", .parser = "JovaResponseParser", .objectKey = "info", .objectClass = "Info"};
const Endpoint requestInfoSummaryDataWithId{.name = "requestInfoSummaryDataWithId", .method = Endpoint::GET, .path = "/info/getInfoList.json", .parser = "InfoSummaryDataResponseParser"};
const Endpoint requestInfoShortUrlWithId{.name = "requestInfoShortUrlWithId", .method = Endpoint::GET, .path = "/info/getInfoDetailShortUrl.json", .parser = "CommResponseParser"};
const Endpoint requestCommentsWithInfoId{.name = "requestCommentsWithInfoId", .method = Endpoint::GET, .path = "/info/getInfoCfp.json", .parser = "List_Info_Comment_Parser"};
const Endpoint requestRepostsWithInfoId{.name = "requestRepostsWithInfoId", .method = Endpoint::GET, .path = "/info/getInfoCfp.json", .parser = "List_Info_Repost_Parser"};
const Endpoint requestPraisesWithInfoId{.name = "requestPraisesWithInfoId", .method = Endpoint::GET, .path = "/info/getInfoCfp.json", .parser = "List_Info_Praise_Parser"};
const Endpoint praiseInfoWithId{.name = "praiseInfoWithId", .method = Endpoint::GET, .path = "/info/praiseInfo.json", .parser = "JovaResponseParser", .objectKey = "praise", .objectClass = "Praise"};
const Endpoint unpraiseInfoWithId{.name = "praiseInfoWithId/undo", .method = Endpoint::GET, .path = "/info/praiseInfo.json", .parser = "JovaResponseParser"};
const Endpoint joinWithInfoId{.name = "joinWithInfoId", .method = Endpoint::GET, .path = "/info/join.json", .parser = "JoinResponseParser"};
const Endpoint reportWithInfoId{.name = "reportWithInfoId", .method = Endpoint::FormPOST, .path = "/info/report.json", .parser = "JovaResponseParser"};
const Endpoint feedbackWithInfoId{.name = "feedbackWithInfoId", .method = Endpoint::FormPOST, .path = "/info/feedback.json", .parser = "JovaResponseParser"};
const Endpoint subscribeLiveWithInfoId{.name = "subscribeLiveWithInfoId", .method = Endpoint::GET, .path = "/res/live.json", .parser = "JovaResponseParser"};
const Endpoint unsubscribeLiveWithInfoId{.name = "unsubscribeLiveWithInfoId", .method = Endpoint::GET, .path = "/res/unlive.json", .parser = "JovaResponseParser"};
const Endpoint requestGalleryWithInfoId{.name = "requestGalleryWithInfoId", .method = Endpoint::GET, .path = "/info/getGallery.json", .parser = "GalleryInfoResponseParse"};
const Endpoint requestMentionWithNickname{.name = "requestMentionWithNickname", .method = Endpoint::GET, .path = "/mention/at.json", .parser = "MentionResponseParser"};
const Endpoint uploadAttachment{.name = "postDiscuss/upload", .method = Endpoint::MultipartPOST, .path = "/info/upload.json", .parser = "UploadResponseParser"};
const Endpoint postDiscuss{.name = "postDiscuss", .method = Endpoint::MultipartPOST, .path = "/info/postDiscuss.json", .parser = "SendResultResponseParser"};
const Endpoint commentInfoWithInfoId{.name = "commentInfoWithInfoId", .method = Endpoint::MultipartPOST, .path = "/info/commentInfo.json", .parser = "SendResultResponseParser"};
const Endpoint forwardInfoWithInfoId{.name = "forwardInfoWithInfoId", .method = Endpoint::MultipartPOST, .path = "/info/forwardInfo.json", .parser = "SendResultResponseParser"};
const Endpoint requestSubjectWithId{.name = "requestSubjectWithId", .method = Endpoint::GET, .path = "/source/getSubjectDetail.json", .parser = "JovaResponseParser", .objectKey = "subject", .objectClass = "Subject"};
const Endpoint requestSourceWithId{.name = "requestSourceWithId", .method = Endpoint::GET, .path = "/source/getSourceDetail.json", .parser = "JovaResponseParser", .objectKey = "source", .objectClass = "Source"};
const Endpoint subscribeSourceWithId{.name = "subscribeSourceWithId", .method = Endpoint::GET, .path = "/source/subscribe.json", .parser = "JovaResponseParser"};
const Endpoint subscribeSubjectWithId{.name = "subscribeSubjectWithId", .method = Endpoint::GET, .path = "/source/subscribe.json", .parser = "JovaResponseParser"};
const Endpoint unsubscribeSourceWithId{.name = "unsubscribeSourceWithId", .method = Endpoint::GET, .path = "/source/unsubscribe.json", .parser = "JovaResponseParser"};
const Endpoint requestInfoListOfSource{.name = "requestInfoListOfSource", .method = Endpoint::GET, .path = "/source/getSourceInfoList.json", .parser = "List_Info_Parser"};
const Endpoint requestTopInfoListOfSource{.name = "requestTopInfoListOfSource", .method = Endpoint::GET, .path = "/source/getSourceInfoList.json", .parser = "List_Info_Parser"};
const Endpoint requestDiscussListOfSubject{.name = "requestDiscussListOfSubject", .method = Endpoint::GET, .path = "/source/getSubjectDiscussList.json", .parser = "List_Info_Parser"};
const Endpoint searchSubjectsAndSourcesWithText{.name = "searchSubjectsAndSourcesWithText", .method = Endpoint::GET, .path = "/source/search.json", .parser = "SearchSAndCResponseParser"};
const Endpoint requestSubjectList{.name = "requestSubjectList", .method = Endpoint::GET, .path = "/source/listSubject.json", .parser = "List_Subs_Game_Subject_Parser"};
const Endpoint searchInfosWithString{.name = "searchInfosWithString", .method = Endpoint::GET, .path = "/square/info_list.json", .parser = "JovaResponseParser", .objectKey = "searchResult", .objectClass = "InfoSearchResult"};
const Endpoint searchUsersWithString{.name = "searchUsersWithString", .method = Endpoint::GET, .path = "/square/person_list.json", .parser = "JovaResponseParser", .objectKey = "searchResult", .objectClass = "UserSearchResult"};
const Endpoint searchSourcesWithString{.name = "searchSourcesWithString", .method = Endpoint::GET, .path = "/square/source_list.json", .parser = "SearchSAndCResponseParser"};
const Endpoint requestInputTips{.name = "requestInputTips", .method = Endpoint::GET, .path = "/square/getInputTips.json", .parser = "JovaResponseParser", .listKey = "tipList"};
const Endpoint requestHotTopicsWithMaxId{.name = "requestHotTopicsWithMaxId", .method = Endpoint::GET, .path = "/square/topic_list.json", .parser = "TopicListParser"};
const Endpoint requestInfoListWithTopicId{.name = "requestInfoListWithTopicId", .method = Endpoint::GET, .path = "/square/topic_info_list.json", .parser = "TopicInfoListResponseParser"};
const Endpoint requestHotDiscussesWithCurrentPage{.name = "requestHotDiscussesWithCurrentPage", .method = Endpoint::GET, .path = "/square/discuss_list.json", .parser = "List_Info_Parser"};
const Endpoint guessInfoListWithCurrentPage{.name = "guessInfoListWithCurrentPage", .method = Endpoint::GET, .path = "/square/guess_list.json", .parser = "List_Info_Parser"};
const Endpoint guessUserListWithCurrentPage{.name = "guessUserListWithCurrentPage", .method = Endpoint::GET, .path = "/square/friend_guess_list.json", .parser = "PopUserListResponseParser"};
const Endpoint requestHotUsersWithCurrentPage{.name = "requestHotUsersWithCurrentPage", .method = Endpoint::GET, .path = "/square/friend_pop_list.json", .parser = "PopUserListResponseParser"};
const Endpoint requestRecommendedUsersWithCurrentPage{.name = "requestRecommendedUsersWithCurrentPage", .method = Endpoint::GET, .path = "/square/friend_recommand_list.json", .parser = "JovaResponseParser", .listKey = "list", .objectClass = "JVUser"};
const Endpoint requestVIPUsersWithMaxTime{.name = "requestVIPUsersWithMaxTime", .method = Endpoint::GET, .path = "/square/authenticated_user_list.json", .parser = "JovaResponseParser", .listKey = "list", .objectClass = "JVUser"};
const Endpoint checkUsersWithType{.name = "checkUsersWithType", .method = Endpoint::FormPOST, .path = "/set/check_jovauser.json", .parser = "JovaResponseParser", .listKey = "usernameList", .objectClass = "FriendStatus"};
const Endpoint requestUserFriendsNameForObserver{.name = "requestUserFriendsNameForObserver", .method = Endpoint::GET, .path = "/info/getUserInputTipList.json", .parser = "FriendsTipResponseParser"};
const Endpoint requestUserFriendNamesAsStrings{.name = "requestUserFriendsNameForObserver/strings", .method = Endpoint::GET, .path = "/info/getUserInputTipList.json", .parser = "InputTipStringResponseParser"};
const Endpoint requestUserSourcesNameForObserver{.name = "requestUserSourcesNameForObserver", .method = Endpoint::GET, .path = "/info/getSourceInputTipList.json", .parser = "SourceTipResponseParser"};
const Endpoint requestUserSourceNamesAsStrings{.name = "requestUserSourcesNameForObserver/strings", .method = Endpoint::GET, .path = "/info/getSourceInputTipList.json", .parser = "InputTipStringResponseParser"};
const Endpoint requestUserSubjectsForObserver{.name = "requestUserSubjectsForObserver", .method = Endpoint::GET, .path = "/info/getSubjectInputTipList.json", .parser = "SubjectsTipResponseParser"};
const Endpoint requestUserTopicNameForObserver{.name = "requestUserTopicNameForObserver", .method = Endpoint::GET, .path = "/info/getTopicInputTipList.json", .parser = "InputTipStringResponseParser"};
const Endpoint requestUserWithUserId{.name = "requestUserWithUserId", .method = Endpoint::GET, .path = "/user/getUserDetail.json", .parser = "JovaResponseParser", .objectKey = "user", .objectClass = "JVUser"};
const Endpoint requestUserWithNickname{.name = "requestUserWithNickname", .method = Endpoint::GET, .path = "/user/getUserDetail.json", .parser = "JovaResponseParser", .objectKey = "user", .objectClass = "JVUser"};
const Endpoint updateUser{.name = "updateUser", .method = Endpoint::FormPOST, .path = "/user/updateUser.json", .parser = "JovaResponseParser"};
const Endpoint addFollowWithUid{.name = "addFollowWithUid", .method = Endpoint::GET, .path = "/user/follow.json", .parser = "JovaResponseParser"};
const Endpoint deleteFollowWithUid{.name = "deleteFollowWithUid", .method = Endpoint::GET, .path = "/user/cancelFollow.json", .parser = "JovaResponseParser"};
const Endpoint deleteDiscussWithId{.name = "deleteDiscussWithId", .method = Endpoint::GET, .path = "/user/deleteDiscuss.json", .parser = "JovaResponseParser"};
const Endpoint deleteCommentWithId{.name = "deleteCommentWithId", .method = Endpoint::GET, .path = "/user/deleteComment.json", .parser = "JovaResponseParser"};
const Endpoint requestTrendsIdsCount{.name = "requestTrendsIdsCount", .method = Endpoint::GET, .path = "/message/dynamic_ids.json", .parser = "JovaTrendsResponseParser"};
const Endpoint requestTrendsOfIds{.name = "requestTrendsOfIds", .method = Endpoint::GET, .path = "/message/friend_dynamic_list.json", .parser = "JovaResponseParser", .listKey = "list", .objectClass = "Trend"};
const Endpoint sendPrivateMessage{.name = "sendMessageToUid", .method = Endpoint::FormPOST, .path = "/message/private_reply.json", .parser = "JovaResponseParser", .objectKey = "letter", .objectClass = "PrivateMessage"};
const Endpoint requestList1{.name = "requestList/1", .method = Endpoint::GET, .path = "/user/getDiscussList.json", .parser = "List_User_Discuss_Parser"};
const Endpoint requestList2{.name = "requestList/2", .method = Endpoint::GET, .path = "/user/getSubscribeList.json", .parser = "List_User_Subject_Parser"};
const Endpoint requestList3{.name = "requestList/3", .method = Endpoint::GET, .path = "/user/getPraiseList.json", .parser = "List_User_Info_Praised_Parser"};
const Endpoint requestList4{.name = "requestList/4", .method = Endpoint::GET, .path = "/user/getCommentList.json", .parser = "List_User_Info_Commented_Parser"};
const Endpoint requestList5{.name = "requestList/5", .method = Endpoint::GET, .path = "/user/getFansList.json", .parser = "List_User_Fan_Parser"};
const Endpoint requestList6{.name = "requestList/6", .method = Endpoint::GET, .path = "/user/getFollowList.json", .parser = "List_User_Follow_Parser"};
const Endpoint requestList11{.name = "requestList/11", .method = Endpoint::GET, .path = "/message/advice_list.json", .parser = "List_Me_Message_Parser"};
const Endpoint requestList12{.name = "requestList/12", .method = Endpoint::GET, .path = "/message/praised_list.json", .parser = "List_Me_Discuss_BePraised_Parser"};
const Endpoint requestList13{.name = "requestList/13", .method = Endpoint::GET, .path = "/message/comment_discuss_list.json", .parser = "List_Me_Discuss_BeCommented_Parser"};
const Endpoint requestList14{.name = "requestList/14", .method = Endpoint::GET, .path = "/message/at_discuss_list.json", .parser = "List_Me_Discuss_BeMentioned_Parser"};
const Endpoint requestList15{.name = "requestList/15", .method = Endpoint::GET, .path = "/message/at_discuss_list.json", .parser = "List_Me_Comment_BeMentioned_Parser"};
const Endpoint requestList16{.name = "requestList/16", .method = Endpoint::GET, .path = "/message/peer_private_list.json", .parser = "List_Me_Friend_Message_Parser"};
const Endpoint requestList17{.name = "requestList/17", .method = Endpoint::GET, .path = "/message/private_list.json", .parser = "List_Me_Conversation_Parser"};
const Endpoint requestList18{.name = "requestList/18", .method = Endpoint::GET, .path = "/message/private_list.json", .parser = "List_Me_Conversation_Parser"};
const Endpoint requestList19{.name = "requestList/19", .method = Endpoint::GET, .path = "/user/liveList.json", .parser = "List_Info_Parser"};
const Endpoint requestList41{.name = "requestList/41", .method = Endpoint::GET, .path = "/source/getRecommendSubjectList.json", .parser = "List_Subs_Latest_Subjects_Parser"};
const Endpoint requestList42{.name = "requestList/42", .method = Endpoint::GET, .path = "/source/getHotestSubjectList.json", .parser = "List_Subs_Hot_Subject_Parser"};
const Endpoint requestList43{.name = "requestList/43", .method = Endpoint::GET, .path = "/source/getLatestSourceList.json", .parser = "List_Subs_Latest_Source_Parser"};
const Endpoint requestAppSettingsForObserver{.name = "requestAppSettingsForObserver", .method = Endpoint::GET, .path = "/set/app_get.json", .parser = "AppSettingResponseParser"};
const Endpoint setAppSettingsWithAppSetting{.name = "setAppSettingsWithAppSetting", .method = Endpoint::FormPOST, .path = "/set/app_set.json", .parser = "AppSettingResponseParser"};
const Endpoint requestAppInfoWithDeviceType{.name = "requestAppInfoWithDeviceType", .method = Endpoint::GET, .path = "/app/getAppInfo.json", .parser = "CommResponseParser", .needsSession = false, .needsAntiCsrf = false};
const Endpoint uploadWithWithName{.name = "uploadWithWithName", .method = Endpoint::MultipartPOST, .path = "/info/upload.json", .parser = "UploadResponseParser", .timeout = 60.0};
const Endpoint syncToolWithAddIds{.name = "syncToolWithAddIds", .method = Endpoint::GET, .path = "/tool/list.json", .parser = "JovaResponseParser", .listKey = "mytoollist", .objectClass = "JVTool"};
const Endpoint syncUninstalledToolsWithAddIds{.name = "syncToolWithAddIds/uninstalled", .method = Endpoint::GET, .path = "/tool/list.json", .parser = "JovaResponseParser", .listKey = "otherlist", .objectClass = "JVTool"};
const Endpoint requestUninstallToolList{.name = "requestUninstallToolList", .method = Endpoint::GET, .path = "/tool/list.json", .parser = "JovaResponseParser", .listKey = "otherlist", .objectClass = "JVTool"};
const Endpoint requestToolDetail{.name = "requestToolDetail", .method = Endpoint::GET, .path = "/tool/detail.json", .parser = "JovaResponseParser", .objectKey = "tooldetail", .objectClass = "JVTool"};
const Endpoint requestToolUpdateInfo{.name = "requestToolUpdateInfo", .method = Endpoint::GET, .path = "/tool/updateDetail.json", .parser = "JovaResponseParser", .objectKey = "updatedetail", .objectClass = "JVTool"};
const Endpoint requestNativeToolColumn{.name = "requestNativeToolColumn", .method = Endpoint::GET, .path = "/tool/getToolSection.json", .parser = "JovaResponseParser", .listKey = "toolSectionList", .objectClass = "K6ToolColumnItem"};
const Endpoint requestNativeToolInfosWithColumnId{.name = "requestNativeToolInfosWithColumnId", .method = Endpoint::GET, .path = "/tool/getInfoListByToolSection.json", .parser = "List_Info_Parser"};
const Endpoint requestBetBannersWithType{.name = "requestBetBannersWithType", .method = Endpoint::GET, .path = "/guessing/getBanner.json", .parser = "JovaResponseParser", .listKey = "bannerList", .objectClass = "BetBanner"};
const Endpoint requestBetGamesWithCurrentPage{.name = "requestBetGamesWithCurrentPage", .method = Endpoint::GET, .path = "/guessing/getGameList.json", .parser = "JovaResponseParser", .listKey = "gameList", .objectClass = "BetGame"};
const Endpoint requestBetMatchesWithGameId{.name = "requestBetMatchesWithGameId", .method = Endpoint::GET, .path = "/guessing/getGuessingList.json", .parser = "BetMatchesResponseParser"};
const Endpoint betWithId{.name = "betWithId", .method = Endpoint::GET, .path = "/guessing/betting.json", .parser = "JovaResponseParser"};
const Endpoint requestUserBetsWithUserId{.name = "requestUserBetsWithUserId", .method = Endpoint::GET, .path = "/guessing/myGuess.json", .parser = "MyBetsResponseParser"};
const Endpoint requestOddsWithBetId{.name = "requestOddsWithBetId", .method = Endpoint::GET, .path = "/guessing/getOdds.json", .parser = "JovaResponseParser", .listKey = "itemList", .objectClass = "BetItem"};
const Endpoint requestBetTopListWithType{.name = "requestBetTopListWithType", .method = Endpoint::GET, .path = "/guessing/getTop.json", .parser = "BetTopListResponseParser"};
const Endpoint requestFriendTopListWithType{.name = "requestFriendTopListWithType", .method = Endpoint::GET, .path = "/guessing/getTop.json", .parser = "BetTopListResponseParser"};
const Endpoint requestBetPointsWithUserId{.name = "requestBetPointsWithUserId", .method = Endpoint::GET, .path = "/guessing/getPoints.json", .parser = "JovaResponseParser"};
const Endpoint requestBetDetailWithBetId{.name = "requestBetDetailWithBetId", .method = Endpoint::GET, .path = "/guessing/getBetDetail.json", .parser = "JovaResponseParser", .objectKey = "guessDetail", .objectClass = "BetMatch"};
const Endpoint requirePointsWithType{.name = "requirePointsWithType", .method = Endpoint::GET, .path = "/guessing/givePoints.json", .parser = "JovaResponseParser"};
const Endpoint requestRanksWithObserver{.name = "requestRanksWithObserver", .method = Endpoint::GET, .path = "/guessing/getUserTop.json", .parser = "JovaResponseParser"};
const Endpoint requestK6HomeInfoWithObserver{.name = "requestK6HomeInfoWithObserver", .method = Endpoint::GET, .path = "/gameAssistant/index.json", .parser = "K6HomeInfoResponseParser"};
const Endpoint requestLotteryHomeInfoWithObserver{.name = "requestLotteryHomeInfoWithObserver", .method = Endpoint::GET, .path = "/guessing/homepage.json", .parser = "JovaResponseParser", .objectKey = "list", .objectClass = "K6LotteryToolHomeInfo"};
const Endpoint requestLotteryResultWihtObserver{.name = "requestLotteryResultWihtObserver", .method = Endpoint::GET, .path = "/guessing/lottery.json", .parser = "JovaResponseParser", .objectKey = "list", .objectClass = "K6LotteryResult"};
const Endpoint requestLotteryRecordWithObserver{.name = "requestLotteryRecordWithObserver", .method = Endpoint::GET, .path = "/guessing/myLottery.json", .parser = "JovaResponseParser", .objectKey = "list", .objectClass = "K6LotteryRecord"};
const Endpoint submitLotteryAddressWithId{.name = "submitLotteryAddressWithId", .method = Endpoint::FormPOST, .path = "/guessing/inputInfo.json", .parser = "JovaResponseParser"};
const Endpoint requestLotteryAwardInfoWithId{.name = "requestLotteryAwardInfoWithId", .method = Endpoint::GET, .path = "/guessing/recieve.json", .parser = "JovaResponseParser"};
const Endpoint requestActionsWithStartTime{.name = "requestActionsWithStartTime", .method = Endpoint::GET, .path = "/tool/getCalendarListInfo.json", .parser = "JovaResponseParser", .listKey = "actionList", .objectClass = "K6Action"};
const Endpoint requestActionDetailWithId{.name = "requestActionDetailWithId", .method = Endpoint::GET, .path = "/tool/getCalendarDetailInfo.json", .parser = "JovaResponseParser", .objectKey = "action", .objectClass = "K6Action"};
// clang-format on

const std::vector<const Endpoint*>& all() {
    static const std::vector<const Endpoint*> rows{
        &requestUnreadInfoCountWithObserver,
        &requestUnreadMessageCount,
        &requirePointsWithObserver,
        &requestShowMoreAppsInfoPhone,
        &requestShowMoreAppsInfoPad,
        &requestKeyWithObserver,
        &loginWithType,
        &registerWithPhoneNumber,
        &registerWithOpenPlatform,
        &registerWithPgvUsername,
        &requestVerifyCodeWithPhoneNumber,
        &requestVerifyCodeForPassword,
        &resetPasswordWithPhoneNumber,
        &checkVerifyCodeWithPhoneNumber,
        &logoutWithObserver,
        &syncDownSNSAccounts,
        &syncUpSNSAccounts,
        &requestHeadInfoListWithObserver,
        &requestInfoIdsWithGroup,
        &requestInfoListWithIds,
        &requestInfoWithId,
        &requestInfoSummaryDataWithId,
        &requestInfoShortUrlWithId,
        &requestCommentsWithInfoId,
        &requestRepostsWithInfoId,
        &requestPraisesWithInfoId,
        &praiseInfoWithId,
        &unpraiseInfoWithId,
        &joinWithInfoId,
        &reportWithInfoId,
        &feedbackWithInfoId,
        &subscribeLiveWithInfoId,
        &unsubscribeLiveWithInfoId,
        &requestGalleryWithInfoId,
        &requestMentionWithNickname,
        &uploadAttachment,
        &postDiscuss,
        &commentInfoWithInfoId,
        &forwardInfoWithInfoId,
        &requestSubjectWithId,
        &requestSourceWithId,
        &subscribeSourceWithId,
        &subscribeSubjectWithId,
        &unsubscribeSourceWithId,
        &requestInfoListOfSource,
        &requestTopInfoListOfSource,
        &requestDiscussListOfSubject,
        &searchSubjectsAndSourcesWithText,
        &requestSubjectList,
        &searchInfosWithString,
        &searchUsersWithString,
        &searchSourcesWithString,
        &requestInputTips,
        &requestHotTopicsWithMaxId,
        &requestInfoListWithTopicId,
        &requestHotDiscussesWithCurrentPage,
        &guessInfoListWithCurrentPage,
        &guessUserListWithCurrentPage,
        &requestHotUsersWithCurrentPage,
        &requestRecommendedUsersWithCurrentPage,
        &requestVIPUsersWithMaxTime,
        &checkUsersWithType,
        &requestUserFriendsNameForObserver,
        &requestUserFriendNamesAsStrings,
        &requestUserSourcesNameForObserver,
        &requestUserSourceNamesAsStrings,
        &requestUserSubjectsForObserver,
        &requestUserTopicNameForObserver,
        &requestUserWithUserId,
        &requestUserWithNickname,
        &updateUser,
        &addFollowWithUid,
        &deleteFollowWithUid,
        &deleteDiscussWithId,
        &deleteCommentWithId,
        &requestTrendsIdsCount,
        &requestTrendsOfIds,
        &sendPrivateMessage,
        &requestList1,
        &requestList2,
        &requestList3,
        &requestList4,
        &requestList5,
        &requestList6,
        &requestList11,
        &requestList12,
        &requestList13,
        &requestList14,
        &requestList15,
        &requestList16,
        &requestList17,
        &requestList18,
        &requestList19,
        &requestList41,
        &requestList42,
        &requestList43,
        &requestAppSettingsForObserver,
        &setAppSettingsWithAppSetting,
        &requestAppInfoWithDeviceType,
        &uploadWithWithName,
        &syncToolWithAddIds,
        &syncUninstalledToolsWithAddIds,
        &requestUninstallToolList,
        &requestToolDetail,
        &requestToolUpdateInfo,
        &requestNativeToolColumn,
        &requestNativeToolInfosWithColumnId,
        &requestBetBannersWithType,
        &requestBetGamesWithCurrentPage,
        &requestBetMatchesWithGameId,
        &betWithId,
        &requestUserBetsWithUserId,
        &requestOddsWithBetId,
        &requestBetTopListWithType,
        &requestFriendTopListWithType,
        &requestBetPointsWithUserId,
        &requestBetDetailWithBetId,
        &requirePointsWithType,
        &requestRanksWithObserver,
        &requestK6HomeInfoWithObserver,
        &requestLotteryHomeInfoWithObserver,
        &requestLotteryResultWihtObserver,
        &requestLotteryRecordWithObserver,
        &submitLotteryAddressWithId,
        &requestLotteryAwardInfoWithId,
        &requestActionsWithStartTime,
        &requestActionDetailWithId
    };
    return rows;
}

const Endpoint* named(std::string_view name) {
    for (const Endpoint* e : all())
        if (name == e->name) return e;
    return nullptr;
}

}  // namespace Endpoints
