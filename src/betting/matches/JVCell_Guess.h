// A match of the match lists, as two rows: the match row (event, teams, "VS" or the score, the
// odds type with the state, the number of bets, and one option button per side with a pointer
// under the chosen one) and the bottom row below it (the user's own bets on the match, folded to
// one line when there are several).
#pragma once

#include <cstdint>

#include "model/BetItem.h"
#include "model/BetMatch.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "ui/JVCellBase.h"
#include "ui/ScreenServices.h"

class JVCell_Guess_Delegate : public JVTableCellDelegate {
public:
    // Nullopt: the delegate does not answer (the tap then goes on).
    virtual std::optional<bool> hasAnimateCell() { return std::nullopt; }
};

class JVCell_Guess : public JVCellBase, protected ScreenServices {
public:
    static constexpr const char* kReuseIdentifier = "guessCell";
    static constexpr const char* kBottomReuseIdentifier = "guessCell_bottom";
    static constexpr float kMatchHeight = 122;
    static constexpr int64_t kBetsViewTag = 500;

    static pf::Ref<JVCell_Guess> create(bool bottomPart);
    explicit JVCell_Guess(bool bottomPart);

    void configView();
    // Fills the row from a match (texts, options, choice, the user's bets on a bottom row).
    void setMatch(const pf::Ref<BetMatch>& match);
    void setBetItems(const JVList<BetItem>& items);
    void setActionTag(int32_t tag);
    void setButton(int32_t option, bool on, bool delay);
    void showArrow(int32_t option, bool delay);
    void enableActionBtn(bool enabled);
    void cellBtnClicked(const pf::Ref<pf::Object>& sender);
    void guessRecordBtnClick();
    // The user's bets on the match, folded or unfolded.
    void updateGuessRecord(bool unfolded);
    // The height of the bottom row for n bets.
    static float bottomHeight(size_t bets, bool unfolded);

    pf::Ref<BetMatch> match() const { return pf::cast<BetMatch>(cellEntity()); }
    bool isBottomPart() const { return isBottomPart_; }
    bool isDropListAppear() const { return isDropListAppear_; }
    void setIsDropListAppear(bool on) { isDropListAppear_ = on; }
    bool actionAnimating() const { return actionAnimating_; }
    void setActionAnimating(bool on) { actionAnimating_ = on; }
    int32_t actionTag() const { return actionTag_; }
    pf::Ref<BetItem> activeBetItem() const { return activeBetItem_.lock(); }

    const pf::Ref<pf::Label>& compName() const { return compName_; }
    const pf::Ref<pf::Label>& teamNameLeft() const { return teamNameLeft_; }
    const pf::Ref<pf::Label>& teamNameRight() const { return teamNameRight_; }
    const pf::Ref<pf::Label>& vsLabel() const { return vsLabel_; }
    const pf::Ref<pf::Label>& rateDesc() const { return rateDesc_; }
    const pf::Ref<pf::Label>& statusLabel() const { return statusLabel_; }
    const pf::Ref<pf::ImageView>& liveVideoImgView() const { return liveVideoImgView_; }
    const pf::Ref<pf::View>& actionBtnsBgview() const { return actionBtnsBgview_; }
    const pf::Ref<pf::Button>& leftButton() const { return leftButton_; }
    const pf::Ref<pf::Button>& middleButton() const { return middleButton_; }
    const pf::Ref<pf::Button>& rightButton() const { return rightButton_; }
    const pf::Ref<pf::ImageView>& arrowImgView() const { return arrowImgView_; }
    const pf::Ref<pf::View>& guessRecordView() const { return guessRecordView_; }
    const pf::Ref<pf::Label>& guessRecordLabel() const { return guessRecordLabel_; }
    const pf::Ref<pf::Button>& guessRecordBtn() const { return guessRecordBtn_; }

private:
    bool threeWay() const { return middleButton_ != nullptr; }
    pf::Ref<pf::Button> buttonOf(int32_t option) const;

    bool isBottomPart_ = false, isDropListAppear_ = false, actionAnimating_ = false;
    int32_t actionTag_ = 0;
    pf::Weak<BetItem> activeBetItem_;
    pf::Ref<pf::Label> compName_, teamNameLeft_, teamNameRight_, vsLabel_, rateDesc_, statusLabel_;
    pf::Ref<pf::ImageView> liveVideoImgView_, topLine_, optionArrow_;
    pf::Ref<pf::View> actionBtnsBgview_;
    pf::Ref<pf::View> guessRecordView_;
    pf::Ref<pf::Label> guessRecordLabel_;
    pf::Ref<pf::Button> guessRecordBtn_;
    pf::Ref<pf::ImageView> guessRecordImageView_;
    pf::Ref<pf::Button> leftButton_, middleButton_, rightButton_;
    pf::Ref<pf::ImageView> arrowImgView_;
    pf::Lifetime lifetime_;
};
