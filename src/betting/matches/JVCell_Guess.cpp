/*
 * Draws one match of the match lists in one of two layouts picked at construction: the match row
 * with event, teams, score and option buttons, or the bottom row listing the user's own bets.
 * setMatch fills either row from a BetMatch, rebuilds the option buttons through setBetItems and
 * restores the chosen option from the match's activeBetItemIndex. setButton and showArrow
 * highlight one option and place a pointer under it. cellBtnClicked turns a tap into a tag, which
 * setActionTag writes back to the match before the delegate is told. updateGuessRecord lays out
 * the bottom row's bet lines, and bottomHeight gives the height that layout needs.
 */
#include "betting/matches/JVCell_Guess.h"

#include <algorithm>
#include <vector>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/RunInfo.h"
#include "betting/BettingAccess.h"
#include "betting/matches/BetMatchState.h"
#include "model/BetRecord.h"
#include "pf/foundation/Text.h"
#include "pf/ui/NavigationController.h"
#include "ui/JVRouter.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

namespace {
constexpr float kArrowHeight = 8, kArrowWidth = 16;
constexpr double kArrowDelay = 0.25, kArrowMove = 0.2;
}  // namespace

// bottomPart picks the reuse identifier, the height (23 or kMatchHeight) and which subviews exist.
// Every member of the other layout stays null, so later methods test for null to tell the layouts
// apart.
JVCell_Guess::JVCell_Guess(bool bottomPart)
    : JVCellBase(Style::Default, bottomPart ? kBottomReuseIdentifier : kReuseIdentifier), isBottomPart_(bottomPart) {
    setFrame(pf::Rect(0, 0, 320, bottomPart ? 23 : kMatchHeight));
    auto& c = *contentView();
    if (!bottomPart) {
        topLine_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, 1));
        topLine_->setTag(99);
        compName_ = pf::make<pf::Label>(pf::Rect(10, 7, 240, 18));
        liveVideoImgView_ = pf::make<pf::ImageView>(pf::Rect(280, 9, 30, 14));
        teamNameLeft_ = pf::make<pf::Label>(pf::Rect(10, 30, 115, 22));
        teamNameLeft_->setTextAlignment(pf::TextAlignment::Right);
        vsLabel_ = pf::make<pf::Label>(pf::Rect(125, 30, 70, 22));
        vsLabel_->setTextAlignment(pf::TextAlignment::Center);
        teamNameRight_ = pf::make<pf::Label>(pf::Rect(195, 30, 115, 22));
        actionBtnsBgview_ = pf::make<pf::View>(pf::Rect(10, 57, 300, 36));
        rateDesc_ = pf::make<pf::Label>(pf::Rect(10, 97, 200, 16));
        statusLabel_ = pf::make<pf::Label>(pf::Rect(200, 97, 110, 16));
        statusLabel_->setTextAlignment(pf::TextAlignment::Right);
        for (const pf::Ref<pf::View>& v :
             std::initializer_list<pf::Ref<pf::View>>{topLine_, compName_, liveVideoImgView_, teamNameLeft_, vsLabel_,
                                                      teamNameRight_, actionBtnsBgview_, rateDesc_, statusLabel_})
            c.addSubview(v);
        for (const auto& l : {compName_, teamNameLeft_, vsLabel_, teamNameRight_, rateDesc_, statusLabel_})
            l->setBackgroundColor(pf::Color::clear());
    } else {
        optionArrow_ = pf::make<pf::ImageView>(pf::Rect(155, 6, 9, 6));
        optionArrow_->setTag(100);
        c.addSubview(optionArrow_);
        guessRecordView_ = pf::make<pf::View>(pf::Rect(18, 27, 284, 34));
        guessRecordView_->setTag(kBetsViewTag);
        guessRecordImageView_ = pf::make<pf::ImageView>(guessRecordView_->bounds());
        // The tags 1, 2 and 3 on these three children matter. updateGuessRecord removes every
        // subview of guessRecordView_ whose tag lies outside 1–4, which keeps these and drops the
        // lines it added on an earlier call.
        guessRecordImageView_->setTag(3);
        guessRecordLabel_ = pf::make<pf::Label>(pf::Rect(10, 9, 240, 16));
        guessRecordLabel_->setTag(1);
        guessRecordLabel_->setFont(pf::Font::systemFont(12));
        guessRecordLabel_->setBackgroundColor(pf::Color::clear());
        guessRecordBtn_ = pf::make<pf::Button>(pf::Rect(252, 2, 30, 30));
        guessRecordBtn_->setTag(2);
        guessRecordView_->addSubview(guessRecordImageView_);
        guessRecordView_->addSubview(guessRecordLabel_);
        guessRecordView_->addSubview(guessRecordBtn_);
        // Hidden until updateGuessRecord finds at least one bet.
        guessRecordView_->setHidden(true);
        c.addSubview(guessRecordView_);
    }
}

