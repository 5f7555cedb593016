/*
 * Lets the user enter a stake for the chosen item of a match and place the bet. The stake field
 * and the plus and minus buttons keep the stake no higher than the user's points, and the buttons
 * step by kMinimumStake. okBtnClick checks the stake and sends it through the data engine.
 * actionReturn then applies an accepted bet to the user's points and the match's counts and posts
 * kNotificationDoneBetSuccess. The cell reports editing, cancelling and placing to its delegate
 * through an action tag, while task_ holds the request in flight and sentStake_ the stake it
 * carries.
 */
#include "betting/matches/JVCell_Bet.h"

#include <algorithm>
#include <limits>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/AlertPresenter.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "betting/BettingNotifications.h"
#include "model/BetItem.h"
#include "model/JVUser.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "ui/ThemeManager.h"
#include "ui/ThemedText.h"

namespace {
// This is the error code on which a failed bet makes actionReturn ask the data engine for the bet
// points.
constexpr int kBetRequestFailedCode = 2004;
}  // namespace

JVCell_Bet::JVCell_Bet() : JVCellBase(Style::Default, kReuseIdentifier) {
    setFrame(pf::Rect(0, 0, 320, kHeight));
    bgView_ = pf::make<pf::ImageView>(pf::Rect(0, 0, 320, kHeight));
    fixedlabel_ = pf::make<pf::Label>(pf::Rect(20, 12, 70, 22));
    fixedlabel_->setText("剩余积分:");
    scoreLeft_ = pf::make<pf::Label>(pf::Rect(90, 12, 150, 22));
    minusBtn_ = pf::make<pf::Button>(pf::Rect(20, 44, 34, 34));
    scoreDevote_ = pf::make<pf::TextField>(pf::Rect(60, 44, 130, 34));
    scoreDevote_->setTextAlignment(pf::TextAlignment::Center);
    scoreDevote_->setBackgroundColor(pf::Color::white());
    addBtn_ = pf::make<pf::Button>(pf::Rect(196, 44, 34, 34));
    cancelBtn_ = pf::make<pf::Button>(pf::Rect(30, 88, 120, 32));
    cancelBtn_->setTitle(std::string("取消"), pf::Control::StateNormal);
    okBtn_ = pf::make<pf::Button>(pf::Rect(170, 88, 120, 32));
    okBtn_->setTitle(std::string("确定投注"), pf::Control::StateNormal);
    for (const pf::Ref<pf::View>& v : std::initializer_list<pf::Ref<pf::View>>{
             bgView_, fixedlabel_, scoreLeft_, minusBtn_, scoreDevote_, addBtn_, cancelBtn_, okBtn_})
        contentView()->addSubview(v);
    fixedlabel_->setBackgroundColor(pf::Color::clear());
    scoreLeft_->setBackgroundColor(pf::Color::clear());
    setSelectionStyle(SelectionStyle::None);
}

pf::Ref<JVCell_Bet> JVCell_Bet::create() {
    auto cell = pf::make<JVCell_Bet>();
    // The wiring in awakeFromNib goes through self<JVCell_Bet>(), so it runs here, after pf::make
    // has built the cell, rather than in the constructor.
    cell->awakeFromNib();
    return cell;
}

void JVCell_Bet::awakeFromNib() {
    JVCellBase::awakeFromNib();
    setSelectionStyle(SelectionStyle::None);
    auto me = self<JVCell_Bet>();
    scoreDevote_->setReturnKeyType(pf::ReturnKeyType::Done);
    scoreDevote_->setKeyboardType(pf::KeyboardType::NumberPad);
    scoreDevote_->setDelegate(std::static_pointer_cast<pf::TextFieldDelegate>(me));
    minusBtn_->addTarget(pf::Action(me, &JVCell_Bet::minusBtnClick), pf::Control::TouchUpInside);
    addBtn_->addTarget(pf::Action(me, &JVCell_Bet::addBtnClick), pf::Control::TouchUpInside);
    cancelBtn_->addTarget(pf::Action(me, &JVCell_Bet::cancelBtnClick), pf::Control::TouchUpInside);
    okBtn_->addTarget(pf::Action(me, &JVCell_Bet::okBtnClick), pf::Control::TouchUpInside);
    // The observer is registered through lifetime_. A post of kNotificationResignKeyboard closes
    // the stake keyboard.
    lifetime_.observe(kNotificationResignKeyboard, {}, [this](const pf::Notification&) { resignKeyBoardUniverse(); });
    // The first stake is the smaller of the user's points and kMinimumStake, so a user with fewer
    // points starts with all of them.
    setStake(std::min<int64_t>(userPoints(), kMinimumStake));
    configView();
}

