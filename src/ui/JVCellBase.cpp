/*
 * Once the nib is loaded, the cell gets its selected look: a blue selection style over a view
 * filled with the theme's highlight colour.
 */
#include "ui/JVCellBase.h"

#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

JVCellBase::JVCellBase(Style style, std::string reuseIdentifier)
    : pf::TableViewCell(style, std::move(reuseIdentifier)) {}

void JVCellBase::awakeFromNib() {
    setSelectionStyle(SelectionStyle::Blue);
    // The background view takes the content view's frame as it is at wake time.
    auto bg = pf::make<pf::View>(contentView()->frame());
    bg->setBackgroundColor(ScreenServices::currentThemeManager().getColorDicWithKey("kPublicCellHightlightColor"));
    setSelectedBackgroundView(bg);
}
