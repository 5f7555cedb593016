#include "ui/JVRichTableViewCell.h"

#include "ui/ThemeManager.h"

std::optional<pf::Color> JVRichTableViewCell::colorForLink(const RichLink&, int&) {
    return ThemeManager::sharedInstance().getColorDicWithKey("kPublicLinkColor");
}
