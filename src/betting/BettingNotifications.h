// The notifications among the betting screens and their user-info keys. Both are posted
// synchronously on the main thread.
#pragma once

// Posted by the bet entry cell after every accepted bet (object: the cell); observed by the guess
// centre, the match lists and the match detail.
inline constexpr const char* kNotificationDoneBetSuccess = "Notification_DoneBetSuccess";
inline constexpr const char* kKeyOfBetMatchId = "keyOfBetMatchId";            // string
inline constexpr const char* kKeyOfBetItems = "keyOfBetItems";                // array of BetItem
inline constexpr const char* kKeyOfChoosedBetIndex = "keyOfChoosedBetIndex";  // 1 host, 2 away, 3 draw
inline constexpr const char* kKeyOfBetPoint = "keyOfBetPoint";                // 64-bit stake
inline constexpr const char* kKeyOfIsDynamicRate = "keyOfIsDynamicRate";      // bool
inline constexpr const char* kKeyOfIsFirstBetToday = "keyOfIsFirstBetToday";  // bool

// Posted by a match list when the user starts dragging it (object: the list); every bet entry
// cell ends editing.
inline constexpr const char* kNotificationResignKeyboard = "Notification_ResignKeyboard";
