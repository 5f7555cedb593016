/*
 * Shows the outcome of one lottery draw and what can follow it. viewDidLoad puts the prize view
 * from K6PrizeViewFactory on screen. When the screen is opened from the prize records, it also
 * covers itself with a loading view and asks for the prize's award information, whose answer may
 * add address entries and rebuild the prize view as a form. Below a prize without entries, the
 * bottom area offers another draw, a share for an extra draw, or a countdown to the next one.
 * Submitting the form swaps the prize view for a success panel and rebuilds the bottom area under
 * it. The back and again actions hand lotteryResult_ to the delegate before popping.
 */
#include "tools/lottery/K6ToolLotteryResultViewController.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "model/K6LotteryMeed.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Notification.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "tools/lottery/K6AddressPrizeView.h"
#include "tools/lottery/K6PrizeViewFactory.h"
#include "tools/lottery/K6TextPrizeView.h"
#include "tools/lottery/LotteryShareBoard.h"
#include "tools/lottery/K6ToolLotteryViewController.h"
#include "tools/lottery/LotteryNotifications.h"
#include "ui/JVUI.h"
#include "ui/ThemeManager.h"
#include "ui/UIImageCustomDir.h"
#include "ui/UINavigationItemJV.h"

K6ToolLotteryResultViewController::~K6ToolLotteryResultViewController() = default;

// ---- Layout ---------------------------------------------------------------------------------------

void K6ToolLotteryResultViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    auto me = self<K6ToolLotteryResultViewController>();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, false);
    JV::setCustomTitle(*navigationItem(), "摇奖结果");
    JV::setBackButtonWithTarget(*navigationItem(),
                                pf::Action(me, &K6ToolLotteryResultViewController::backButtonPressed), "返回");
    const pf::Size screen = pf::Screen::main().bounds().size;
    auto texture = JVUI::textureBackgroundView({0, 0, screen.width, screen.height - 64});
    view()->insertSubview(texture, 0);
    // Only a prize opened from the records fetches its award information; a fresh draw result is
    // shown as it came.
    if (isFromRecordViewController_) {
        loadingView_ = JVLoadingView::loadingHardBgView(pf::Rect(0, 0, screen.width, screen.height - 64),
                                                        pf::Action(me, &K6ToolLotteryResultViewController::retryLoad));
        view()->addSubview(loadingView_);
        loadingView_->startLoading();
        loadAwardInfo();
    }
    // The prize view is built at once, even while the award request runs; loadLotteryResultView
    // then lifts the loading view above it.
    loadLotteryResultView();
}

// Ending editing on the whole view dismisses the keyboard of any form entry.
void K6ToolLotteryResultViewController::hidesKeyboard() { view()->endEditing(true); }

void K6ToolLotteryResultViewController::loadLotteryResultView() {
    if (!lotteryResult_) return;
    // A rebuild, such as the one after the award information arrives, replaces the earlier prize
    // view instead of stacking a second one.
    if (prizeView_) prizeView_->removeFromSuperview();
    prizeView_ = K6PrizeViewFactory::viewWithPrize(lotteryResult_);
    if (!prizeView_) return;
    pf::Rect frame = prizeView_->frame();
    // The origin is reset so the prize view always sits at the top-left. Its height then decides
    // where the bottom area starts.
    frame.origin = {0, 0};
    prizeView_->setFrame(frame);
    prizeView_->setDelegate(
        std::static_pointer_cast<K6BasePrizeViewDelegate>(self<K6ToolLotteryResultViewController>()));
    view()->addSubview(prizeView_);
    // The bottom area of draw and share buttons is added only for a prize without address entries.
    if (!lotteryResult_->addresses() || lotteryResult_->addresses()->empty()) addBottomViewWithAfterSubmit(false);
    // While the prize is being received the placeholder covers all of it, buttons included.
    if (loadingView_ && loadingView_->superview()) view()->bringSubviewToFront(loadingView_);
    const auto& meed = lotteryResult_->meed();
    const bool copyLines = meed && !meed->contentTitle().empty() && !meed->content().empty();
    const bool form = std::dynamic_pointer_cast<K6AddressPrizeView>(prizeView_) != nullptr;
    // The tap recognizer is needed to clear copy marks on content lines, or to put the keyboard
    // away beside the form. It is created only once, however often the prize view is rebuilt.
    if ((copyLines || form) && !tabGestureRecognizer_) {
        tabGestureRecognizer_ = pf::make<pf::TapGestureRecognizer>(pf::Action(
            self<K6ToolLotteryResultViewController>(), &K6ToolLotteryResultViewController::tapPressGestureRecognized));
        tabGestureRecognizer_->setCancelsTouchesInView(false);
        view()->addGestureRecognizer(tabGestureRecognizer_);
    }
}

