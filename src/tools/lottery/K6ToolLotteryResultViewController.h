// The outcome of one lottery draw: the prize view for the result and below it what comes next:
// draw again, share for one more draw, or a countdown to the next draw. A prize that needs the
// winner's details sends the filled form and confirms it. Opened by the lottery screen after a
// draw and by the prize records for a prize not yet received ("领奖"). Hub:
// submitLotteryAddressWithId, requestLotteryAwardInfoWithId. Posts "Notification_LotteryAgain".
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "model/K6LotteryResult.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/Button.h"
#include "pf/ui/Label.h"
#include "pf/ui/TapGestureRecognizer.h"
#include "tools/lottery/K6BasePrizeView.h"
#include "ui/JVLoadingView.h"
#include "ui/JVShareListViewDelegate.h"
#include "ui/JovaBaseViewController.h"
#include "ui/ZVSimpleHUD.h"

class ZVTaskFacade;
class ZVTaskResult;

class K6ToolLotteryResultViewControllerDelegate {
public:
    virtual ~K6ToolLotteryResultViewControllerDelegate() = default;
    // The result whose counts the lottery screen takes over.
    virtual void setLotteryInfo(const pf::Ref<K6LotteryResult>& result) = 0;
};

class K6ToolLotteryResultViewController : public JovaBaseViewController,
                                          public K6BasePrizeViewDelegate,
                                          public ZVSimpleHUDDelegate,
                                          public JVShareListViewDelegate {
public:
    static constexpr float kButtonX = 40, kButtonWidth = 240, kButtonHeight = 45, kSuccessHeight = 90;

    ~K6ToolLotteryResultViewController() override;

    void setDelegate(std::weak_ptr<K6ToolLotteryResultViewControllerDelegate> d) { delegate_ = std::move(d); }
    bool isFromRecordViewController() const { return isFromRecordViewController_; }
    void setIsFromRecordViewController(bool v) { isFromRecordViewController_ = v; }
    const pf::Ref<K6LotteryResult>& lotteryResult() const { return lotteryResult_; }
    void setLotteryResult(pf::Ref<K6LotteryResult> result) { lotteryResult_ = std::move(result); }

    void viewDidLoad() override;
    // The details form's keyboard goes when the form is sent, so its answer is seen whole, and
    // as the screen goes back (the button or a drag), not after it over the screen below.
    void hidesKeyboard() override;
    void loadLotteryResultView();
    void addBottomViewWithAfterSubmit(bool afterSubmit);
    void lotteryCountDown();
    void startButtonPressed();
    void backButtonPressed();
    void shareLottery();
    void submitAddressInfoWithAddresses(const std::vector<pf::Ref<K6LotteryAddress>>& addresses,
                                        const std::optional<std::string>& errString) override;
    void submitLotteryAddressInfo(const std::vector<pf::Ref<K6LotteryAddress>>& addresses);
    void submitAddressInfoReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void loadAwardInfo();
    void awardInfoReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void retryLoad();
    void addSubmitSuccessView();
    void hudWasCanceled(const pf::Value& context) override;
    void shareFinishWithIsSuccess(bool success, int32_t platformType) override;
    // A tap on the screen clears the copy labels' highlight; beside the details form's entries it
    // puts the keyboard away.
    void tapPressGestureRecognized();

    const pf::Ref<K6BasePrizeView>& prizeView() const { return prizeView_; }
    const pf::Ref<pf::Button>& bottomButton() const { return bottomButton_; }
    const pf::Ref<pf::Label>& promptLabel() const { return promptLabel_; }
    const pf::Ref<pf::Label>& timeLabel() const { return timeLabel_; }
    const pf::Ref<pf::View>& successView() const { return successView_; }
    const pf::Ref<JVLoadingView>& loadingView() const { return loadingView_; }
    const pf::Ref<pf::Object>& shareListView() const { return shareListView_; }

private:
    void clearBottom();
    // The wait or share button becomes the again button: enabled, "再摇一次", drawing again.
    void turnBottomButtonIntoAgain();

    pf::Ref<K6LotteryResult> lotteryResult_;
    pf::Ref<pf::Timer> countDownTimer_;
    pf::Ref<pf::Object> shareListView_;
    pf::Ref<K6BasePrizeView> prizeView_;
    pf::Ref<JVLoadingView> loadingView_;
    pf::Ref<pf::TapGestureRecognizer> tabGestureRecognizer_;
    pf::Ref<ZVTaskFacade> submitAddressInfo_, requestAwardInfo_;
    bool isFromRecordViewController_ = false;
    std::weak_ptr<K6ToolLotteryResultViewControllerDelegate> delegate_;
    pf::Ref<pf::Button> bottomButton_;
    pf::Ref<pf::Label> promptLabel_, timeLabel_, waitLabel_;
    pf::Ref<pf::View> successView_;
};
