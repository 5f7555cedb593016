/*
 * Builds a fixed-layout row with a full-size background image view, a 25-point logo, a name label
 * and a 1-point separator. It swaps the background between a normal and a pressed image as the
 * row's highlight and selection change. Frames set in the constructor are provisional;
 * layoutSubviews recomputes them from the content view's bounds.
 */
#include "account/JVLoginPlatformTableCell.h"

#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

JVLoginPlatformTableCell::JVLoginPlatformTableCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    bgImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 300, 45));
    logoImageView_ = pf::make<pf::ImageView>(pf::Rect(14, 10, 25, 25));
    nameLabel_ = pf::make<pf::Label>(pf::Rect(50, 0, 220, 45));
    nameLabel_->setBackgroundColor(pf::Color::clear());
    separatorLineView_ = pf::make<pf::View>(pf::Rect(1, 44, 298, 1));
    separatorLineView_->setBackgroundColor(pf::Color::rgb(0xDD, 0xDD, 0xDD));
    for (const auto& v : {bgImageView_, logoImageView_}) contentView()->addSubview(v);
    contentView()->addSubview(nameLabel_);
    contentView()->addSubview(separatorLineView_);
}

void JVLoginPlatformTableCell::configView() {
    // Theme colour and font are applied apart from construction; the login screen calls this once,
    // right after it creates a cell.
    auto& theme = ScreenServices::currentThemeManager();
    nameLabel_->setTextColor(theme.getColorDicWithKey("kLoginMediaTextColor"));
    nameLabel_->setFont(theme.getFontWithIdentifier("kLoginMediaTextSize"));
}

void JVLoginPlatformTableCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    const auto b = contentView()->bounds();
    bgImageView_->setFrame(b);
    // The logo is centred vertically: in a 50-point row it sits at y (50 - 25) / 2 = 12.5. The
    // label takes the width minus 60, so a 300-wide row gives it 240 points, ending at x 290.
    logoImageView_->setFrame(pf::Rect(14, (b.size.height - 25) / 2, 25, 25));
    nameLabel_->setFrame(pf::Rect(50, 0, b.size.width - 60, b.size.height));
    separatorLineView_->setFrame(pf::Rect(1, b.size.height - 1, b.size.width - 2, 1));
}

void JVLoginPlatformTableCell::setImage(pf::Ref<const pf::Image> image) {
    image_ = std::move(image);
    // A new normal image does not replace the pressed picture while the row is highlighted or
    // selected; it shows once that state clears.
    bgImageView_->setImage(isHighlighted() || isSelected() ? selectedImage_ : image_);
}

void JVLoginPlatformTableCell::setHighlighted(bool highlighted, bool animated) {
    pf::TableViewCell::setHighlighted(highlighted, animated);
    bgImageView_->setImage(highlighted ? selectedImage_ : image_);
}

void JVLoginPlatformTableCell::setSelected(bool selected, bool animated) {
    pf::TableViewCell::setSelected(selected, animated);
    bgImageView_->setImage(selected ? selectedImage_ : image_);
}
