/*
 * A fixed 50-point row of the guess centre's game list. The constructor builds the subviews at
 * fixed frames and applies theme colours and images through configView. setGame fills the texts
 * from a BetGame, sizes the name, places the count after it and picks the badge from the game's
 * award value. configView reads only the theme, so it can run again to restyle the row.
 */
#include "betting/centre/JVCell_GameGuess.h"

#include <algorithm>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "model/BetGame.h"
#include "pf/foundation/Text.h"
#include "ui/ThemeManager.h"

JVCell_GameGuess::JVCell_GameGuess() : JVCellBase(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, kHeight));
    nameLabel_ = pf::make<pf::Label>(pf::Rect(15, 14, 180, 22));
    countLabel_ = pf::make<pf::Label>(pf::Rect(200, 15, 60, 20));
    flagImgView_ = pf::make<pf::ImageView>(pf::Rect(254, 16, 36, 18));
    arrow_ = pf::make<pf::ImageView>(pf::Rect(296, 18, 9, 14));
    line_ = pf::make<pf::ImageView>(pf::Rect(0, kHeight - 1, 320, 1));
    for (const pf::Ref<pf::View>& v :
         std::initializer_list<pf::Ref<pf::View>>{nameLabel_, countLabel_, flagImgView_, arrow_, line_})
        contentView()->addSubview(v);
    nameLabel_->setBackgroundColor(pf::Color::clear());
    countLabel_->setBackgroundColor(pf::Color::clear());
    setBackgroundColor(pf::Color::clear());
    awakeFromNib();
    configView();
}

void JVCell_GameGuess::configView() {
    ThemeManager& theme = themeManager();
    nameLabel_->setTextColor(theme.getColorDicWithKey("kGuessCenterListNameTextColor"));
    nameLabel_->setHighlightedTextColor(theme.getColorDicWithKey("kGuessCenterListNameTextColor"));
    nameLabel_->setFont(pf::Font::systemFont(theme.fontsizeWithIdentifier("kGuessCenterListNameTextSize")));
    countLabel_->setTextColor(theme.getColorDicWithKey("kGuessCenterListNumberTextColor"));
    countLabel_->setHighlightedTextColor(theme.getColorDicWithKey("kGuessCenterListNumberTextColor"));
    countLabel_->setFont(pf::Font::systemFont(theme.fontsizeWithIdentifier("kGuessCenterListNumberTextSize")));
    arrow_->setImage(theme.themedImageNamed("public_iconArrow"));
    line_->setImage(theme.themedImageNamed("msg_seperateLine"));
}

void JVCell_GameGuess::setGame(const pf::Ref<BetGame>& game) {
    setCellEntity(game);
    nameLabel_->setText(game->name());
    // A count below 1 leaves the count label empty, so a game with no open matches shows only its
    // name.
    countLabel_->setText(game->count() >= 1 ? pf::format("(%d场)", game->count()) : std::string());
    pf::Rect name = nameLabel_->frame();
    // The name keeps its x of 15 and takes its fitted width, capped at 240.
    name.size.width = std::min(nameLabel_->sizeThatFits({240, name.size.height}).width, 240.f);
    nameLabel_->setFrame(name);
    pf::Rect count = countLabel_->frame();
    // Example: a name fitted to 100 points ends at 115, so the count starts at 123. If the count
    // would reach past 252 (two points left of the flag at 254), its width is cut to end there.
    // The width never goes below zero.
    count.origin.x = name.maxX() + 8;
    count.size.width = countLabel_->sizeThatFits({200, count.size.height}).width;
    float limit = flagImgView_->frame().origin.x - 2;
    if (count.maxX() > limit) count.size.width = std::max(0.f, limit - count.origin.x);
    countLabel_->setFrame(count);

    static const char* const kBadges[] = {nullptr, "label_guess_reward", "label_guess_new", "label_guess_hot"};
    // award indexes kBadges: 0 gives no badge, 1 reward, 2 new, 3 hot. Any value outside 0..3 is
    // logged and shown as 0, so the table is only read at 0 to 3.
    int award = game->award();
    if (award < 0 || award > 3) {
        ZVLogError("don't hole daddy");
        award = 0;
    }
    flagImgView_->setImage(kBadges[award] ? themeManager().themedImageNamed(kBadges[award]) : nullptr);
}
