/*
 * Applies theme colours and text shadows to labels and button titles through the current
 * ThemeManager. A shadow takes two lookups: the colour entry's "shadow" names a style, and the
 * shadow style table holds that style's "(offset, #hex, alpha)" text. parseShadowString turns this
 * text into a vertical offset and a colour.
 */
#include "ui/ThemedText.h"

#include "pf/foundation/Text.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/UIColorAdditions.h"

namespace ThemedText {

pf::Color textColor(const std::string& colorKey) {
    return ScreenServices::currentThemeManager().getColorDicWithKey(colorKey);
}

std::optional<ThemedShadow> parseShadowString(const std::string& shadowString) {
    std::string s = pf::text::trimWhitespaceAndNewlines(shadowString);
    // No text means no shadow: a zero offset in a clear colour, which still replaces any earlier
    // shadow.
    if (s.empty()) return ThemedShadow{{0, 0}, pf::Color::clear()};
    while (!s.empty() && (s.front() == '(' || s.front() == ')')) s.erase(0, 1);
    while (!s.empty() && (s.back() == '(' || s.back() == ')')) s.pop_back();
    auto parts = pf::text::componentsSeparatedBy(s, ",");
    // Once the brackets are stripped, exactly three parts are needed: "(-1, #000000, 0.5)" gives
    // the offset {0, -1} and black at alpha 0.5, while two parts give nothing.
    if (parts.size() != 3) return std::nullopt;
    float offset = float(pf::stringDoubleValue(pf::text::trimWhitespaceAndNewlines(parts[0])));
    float alpha = float(pf::stringDoubleValue(pf::text::trimWhitespaceAndNewlines(parts[2])));
    return ThemedShadow{{0, offset}, String::colorFromHexString(pf::text::trimWhitespaceAndNewlines(parts[1]), alpha)};
}

std::optional<ThemedShadow> shadow(const std::string& colorKey) {
    auto& theme = ScreenServices::currentThemeManager();
    theme.customInitConfigTable();
    std::string style = theme.colorTable()[colorKey]["shadow"].stringValue();
    // A colour without a shadow style, or a style missing from the table, gives empty text and so
    // a clear shadow.
    std::string text = style.empty() ? std::string() : theme.shadowStyleTable()[style].stringValue();
    return parseShadowString(text);
}

void styleLabel(const pf::Ref<pf::Label>& label, const std::string& colorKey, const std::string& sizeKey) {
    if (!label) return;
    auto& theme = ScreenServices::currentThemeManager();
    label->setTextColor(theme.getColorDicWithKey(colorKey));
    // Always the system font, even when the theme names its own font.
    label->setFont(pf::Font::systemFont(theme.fontsizeWithIdentifier(sizeKey)));
}

}  // namespace ThemedText

namespace ColorIdentifier {
void customInitLabelWithColorId(pf::Label& label, const std::string& colorKey) {
    label.setTextColor(ThemedText::textColor(colorKey));
    if (auto s = ThemedText::shadow(colorKey)) {
        label.setShadowOffset(s->offset);
        label.setShadowColor(s->color);
    }
}
}  // namespace ColorIdentifier

namespace TitleLabelInit {
void customInitTitleLabelWithColorId(pf::Button& button, const std::string& colorKey, uint32_t state) {
    button.setTitleColor(ThemedText::textColor(colorKey), state);
    if (auto s = ThemedText::shadow(colorKey)) {
        button.setTitleShadowColor(s->color, state);
        button.titleLabel()->setShadowOffset(s->offset);
    }
}
void customInitTitleLabelWithColorId(pf::Button& button, const std::string& colorKey) {
    customInitTitleLabelWithColorId(button, colorKey, pf::Control::StateNormal);
}
}  // namespace TitleLabelInit
