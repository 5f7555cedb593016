/*
 * Fills a bet row of the my-bets list. The constructor builds the labels and icons at fixed spots
 * for a 320-point row and styles them through configView. setBet then writes one bet's texts,
 * re-places the title line for the table's real width, and sizes the side and stake labels to
 * their texts. The state label and the win label with its icon share the right end of the lower
 * line, and setBet shows one or the other by the bet's status.
 */
#include "betting/centre/MyGuessItemTableViewCell.h"

#include <algorithm>

#include "betting/BettingAccess.h"
#include "model/Bet.h"
#include "pf/foundation/Text.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

MyGuessItemTableViewCell::MyGuessItemTableViewCell() : JVCellBase(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, 70));
    gameName_ = pf::make<pf::Label>(pf::Rect(10, 15, 80, 18));
    betTitle_ = pf::make<pf::Label>(pf::Rect(95, 15, 190, 18));
    betSide_ = pf::make<pf::Label>(pf::Rect(10, 40, 120, 21));
    betPoint_ = pf::make<pf::Label>(pf::Rect(130, 40, 60, 21));
    betState_ = pf::make<pf::Label>(pf::Rect(200, 40, 86, 21));
    betState_->setTextAlignment(pf::TextAlignment::Right);
    winIcon_ = pf::make<pf::ImageView>(pf::Rect(196, 42, 16, 16));
    winPoint_ = pf::make<pf::Label>(pf::Rect(214, 40, 72, 21));
    winPoint_->setTextAlignment(pf::TextAlignment::Right);
    arrow_ = pf::make<pf::ImageView>(pf::Rect(296, 28, 9, 14));
    line_ = pf::make<pf::ImageView>(pf::Rect(0, 69, 320, 1));
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             gameName_, betTitle_, betSide_, betPoint_, betState_, winIcon_, winPoint_, arrow_, line_})
        contentView()->addSubview(v);
    for (const auto& label : {gameName_, betTitle_, betSide_, betPoint_, betState_, winPoint_})
        label->setBackgroundColor(pf::Color::clear());
    setBackgroundColor(pf::Color::clear());
    configView();
}

void MyGuessItemTableViewCell::configView() {
    awakeFromNib();
    ThemeManager& theme = themeManager();
    ThemedText::styleLabel(gameName_, "kMyGuessTitleGamesTextColor", "kMyGuessTitleGamesTextSize");
    ThemedText::styleLabel(betTitle_, "kMyGuessTitleTextColor", "kMyGuessTitleTextSize");
    ThemedText::styleLabel(betState_, "kMyGuessTitleNoLotteryTextColor", "kMyGuessTitleNoLotteryTextSize");
    ThemedText::styleLabel(betSide_, "kMyGuessTitleInfoTextColor", "kMyGuessTitleInfoTextSize");
    ThemedText::styleLabel(betPoint_, "kMyGuessTitleInfoTextColor", "kMyGuessTitleInfoTextSize");
    ThemedText::styleLabel(winPoint_, "kMyGuessTitleLotteryTextColor", "kMyGuessTitleLotteryTextSize");
    winIcon_->setImage(theme.themedImageNamed("square_icon_zhongjiang"));
    line_->setImage(theme.themedImageNamed("msg_seperateLine"));
    arrow_->setImage(theme.themedImageNamed("public_iconArrow"));
}

void MyGuessItemTableViewCell::setBet(const pf::Ref<Bet>& bet, float w) {
    setCellEntity(bet);
    gameName_->setText(pf::format("[%s]", bet->gameName().c_str()));
    // The game name takes its measured width, up to the width minus 30, and the title fills from 5
    // points after it to 20 points before the right edge. With a width of 320 and a name 60 wide,
    // the title sits at 75 with width 225.
    float f = std::min(gameName_->sizeThatFits({w - 30, 21}).width, w - 30);
    gameName_->setFrame(pf::Rect(10, 15, f, 18));
    betTitle_->setText(pf::format("%s VS %s", bet->teamA().c_str(), bet->teamB().c_str()));
    betTitle_->setFrame(pf::Rect(f + 15, 15, w - f - 35, 18));

    // Visibility is reset before the switch because a reused cell may still show the win label of
    // an earlier bet. Only status 3 shows the points won, with the icon, in place of the state
    // text.
    winPoint_->setHidden(true);
    winIcon_->setHidden(true);
    betState_->setHidden(false);
    switch (bet->status()) {
        case 1: betState_->setText("未开奖"); break;
        case 2: betState_->setText("未中奖"); break;
        case 3:
            betState_->setHidden(true);
            winPoint_->setHidden(false);
            winPoint_->setText(pf::format("赢得: %d", bet->winPoint()));
            winIcon_->setHidden(false);
            break;
        case 4: betState_->setText("已取消"); break;
        default: break;
    }
    // Only vote sides 1 and 2 pass through as they are; any other side is named as side 3.
    std::string side = BettingAccess::sideName(bet->voteSide() == 1 || bet->voteSide() == 2 ? bet->voteSide() : 3,
                                               bet->teamA(), bet->teamB());
    betSide_->setText(pf::format("投注%s ", side.c_str()));
    betPoint_->setText(pf::format("%ld 积分", long(bet->betPoints())));
    // Measured as the labels themselves lay their texts out (their themed font, the trailing
    // space of the side included), so the texts are not cut.
    float w1 = std::min(betPoint_->sizeThatFits({0, 0}).width, 150.f);
    // The stake label keeps up to 150 points and the side label gets what is left of 180; the
    // stake label is then placed right after the side. A stake text 60 wide and a side text 140
    // wide give the side 120 and put the stake at x 130 when the side starts at 10.
    float w2 = std::min(betSide_->sizeThatFits({0, 0}).width, 180 - w1);
    pf::Rect sideFrame = betSide_->frame();
    betSide_->setFrame(pf::Rect(sideFrame.origin.x, sideFrame.origin.y, w2, 21));
    betPoint_->setFrame(pf::Rect(sideFrame.origin.x + w2, sideFrame.origin.y, w1, 21));
}
