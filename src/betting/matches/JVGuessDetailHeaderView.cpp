/*
 * Builds the header's 70-point top part. prepareWithBetMatch then rebuilds the option block
 * beneath it and grows the header to fit. Each call replaces the previous block with one chosen by
 * option count and wires the block's buttons to the press handlers, which forward to the delegate.
 * It then resizes the frame, the background and the pointer arrow. The arrow starts out
 * transparent; its alpha and x are set from outside, and this view only keeps it on the bottom
 * edge and above the block.
 */
#include "betting/matches/JVGuessDetailHeaderView.h"

#include "model/BetItem.h"
#include "pf/foundation/Text.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

JVGuessDetailHeaderView::JVGuessDetailHeaderView() : pf::View(pf::Rect(0, 0, 320, kTopHeight)) {
    background_ = pf::make<pf::View>(bounds());
    background_->setTag(99);
    addSubview(background_);
    titleLabel_ = pf::make<pf::Label>(pf::Rect(10, 8, 260, 18));
    liveImageView_ = pf::make<pf::ImageView>(pf::Rect(280, 10, 30, 14));
    teamALabel_ = pf::make<pf::Label>(pf::Rect(10, 34, 115, 26));
    teamALabel_->setTextAlignment(pf::TextAlignment::Right);
    vsLabel_ = pf::make<pf::Label>(pf::Rect(125, 34, 70, 26));
    vsLabel_->setTextAlignment(pf::TextAlignment::Center);
    teamBLabel_ = pf::make<pf::Label>(pf::Rect(195, 34, 115, 26));
    for (const auto& l : {titleLabel_, teamALabel_, vsLabel_, teamBLabel_}) {
        l->setBackgroundColor(pf::Color::clear());
        addSubview(l);
    }
    addSubview(liveImageView_);
    // The arrow's x stays where callers put it; this view changes only its y.
    arrowImageView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 16, 8));
    arrowImageView_->setAlpha(0);
    addSubview(arrowImageView_);
}

void JVGuessDetailHeaderView::configView() {
    ThemeManager& theme = themeManager();
    background_->setBackgroundColor(theme.getColorDicWithKey("kGuessDetailStopBetBGColor"));
    ThemedText::styleLabel(titleLabel_, "kGuessDetailEventTextColor", "kGuessDetailEventTextSize");
    ThemedText::styleLabel(teamALabel_, "kGuessDetailTeamNameTextColor", "kGuessDetailTeamNameTextSize");
    ThemedText::styleLabel(teamBLabel_, "kGuessDetailTeamNameTextColor", "kGuessDetailTeamNameTextSize");
    ThemedText::styleLabel(vsLabel_, "kGuessDetailVSTextColor", "kGuessDetailVSTextSize");
    liveImageView_->setImage(theme.themedImageNamed("label_live"));
    arrowImageView_->setImage(theme.themedImageNamed("bg_bet_arrow"));
}

void JVGuessDetailHeaderView::prepareWithBetMatch(const pf::Ref<BetMatch>& match) {
    // The theme is reapplied on every prepare, so a rebuilt block and the labels share the current
    // theme.
    configView();
    titleLabel_->setText(match->title());
    bool hasInfos = match->infos() && !match->infos()->empty();
    liveImageView_->setHidden(!hasInfos);
    teamALabel_->setText(match->teamA());
    teamBLabel_->setText(match->teamB());
    // The old block is removed every time. A match with fewer than two or more than three options
    // ends up with no block, and the header stays 70 points tall.
    if (betView_) betView_->removeFromSuperview();
    size_t options = match->betItems() ? match->betItems()->size() : 0;
    betView_ = JVGuessDetailBetView::blockForOptions(options);
    vsLabel_->setText("VS");
    // For status 4 or 5 with at least two options, the first item's score is shown against the
    // second's, for example "2:1". Otherwise the label reads "VS".
    if ((match->status() == 4 || match->status() == 5) && options >= 2)
        vsLabel_->setText(pf::format("%d:%d", (*match->betItems())[0]->score(), (*match->betItems())[1]->score()));
    float height = kTopHeight;
    if (betView_) {
        betView_->configView();
        betView_->fill(*match);
        auto me = self<JVGuessDetailHeaderView>();
        betView_->hostTeamButton()->addTarget(pf::Action(me, &JVGuessDetailHeaderView::hostBetButtonPressed),
                                              pf::Control::TouchUpInside);
        betView_->awayTeamButton()->addTarget(pf::Action(me, &JVGuessDetailHeaderView::awayBetButtonPressed),
                                              pf::Control::TouchUpInside);
        if (betView_->drawButton())
            betView_->drawButton()->addTarget(pf::Action(me, &JVGuessDetailHeaderView::drawBetButtonPressed),
                                              pf::Control::TouchUpInside);
        // The block goes directly under the top part at y 70, keeping its own width and height.
        betView_->setFrame(pf::Rect(0, kTopHeight, betView_->frame().size.width, betView_->frame().size.height));
        addSubview(betView_);
        // With a 100-point block the header becomes 170 points tall.
        height += betView_->frame().size.height;
    }
    pf::Rect f = frame();
    // The width is fixed at 320 whatever the previous frame was. Only the height follows the
    // content.
    setFrame(pf::Rect(f.origin.x, f.origin.y, 320, height));
    background_->setFrame(bounds());
    pf::Rect arrow = arrowImageView_->frame();
    // The arrow's bottom is aligned with the header's bottom: an 8-point arrow in a 170-point
    // header sits at y 162.
    arrowImageView_->setFrame(
        pf::Rect(arrow.origin.x, height - arrow.size.height, arrow.size.width, arrow.size.height));
    // The block was just added on top, so the arrow is raised above it again.
    bringSubviewToFront(arrowImageView_);
}

void JVGuessDetailHeaderView::hostBetButtonPressed() {
    // A press with no live delegate is ignored. The same holds for the draw and away handlers
    // below.
    if (auto d = delegate_.lock()) d->hostBetPressed();
}
void JVGuessDetailHeaderView::drawBetButtonPressed() {
    if (auto d = delegate_.lock()) d->drawBetPressed();
}
void JVGuessDetailHeaderView::awayBetButtonPressed() {
    if (auto d = delegate_.lock()) d->awayBetPressed();
}
