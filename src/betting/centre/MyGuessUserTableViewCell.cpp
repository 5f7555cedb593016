/*
 * Builds the header row of the my-bets page: an avatar with a border and a VIP mark around it, the
 * nickname and points labels, and a rules button. create wires the button after the cell is made,
 * and configview applies the theme separately. A press of the button goes to the weak delegate's
 * aboutGuess.
 */
#include "betting/centre/MyGuessUserTableViewCell.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

MyGuessUserTableViewCell::MyGuessUserTableViewCell() : pf::TableViewCell(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, 60));
    userImage_ = pf::make<pf::ImageView>(pf::Rect(10, 10, 40, 40));
    // The 44-point border sits 2 points outside the 40-point avatar on every side, and the
    // 14-point mark overlaps the avatar's lower right corner.
    borderImage_ = pf::make<pf::ImageView>(pf::Rect(8, 8, 44, 44));
    vMarkImage_ = pf::make<pf::ImageView>(pf::Rect(40, 38, 14, 14));
    nicknameLabel_ = pf::make<pf::Label>(pf::Rect(60, 10, 170, 20));
    pointLabel_ = pf::make<pf::Label>(pf::Rect(60, 32, 170, 18));
    guessInfo_ = pf::make<pf::Button>(pf::Rect(236, 16, 76, 28));
    guessInfo_->setTitle(std::string("竞猜说明"), pf::Control::StateNormal);
    // The 8-point left inset keeps the title apart from the info image that configview sets.
    guessInfo_->setTitleEdgeInsets(pf::EdgeInsets(0, 8, 0, 0));
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{userImage_, borderImage_, vMarkImage_,
                                                                               nicknameLabel_, pointLabel_, guessInfo_})
        contentView()->addSubview(v);
    nicknameLabel_->setBackgroundColor(pf::Color::clear());
    pointLabel_->setBackgroundColor(pf::Color::clear());
    setSelectionStyle(SelectionStyle::None);
    setBackgroundColor(pf::Color::clear());
}

pf::Ref<MyGuessUserTableViewCell> MyGuessUserTableViewCell::create() {
    auto cell = pf::make<MyGuessUserTableViewCell>();
    // The target is added here, on the cell that was made, so a cell built with the plain
    // constructor has no action on its button.
    cell->guessInfo_->addTarget(pf::Action(cell, &MyGuessUserTableViewCell::guessInfoPressed),
                                pf::Control::TouchUpInside);
    return cell;
}

void MyGuessUserTableViewCell::configview() {
    ThemeManager& theme = themeManager();
    ThemedText::styleLabel(nicknameLabel_, "kMyGuessNameTextColor", "kMyGuessNameTextSize");
    ThemedText::styleLabel(pointLabel_, "kMyGuessIntegralTextColor", "kMyGuessIntegralTextSize");
    guessInfo_->setTitleColor(theme.getColorDicWithKey("kMyGuessExpIconTextColor"), pf::Control::StateNormal);
    guessInfo_->titleLabel()->setFont(pf::Font::systemFont(theme.fontsizeWithIdentifier("kMyGuessExpIconTextSize")));
    guessInfo_->setImage(theme.themedImageNamed("square_icon_info"), pf::Control::StateNormal);
    borderImage_->setImage(theme.themedImageNamed("user_borderTimeline"));
}

void MyGuessUserTableViewCell::guessInfoPressed() {
    ZVLogInfo("跳转竞猜说明");
    // If the delegate is already gone, the press does nothing beyond the log line.
    if (auto d = delegate_.lock()) d->aboutGuess();
}