void JVCell_Bet::configView() {
    ThemeManager& theme = themeManager();
    ThemedText::styleLabel(fixedlabel_, "kGuessCenterOverageTextColor", "kGuessCenterOverageTextSize");
    // scoreLeft_ copies the colour and font of the fixed label, so this must come after that label
    // is styled.
    scoreLeft_->setTextColor(fixedlabel_->textColor());
    scoreLeft_->setFont(fixedlabel_->font());
    for (const auto& button : {cancelBtn_, okBtn_}) {
        button->setTitleColor(theme.getColorDicWithKey("kGuessCenterBettingSelectedButtonTextColor"),
                              pf::Control::StateNormal);
        button->titleLabel()->setFont(
            pf::Font::systemFont(theme.fontsizeWithIdentifier("kGuessCenterBettingSelectedButtonTextSize")));
    }
    bgView_->setImage(theme.themedImageNamed("bg_bet"));
    // Each background is set only when the theme has the image, stretched with 5-point caps so the
    // corners keep their shape at the button's size.
    if (auto image = theme.themedImageNamed("button_bet_cancel"))
        cancelBtn_->setBackgroundImage(image->resizable({5, 5, 5, 5}), pf::Control::StateNormal);
    if (auto image = theme.themedImageNamed("button_bet"))
        okBtn_->setBackgroundImage(image->resizable({5, 5, 5, 5}), pf::Control::StateNormal);
    minusBtn_->setImage(theme.themedImageNamed("button_subtract"), pf::Control::StateNormal);
    addBtn_->setImage(theme.themedImageNamed("button_add_guess"), pf::Control::StateNormal);
}

int64_t JVCell_Bet::userPoints() const {
    auto user = runInfo().user();
    return user ? user->points() : 0;
}

// Reads a stake from digits only: any other character gives 0, and so does the empty text. A value
// past the int64 range stops at its maximum, so it still counts as more than any user's points.
// "123" gives 123; "12a" gives 0.
int64_t JVCell_Bet::stakeOfText(const std::string& text) {
    int64_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return 0;
        int digit = c - '0';
        if (value > (std::numeric_limits<int64_t>::max() - digit) / 10) return std::numeric_limits<int64_t>::max();
        value = value * 10 + digit;
    }
    return value;
}

void JVCell_Bet::setStake(int64_t value) { scoreDevote_->setText(pf::format("%lld", (long long)value)); }

void JVCell_Bet::resetStake() {
    scoreLeft_->setText(pf::format("%lld", (long long)userPoints()));
    setStake(std::min<int64_t>(userPoints(), kMinimumStake));
}

void JVCell_Bet::tellDelegate(int32_t tag) {
    // actionTag_ is set before the call so the delegate can read from the cell which action fired.
    actionTag_ = tag;
    if (auto d = delegate()) d->cellActionTriggered(*this);
}

// ---- Stake field ------------------------------------------------------------------------------------------

void JVCell_Bet::textFieldDidBeginEditing(pf::TextField&) { tellDelegate(kEditingBegan); }

bool JVCell_Bet::textFieldShouldReturn(pf::TextField& field) {
    field.resignFirstResponder();
    return false;
}

bool JVCell_Bet::textFieldShouldChangeCharacters(pf::TextField& field, pf::Range range,
                                                 const std::string& replacement) {
    // A typed return only closes the keyboard, and anything but digits is refused with a message,
    // so the field holds only digits.
    if (replacement == "\n") {
        field.resignFirstResponder();
        return false;
    }
    if (replacement.find_first_not_of("0123456789") != std::string::npos) {
        ZVSimpleHUD::showWithTitle("只能输入数字", "");
        return false;
    }
    // The candidate is the text as the change would leave it: the replacement at its range.
    const std::string& text = field.text();
    // Both ends of the range are turned into byte offsets into the UTF-8 text before the splice.
    size_t from = pf::text::utf8Offset(text, range.location);
    size_t to = pf::text::utf8Offset(text, range.location + range.length);
    std::string candidate = text.substr(0, from) + replacement + text.substr(to);
    // With "50" shown and 80 points, typing "0" at the end makes "500". That is over 80, so the
    // field becomes "80" and the keystroke is dropped.
    if (stakeOfText(candidate) <= userPoints()) return true;
    setStake(userPoints());
    return false;
}

void JVCell_Bet::resignKeyBoardUniverse() { scoreDevote_->resignFirstResponder(); }

// ---- Buttons ----------------------------------------------------------------------------------------------

void JVCell_Bet::addBtnClick() {
    scoreDevote_->resignFirstResponder();
    int64_t v = stake();
    if (v == 0) setStake(0);
    // At or above the user's points, a message says none are left, and the field is set to the
    // points.
    if (v >= userPoints()) ZVSimpleHUD::showWithTitle("没有更多的剩余积分了", "");
    // Adding steps by kMinimumStake but stops at the user's points.
    setStake(v + kMinimumStake < userPoints() ? v + kMinimumStake : userPoints());
}

void JVCell_Bet::minusBtnClick() {
    scoreDevote_->resignFirstResponder();
    int64_t w = stake() - kMinimumStake;
    // Subtracting steps down by kMinimumStake but never below it. The result is still capped at
    // the user's points, so a user with fewer points keeps all of them.
    if (w <= kMinimumStake) w = kMinimumStake;
    setStake(w < userPoints() ? w : userPoints());
}

void JVCell_Bet::cancelBtnClick() {
    scoreDevote_->resignFirstResponder();
    tellDelegate(kCanceled);
}

