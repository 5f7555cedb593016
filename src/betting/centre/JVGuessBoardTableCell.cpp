/*
 * Builds a fixed 320×60 leader-board row in code. The constructor lays every subview out by
 * absolute frame inside contentView, then configView applies the theme's colours, fonts and
 * images. configView reads everything from the theme manager, so calling it again re-applies the
 * current theme to an existing cell.
 */
#include "betting/centre/JVGuessBoardTableCell.h"

#include "ui/ThemeManager.h"

JVGuessBoardTableCell::JVGuessBoardTableCell() : JVCellBase(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, 60));
    // The rank label (x 8–42) and the medal image (x 12–38) sit on the same spot, left of the
    // avatar, which spans x 48–88.
    userRankLabel_ = pf::make<pf::Label>(pf::Rect(8, 20, 34, 20));
    userRankLabel_->setTextAlignment(pf::TextAlignment::Center);
    top3ImageView_ = pf::make<pf::ImageView>(pf::Rect(12, 16, 26, 28));
    userImageView_ = pf::make<pf::ImageView>(pf::Rect(48, 10, 40, 40));
    userNameLabel_ = pf::make<pf::Label>(pf::Rect(98, 10, 150, 20));
    // The VIP mark at (76, 38) overlaps the avatar's lower-right corner (avatar 48–88 by 10–50).
    vipImageView_ = pf::make<pf::ImageView>(pf::Rect(76, 38, 14, 14));
    userScoreLabel_ = pf::make<pf::Label>(pf::Rect(98, 32, 200, 18));
    shareButton_ = pf::make<pf::Button>(pf::Rect(250, 16, 56, 28));
    shareButton_->setTitle(std::string("分享"), pf::Control::StateNormal);
    // The separator sits at y 59, the last row of the 60-high frame.
    line_ = pf::make<pf::ImageView>(pf::Rect(0, 59, 320, 1));
    for (const pf::Ref<pf::View>& v :
         std::initializer_list<pf::Ref<pf::View>>{userRankLabel_, top3ImageView_, userImageView_, userNameLabel_,
                                                  vipImageView_, userScoreLabel_, shareButton_, line_})
        contentView()->addSubview(v);
    for (const auto& label : {userRankLabel_, userNameLabel_, userScoreLabel_})
        label->setBackgroundColor(pf::Color::clear());
    setBackgroundColor(pf::Color::clear());
    // The cell is built in code, so this hook is called directly, before the theme is applied.
    awakeFromNib();
    configView();
}

void JVGuessBoardTableCell::configView() {
    ThemeManager& theme = themeManager();
    userNameLabel_->setTextColor(theme.getColorDicWithKey("kGuessTopNameTextColor"));
    userNameLabel_->setHighlightedTextColor(theme.getColorDicWithKey("kGuessTopNameTextColor"));
    userNameLabel_->setFont(pf::Font::systemFont(theme.fontsizeWithIdentifier("kGuessTopNameTextSize")));
    userScoreLabel_->setTextColor(theme.getColorDicWithKey("kTimelineContentColor"));
    userScoreLabel_->setHighlightedTextColor(theme.getColorDicWithKey("kTimelineContentColor"));
    userScoreLabel_->setFont(pf::Font::systemFont(theme.fontsizeWithIdentifier("kGuessTopIntegralTextSize")));
    userRankLabel_->setTextColor(theme.getColorDicWithKey("kGuessTopSequenceTextColor"));
    // The highlighted rank colour uses the timeline content colour, not the sequence colour used
    // for normal state.
    userRankLabel_->setHighlightedTextColor(theme.getColorDicWithKey("kTimelineContentColor"));
    userRankLabel_->setFont(pf::Font::systemFont(theme.fontsizeWithIdentifier("SortTextSize")));
    // If the theme has no "button" image, the share button keeps no background image.
    if (auto image = theme.themedImageNamed("button"))
        shareButton_->setBackgroundImage(image->resizable({0, 5, 0, 5}), pf::Control::StateNormal);
    shareButton_->titleLabel()->setFont(pf::Font::systemFont(theme.fontsizeWithIdentifier("kPublicKeyButtonTextSize")));
    shareButton_->setTitleColor(theme.getColorDicWithKey("kPublicKeyButtonTextColor"), pf::Control::StateNormal);
    line_->setImage(theme.themedImageNamed("msg_seperateLine"));
}