// The record button's target is added here, once the cell is held by the Ref that pf::Action
// takes. Only a bottom row has that button.
pf::Ref<JVCell_Guess> JVCell_Guess::create(bool bottomPart) {
    auto cell = pf::make<JVCell_Guess>(bottomPart);
    if (cell->guessRecordBtn_)
        cell->guessRecordBtn_->addTarget(pf::Action(cell, &JVCell_Guess::guessRecordBtnClick),
                                         pf::Control::TouchUpInside);
    return cell;
}

void JVCell_Guess::configView() {
    ThemeManager& theme = themeManager();
    ThemedText::styleLabel(compName_, "kGuessDetailEventTextColor", "kGuessDetailEventTextSize");
    ThemedText::styleLabel(teamNameLeft_, "kGuessDetailTeamNameTextColor", "kGuessDetailTeamNameTextSize");
    // Copies the left name's font, so it must come after the styling of teamNameLeft_ above. The
    // same order holds for statusLabel_, which copies rateDesc_'s colour and font.
    if (teamNameRight_) {
        teamNameRight_->setTextColor(theme.getColorDicWithKey("kGuessDetailTeamNameTextColor"));
        teamNameRight_->setFont(teamNameLeft_->font());
    }
    ThemedText::styleLabel(vsLabel_, "kGuessDetailVSTextColor", "kGuessDetailVSTextSize");
    ThemedText::styleLabel(rateDesc_, "kGuessDetailEventInfoTextColor", "kGuessDetailEventInfoTextSize");
    if (statusLabel_) {
        statusLabel_->setTextColor(rateDesc_->textColor());
        statusLabel_->setFont(rateDesc_->font());
    }
    if (topLine_) topLine_->setImage(theme.themedImageNamed("line_celltop"));
    if (optionArrow_) optionArrow_->setImage(nullptr);  // the bottom row needs no pointer of its own
}

void JVCell_Guess::setMatch(const pf::Ref<BetMatch>& match) {
    // The entity is set first because setBetItems and setActionTag read it back through match().
    setCellEntity(match);
    configView();
    setSelectionStyle(SelectionStyle::None);
    contentView()->setBackgroundColor(themeManager().getColorDicWithKey("kGuessDetailStopBetBGColor"));
    if (!isBottomPart_) {
        compName_->setText(match->title());
        // A video counts as live when infoIds holds at least one id, except when the list holds a
        // single empty id, which is treated as none.
        bool live = match->infoIds() && !match->infoIds()->empty() &&
                    !(match->infoIds()->size() == 1 && match->infoIds()->front().empty());
        liveVideoImgView_->setImage(live ? themeManager().themedImageNamed("label_live") : nullptr);
        teamNameLeft_->setText(match->teamA());
        teamNameRight_->setText(match->teamB());
        statusLabel_->setText(pf::format("%d人已投注", match->betCount()));
        std::string vs = "VS";
        // For statuses 4 and 5, the scores of the first two bet items replace "VS". With fewer
        // than two items the label shows 0:0.
        if (match->status() == 4 || match->status() == 5) {
            const auto& items = match->betItems();
            bool two = items && items->size() >= 2;
            vs = pf::format("%d:%d", two ? (*items)[0]->score() : 0, two ? (*items)[1]->score() : 0);
        }
        vsLabel_->setText(vs);
        setBetItems(match->betItems());
        // rateType 1 picks the fixed-odds text and any other value the dynamic one, followed by
        // the state text from betMatchStateText.
        rateDesc_->setText(pf::format("%s %s", match->rateType() == 1 ? "固定赔率" : "动态赔率",
                                      betMatchStateText(*match, "HH:mm").c_str()));
    }
    // Restores the option stored on the match, so a reused cell shows the choice made earlier. A
    // non-zero index also marks the list as open and highlights that option at once, without the
    // arrow delay. On a bottom row there are no buttons or arrow, so only the flags change.
    setActionTag(match->activeBetItemIndex());
    if (match->activeBetItemIndex() != 0) {
        isDropListAppear_ = true;
        setButton(match->activeBetItemIndex(), true, false);
    } else {
        isDropListAppear_ = false;
    }
}

