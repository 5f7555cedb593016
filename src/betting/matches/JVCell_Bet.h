// The bet entry row: the user's remaining points, a stake field with "-" and "+" (steps of 10),
// cancel and confirm. Confirm checks the stake against the points and the minimum of 10, sends
// the bet, and on success deducts the stake from the user, counts it on the match and announces
// it with "Notification_DoneBetSuccess". Used below a match of the match list and in place of the
// summary row of the match detail. Hub: betWithId, requireBetPoints (after 2004).
// Observes "Notification_ResignKeyboard".
#pragma once

#include <cstdint>
#include <string>

#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/BetMatch.h"
#include "pf/runtime/Lifetime.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TextField.h"
#include "ui/JVCellBase.h"
#include "ui/ScreenServices.h"
#include "ui/ZVSimpleHUD.h"

class JVCell_Bet : public JVCellBase,
                   public pf::TextFieldDelegate,
                   public ZVSimpleHUDDelegate,
                   protected ScreenServices {
public:
    static constexpr const char* kReuseIdentifier = "betCell";
    static constexpr float kHeight = 128;
    static constexpr int64_t kMinimumStake = 10;
    enum ActionTag : int32_t { kCanceled = 0, kBetPlaced = 1, kEditingBegan = 2 };

    // The cell with its subviews, wired (the nib's awakeFromNib included).
    static pf::Ref<JVCell_Bet> create();
    JVCell_Bet();

    pf::Ref<BetMatch> betMatch() const { return betMatch_.lock(); }
    void setBetMatch(const pf::Ref<BetMatch>& match) { betMatch_ = match; }
    int32_t actionTag() const { return actionTag_; }
    // Shows the user's points and resets the stake to min(points, 10).
    void resetStake();
    // The stake text read as a number: digits only, saturating instead of overflowing.
    static int64_t stakeOfText(const std::string& text);

    void configView();
    void minusBtnClick();
    void addBtnClick();
    void cancelBtnClick();
    void okBtnClick();
    void actionReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void resignKeyBoardUniverse();

    void textFieldDidBeginEditing(pf::TextField& field) override;
    bool textFieldShouldChangeCharacters(pf::TextField& field, pf::Range range,
                                         const std::string& replacement) override;
    bool textFieldShouldReturn(pf::TextField& field) override;
    void hudWasCanceled(const pf::Value& context) override;

    const pf::Ref<pf::Label>& scoreLeft() const { return scoreLeft_; }
    const pf::Ref<pf::TextField>& scoreDevote() const { return scoreDevote_; }
    const pf::Ref<pf::Button>& minusBtn() const { return minusBtn_; }
    const pf::Ref<pf::Button>& addBtn() const { return addBtn_; }
    const pf::Ref<pf::Button>& cancelBtn() const { return cancelBtn_; }
    const pf::Ref<pf::Button>& okBtn() const { return okBtn_; }
    bool isSending() const { return task_ != nullptr; }
    // The stake of the last bet sent: the one the portal took, deducted and announced.
    int64_t sentStake() const { return sentStake_; }

private:
    void awakeFromNib() override;
    int64_t userPoints() const;
    int64_t stake() const { return stakeOfText(scoreDevote_->text()); }
    void setStake(int64_t value);
    void tellDelegate(int32_t tag);

    pf::Weak<BetMatch> betMatch_;
    int32_t actionTag_ = kCanceled;
    int64_t sentStake_ = 0;
    pf::Ref<pf::Label> scoreLeft_, fixedlabel_;
    pf::Ref<pf::TextField> scoreDevote_;
    pf::Ref<pf::Button> minusBtn_, addBtn_, cancelBtn_, okBtn_;
    pf::Ref<pf::ImageView> bgView_;
    pf::Ref<ZVTaskFacade> task_;
    pf::Lifetime lifetime_;
};
