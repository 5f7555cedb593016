// Short feedback boxes on the top-most full-screen window: a text box that hides itself after
// 1.5 s, and the fixed texts for a failed action's error.
//
//   ZVSimpleHUD::showWithTitle("网络不给力,请稍后再试", "");
//   ZVSimpleHUD::showError(error, "删除失败, 请稍后再试");
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Error.h"
#include "pf/ui/Window.h"

class ZVSimpleHUD {
public:
    static constexpr double kAutoHideSeconds = 1.5;
    static constexpr int64_t kBoxTag = 0x5a564855;   // finds the box on its window

    // A text box; a later box replaces the one on the window and restarts the auto-hide.
    static void showWithTitle(const std::string& title, const std::string& message);
    static void showError(const std::optional<pf::Error>& error, const std::string& message);
    static void hideAnimated(bool animated);
    // The full-screen window of the highest level (the last of equal levels), or nothing.
    static pf::Ref<pf::Window> hudWindow();
};
