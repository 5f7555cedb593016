// The notifications of the UI kit and the keys of their user info. Posted on the main thread
// through pf::NotificationCenter::defaultCenter(); observe them by these names.
#pragma once

// The audio player's state changed. Object: the playing URL (a string).
inline constexpr char kKeyOfPlayStateChangeNotification[] = "kKeyOfPlayStateChangeNotification";
// Asks the content screen on screen to push an info's detail. User info: kKeyOfShowInfoId.
inline constexpr char kNotificationOfShowInfo[] = "NotificationOfShowInfo";
inline constexpr char kKeyOfShowInfoId[] = "InfoId";
// A push payload arrived while the application was in the background. User info: the payload
// ("atype", "apid", "apname").
inline constexpr char kNotificationPushToOtherController[] = "Notification_PushToOtherController";
// A live-broadcast reminder push arrived (the live starts in five minutes); the player on screen
// leaves for the reminded live. No object, no user info.
inline constexpr char kNotificationLiveRemind[] = "Notification_LiveRemind";
// The theme changed. Object: the new theme's folder, or none for the built-in theme.
inline constexpr char kThemeDidChangeNotification[] = "ThemeDidChangeNotification";
// An image download started or stopped. No object.
inline constexpr char kWebImageDownloadStartNotification[] = "WebImageDownloadStartNotification";
inline constexpr char kWebImageDownloadStopNotification[] = "WebImageDownloadStopNotification";
