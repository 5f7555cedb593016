// Small text helpers the info screen's sources share: the line a failed request leaves in the
// log, and the height of a gallery's title.
#pragma once

#include <string>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "pf/graphics/Font.h"
#include "pf/graphics/TextLayout.h"

// "<domain> <code>" of the result's error, "(none)" when there is none.
inline std::string taskErrorText(const pf::Ref<ZVTaskResult>& result) {
    if (!result || !result->error()) return "(none)";
    return result->error()->domain() + " " + std::to_string(result->error()->code());
}

// A gallery title laid out 290 wide in the 21-point system font; 0 for no title.
inline float galleryTitleHeight(const std::string& title) {
    return title.empty() ? 0 : pf::TextLayout::sizeOfString(title, pf::Font::systemFont(21), 290).height;
}