void JVCell_Bet::okBtnClick() {
    scoreDevote_->resignFirstResponder();
    if (scoreDevote_->text().empty()) return ZVSimpleHUD::showWithTitle("请填写投注积分数", "");
    // The checks run in order: an empty field, then a stake above the points; a stake of at least
    // kMinimumStake is then sent.
    const int64_t s = stake(), points = userPoints();
    if (s > points) return ZVSimpleHUD::showWithTitle("没有更多的剩余积分了", "");
    if (s >= kMinimumStake) {
        // Once sent, a bet cannot be taken back: the box has no close button, so an accepted bet
        // always reaches the points, the counts and the records.
        ZVSimpleHUD::showProgressWithMessage("投注中...");
        auto match = betMatch();
        auto item = match ? match->getActiveBetItem() : nullptr;
        // An earlier request still in flight is cancelled first, so only the newest bet's result
        // is awaited.
        if (task_) dataEngine().cancelTask(task_);
        task_ = nullptr;
        if (item && !item->itemId().empty()) {
            // sentStake_ keeps this request's stake for actionReturn.
            sentStake_ = s;
            task_ = lifetime_.add(dataEngine().betWithId(
                item->itemId(), s, pf::Action(self<JVCell_Bet>(), &JVCell_Bet::actionReturn), {}));
        } else {
            ZVLogError("错误的BetItem，为空");
            // With no active item, or an item with an empty id, nothing is sent and the progress
            // message is hidden.
            ZVSimpleHUD::hideAnimated(false);
        }
        return;
    }
    // Here the stake is below the minimum. If it also reaches the user's points, the points
    // themselves are below the minimum, so the alert about tomorrow's points shows instead of the
    // too-small message.
    if (points <= s) {
        AlertPresenter::shared()->showAlert(
            "", "当前竞猜积分已低于最小投注额，明日系统将会重新赠送竞猜积分，期待你明天继续参与。", "确定", {},
            nullptr);
        return;
    }
    ZVSimpleHUD::showWithTitle("投注数不能小于10", "");
}

void JVCell_Bet::hudWasCanceled(const pf::Value&) {
    // Closing the progress message cancels the request in flight and forgets it.
    if (task_) dataEngine().cancelTask(task_);
    task_ = nullptr;
}

void JVCell_Bet::actionReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    // Progress reports are ignored, and task_ is cleared only on the final result.
    if (!result || result->isProgress()) return;
    task_ = nullptr;
    if (!result->isSuccess()) {
        ZVSimpleHUD::showError(result->error(), "投注失败");
        // A failure shows the error; on kBetRequestFailedCode the data engine is also asked for
        // the bet points.
        if (result->error() && result->error()->code() == kBetRequestFailedCode) dataEngine().requireBetPoints();
        return;
    }
    // The stake that was sent is the one the portal took, whatever the field shows now.
    const int64_t s = sentStake_;
    // The sent stake is taken from the user's points held in runInfo.
    if (auto user = runInfo().user()) user->setPoints(user->points() - s);
    const pf::Value& data = result->data();
    bool firstBet = data.isDictionary() && data["firstBet"].boolValue();
    // On the user's first bet, when runInfo asks for the bet share, the progress message is hidden
    // without the success text.
    if (firstBet && runInfo().needsShowBetShare()) ZVSimpleHUD::hideAnimated(false);
    else ZVSimpleHUD::showWithTitle("投注成功", "");

    auto match = betMatch();
    pf::Array newItems;
    // Items in the reply that BetItem cannot build are skipped.
    if (const pf::Array* list = data["guessingItemList"].asArray())
        for (const auto& v : *list)
            if (auto item = BetItem::itemWithDictionary(v)) newItems.push_back(pf::Value(item));
    if (match) {
        auto chosen = match->getActiveBetItem();
        // The chosen item gains one join and the stake in points, and the match gains one bet.
        if (chosen && match->betItems())
            for (const auto& item : *match->betItems())
                if (item && item->itemId() == chosen->itemId()) {
                    item->setJoinCount(item->joinCount() + 1);
                    item->setPoints(item->points() + s);
                    break;
                }
        match->setBetCount(match->betCount() + 1);
        // The post carries the cell as sender, plus the match id, the new items, the chosen index,
        // the stake, whether the rate type is 2 and whether this was the first bet.
        pf::NotificationCenter::defaultCenter().post(
            kNotificationDoneBetSuccess, pf::Value(pf::Ref<pf::Object>(self<JVCell_Bet>())),
            pf::Dictionary{{kKeyOfBetMatchId, match->matchId()},
                           {kKeyOfBetItems, pf::Value(std::move(newItems))},
                           {kKeyOfChoosedBetIndex, match->activeBetItemIndex()},
                           {kKeyOfBetPoint, s},
                           {kKeyOfIsDynamicRate, match->rateType() == 2},
                           {kKeyOfIsFirstBetToday, firstBet}});
    }
    // The delegate hears kBetPlaced even when the cell has no match; in that case nothing is
    // updated or posted.
    tellDelegate(kBetPlaced);
}
