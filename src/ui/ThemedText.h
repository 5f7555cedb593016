// Labels and button titles coloured from a theme colour key, with the text shadow the colour
// entry names ("shadow" → a "ShadowStyle" string "(offset, #hex, alpha)"). A missing entry gives
// white text and no shadow; a malformed shadow string leaves the previous shadow alone.
//
//   ColorIdentifier::customInitLabelWithColorId(*title, "kPublicNavbarTitleColor");
//   ThemedText::styleLabel(vsLabel_, "kGuessDetailVSTextColor", "kGuessDetailVSTextSize");
//   TitleLabelInit::customInitTitleLabelWithColorId(*button, "kPublicNavbarButtonTextColor",
//                                                   pf::Control::StateHighlighted);
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pf/graphics/Color.h"
#include "pf/graphics/Geometry.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"

// A text shadow of a theme colour entry.
struct ThemedShadow {
    pf::Size offset;
    pf::Color color;
    bool operator==(const ThemedShadow&) const = default;
};

namespace ThemedText {
// The text colour of a key (white when it has none).
pf::Color textColor(const std::string& colorKey);
// The shadow of a key: none for a malformed shadow string, an empty clear shadow for no string.
std::optional<ThemedShadow> shadow(const std::string& colorKey);
// The shadow string's rule on its own: "(−1, #000000, 0.5)" and the like.
std::optional<ThemedShadow> parseShadowString(const std::string& shadowString);
// A label in a key's text colour and the system font at a key's size (no shadow); a null label
// is left alone.
void styleLabel(const pf::Ref<pf::Label>& label, const std::string& colorKey, const std::string& sizeKey);
}  // namespace ThemedText

namespace ColorIdentifier {
void customInitLabelWithColorId(pf::Label& label, const std::string& colorKey);
}

namespace TitleLabelInit {
void customInitTitleLabelWithColorId(pf::Button& button, const std::string& colorKey, uint32_t state);
// The normal state only.
void customInitTitleLabelWithColorId(pf::Button& button, const std::string& colorKey);
}  // namespace TitleLabelInit
