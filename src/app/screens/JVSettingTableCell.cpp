/*
 * Builds one 44-point settings row with every control at a fixed x position for a 320-wide row,
 * and passes the switch's value change and the button's tap to a weakly held delegate. The
 * constructor creates and adds the subviews, wires both control actions and then calls configView.
 * configView only applies themed fonts, colors and images. Which controls show is set by the owner
 * after each make or reuse.
 */
#include "app/screens/JVSettingTableCell.h"

#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"

JVSettingTableCell::JVSettingTableCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    // The frame is set before the background views are made, so they start with the row's bounds;
    // their flexible masks let them follow later width changes.
    setFrame(pf::Rect(0, 0, 320, kHeight));
    auto bg = pf::make<pf::ImageView>(bounds());
    bg->setTag(kBackgroundTag);
    bg->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    setBackgroundView(bg);
    auto selected = pf::make<pf::View>(bounds());
    selected->setTag(kSelectedBackgroundTag);
    selected->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    setSelectedBackgroundView(selected);
    setBackgroundColor(pf::Color::clear());

    // The mask view is added last, so it lies above every other content subview; with interaction
    // off, touches still reach the switch and button beneath it.
    maskView_ = pf::make<pf::View>(bounds());
    maskView_->setBackgroundColor(pf::Color::clear());
    maskView_->setUserInteractionEnabled(false);
    titleLabel_ = pf::make<pf::Label>(pf::Rect(15, 0, 200, kHeight));
    leftDescLabel_ = pf::make<pf::Label>(pf::Rect(15, 0, 200, kHeight));
    descLabel_ = pf::make<pf::Label>(pf::Rect(150, 0, 135, kHeight));
    descLabel_->setTextAlignment(pf::TextAlignment::Right);
    arrowImageView_ = pf::make<pf::ImageView>(pf::Rect(296, 15, 9, 14));
    // The cell owns its controls, so their actions never outlive it.
    swtch_ = pf::make<pf::Switch>(pf::Rect(261, 6, 51, 31));
    button_ = pf::make<pf::Button>(pf::Rect(230, 7, 80, 30));
    for (const auto& l : {titleLabel_, leftDescLabel_, descLabel_}) {
        l->setBackgroundColor(pf::Color::clear());
        contentView()->addSubview(l);
    }
    contentView()->addSubview(arrowImageView_);
    contentView()->addSubview(swtch_);
    contentView()->addSubview(button_);
    contentView()->addSubview(maskView_);
    swtch_->addTarget(pf::Action::withoutTarget([this] { switchValueDidChange(); }), pf::Control::ValueChanged);
    button_->addTarget(pf::Action::withoutTarget([this] { buttonDidPressed(); }), pf::Control::TouchUpInside);
    configView();
}

void JVSettingTableCell::configView() {
    auto& theme = ScreenServices::currentThemeManager();
    // The image is set only while the background view is still an ImageView; if an owner swaps in
    // another kind of view, this step is skipped.
    if (auto bg = pf::cast<pf::ImageView>(backgroundView()))
        bg->setImage(CustomDir::imageWithFileName("option_tablecellBg_88px"));
    if (auto selected = selectedBackgroundView()) selected->setBackgroundColor(pf::Color(0, 0, 0, 0.2f));
    ColorIdentifier::customInitLabelWithColorId(*titleLabel_, "kMeSettingListTextColor");
    titleLabel_->setHighlightedTextColor(theme.getColorDicWithKey("kMeSettingListTextHighlightColor"));
    titleLabel_->setFont(theme.getFontWithIdentifier("kMeSettingListTextSize"));
    ColorIdentifier::customInitLabelWithColorId(*descLabel_, "kMeSettingListInfoColor");
    descLabel_->setHighlightedTextColor(theme.getColorDicWithKey("kMeSettingListInfoColor"));
    descLabel_->setFont(theme.getFontWithIdentifier("kMeSettingListInfoSize"));
    ColorIdentifier::customInitLabelWithColorId(*leftDescLabel_, "kMeSettingListInfoColor");
    leftDescLabel_->setFont(theme.getFontWithIdentifier("kMeSettingListInfoSize"));
    arrowImageView_->setImage(CustomDir::imageWithFileName("option_iconArrow"));
    // Setting the frame again restores the switch's standard position on a reused row, even if an
    // owner moved it.
    swtch_->setFrame(pf::Rect(261, 6, 51, 31));
    swtch_->setOnTintColor(theme.getColorDicWithKey("kToggleOnColor"));
    swtch_->setTintColor(theme.getColorDicWithKey("kToggleOffColor"));
}

void JVSettingTableCell::switchValueDidChange() {
    // The delegate is weak, so once its owner is gone, switch changes and button taps are dropped.
    if (auto d = delegate_.lock()) d->switchValueDidChangeAtCell(*this);
}

void JVSettingTableCell::buttonDidPressed() {
    if (auto d = delegate_.lock()) d->buttonPressedAtCell(*this);
}
