// The notifications and keys of people and messages. The unread counts dictionary (the "counts"
// of the unread poll and every "Notification_PopoUnreadCount" userInfo) uses the keys below;
// "Notification_PopoUnreadCount" itself and the two mention keys live with the timeline.
#pragma once

#include "timeline/TimelineNotifications.h"

// The conversation screen got a page or a poll of one peer: userInfo {"kKeyOfUserId": peer}.
inline constexpr char kNotificationUnreadPrivateMessageGot[] = "Notification_UnreadPrivateMessageGot";
inline constexpr char kKeyOfUserId[] = "kKeyOfUserId";
// The signed-in user's own home page reloads that user.
inline constexpr char kNotificationRefreshSelfUserData[] = "Notification_RefreshSelfUserData";

inline constexpr char kKeyOfLetterCount[] = "letterCount";
inline constexpr char kKeyOfPraiseCount[] = "praiseCount";
inline constexpr char kKeyOfAdviceCount[] = "adviceCount";
inline constexpr char kKeyOfCommentCount[] = "commentCount";
inline constexpr char kKeyOfDynamicCount[] = "dynamicCount";
inline constexpr char kKeyOfNewFansCount[] = "newFansCount";
inline constexpr char kKeyOfTotalFans[] = "totalFans";
inline constexpr char kKeyOfFolloweeCount[] = "followeeCount";
