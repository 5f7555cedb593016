// The notifications the application shell posts, on the main thread through
// pf::NotificationCenter::defaultCenter(); observe them by these names.
#pragma once

// A push of a new private message arrived while the application ran. No object, no user info.
inline constexpr char kNotificationOfPrivateMessageReceived[] = "NotificationOfPrivateMessageReceived";
// A live-broadcast reminder push arrived (the live starts in five minutes). No object, no user info.
inline constexpr char kNotificationLiveRemind[] = "Notification_LiveRemind";
// A URL of the application's own schemes was opened by another application (an SNS login's
// answer). User info: "url", the URL's text.
inline constexpr char kNotificationOfSSOLogin[] = "NotificationOfSSOLogin";
// The cache-cleaning tip has finished its animation (the settings screen stops its spinner).
// No object, no user info.
inline constexpr char kCleanCacheAnimateFinish[] = "CleanCacheAnimateFinish";
