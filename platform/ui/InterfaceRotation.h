// What a turn of the interface tells the rest of the program (the turn itself is
// Application::setDeviceOrientation): once the interface has turned, the status bar's new
// orientation is posted, so what lies over the status bar can follow it.
//
//   lifetime_.observe(pf::kStatusBarOrientationDidChangeNotification, {}, [this](const pf::Notification&) { ... });
#pragma once

namespace pf {

// Posted on the main thread with "orientation" (an InterfaceOrientation as an integer).
inline constexpr const char* kStatusBarOrientationDidChangeNotification = "pf.StatusBarOrientationDidChange";
inline constexpr const char* kStatusBarOrientationKey = "orientation";

}  // namespace pf
