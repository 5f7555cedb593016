/*
 * Gives every link of the cell the theme's link colour; the underline style is left as passed.
 */
#include "ui/JVRichTableViewCell.h"

#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

std::optional<pf::Color> JVRichTableViewCell::colorForLink(const RichLink&, int&) {
    return ScreenServices::currentThemeManager().getColorDicWithKey("kPublicLinkColor");
}