void K6ToolLotteryResultViewController::clearBottom() {
    // Removing the bottom button also takes the countdown labels inside it off screen. Together
    // with the prompt and the stopped timer, this empties the area so it can be rebuilt.
    for (auto* v : {&bottomButton_})
        if (*v) (*v)->removeFromSuperview(), *v = nullptr;
    if (promptLabel_) promptLabel_->removeFromSuperview(), promptLabel_ = nullptr;
    if (countDownTimer_) countDownTimer_->invalidate(), countDownTimer_ = nullptr;
}

void K6ToolLotteryResultViewController::addBottomViewWithAfterSubmit(bool afterSubmit) {
    if (!lotteryResult_) return;
    clearBottom();
    auto me = self<K6ToolLotteryResultViewController>();
    ThemeManager& theme = themeManager();
    // After a submission the bottom area starts under the success panel; otherwise it starts under
    // the prize view, or at the top if there is none. A text prize with two lines is 153 high, so
    // its again button sits at 183.
    const float y0 = afterSubmit ? kSuccessHeight : (prizeView_ ? prizeView_->frame().size.height : 0);
    auto makeButton = [&](float y, const std::string& title) {
        auto button = pf::make<pf::Button>(pf::Rect(kButtonX, y, kButtonWidth, kButtonHeight));
        auto picture = CustomDir::imageWithFileName("lotteryButtonBig", pf::EdgeInsets{5, 5, 5, 5});
        button->setBackgroundImage(picture, pf::Control::StateNormal);
        button->setBackgroundImage(picture, pf::Control::StateDisabled);
        button->setAdjustsImageWhenDisabled(false);
        button->setTitle(title, pf::Control::StateNormal);
        button->titleLabel()->setFont(theme.getFontWithIdentifier("kLotteryMainTextSize"));
        view()->addSubview(button);
        bottomButton_ = button;
        return button;
    };
    auto makePrompt = [&](float y, const std::string& text) {
        promptLabel_ = pf::make<pf::Label>(pf::Rect(0, y, 320, 30));
        promptLabel_->setText(text);
        promptLabel_->setTextAlignment(pf::TextAlignment::Center);
        promptLabel_->setBackgroundColor(pf::Color::clear());
        promptLabel_->setTextColor(theme.getColorDicWithKey("kLotteryPromptTextColor"));
        promptLabel_->setFont(theme.getFontWithIdentifier("kLotteryContentTextSize"));
        view()->addSubview(promptLabel_);
    };
    // The branches are checked in order. A remaining draw offers another one. With none left, an
    // unshared lottery offers a share for one more draw. After sharing, a wait time of 1 or more
    // shows the countdown. Any other state is only logged.
    if (lotteryResult_->remainCount() >= 1) {
        auto button = makeButton(y0 + 30, "再摇一次");
        button->setBackgroundColor(pf::Color::clear());
        button->addTarget(pf::Action(me, &K6ToolLotteryResultViewController::startButtonPressed),
                          pf::Control::TouchUpInside);
    } else if (!lotteryResult_->isShared()) {
        // The prompt tells the user that sharing the lottery grants one extra draw.
        makePrompt(y0 + 26, "分享摇奖活动，还可额外多获1次摇奖机会");
        makeButton(y0 + 67, "分享活动，再摇一次")
            ->addTarget(pf::Action(me, &K6ToolLotteryResultViewController::shareLottery), pf::Control::TouchUpInside);
    } else if (lotteryResult_->nextTime() >= 1) {
        makePrompt(y0 + 28, "今日摇奖机会已用完，请明天再来");
        auto button = makeButton(y0 + 67, "");
        // The disabled button holds the countdown as two labels of its own. It keeps its normal
        // look because makeButton gives the disabled state the same background image and turns off
        // the disabled dimming.
        button->setEnabled(false);
        button->setTitleColor(theme.getColorDicWithKey("kLotteryBigButtonHoverTextColor"), pf::Control::StateNormal);
        timeLabel_ = pf::make<pf::Label>(pf::Rect(60, 7, 200, 20));
        waitLabel_ = pf::make<pf::Label>(pf::Rect(85, 25, 200, 20));
        waitLabel_->setText("后可再次摇奖");
        timeLabel_->setFont(theme.getFontWithIdentifier("kLotteryMainTextSize"));
        waitLabel_->setFont(theme.getFontWithIdentifier("kLotteryContentTextSize"));
        for (const auto& label : {timeLabel_, waitLabel_}) {
            label->setBackgroundColor(pf::Color::clear());
            label->setTextAlignment(pf::TextAlignment::Left);
            label->setTextColor(theme.getColorDicWithKey("kLotteryBigButtonHoverTextColor"));
            button->addSubview(label);
        }
        // lotteryCountDown fills timeLabel_ at once and then every second.
        lotteryCountDown();
    } else {
        ZVLogError("错误数据，不可能存在的逻辑情况");
    }
}

