// Notifications of the user pages, the profile editor and the search screen (names and user-info
// keys); the follow and subscription changes they share with the lists are in
// "model/ModelNotifications.h".
#pragma once

// The signed-in user's own record changed (a follow made, a profile saved); no object, no
// user info. The own home page reloads the user.
inline constexpr char kNotificationRefreshSelfUserData[] = "Notification_RefreshSelfUserData";
