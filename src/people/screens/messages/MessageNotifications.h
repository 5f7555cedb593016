// The notifications and keys of people and messages. The unread counts dictionary (the "counts"
// of the unread poll and every "Notification_PopoUnreadCount" userInfo) uses the keys below;
// "Notification_PopoUnreadCount" itself and the two mention keys live with the models' notifications.
#pragma once

#include "model/ModelNotifications.h"
#include "people/screens/users/PeopleNotifications.h"  // kNotificationRefreshSelfUserData

// The conversation screen got a page or a poll of one peer: userInfo {"kKeyOfUserId": peer}.
inline constexpr char kNotificationUnreadPrivateMessageGot[] = "Notification_UnreadPrivateMessageGot";
inline constexpr char kKeyOfUserId[] = "kKeyOfUserId";

inline constexpr char kKeyOfLetterCount[] = "letterCount";
inline constexpr char kKeyOfPraiseCount[] = "praiseCount";
inline constexpr char kKeyOfAdviceCount[] = "adviceCount";
inline constexpr char kKeyOfCommentCount[] = "commentCount";
inline constexpr char kKeyOfDynamicCount[] = "dynamicCount";
inline constexpr char kKeyOfNewFansCount[] = "newFansCount";
inline constexpr char kKeyOfTotalFans[] = "totalFans";
inline constexpr char kKeyOfFolloweeCount[] = "followeeCount";