void K6ToolLotteryResultViewController::lotteryCountDown() {
    // Any running countdown is stopped first, so two timers never tick the same nextTime down.
    if (countDownTimer_) countDownTimer_->invalidate();
    // Each tick takes one second off the result's nextTime, so the time left lives in the shared
    // result. The delegate receives the reduced value when the screen is left.
    auto tick = [this] {
        if (!lotteryResult_) return;
        lotteryResult_->setNextTime(lotteryResult_->nextTime() - 1);
        const int64_t t = lotteryResult_->nextTime();
        // At zero the countdown labels are removed, and the same disabled button becomes an
        // enabled again button.
        if (t < 1) {
            if (countDownTimer_) countDownTimer_->invalidate();
            countDownTimer_ = nullptr;
            if (timeLabel_) timeLabel_->removeFromSuperview(), timeLabel_ = nullptr;
            if (waitLabel_) waitLabel_->removeFromSuperview(), waitLabel_ = nullptr;
            turnBottomButtonIntoAgain();
            return;
        }
        // The label joins the three parts that countdownText returns for 0, 1 and 2 with the hour,
        // minute and second signs.
        if (timeLabel_)
            timeLabel_->setText(K6ToolLotteryViewController::countdownText(t, 0) + "时" +
                                K6ToolLotteryViewController::countdownText(t, 1) + "分" +
                                K6ToolLotteryViewController::countdownText(t, 2) + "秒");
    };
    // The repeating timer is registered with the controller's lifetime. The first tick runs
    // immediately, so the label is filled without a second's wait and nextTime drops by one
    // straight away.
    countDownTimer_ = lifetime().add(pf::Timer::scheduled(1.0, true, [tick](pf::Timer&) { tick(); }));
    tick();
}

// The success view uses the same panel, face and label frames as the nothing view, but with a
// smile and the submitted text. It is kSuccessHeight high and sits at the top of the screen.
void K6ToolLotteryResultViewController::addSubmitSuccessView() {
    const float width = pf::Screen::main().bounds().size.width;
    successView_ = pf::make<pf::View>(pf::Rect(0, 0, width, kSuccessHeight));
    successView_->setBackgroundColor(pf::Color::clear());
    successView_->addSubview(K6BasePrizeView::panel("lotteryTextBg", {10, 10, 300, 80}));
    auto face = pf::make<pf::ImageView>(pf::Rect(33, 30, 52, 44));
    face->setImage(CustomDir::imageWithFileName("lotteryMsgSmile"));
    successView_->addSubview(face);
    auto text = pf::make<pf::Label>(pf::Rect(108, 35, 200, 24));
    text->setText("已成功提交");
    text->setBackgroundColor(pf::Color::clear());
    text->setTextColor(themeManager().getColorDicWithKey("kLotteryFailureTextColor"));
    text->setFont(themeManager().getFontWithIdentifier("kLotteryMinorTextSize"));
    successView_->addSubview(text);
    view()->addSubview(successView_);
}

// ---- Results --------------------------------------------------------------------------------------