// Bottom row height: 23 with no bets, 73 folded, or 31 per bet plus 37 unfolded (3 bets give 130).
// Either way 12 points stay below guessRecordView_, which starts at y 27 and is 34 high folded or
// 31n−2 unfolded (27+91+12=130).
float JVCell_Guess::bottomHeight(size_t n, bool unfolded) {
    if (n == 0) return 23;
    return unfolded ? 31.f * float(n) + 37 : 73;
}

void JVCell_Guess::updateGuessRecord(bool unfolded) {
    auto m = match();
    // A match row has no record view and returns here.
    if (!guessRecordView_ || !m) return;
    const auto& records = m->betRecords();
    size_t n = records ? records->size() : 0;
    guessRecordView_->setHidden(n == 0);
    if (n == 0) return;
    ThemeManager& theme = themeManager();
    guessRecordLabel_->setTextColor(theme.getColorDicWithKey("kTimelineContentColor"));
    // Clears the separators and labels a previous call added (tags outside 1–4), so repeated calls
    // do not stack them.
    std::vector<pf::Ref<pf::View>> old = guessRecordView_->subviews();
    for (const auto& sub : old)
        if (sub->tag() < 1 || sub->tag() > 4) sub->removeFromSuperview();
    if (auto bg = theme.themedImageNamed("guess_history_bg"))
        guessRecordImageView_->setImage(bg->resizable({5, 5, 5, 5}));
    // One line per bet: the short side name and the points staked.
    auto line = [](const pf::Ref<BetRecord>& r) {
        return pf::format("已投注%s %lld分", BettingAccess::shortSideName(r->voteTeam()).c_str(),
                          (long long)r->betPoints());
    };
    if (unfolded) {
        // Unfolded, each bet takes 31 points. The first uses the permanent label at y 9, and bet i
        // gets a separator at 31i−2 and a label at 31i+7, so bet 1 sits at 29 and 38.
        guessRecordView_->setFrame(pf::Rect(18, 27, 284, 31.f * float(n) - 2));
        guessRecordBtn_->setHidden(false);
        // Unfolded shows the up image normally and the down image when pressed; the folded case
        // below swaps them.
        guessRecordBtn_->setImage(theme.themedImageNamed("guess_history_btn_up"), pf::Control::StateNormal);
        guessRecordBtn_->setImage(theme.themedImageNamed("guess_history_btn_down"), pf::Control::StateHighlighted);
        guessRecordLabel_->setText(line((*records)[0]));
        for (size_t i = 1; i < n; ++i) {
            auto sep = pf::make<pf::ImageView>(pf::Rect(10, 31.f * float(i) - 2, 264, 2));
            sep->setImage(theme.themedImageNamed("guess_history_line"));
            guessRecordView_->addSubview(sep);
            auto label = pf::make<pf::Label>(pf::Rect(10, 31.f * float(i) + 7, 240, 16));
            label->setFont(pf::Font::systemFont(12));
            label->setTextColor(theme.getColorDicWithKey("kTimelineContentColor"));
            label->setBackgroundColor(pf::Color::clear());
            label->setText(line((*records)[i]));
            guessRecordView_->addSubview(label);
        }
    } else {
        guessRecordView_->setFrame(pf::Rect(18, 27, 284, 34));
        // A single bet needs no toggle, so the button is hidden and the bet is shown in full.
        if (n == 1) {
            guessRecordBtn_->setHidden(true);
            guessRecordLabel_->setText(line((*records)[0]));
        } else {
            guessRecordBtn_->setHidden(false);
            guessRecordBtn_->setImage(theme.themedImageNamed("guess_history_btn_down"), pf::Control::StateNormal);
            guessRecordBtn_->setImage(theme.themedImageNamed("guess_history_btn_up"), pf::Control::StateHighlighted);
            // With several bets the folded line lists each side once, in the order first seen,
            // joined by "、". This line uses voteTeam as stored, not shortSideName.
            std::vector<std::string> sides;
            for (const auto& r : *records)
                if (std::find(sides.begin(), sides.end(), r->voteTeam()) == sides.end()) sides.push_back(r->voteTeam());
            guessRecordLabel_->setText("已投注" + pf::text::join(sides, "、"));
        }
    }
    // The background image follows whichever frame was chosen above.
    guessRecordImageView_->setFrame(guessRecordView_->bounds());
}

