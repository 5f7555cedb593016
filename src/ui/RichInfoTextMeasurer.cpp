/*
 * Answers the info-text measurer's questions by delegating: font sizes come from the current theme
 * and heights from the shared rich-text builder, and install makes a new instance the current
 * measurer.
 */
#include "ui/RichInfoTextMeasurer.h"

#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

void RichInfoTextMeasurer::install() { InfoTextMeasurer::install(std::make_shared<RichInfoTextMeasurer>()); }

float RichInfoTextMeasurer::fontSizeWithIdentifier(const std::string& key) const {
    return ScreenServices::currentThemeManager().fontsizeWithIdentifier(key);
}

float RichInfoTextMeasurer::heightOfText(const std::string& text, bool rich, int32_t fontSize, float width) const {
    return CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(text, rich, fontSize, width);
}