void K6ToolLotteryResultViewController::submitLotteryAddressInfo(
    const std::vector<pf::Ref<K6LotteryAddress>>& addresses) {
    // Any submission still running is cancelled, so only the latest one answers.
    if (submitAddressInfo_) dataEngine().cancelTask(submitAddressInfo_);
    submitAddressInfo_ = nullptr;
    pf::Array entries;
    // Each entry is sent as a dictionary of its type, addressName and content, in the order the
    // form gave them.
    for (const auto& a : addresses)
        entries.push_back(pf::Value(
            pf::Dictionary{{"type", a->type()}, {"addressName", a->addressName()}, {"content", a->content()}}));
    const auto& meed = lotteryResult_ ? lotteryResult_->meed() : nullptr;
    // The prize being claimed names the submission.
    submitAddressInfo_ =
        dataEngine().submitLotteryAddressWithId(meed ? meed->lotteryId() : std::string(), entries,
                                                pf::Action(self<K6ToolLotteryResultViewController>(),
                                                           &K6ToolLotteryResultViewController::submitAddressInfoReturn),
                                                {});
    // The task is added to the controller's lifetime only when the hub returned one.
    if (submitAddressInfo_) lifetime().add(submitAddressInfo_);
}

void K6ToolLotteryResultViewController::submitAddressInfoWithAddresses(
    const std::vector<pf::Ref<K6LotteryAddress>>& addresses, const std::optional<std::string>& errString) {
    // The keyboard is put away first, whether or not the entries pass.
    hidesKeyboard();
    // A non-empty error from the form is shown in a HUD and nothing is sent; an empty error string
    // counts as no error.
    if (errString && !errString->empty()) {
        ZVSimpleHUD::showWithTitle(*errString, "");
        return;
    }
    // Nothing is sent when there are no entries.
    if (addresses.empty()) return;
    submitLotteryAddressInfo(addresses);
    // A submission the hub cannot send (no prize identifier) is answered with its failure right
    // away; a spinner then would only wait for nothing.
    if (!submitAddressInfo_) return;
    // The progress HUD has this controller as its delegate, so cancelling the HUD reaches
    // hudWasCanceled.
    ZVSimpleHUD::showProgressWithMessage(
        "提交中...", std::static_pointer_cast<ZVSimpleHUDDelegate>(self<K6ToolLotteryResultViewController>()));
}

void K6ToolLotteryResultViewController::submitAddressInfoReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    // The task reference is dropped first, so a later cancel never targets a finished task.
    submitAddressInfo_ = nullptr;
    if (result && result->isSuccess()) {
        // On success the form is removed for good: the success panel takes its place and the
        // bottom area is rebuilt under it. On failure the form stays for another try.
        if (prizeView_) prizeView_->removeFromSuperview();
        prizeView_ = nullptr;
        ZVSimpleHUD::showWithTitle("提交成功", "");
        addSubmitSuccessView();
        addBottomViewWithAfterSubmit(true);
    } else {
        ZVSimpleHUD::showWithTitle("提交失败，请重试", "");
    }
}

void K6ToolLotteryResultViewController::hudWasCanceled(const pf::Value&) {
    // Cancelling the progress HUD cancels the running submission and forgets it.
    if (submitAddressInfo_) dataEngine().cancelTask(submitAddressInfo_);
    submitAddressInfo_ = nullptr;
}

void K6ToolLotteryResultViewController::loadAwardInfo() {
    // Any pending award request is cancelled before a new one starts, as happens on a retry.
    if (requestAwardInfo_) dataEngine().cancelTask(requestAwardInfo_);
    const auto& meed = lotteryResult_ ? lotteryResult_->meed() : nullptr;
    requestAwardInfo_ = dataEngine().requestLotteryAwardInfoWithId(
        meed ? meed->lotteryId() : std::string(),
        pf::Action(self<K6ToolLotteryResultViewController>(), &K6ToolLotteryResultViewController::awardInfoReturn), {});
    if (requestAwardInfo_) lifetime().add(requestAwardInfo_);
}

