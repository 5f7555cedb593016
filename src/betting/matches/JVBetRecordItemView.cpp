/*
 * Builds a bet line of the match summary: a label as wide as the view minus 100, and a share
 * button whose left edge is 76 points from the right edge. The constructor only places them;
 * configView applies the theme and hides the button separately.
 */
#include "betting/matches/JVBetRecordItemView.h"

#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

JVBetRecordItemView::JVBetRecordItemView(const pf::Rect& frame) : pf::View(frame) {
    betItemLabel_ = pf::make<pf::Label>(pf::Rect(16, 10, frame.size.width - 100, 20));
    betItemLabel_->setBackgroundColor(pf::Color::clear());
    shareBtn_ = pf::make<pf::Button>(pf::Rect(frame.size.width - 76, 6, 60, 28));
    shareBtn_->setTitle(std::string("分享"), pf::Control::StateNormal);
    addSubview(betItemLabel_);
    addSubview(shareBtn_);
}

void JVBetRecordItemView::configView() {
    ThemeManager& theme = themeManager();
    ThemedText::styleLabel(betItemLabel_, "kGuessDetailEventInfoTextColor", "kGuessDetailEventInfoTextSize");
    shareBtn_->setBackgroundImage(theme.themedImageNamed("button"), pf::Control::StateNormal);
    shareBtn_->titleLabel()->setFont(pf::Font::systemFont(theme.fontsizeWithIdentifier("kPublicKeyButtonTextSize")));
    shareBtn_->setTitleColor(theme.getColorDicWithKey("kPublicKeyButtonTextColor"), pf::Control::StateNormal);
    // A recorded bet is not shared from here.
    shareBtn_->setHidden(true);
}