// Tag 1 maps to left, 2 to right and 3 to middle, so in the three-column layout tag 2 is the
// rightmost button, not the second. Any other value gives null.
pf::Ref<pf::Button> JVCell_Guess::buttonOf(int32_t option) const {
    return option == 1 ? leftButton_ : (option == 2 ? rightButton_ : (option == 3 ? middleButton_ : nullptr));
}

// Rebuilds the option buttons on each call, removing and dropping the old buttons and arrow first.
// Left and right always exist; a middle one exists only for three or more items, and items past
// the third get no button. Slot width is a half or a third of actionBtnsBgview_: 150 or 100 for
// its 300 points.
void JVCell_Guess::setBetItems(const JVList<BetItem>& items) {
    if (!actionBtnsBgview_) return;
    for (const auto& b : {leftButton_, middleButton_, rightButton_})
        if (b) b->removeFromSuperview();
    if (arrowImgView_) arrowImgView_->removeFromSuperview();
    leftButton_ = middleButton_ = rightButton_ = nullptr;
    arrowImgView_ = nullptr;
    size_t n = items ? items->size() : 0;
    leftButton_ = pf::make<pf::Button>();
    rightButton_ = pf::make<pf::Button>();
    if (n >= 3) middleButton_ = pf::make<pf::Button>();
    const float W = actionBtnsBgview_->frame().size.width, h = actionBtnsBgview_->frame().size.height;
    const float w = n >= 3 ? W / 3 : W / 2;
    ThemeManager& theme = themeManager();
    auto m = match();
    // Only status 2 makes the options tappable and creates the arrow. Otherwise the buttons are
    // disabled and show only the odds, and showArrow has nothing to place.
    bool open = m && m->status() == 2;
    // With fewer items than buttons the missing item is null, and its button gets an empty title,
    // or an odds title with no value when closed.
    auto itemAt = [&](size_t i) { return i < n ? (*items)[i] : nullptr; };
    const std::pair<pf::Ref<pf::Button>, size_t> buttons[] = {{leftButton_, 0}, {rightButton_, 1}, {middleButton_, 2}};
    auto me = self<JVCell_Guess>();
    for (const auto& [button, index] : buttons) {
        if (!button) continue;
        auto item = itemAt(index);
        if (!open) {
            button->setEnabled(false);
            button->setTitleColor(theme.getColorDicWithKey("kGuessDetailStopBetOddsTextColor"),
                                  pf::Control::StateDisabled);
            button->titleLabel()->setFont(
                pf::Font::systemFont(theme.fontsizeWithIdentifier("kGuessDetailStopBetOddsTextSize")));
            button->setTitle(pf::format("赔率:%s", item ? item->rate().c_str() : ""), pf::Control::StateDisabled);
        } else {
            button->titleLabel()->setFont(
                pf::Font::systemFont(theme.fontsizeWithIdentifier("kGuessCenterGuessButtonTextSize")));
            button->setTitleColor(theme.getColorDicWithKey("kGuessCenterGuessButtonTextColor"),
                                  pf::Control::StateNormal);
            button->setTitle(item ? pf::format("%s %s", item->title().c_str(), item->rate().c_str()) : std::string(),
                             pf::Control::StateNormal);
            button->addTarget(pf::Action(me, &JVCell_Guess::cellBtnClicked), pf::Control::TouchUpInside);
        }
        button->titleLabel()->setAdjustsFontSizeToFitWidth(true);
        actionBtnsBgview_->addSubview(button);
    }
    if (open) {
        arrowImgView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, kArrowWidth, kArrowHeight));
        arrowImgView_->setImage(theme.themedImageNamed("bg_bet_arrow"));
    }
    leftButton_->setTag(1);
    rightButton_->setTag(2);
    if (middleButton_) middleButton_->setTag(3);
    leftButton_->setFrame(pf::Rect(0, 0, w, h));
    // The middle button takes the centre slot and the right button moves to the third, matching
    // the positions showArrow computes.
    if (middleButton_) {
        middleButton_->setFrame(pf::Rect(w, 0, w, h));
        rightButton_->setFrame(pf::Rect(2 * w, 0, w, h));
    } else {
        rightButton_->setFrame(pf::Rect(w, 0, w, h));
    }
    // All options start unhighlighted. Option 3 ends early inside setButton when there is no
    // middle button.
    for (int32_t option : {1, 2, 3}) setButton(option, false, false);
}

