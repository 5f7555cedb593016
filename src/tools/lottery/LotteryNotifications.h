// Notifications of the lottery tool.
#pragma once

// Posted by the result screen's again button (object none); the lottery screen draws again.
inline constexpr const char* kNotificationLotteryAgain = "Notification_LotteryAgain";
