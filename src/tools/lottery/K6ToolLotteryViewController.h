// The lottery tool: a full-screen slot machine on which the user draws for prizes a limited number
// of times, with sound, lamps and lever; after a draw the result screen opens. With no draws left
// it offers one more for sharing the lottery, or counts down to the next draw. Opened by the tool
// opener for native code 9 through the router. Hub: requestLotteryHomeInfoWithObserver,
// requestLotteryResultWihtObserver. Observes "Notification_LotteryAgain".
#pragma once

#include <optional>
#include <vector>

#include "model/K6LotteryResult.h"
#include "model/K6LotteryToolHomeInfo.h"
#include "pf/media/AudioPlayer.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "tools/lottery/K6LotteryToolView.h"
#include "tools/lottery/K6ToolLotteryResultViewController.h"
#include "ui/JVLoadingView.h"
#include "ui/JVShareListViewDelegate.h"
#include "ui/JovaBaseViewController.h"

// Only references to these two types appear in this header, so forward declarations are enough.
class ZVTaskFacade;
class ZVTaskResult;

// Serves at once as the slot view's delegate, the result screen's delegate and the share list's
// delegate, so all three report back into this one controller.
class K6ToolLotteryViewController : public JovaBaseViewController,
                                    public K6LotteryToolViewDelegate,
                                    public K6ToolLotteryResultViewControllerDelegate,
                                    public JVShareListViewDelegate {
public:
    // The values setStartButtonWithState takes and buttonState() reports; the start button's look
    // follows one of these four.
    enum ButtonState { Ready = 0, Drawing = 1, Share = 2, Wait = 3 };
    // Timings for each lamp step, the lever movement and the pause before the result is shown.
    static constexpr double kLampInterval = 0.3, kLeverDuration = 0.5, kResultDelay = 0.3;

    ~K6ToolLotteryViewController() override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void loadHomeInfo();
    void homeInfoReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    void retryLoad();
    void loadLotteryView();
    void reloadStartButtonState();
    // Takes a ButtonState passed as an int; buttonState() then answers the last one applied.
    void setStartButtonWithState(int state);
    void startButtonPressed();
    void loadLotterResult();
    void lotteryResultReturn(pf::Ref<ZVTaskResult> result, pf::Value context);
    // isHit and isError tell apart a winning draw, a missing draw and a failed one.
    void setLotteryResult(const pf::Ref<K6LotteryResult>& result, bool isHit, bool isError);
    void shareLottery();
    void lotteryRuleButtonPressed();
    void lotteryRecordButtonPressed();
    void backButtonPressed();
    void showLotteryResultViewController();

    void lotteryToolViewWillStartSliding(K6LotteryToolView& view) override;
    void lotteryToolViewDidEndSliding(K6LotteryToolView& view) override;
    void lotteryToolViewErrorSliding(K6LotteryToolView& view) override;
    // Override from one of the delegate bases: hands the controller a draw result.
    void setLotteryInfo(const pf::Ref<K6LotteryResult>& result) override;
    // Receives the share's outcome and the platform it went to.
    void shareFinishWithIsSuccess(bool success, int32_t platformType) override;

    // Three indices of a miss: never all equal; needs two pictures at least.
    static std::vector<int> missIndices(int pictures, const std::function<int(int)>& random);
    static std::string countdownText(int64_t seconds, int part);  // part 0 hours, 1 minutes, 2 seconds

    const pf::Ref<K6LotteryToolHomeInfo>& info() const { return info_; }
    const pf::Ref<K6LotteryToolView>& lotteryToolView() const { return lotteryToolView_; }
    const pf::Ref<pf::Button>& backButton() const { return backButton_; }
    const pf::Ref<pf::Button>& startButton() const { return startButton_; }
    const pf::Ref<pf::Button>& remoteButton() const { return remoteButton_; }
    const pf::Ref<pf::Button>& recordButton() const { return recordButton_; }
    const pf::Ref<pf::Button>& ruleButton() const { return ruleButton_; }
    const std::vector<pf::Ref<pf::ImageView>>& lamps() const { return lamps_; }
    const std::vector<pf::Ref<pf::Label>>& countdownLabels() const { return countdownLabels_; }
    const pf::Ref<pf::AudioPlayer>& audioPlayer() const { return audioPlayer_; }
    const pf::Ref<JVLoadingView>& loadingView() const { return loadingView_; }
    const pf::Ref<K6LotteryResult>& lotteryResult() const { return lotteryResult_; }
    const pf::Ref<pf::Object>& shareListView() const { return shareListView_; }
    int buttonState() const { return buttonState_; }
    // Answers from lampsLit_ rather than from the image view; i indexes lamps().
    bool lampLit(size_t i) const;

private:
    void setAllLamps(bool lit);
    void countDownTick();
    void stopSound();

    pf::Ref<pf::Timer> countDownTimer_;
    pf::Ref<pf::Timer> ligthTimer_;
    pf::Ref<K6LotteryToolView> lotteryToolView_;
    pf::Ref<pf::Button> backButton_, remoteButton_, startButton_, ruleButton_, recordButton_;
    pf::Ref<pf::ImageView> remoteImageView_;
    std::vector<pf::Ref<pf::ImageView>> lamps_;
    // One flag for each entry of lamps_, in the same order, which lampLit reads.
    std::vector<bool> lampsLit_;
    std::vector<pf::Ref<pf::Label>> countdownLabels_;
    pf::Ref<pf::AudioPlayer> audioPlayer_;
    pf::Ref<K6LotteryResult> lotteryResult_;
    pf::Ref<K6LotteryToolHomeInfo> info_;
    pf::Ref<JVLoadingView> loadingView_;
    // Held as a plain object so it can keep whatever board the share helper answers; it stays null
    // until a board is made.
    pf::Ref<pf::Object> shareListView_;
    pf::Ref<ZVTaskFacade> requestHomeInfo_, requestLotteryResult_;
    int lampCounter_ = 0;
    // -1 means no ButtonState has been applied yet.
    int buttonState_ = -1;
};
