// What the HUD on screen says, as a user reads it: its text and its detail text (joined by the
// separator), or "" when no HUD shows or the one there is on its way out.
#pragma once

#include <string>

#include "ui/ZVSimpleHUD.h"

namespace pftest {

inline std::string hudText(const std::string& separator = "") {
    auto hud = ZVSimpleHUD::currentHUD();
    if (!hud || hud->isHiding() || hud->isHidden()) return {};
    return hud->labelText() + separator + hud->detailsLabelText();
}

}  // namespace pftest
