// The application's life-cycle notifications, posted by the application object on the main
// thread through NotificationCenter::defaultCenter().
#pragma once

namespace pf {

inline constexpr char ApplicationDidBecomeActiveNotification[] = "UIApplicationDidBecomeActiveNotification";
inline constexpr char ApplicationWillResignActiveNotification[] = "UIApplicationWillResignActiveNotification";
inline constexpr char ApplicationDidEnterBackgroundNotification[] = "UIApplicationDidEnterBackgroundNotification";
inline constexpr char ApplicationWillEnterForegroundNotification[] = "UIApplicationWillEnterForegroundNotification";
inline constexpr char ApplicationWillTerminateNotification[] = "UIApplicationWillTerminateNotification";
inline constexpr char ApplicationSignificantTimeChangeNotification[] = "UIApplicationSignificantTimeChangeNotification";

}  // namespace pf
