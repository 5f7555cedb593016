/*
 * Builds one account row in code: a stretched background image, a highlight view for selection,
 * the avatar under its frame, the VIP mark, two labels, and the tick and arrow icons. The
 * constructor lays out fixed frames for a 320-point-wide row, then calls configView to apply the
 * current theme's images, colours and fonts. layoutSubviews re-anchors the tick and arrow to the
 * actual width. The controller fills the views through the getters.
 */
#include "account/JVAccountTableCell.h"

#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"
#include "ui/UIImageCustomDir.h"

JVAccountTableCell::JVAccountTableCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    auto bg = pf::make<pf::ImageView>(bounds());
    bg->setTag(10);
    bg->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    setBackgroundView(bg);
    auto selected = pf::make<pf::View>(bounds());
    selected->setTag(11);
    setSelectedBackgroundView(selected);
    setBackgroundColor(pf::Color::clear());

    frameImageView_ = pf::make<pf::ImageView>(pf::Rect(12, 8, 28, 28));
    frameImageView_->setTag(20);
    // The 25-point avatar sits 1.5 points inside the 28-point frame on each side (12 + 1.5 =
    // 13.5), centred in it.
    avatarImageView_ = pf::make<pf::ImageView>(pf::Rect(13.5f, 9.5f, 25, 25));
    vipImageView_ = pf::make<pf::ImageView>(pf::Rect(31, 26, 11, 11));
    // Two lines in the 44-point row: the nickname, and under it the account's kind in the
    // theme's smaller, lighter account text.
    nicknameLabel_ = pf::make<pf::Label>(pf::Rect(50, 2, 170, 22));
    usernameLabel_ = pf::make<pf::Label>(pf::Rect(50, 24, 170, 18));
    stateImageView_ = pf::make<pf::ImageView>(pf::Rect(262, 14, 16, 16));
    arrowImageView_ = pf::make<pf::ImageView>(pf::Rect(290, 15, 9, 14));
    for (const auto& l : {nicknameLabel_, usernameLabel_}) l->setBackgroundColor(pf::Color::clear());
    // Because of this order, the frame image is drawn over the avatar, and the VIP mark over both.
    for (const auto& v : {avatarImageView_, frameImageView_, vipImageView_, stateImageView_, arrowImageView_})
        contentView()->addSubview(v);
    contentView()->addSubview(nicknameLabel_);
    contentView()->addSubview(usernameLabel_);
    configView();
}

// Reads the theme afresh on each call, so calling it again restyles the row. The background is
// themed only if it is still an image view.
void JVAccountTableCell::configView() {
    auto& theme = ScreenServices::currentThemeManager();
    if (auto bg = pf::cast<pf::ImageView>(backgroundView()))
        bg->setImage(CustomDir::imageWithFileName("option_tablecellBg_88px"));
    if (auto selected = selectedBackgroundView())
        selected->setBackgroundColor(theme.getColorDicWithKey("kPublicCellHightlightColor"));
    frameImageView_->setImage(CustomDir::imageWithFileName("user_avatar_account"));
    vipImageView_->setImage(CustomDir::imageWithFileName("home_iconV"));
    stateImageView_->setImage(CustomDir::imageWithFileName("home_popIconTick"));
    arrowImageView_->setImage(CustomDir::imageWithFileName("option_iconArrow"));
    ColorIdentifier::customInitLabelWithColorId(*nicknameLabel_, "kMeSettingListTextColor");
    nicknameLabel_->setFont(theme.getFontWithIdentifier("kMeSettingListTextSize"));
    nicknameLabel_->setHighlightedTextColor(theme.getColorDicWithKey("kMeSettingListTextHighlightColor"));
    ColorIdentifier::customInitLabelWithColorId(*usernameLabel_, "kMeSettingListAccountColor");
    usernameLabel_->setHighlightedTextColor(theme.getColorDicWithKey("kMeSettingListTextHighlightColor"));
    usernameLabel_->setFont(theme.getFontWithIdentifier("kMeSettingListAccountSize"));
}

void JVAccountTableCell::layoutSubviews() {
    pf::TableViewCell::layoutSubviews();
    // These are offsets from the right edge. With a width of 320, the tick lands at x 262 and the
    // arrow at 290, the constructor's values.
    const float W = contentView()->bounds().size.width;
    stateImageView_->setFrame(pf::Rect(W - 58, 14, 16, 16));
    arrowImageView_->setFrame(pf::Rect(W - 30, 15, 9, 14));
}