// Highlighting one option first moves the arrow and clears the other two. The recursive calls pass
// on=false, so they never recurse further.
void JVCell_Guess::setButton(int32_t b, bool on, bool delay) {
    if (b < 1 || b > 3) return;
    auto button = buttonOf(b);
    if (on) {
        showArrow(b, delay);
        for (int32_t other : {1, 2, 3})
            if (other != b) setButton(other, false, false);
    }
    if (!button) return;
    const char* part = b == 1 ? "left" : (b == 3 ? "middle" : "right");
    // Images are picked by name. Option 2 on in two columns gives
    // "button_guess_2col_right_highlighted" for the normal state and the same name plus
    // "_disabled" for the disabled state. A name with no image leaves that state's background as
    // it was.
    std::string name = pf::format("button_guess_%s_%s", threeWay() ? "3col" : "2col", part);
    if (on) name += "_highlighted";
    ThemeManager& theme = themeManager();
    if (auto image = theme.themedImageNamed(name))
        button->setBackgroundImage(image->resizable({3, 3, 3, 3}), pf::Control::StateNormal);
    if (auto image = theme.themedImageNamed(name + "_disabled"))
        button->setBackgroundImage(image->resizable({3, 3, 3, 3}), pf::Control::StateDisabled);
}

// Centres the arrow under the option's slot of width w: option 1 at 0.5w, option 3 at 1.5w, and
// option 2 at 2.5w with three columns or 1.5w with two. For a 300-point bar at x 10 with two
// columns, option 2 gives centre 225, arrow x 227 and y 114 (122−8).
void JVCell_Guess::showArrow(int32_t option, bool delay) {
    if (isBottomPart_ || !arrowImgView_ || !actionBtnsBgview_) return;
    const float w = actionBtnsBgview_->frame().size.width / (threeWay() ? 3 : 2);
    float centre;
    if (option == 1) centre = 0.5f * w;
    else if (option == 3) centre = 1.5f * w;
    else if (option == 2) centre = threeWay() ? 2.5f * w : 1.5f * w;
    else {
        ZVLogError("坑爹了啊啊啊啊");
        return;
    }
    pf::Rect target(actionBtnsBgview_->frame().origin.x + centre - kArrowWidth / 2, kMatchHeight - kArrowHeight,
                    kArrowWidth, kArrowHeight);
    auto arrow = arrowImgView_;
    // The first placement puts the arrow straight at its target, either now or after kArrowDelay.
    // Once it is shown, later calls slide it over kArrowMove seconds.
    if (!arrow->superview()) {
        arrow->setFrame(target);
        if (!delay) return contentView()->addSubview(arrow);
        // The delayed block holds the content view only weakly, so it adds nothing if the view is
        // gone by then.
        std::weak_ptr<pf::View> content = contentView();
        lifetime_.performAfterDelay(kArrowDelay, [content, arrow] {
            if (auto c = content.lock()) c->addSubview(arrow);
        });
        return;
    }
    pf::View::animate(kArrowMove, [arrow, target] { arrow->setFrame(target); });
}

