/*
 * Builds one 40-point picker row of fixed 320-point width: a background, a one-point separator on
 * its bottom edge, an optional framed icon and a rich label. configView sets the themed images
 * once, and adjustLocation places the icon and label after each filling.
 */
#include "compose/screens/WritePopTableviewCell.h"

#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"

WritePopTableviewCell::WritePopTableviewCell() : pf::TableViewCell(Style::Default, kIdentifier) {
    setFrame(pf::Rect(0, 0, 320, kHeight));
    background_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, kHeight));
    background_->setTag(10);
    contentView()->addSubview(background_);
    separator_ = pf::make<pf::ImageView>(pf::Rect(0, kHeight - 1, 320, 1));
    separator_->setTag(11);
    contentView()->addSubview(separator_);
    iconBoarder_ = pf::make<pf::ImageView>(pf::Rect(10, 5, 29, 29));
    subjectIcon_ = pf::make<pf::ImageView>(pf::Rect(12, 7, 26, 26));
    // The icon is added before its border, so the border is drawn over it.
    contentView()->addSubview(subjectIcon_);
    contentView()->addSubview(iconBoarder_);
    label_ = pf::make<RichAttributedLabel>(pf::Rect(10, 10, 300, 23));
    label_->setBackgroundColor(pf::Color::clear());
    contentView()->addSubview(label_);
}

void WritePopTableviewCell::configView() {
    background_->setImage(CustomDir::imageWithFileName("home_write_tableCellBackground"));
    separator_->setImage(CustomDir::imageWithFileName("home_write_tableCellSeperateLine"));
    subjectIcon_->setImage(CustomDir::imageWithFileName("theme_avatar_default"));
    iconBoarder_->setImage(CustomDir::imageWithFileName("theme_border"));
    // Takes the content view's frame as it is now, so the highlight's size depends on when
    // configView is called.
    auto selected = pf::make<pf::View>(contentView()->frame());
    selected->setBackgroundColor(themeManager().getColorDicWithKey("kPublicCellHightlightColor"));
    setSelectedBackgroundView(selected);
}

void WritePopTableviewCell::adjustLocation() {
    // Icon and border are shown or hidden together.
    subjectIcon_->setHidden(!hasIcon_);
    iconBoarder_->setHidden(!hasIcon_);
    if (hasIcon_) {
        iconBoarder_->setFrame(pf::Rect(10, 5, 29, 29));
        subjectIcon_->setFrame(pf::Rect(12, 7, 26, 26));
        // With an icon the label starts at x 50 and narrows to 260, so it still ends at x 310,
        // like the 10 + 300 label without one.
        label_->setFrame(pf::Rect(50, 10, 260, 23));
    } else {
        label_->setFrame(pf::Rect(10, 10, 300, 23));
    }
}