void K6ToolLotteryResultViewController::awardInfoReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    requestAwardInfo_ = nullptr;
    // Only a screen opened from the records has a loading view; without one, the answer is
    // ignored.
    if (!loadingView_) return;
    if (result && result->isSuccess()) {
        loadingView_->stopLoading();
        loadingView_->removeFromSuperview();
        // The answer names the details the prize still needs: their form takes the prize's place.
        auto received = K6LotteryResult::resultWithDictionary(result->data()["list"]);
        // An answer without entries leaves the prize view and the bottom area as they are. An
        // answer with entries clears the bottom area and rebuilds the prize view, which the
        // factory now builds as the address form because the result is a hit.
        if (received && received->addresses() && !received->addresses()->empty() && lotteryResult_) {
            lotteryResult_->setAddresses(received->addresses());
            clearBottom();
            loadLotteryResultView();
        }
    } else {
        // A failed receive says so, with its retry.
        loadingView_->failLoading(result ? result->error() : std::nullopt, "领取奖品");
    }
}

void K6ToolLotteryResultViewController::retryLoad() {
    // The loading view stays on screen after a failure, so a retry only restarts its spinner and
    // the request.
    if (loadingView_) loadingView_->startLoading();
    loadAwardInfo();
}

// ---- Actions --------------------------------------------------------------------------------------

void K6ToolLotteryResultViewController::startButtonPressed() {
    // One draw is used up before the result goes to the delegate, so the lottery screen receives
    // the reduced count. kNotificationLotteryAgain is posted once the pop has begun.
    if (lotteryResult_) lotteryResult_->setRemainCount(lotteryResult_->remainCount() - 1);
    if (auto delegate = delegate_.lock()) delegate->setLotteryInfo(lotteryResult_);
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
    pf::NotificationCenter::defaultCenter().post(kNotificationLotteryAgain, {});
}

void K6ToolLotteryResultViewController::backButtonPressed() {
    hidesKeyboard();
    // The result goes back as it now stands, including a countdown's reduced nextTime and the
    // current remaining count.
    if (auto delegate = delegate_.lock()) delegate->setLotteryInfo(lotteryResult_);
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void K6ToolLotteryResultViewController::shareLottery() {
    auto me = self<K6ToolLotteryResultViewController>();
    // The earlier board is handed in, and the board returned is stored in its place.
    shareListView_ = LotteryShareBoard::show(shareListView_, me, me);
}

void K6ToolLotteryResultViewController::shareFinishWithIsSuccess(bool success, int32_t) {
    // A failed share, or a missing result, leaves the count and the button unchanged. A successful
    // share adds the extra draw and turns the share button into the again button.
    if (!success || !lotteryResult_) return;
    lotteryResult_->setRemainCount(lotteryResult_->remainCount() + 1);
    turnBottomButtonIntoAgain();
}

void K6ToolLotteryResultViewController::turnBottomButtonIntoAgain() {
    // This works on whichever bottom button exists: the share button or the disabled countdown
    // button.
    if (!bottomButton_) return;
    bottomButton_->setEnabled(true);
    bottomButton_->setTitle("再摇一次", pf::Control::StateNormal);
    // Every earlier target is removed, so a tap no longer shares and only starts the next draw.
    bottomButton_->removeTarget(nullptr, pf::Control::AllEvents);
    bottomButton_->addTarget(
        pf::Action(self<K6ToolLotteryResultViewController>(), &K6ToolLotteryResultViewController::startButtonPressed),
        pf::Control::TouchUpInside);
}

void K6ToolLotteryResultViewController::tapPressGestureRecognized() {
    // A text prize's copy labels lose their long-press marks on any tap.
    if (auto text = std::dynamic_pointer_cast<K6TextPrizeView>(prizeView_)) text->clearCopyLabelMark();
    // Long entries take the form's button under the keyboard, and an entry's return key breaks
    // its line: a tap beside the entries is the way to put the keyboard away.
    if (auto form = std::dynamic_pointer_cast<K6AddressPrizeView>(prizeView_)) {
        // The tap point is converted into each entry's own coordinates. A tap inside an entry
        // keeps the keyboard up; any other tap closes it.
        const pf::Point at = tabGestureRecognizer_->locationInView(view().get());
        for (const auto& entry : form->entries())
            if (entry->pointInside(entry->convertPointFrom(at, view().get()), nullptr)) return;
        hidesKeyboard();
    }
}
