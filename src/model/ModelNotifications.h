// The notifications by which every list and screen keeps its copies of infos, follows and
// subscriptions in step, and the keys of their user info. Posted on the main thread through the
// default notification center; "status" is always a number. A missing value ends the user info
// there. New and deleted comments and discussions are the compose subsystem's
// (SendInfosManager::kMyCommentChange, kMyDiscussChange).
#pragma once

// A praise ("status" 1, "praise", "originalInfoId") or an unpraise ("status" 0, "originalInfoId").
// Object: the list that made it, which ignores its own.
inline constexpr char kNotificationMyPraiseChange[] = "Notification_MyPraiseChange";
// A vote or PK join ("status" 1, "vote" = the Vote of the reply, "originalInfoId").
inline constexpr char kNotificationVoteChange[] = "Notification_VoteChange";
// A live reminder set ("status" 1, "kKeyOfInfoSummary", "originalInfoId") or cleared ("status" 0,
// "originalInfoId").
inline constexpr char kNotificationLiveSettingChange[] = "Notification_LiveSettingChange";
// A follow ("status" 1) or unfollow ("status" 0) of "User" (a JVUser). Object: the row cell.
inline constexpr char kNotificationFollowChange[] = "Notification_FollowChange";
// A source subscribed ("status" 1) or unsubscribed ("status" 0), "source" the Source. Object: the
// view that holds the list of the cell that did it.
inline constexpr char kNotificationSourceSubsStateChange[] = "Notification_SourceSubsStateChange";
// An unread mention counter was cleared: {"atmeDiscussCount": 0} or {"atmeCommentCount": 0}.
inline constexpr char kNotificationPopoUnreadCount[] = "Notification_PopoUnreadCount";

inline constexpr char kKeyOfStatus[] = "status";
inline constexpr char kKeyOfPraise[] = "praise";
inline constexpr char kKeyOfVote[] = "vote";
inline constexpr char kKeyOfComment[] = "comment";
inline constexpr char kKeyOfCommentId[] = "commentId";
inline constexpr char kKeyOfDiscuss[] = "discuss";
inline constexpr char kKeyOfDiscussId[] = "discussId";
inline constexpr char kKeyOfTopicName[] = "topicName";
inline constexpr char kKeyOfOriginalInfoId[] = "originalInfoId";
inline constexpr char kKeyOfInfoSummary[] = "kKeyOfInfoSummary";
inline constexpr char kKeyOfFollowUser[] = "User";
inline constexpr char kKeyOfSource[] = "source";
inline constexpr char kKeyOfAtmeDiscussCount[] = "atmeDiscussCount";
inline constexpr char kKeyOfAtmeCommentCount[] = "atmeCommentCount";
// Per-user setting: the explanation of live reminders was shown once.
inline constexpr char kKeyOfHadRemindedLive[] = "kKeyOfHadRemindedLive";