// Writes the choice back to the match so setMatch can restore it on reuse. A non-zero tag only
// caches the active item and leaves highlighting to the caller. Zero removes the arrow, drops the
// item and unhighlights every option.
void JVCell_Guess::setActionTag(int32_t tag) {
    actionTag_ = tag;
    auto m = match();
    if (m) m->setActiveBetItemIndex(tag);
    if (tag != 0) {
        activeBetItem_ = m ? m->getActiveBetItem() : nullptr;
    } else {
        if (arrowImgView_) arrowImgView_->removeFromSuperview();
        activeBetItem_.reset();
        for (int32_t option : {1, 2, 3}) setButton(option, false, false);
    }
}

void JVCell_Guess::enableActionBtn(bool enabled) {
    for (const auto& b : {leftButton_, middleButton_, rightButton_})
        if (b) b->setEnabled(enabled);
}

void JVCell_Guess::cellBtnClicked(const pf::Ref<pf::Object>& sender) {
    // Taps are dropped while this cell's own action animation runs. The flag is set below and
    // cleared only through setActionAnimating.
    if (actionAnimating_) {
        ZVLogInfo("上个action 动画没有结束");
        return;
    }
    auto d = std::dynamic_pointer_cast<JVCell_Guess_Delegate>(delegate());
    // A delegate without an answer (nullopt, or no delegate of this type) lets the tap go on. Only
    // an explicit true, meaning another cell is animating, stops it.
    std::optional<bool> animating = d ? d->hasAnimateCell() : std::nullopt;
    if (!animating) ZVLogInfo("delegete method has no implementation");
    else if (*animating) {
        ZVLogInfo("其他cell还在动画");
        return;
    }
    // Non-members get the login screen, presented modally when a navigation controller is at hand,
    // and the choice is left unchanged.
    if (!BettingAccess::isBettingMember(runInfo())) {
        if (auto nav = pf::cast<pf::NavigationController>(navC().lock()))
            JVRouter::shared()->openScreen("JVLoginViewController",
                                           pf::Dictionary{{"toFirstPageWhenLogined", false}, {"forceLogin", false}},
                                           nav, JVRouter::Presentation::Modal);
        return;
    }
    actionAnimating_ = true;
    auto button = pf::cast<pf::View>(sender);
    int32_t tag = button ? int32_t(button->tag()) : 0;
    // Tapping the option already chosen while the list is open becomes 0. With actionTag_ 2, a tap
    // on the right button clears the choice.
    if (isDropListAppear_ && tag == actionTag_) tag = 0;
    setActionTag(tag);
    // The delegate is told after the tag is stored, so it can read actionTag and activeBetItem
    // from the cell.
    if (auto del = delegate()) del->cellActionTriggered(*this);
}

// Only forwards the tap as a cell click; the fold state is not changed here.
void JVCell_Guess::guessRecordBtnClick() {
    if (auto d = delegate()) d->cellClicked(*this);
}
