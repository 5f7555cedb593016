// The notifications of the API layer and the session, and the keys of their user info. Posted on
// the main thread through pf::NotificationCenter::defaultCenter(); observe them by these names.
#pragma once

// The request task found the account no longer valid; the application shell drops it and asks
// for a login. No object, no user info.
inline constexpr char kNotificationOfAccountInvalid[] = "NotificationOfAccountInvalid";
// A new device key is needed (a reply with code 14, or a silent re-login without a usable key).
// User info: kKeyOfFailedInitId, the init id the failed request was sent with, when known.
inline constexpr char kNotificationOfRefetchDeviceInitKey[] = "NotificationOfRefetchDeviceInitKey";
inline constexpr char kKeyOfFailedInitId[] = "failedInitId";
// The unread-info poll found new infos. User info: the reply's payload ("count", ...).
inline constexpr char kNotificationOfUnreadInfoCount[] = "NotificationOfUnreadInfoCount";
// The unread-message poll answered. User info: the server's counts dictionary ("letterCount", ...).
inline constexpr char kNotificationOfUnreadMessageCount[] = "NotificationOfUnreadMessageCount";
// The signed-in account changed (a login, a switch, a logout). No object, no user info.
inline constexpr char kNotificationOfAccountDidChange[] = "NotificationOfAccountDidChange";
// A login succeeded; a logout finished.
inline constexpr char kNotificationOfLogin[] = "NotificationOfLogin";
inline constexpr char kNotificationOfLogout[] = "NotificationOfLogout";
// A URL of the application's own schemes was opened by another application (an SNS login's
// answer): the application shell posts it, the login screen takes it. User info: "url", the
// URL's text.
inline constexpr char kNotificationOfSSOLogin[] = "NotificationOfSSOLogin";
// The current user's record was replaced by a fresher copy.
inline constexpr char kNotificationOfUpdateUserInfo[] = "NotificationOfUpdateUserInfo";
// The share library unbound (or bound) an SNS account. Object: the share platform id (a number).
inline constexpr char kNotificationOptUnbindOk[] = "Notification_Opt_UnbindOk";
inline constexpr char kNotificationOptBindOk[] = "Notification_Opt_BindOk";
