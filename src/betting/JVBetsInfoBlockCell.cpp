/*
 * Lays out the related-bets row of an info detail page. heightWithBlock computes the height from
 * the block's text and its number of matches. cellWithBlock lays out the text, a themed title bar
 * and one tappable row per match, using the same constants. Each row's button carries its match
 * index through betMatchButtonPressed to the delegate. The cell's frame is set from
 * heightWithBlock, so a layout change here needs the same change in the height.
 */
#include "betting/JVBetsInfoBlockCell.h"

#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "model/BetsInfoBlock.h"
#include "pf/foundation/Text.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

// The top part is kTopMargin when the block has no text, else the text height plus 15. A missing
// match list counts as zero rows. Example with no text and 2 matches: kTopMargin + 30 + 61·2 +
// kBottomMargin, that is, the margins plus 152.
float JVBetsInfoBlockCell::heightWithBlock(const pf::Ref<InfoBlock>& block) {
    auto bets = pf::cast<BetsInfoBlock>(block);
    if (!bets || block->blockType() != kBlockType) return 0;
    size_t n = bets->betMatches() ? bets->betMatches()->size() : 0;
    float top = block->text().empty() ? kTopMargin : block->textHeight() + 15;
    return top + kTitleHeight + kRowStep * float(n) + kBottomMargin;
}

pf::Ref<JVBetsInfoBlockCell> JVBetsInfoBlockCell::cellWithBlock(const pf::Ref<InfoBlock>& block, pf::TableView&) {
    auto bets = pf::cast<BetsInfoBlock>(block);
    // A block that is not a BetsInfoBlock of type 41 gives a null cell, matching the zero height
    // heightWithBlock gives it.
    if (!bets || block->blockType() != kBlockType) return nullptr;
    auto cell = pf::make<JVBetsInfoBlockCell>();
    ThemeManager& theme = cell->themeManager();
    // The value layoutText returns is used as the top of the title bar, directly under the block's
    // text.
    const float y = cell->layoutText(*block);

    auto bar = pf::make<pf::View>(pf::Rect(kColumnX, y, kColumnWidth, kTitleHeight));
    bar->setBackgroundColor(theme.getColorDicWithKey("kPageRelatedGuessTitleBgColor"));
    auto title = pf::make<pf::Label>(pf::Rect(10, 0, 270, kTitleHeight));
    title->setBackgroundColor(pf::Color::clear());
    ThemedText::styleLabel(title, "kPageRelatedGuessTitleColor", "kPageRelatedGuessTitleSize");
    title->setText("相关竞猜");
    bar->addSubview(title);
    cell->contentView()->addSubview(bar);

    // Rows start right under the title bar and step 61 points, one more than their 60-point
    // height. That leaves room for the 1-point separator at y0 + 61·index + 60. For index 1: rows
    // at y0+61, line at y0+121.
    const float y0 = y + kTitleHeight;
    int32_t index = 0;
    if (bets->betMatches())
        for (const auto& match : *bets->betMatches()) {
            auto row = viewWithBetMatch(match, index, cell);
            row->setFrame(pf::Rect(kColumnX, y0 + kRowStep * float(index), kColumnWidth, kRowHeight));
            cell->contentView()->addSubview(row);
            auto line =
                pf::make<pf::ImageView>(pf::Rect(kColumnX, y0 + kRowStep * float(index) + kRowHeight, kColumnWidth, 1));
            line->setImage(theme.themedImageNamed("line_related"));
            cell->contentView()->addSubview(line);
            ++index;
        }
    // The height comes from heightWithBlock, so the frame matches what the table was told for this
    // block.
    cell->setFrame(pf::Rect(0, 0, 320, heightWithBlock(block)));
    return cell;
}

// The whole row is a custom button whose tag is the match's index, which betMatchButtonPressed
// reads back. The labels above it have interaction turned off, so touches on them reach the
// button.
pf::Ref<pf::View> JVBetsInfoBlockCell::viewWithBetMatch(const pf::Ref<InfoBetMatch>& match, int32_t index,
                                                        const pf::Ref<JVBetsInfoBlockCell>& cell) {
    ThemeManager& theme = cell->themeManager();
    auto row = pf::make<pf::View>(pf::Rect(0, 0, kColumnWidth, kRowHeight));
    auto button = pf::Button::buttonWithType(pf::Button::Type::Custom);
    button->setFrame(row->bounds());
    button->setBackgroundColor(pf::Color::clear());
    button->setBackgroundImage(theme.themedImageNamed("guess_cell_bg"), pf::Control::StateNormal);
    button->setBackgroundImage(theme.themedImageNamed("guess_cell_bg_highlighted"), pf::Control::StateHighlighted);
    button->setTag(index);
    button->addTarget(pf::Action(cell, &JVBetsInfoBlockCell::betMatchButtonPressed), pf::Control::TouchUpInside);
    row->addSubview(button);

    auto league = pf::make<pf::Label>(pf::Rect(10, 8, 220, 16));
    league->setText(match->title());
    league->setTextColor(theme.getColorDicWithKey("kPageRelatedGuessLeagueColor"));
    league->setFont(pf::Font::systemFont(12));
    auto teams = pf::make<pf::Label>(pf::Rect(10, 32, 220, 20));
    teams->setText(pf::format("%s VS %s", match->teamA().c_str(), match->teamB().c_str()));
    teams->setFont(pf::Font::systemFont(theme.fontsizeWithIdentifier("kTimelineContentSize")));
    teams->setTextColor(theme.getColorDicWithKey("kPageRelatedGuessTeamColor"));
    for (const auto& l : {league, teams}) {
        l->setBackgroundColor(pf::Color::clear());
        l->setUserInteractionEnabled(false);
        row->addSubview(l);
    }

    auto bet = pf::Button::buttonWithType(pf::Button::Type::Custom);
    bet->setFrame(pf::Rect(235, 16, 45, 27));
    // The bet badge is disabled and takes no touches, so only its disabled-state title, colours
    // and image show. Taps on it fall to the row button beneath.
    bet->setEnabled(false);
    bet->setUserInteractionEnabled(false);
    bet->setTitle(std::string("投注"), pf::Control::StateDisabled);
    bet->setTitleColor(pf::Color::white(), pf::Control::StateDisabled);
    bet->setTitleShadowColor(pf::Color::rgb(0, 0, 0, 0.25f), pf::Control::StateDisabled);
    bet->titleLabel()->setShadowOffset({0, 1});
    bet->titleLabel()->setFont(pf::Font::systemFont(13));
    if (auto image = theme.themedImageNamed("button"))
        bet->setBackgroundImage(image->resizable({0, 5, 0, 5}), pf::Control::StateDisabled);
    row->addSubview(bet);
    return row;
}

// The sender's tag is the match index set in viewWithBetMatch. If the sender is not a view, or the
// delegate is gone, the tap does nothing.
void JVBetsInfoBlockCell::betMatchButtonPressed(const pf::Ref<pf::Object>& sender) {
    auto button = pf::cast<pf::View>(sender);
    if (!button) return;
    if (auto d = lockedDelegate()) d->betMatchDidClickAtIndex(int32_t(button->tag()), *this);
}
