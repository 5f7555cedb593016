// The notifications the application shell posts, on the main thread through
// pf::NotificationCenter::defaultCenter(); observe them by these names.
#pragma once

#include "api/ApiNotifications.h"  // kNotificationOfSSOLogin, which the login screen observes

// A push of a new private message arrived while the application ran. No object, no user info.
inline constexpr char kNotificationOfPrivateMessageReceived[] = "NotificationOfPrivateMessageReceived";
// The cache-cleaning tip has finished its animation (the settings screen stops its spinner).
// No object, no user info.
inline constexpr char kCleanCacheAnimateFinish[] = "CleanCacheAnimateFinish";
