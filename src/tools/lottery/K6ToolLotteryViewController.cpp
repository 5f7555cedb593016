/*
 * Runs the slot-machine draw screen. viewDidLoad shows a placeholder and requests the home
 * information. When that arrives with at least two pictures, loadLotteryView builds the reels,
 * four lamps, the lever, the start button and the rule and record buttons. The start button's look
 * and action follow the counts in info_: draw, share for a draw, or count down to the next one. A
 * press starts the reels, lamps, lever and a looping sound and requests the result;
 * setLotteryResult tells the reels where to stop, and once they stop the result screen is pushed
 * after a delay. That screen returns fresh counts through setLotteryInfo.
 */
#include "tools/lottery/K6ToolLotteryViewController.h"

#include <random>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Text.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/Application.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "tools/lottery/K6ToolLotteryRecordViewController.h"
#include "tools/lottery/K6ToolLotteryRuleViewController.h"
#include "tools/lottery/LotteryShareBoard.h"
#include "tools/lottery/LotteryNotifications.h"
#include "ui/UIImageCustomDir.h"
#include "ui/ZVSimpleHUD.h"

namespace {

pf::Ref<pf::Image> image(const std::string& name) { return CustomDir::imageWithFileName(name); }

}  // namespace

K6ToolLotteryViewController::~K6ToolLotteryViewController() {
    // Clearing the reel view's delegate first leaves its later slide callbacks with no delegate to
    // reach while this controller is destroyed.
    if (lotteryToolView_) lotteryToolView_->setDelegate({});
    // The player loops without end (-1 loops), so it has to be stopped here.
    if (audioPlayer_) audioPlayer_->stop();
}

// ---- Layout ---------------------------------------------------------------------------------------

void K6ToolLotteryViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    auto me = self<K6ToolLotteryViewController>();
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    const pf::Size screen = pf::Screen::main().bounds().size;
    // The view fills the whole screen because the navigation bar is hidden.
    view()->setFrame({0, 0, screen.width, screen.height});
    auto background = pf::make<pf::ImageView>(pf::Rect(0, 0, screen.width, screen.height));
    background->setImage(image("lotteryBg"));
    view()->addSubview(background);
    backButton_ = pf::make<pf::Button>(pf::Rect(13, 46, 61, 28));
    backButton_->setBackgroundImage(image("lotteryButtonBack"), pf::Control::StateNormal);
    backButton_->setBackgroundImage(image("lotteryButtonBack"), pf::Control::StateHighlighted);
    backButton_->addTarget(pf::Action(me, &K6ToolLotteryViewController::backButtonPressed), pf::Control::TouchUpInside);
    view()->addSubview(backButton_);
    // Below the status bar, whose light text stays on the dark stage.
    const float top = pf::Application::sharedApplication().statusBarFrame().size.height;
    // The placeholder's retry runs the home request again.
    loadingView_ = JVLoadingView::loadingHardBgView(pf::Rect(0, top, screen.width, screen.height - top),
                                                    pf::Action(me, &K6ToolLotteryViewController::retryLoad));
    view()->addSubview(loadingView_);
    // The bar is hidden, so the back button is the only way out of a load that failed.
    view()->bringSubviewToFront(backButton_);
    loadingView_->startLoading();
    // The result screen's draw-again notification starts a draw as if the lever were pulled.
    // startButtonPressed's own checks refuse it while a draw is still running.
    lifetime().observe(kNotificationLotteryAgain, {}, [this](const pf::Notification&) { startButtonPressed(); });
    loadHomeInfo();
}

void K6ToolLotteryViewController::viewWillAppear(bool animated) {
    JovaBaseViewController::viewWillAppear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, false);
    // On each return, for example from the result screen, the lamps go dark and the button is
    // recomputed from counts that setLotteryInfo may have changed meanwhile.
    setAllLamps(false);
    reloadStartButtonState();
}

void K6ToolLotteryViewController::viewDidDisappear(bool animated) {
    JovaBaseViewController::viewDidDisappear(animated);
    // Leaving the machine silences it and stills the lever.
    stopSound();
    if (remoteImageView_) remoteImageView_->stopAnimating();
}

void K6ToolLotteryViewController::loadLotteryView() {
    if (!info_) return;
    auto me = self<K6ToolLotteryViewController>();
    // Each piece is built only once. A second call only re-adds the lamps and refreshes the
    // button, so the method can run again without duplicating views.
    if (!lotteryToolView_) {
        std::vector<std::string> icons;
        for (const auto& url : info_->imageUrls()) icons.push_back(url.stringValue());
        // The reels show the home information's picture addresses in server order, and every
        // result index points into this list.
        lotteryToolView_ = lifetime().add(K6LotteryToolView::initWithFrame({20, 111, 281, 389}, icons));
        lotteryToolView_->setDelegate(std::static_pointer_cast<K6LotteryToolViewDelegate>(me));
        view()->addSubview(lotteryToolView_);
    }
    for (int i = 0; i < 4; ++i) {
        if (lamps_.size() <= size_t(i)) {
            // Four 47-point lamps sit 38 points apart (x = 78, 116, 154, 192) and start dark.
            // lampsLit_ grows in step, so both lists keep the same length.
            lamps_.push_back(pf::make<pf::ImageView>(pf::Rect(78 + 38 * float(i), 137, 47, 47)));
            lamps_.back()->setImage(image("lotteryLightDark"));
            lampsLit_.push_back(false);
        }
        view()->addSubview(lamps_[size_t(i)]);
    }
    if (!remoteImageView_) {
        remoteImageView_ = pf::make<pf::ImageView>(pf::Rect(250, 315, 32, 115));
        remoteImageView_->setImage(image("lotteryJoystick1"));
        view()->addSubview(remoteImageView_);
    }
    if (!remoteButton_) {
        // An invisible button with the lever picture's frame, so a tap on the lever starts a draw.
        remoteButton_ = pf::make<pf::Button>(pf::Rect(250, 315, 32, 115));
        remoteButton_->addTarget(pf::Action(me, &K6ToolLotteryViewController::startButtonPressed),
                                 pf::Control::TouchUpInside);
        view()->addSubview(remoteButton_);
    }
    if (!startButton_) {
        startButton_ = pf::make<pf::Button>(pf::Rect(85, 352, 150, 63));
        // The disabled states (drawing and waiting) use their own pictures, which must not be
        // dimmed.
        startButton_->setAdjustsImageWhenDisabled(false);
        view()->addSubview(startButton_);
    }
    reloadStartButtonState();
    if (!ruleButton_) {
        ruleButton_ = pf::make<pf::Button>(pf::Rect(44, 438, 94, 40));
        ruleButton_->setBackgroundImage(image("lotteryButtonRule"), pf::Control::StateNormal);
        ruleButton_->setBackgroundImage(image("lotteryButtonRuleHover"), pf::Control::StateHighlighted);
        ruleButton_->addTarget(pf::Action(me, &K6ToolLotteryViewController::lotteryRuleButtonPressed),
                               pf::Control::TouchUpInside);
        view()->addSubview(ruleButton_);
    }
    if (!recordButton_) {
        recordButton_ = pf::make<pf::Button>(pf::Rect(185, 438, 94, 40));
        recordButton_->setBackgroundImage(image("lotteryButtonPrize"), pf::Control::StateNormal);
        recordButton_->setBackgroundImage(image("lotteryButtonPrizeHover"), pf::Control::StateHighlighted);
        recordButton_->setBackgroundImage(image("lotteryButtonPrizeNo"), pf::Control::StateDisabled);
        recordButton_->setAdjustsImageWhenDisabled(false);
        // hasAward is read only when the button is created; later draws don't change it here.
        recordButton_->setEnabled(info_->hasAward());
        recordButton_->addTarget(pf::Action(me, &K6ToolLotteryViewController::lotteryRecordButtonPressed),
                                 pf::Control::TouchUpInside);
        view()->addSubview(recordButton_);
    }
    // The notice alert shows whenever the run info says the tool was never entered; this method
    // doesn't change that flag.
    if (!runInfo().everEnterLotteryTool()) {
        auto alert = pf::make<pf::AlertView>(
            "",
            "抽奖功能是由《玩家百宝箱》推出的一个虚拟玩法，仅供娱乐之用，具体奖励不与现实流通的任何一种"
            "货币挂钩。抽奖玩法与苹果公司无关.",
            pf::Weak<pf::AlertViewDelegate>(), "我知道了");
        alert->setTintColor(pf::Color::rgb(255, 0, 0));
        alert->show();
    }
}

// ---- Button state ---------------------------------------------------------------------------------

void K6ToolLotteryViewController::reloadStartButtonState() {
    if (!info_) return;
    // Back from another screen while the reels still turn: the draw is not over, so the button
    // stays as it is; a second press would spend a draw the reels never show.
    if (lotteryToolView_ && lotteryToolView_->isDrawing()) return;
    // The order decides the state. Draws left always give Ready. With none left, a player who
    // hasn't shared gets Share before any wait, and Wait needs at least one second left. If none
    // of these holds, the button keeps its current state and an error is logged.
    if (info_->remainCount() >= 1) setStartButtonWithState(Ready);
    else if (!info_->isShared()) setStartButtonWithState(Share);
    else if (info_->nextTime() >= 1) setStartButtonWithState(Wait);
    else ZVLogError("错误数据，不可能存在的逻辑情况");
}

void K6ToolLotteryViewController::setStartButtonWithState(int state) {
    if (!startButton_) return;
    auto me = self<K6ToolLotteryViewController>();
    // All earlier targets are removed first, so each state leaves at most one action on the
    // button.
    startButton_->removeTarget(nullptr, pf::Control::AllEvents);
    // One row per state (start enabled, lever enabled, normal and pressed pictures, action), read
    // as looks[state] for each state from Ready to Wait.
    static const struct {
        bool start, lever;
        const char *normal, *highlighted;
        void (K6ToolLotteryViewController::*action)();
    } looks[] = {
        {true, true, "lotteryButtonBigStart", "lotteryButtonBigHoverStart",
         &K6ToolLotteryViewController::startButtonPressed},
        {false, false, "lotteryButtonBigDoing", "lotteryButtonBigDoing", nullptr},
        {true, false, "lotteryButtonBigShare", "lotteryButtonBigHoverShare",
         &K6ToolLotteryViewController::shareLottery},
        {false, false, "lotteryButtonBigTime", "lotteryButtonBigTime", nullptr},
    };
    // Any other value, such as the -1 set after a slide, changes nothing.
    if (state < Ready || state > Wait) return;
    const auto& look = looks[state];
    startButton_->setEnabled(look.start);
    if (remoteButton_) remoteButton_->setEnabled(look.lever);
    for (const auto& label : countdownLabels_) label->setHidden(state != Wait);
    startButton_->setBackgroundImage(image(look.normal), pf::Control::StateNormal);
    startButton_->setBackgroundImage(image(look.highlighted), pf::Control::StateHighlighted);
    // The disabled look reuses the normal picture, so Drawing and Wait show their own art.
    startButton_->setBackgroundImage(image(look.normal), pf::Control::StateDisabled);
    if (look.action) startButton_->addTarget(pf::Action(me, look.action), pf::Control::TouchUpInside);
    buttonState_ = state;
    // A new Wait replaces any running countdown, so two timers never decrement nextTime twice a
    // second. The immediate tick fills the labels without a one-second blank.
    if (state == Wait) {
        if (countDownTimer_) countDownTimer_->invalidate();
        countDownTimer_ = lifetime().add(pf::Timer::scheduled(1.0, true, [this](pf::Timer&) { countDownTick(); }));
        countDownTick();
    }
}

// t is the number of seconds left; part 0 gives hours, 1 minutes and 2 seconds, each zero-padded
// when below 10. For t = 3725 this gives "01", "02", "05"; for t = 40000 the hours are "11".
std::string K6ToolLotteryViewController::countdownText(int64_t t, int part) {
    switch (part) {
        case 0: return pf::format(t < 36000 ? "0%lld" : "%lld", static_cast<long long>(t / 3600));
        case 1: return pf::format(t % 3600 < 600 ? "0%lld" : "%lld", static_cast<long long>((t % 3600) / 60));
        default: return pf::format(t % 60 <= 9 ? "0%lld" : "%lld", static_cast<long long>(t % 60));
    }
}

void K6ToolLotteryViewController::countDownTick() {
    if (!info_ || !startButton_) return;
    // The three labels, one per part, are created on first use inside the start button at x 13, 52
    // and 90.
    if (countdownLabels_.empty()) {
        const float xs[] = {13, 52, 90};
        for (float x : xs) {
            auto label = pf::make<pf::Label>(pf::Rect(x, 12, 36, 18));
            label->setFont(pf::Font::systemFont(15));
            label->setTextAlignment(pf::TextAlignment::Left);
            label->setBackgroundColor(pf::Color::clear());
            label->setTextColor(pf::Color::rgb(239, 110, 6));
            label->setShadowColor(pf::Color::rgb(250, 216, 89));
            label->setShadowOffset({0, -1});
            startButton_->addSubview(label);
            countdownLabels_.push_back(label);
        }
    }
    for (const auto& label : countdownLabels_) label->setHidden(false);
    // The count drops before it is shown, so a Wait entered with nextTime 5 shows 4 at once. With
    // nextTime 1 the first tick reaches 0 and the button turns Ready straight away.
    info_->setNextTime(info_->nextTime() - 1);
    const int64_t t = info_->nextTime();
    if (t < 1) {
        if (countDownTimer_) countDownTimer_->invalidate();
        countDownTimer_ = nullptr;
        for (const auto& label : countdownLabels_) label->setHidden(true);
        setStartButtonWithState(Ready);
        return;
    }
    for (int part = 0; part < 3; ++part) countdownLabels_[size_t(part)]->setText(countdownText(t, part));
}

// ---- Results --------------------------------------------------------------------------------------

void K6ToolLotteryViewController::loadHomeInfo() {
    // A new request cancels any pending one, so only the latest reply is handled.
    if (requestHomeInfo_) dataEngine().cancelTask(requestHomeInfo_);
    requestHomeInfo_ = lifetime().add(dataEngine().requestLotteryHomeInfoWithObserver(
        pf::Action(self<K6ToolLotteryViewController>(), &K6ToolLotteryViewController::homeInfoReturn), {}));
}

void K6ToolLotteryViewController::homeInfoReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    requestHomeInfo_ = nullptr;
    auto home = result && result->isSuccess() ? result->data().as<K6LotteryToolHomeInfo>() : nullptr;
    // A machine needs two pictures at least: with fewer no draw could ever miss.
    if (!home || home->imageUrls().size() < 2) {
        // The error is passed only when the server answered with a failure. A missing result, or a
        // success with unusable data, fails the placeholder with no error.
        loadingView_->failLoading(result && !result->isSuccess() ? result->error() : std::nullopt, "获取抽奖信息");
        return;
    }
    info_ = home;
    loadingView_->stopLoading();
    // The placeholder is removed, not hidden, so it can't cover the machine.
    loadingView_->removeFromSuperview();
    loadLotteryView();
}

void K6ToolLotteryViewController::retryLoad() {
    loadingView_->startLoading();
    loadHomeInfo();
}

void K6ToolLotteryViewController::loadLotterResult() {
    if (requestLotteryResult_) dataEngine().cancelTask(requestLotteryResult_);
    requestLotteryResult_ = lifetime().add(dataEngine().requestLotteryResultWihtObserver(
        pf::Action(self<K6ToolLotteryViewController>(), &K6ToolLotteryViewController::lotteryResultReturn), {}));
}

void K6ToolLotteryViewController::lotteryResultReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    requestLotteryResult_ = nullptr;
    auto drawn = result && result->isSuccess() ? result->data().as<K6LotteryResult>() : nullptr;
    if (drawn) {
        // lotteryResult_ is replaced only on success. The ending slide and the result screen both
        // read it.
        lotteryResult_ = drawn;
        setLotteryResult(drawn, drawn->isHit(), false);
    } else {
        setLotteryResult(nullptr, false, true);
    }
}

// Picks three reel indices in [0, n) that are not all equal, so the reels show a miss;
// random(count) must return a value in [0, count). With n = 2, a draw of [1,1,1] is rejected and
// drawn again, while [0,1,0] is kept. With fewer than two pictures no miss exists, so the result
// is empty.
std::vector<int> K6ToolLotteryViewController::missIndices(int n, const std::function<int(int)>& random) {
    if (n < 2) return {};
    std::vector<int> r(3);
    do {
        for (int& v : r) v = random(n);
    } while (r[0] == r[1] && r[1] == r[2]);
    return r;
}

void K6ToolLotteryViewController::setLotteryResult(const pf::Ref<K6LotteryResult>& result, bool isHit, bool isError) {
    if (!lotteryToolView_) return;
    const int n = int(lotteryToolView_->icons().size());
    // An error, a missing result or fewer than two pictures all pass nullopt, which tells the
    // reels there is no result to show.
    if (isError || !result || n < 2) {
        lotteryToolView_->setLotteryResults(std::nullopt);
        return;
    }
    std::vector<int> indices;
    if (isHit) {
        // The prize's own picture on every reel.
        const int index = ((result->index() % n) + n) % n;
        indices = {index, index, index};
    } else {
        // One engine, seeded on first use and kept for the rest of the process.
        static std::mt19937 engine{std::random_device{}()};
        indices = missIndices(n, [](int count) { return std::uniform_int_distribution<int>(0, count - 1)(engine); });
    }
    // Both branches above always give exactly three indices here.
    ZVLogInfo("抽奖结果：%d,%d,%d", indices[0], indices[1], indices[2]);
    lotteryToolView_->setLotteryResults(indices);
}

// ---- Actions --------------------------------------------------------------------------------------

void K6ToolLotteryViewController::startButtonPressed() {
    // One draw at a time, also when "again" arrives while the reels still turn.
    if (!info_ || !lotteryToolView_ || buttonState_ == Drawing || lotteryToolView_->isDrawing()) return;
    // The player is created on the first press only, from the bundled "silence" wav, looping
    // without end; it starts playing when the reels start.
    if (!audioPlayer_) {
        if (auto path = pf::Bundle::main().pathForResource("silence", "wav")) {
            audioPlayer_ = pf::AudioPlayer::playerWithContentsOfFile(*path);
            if (audioPlayer_) {
                audioPlayer_->setVolume(1.0f);
                audioPlayer_->setNumberOfLoops(-1);
                audioPlayer_->prepareToPlay();
            }
        }
    }
    // The countdown of a wait that a draw cuts short would reset the button under the reels.
    if (countDownTimer_) countDownTimer_->invalidate();
    countDownTimer_ = nullptr;
    // The lamps reset, then light one per kLampInterval: each tick lights the lamp at
    // lampCounter_, and the fourth tick stops the timer. The size check skips lamps that were
    // never built.
    setAllLamps(false);
    lampCounter_ = 0;
    if (ligthTimer_) ligthTimer_->invalidate();
    ligthTimer_ = lifetime().add(pf::Timer::scheduled(kLampInterval, true, [this](pf::Timer& timer) {
        if (size_t(lampCounter_) < lamps_.size()) {
            lamps_[size_t(lampCounter_)]->setImage(image("lotteryLightFlash"));
            lampsLit_[size_t(lampCounter_)] = true;
        }
        if (++lampCounter_ >= 4) timer.invalidate();
    }));
    if (remoteImageView_) {
        // The lever animation restarts from frame 1 and plays frames 1 to 6 once over
        // kLeverDuration.
        remoteImageView_->stopAnimating();
        remoteImageView_->setImage(image("lotteryJoystick1"));
        std::vector<pf::Ref<const pf::Image>> frames;
        for (int i = 1; i <= 6; ++i) frames.push_back(image(pf::format("lotteryJoystick%d", i)));
        remoteImageView_->setAnimationImages(frames);
        remoteImageView_->setAnimationDuration(kLeverDuration);
        remoteImageView_->setAnimationRepeatCount(1);
        remoteImageView_->startAnimating();
    }
    // The reels start turning before the request; its reply reaches them later through
    // lotteryResultReturn and setLotteryResult.
    lotteryToolView_->startSliding();
    loadLotterResult();
}

void K6ToolLotteryViewController::lotteryToolViewWillStartSliding(K6LotteryToolView&) {
    if (audioPlayer_) audioPlayer_->play();
    // Drawing disables both the start button and the lever until the slide ends.
    setStartButtonWithState(Drawing);
}

void K6ToolLotteryViewController::lotteryToolViewDidEndSliding(K6LotteryToolView&) {
    // One draw is spent locally; the server's counts arrive later through setLotteryInfo from the
    // result screen.
    if (info_) info_->setRemainCount(info_->remainCount() - 1);
    stopSound();
    // All lamps stay lit only after a hit.
    setAllLamps(lotteryResult_ && lotteryResult_->isHit());
    // -1 clears Drawing so startButtonPressed's guard no longer blocks. reloadStartButtonState
    // then sets a real state, except in its logged case, where -1 stays.
    buttonState_ = -1;
    reloadStartButtonState();
    // The push waits kResultDelay so the stopped reels can be seen first.
    lifetime().performAfterDelay(kResultDelay, [this] { showLotteryResultViewController(); });
}

void K6ToolLotteryViewController::lotteryToolViewErrorSliding(K6LotteryToolView&) {
    stopSound();
    setAllLamps(false);
    ZVSimpleHUD::showWithTitle("网络不给力，请稍后再试", "");
    // No draw was spent, so the button goes straight back to Ready.
    setStartButtonWithState(Ready);
}

void K6ToolLotteryViewController::showLotteryResultViewController() {
    auto nav = navigationController();
    if (!nav) return;
    auto screen = pf::make<K6ToolLotteryResultViewController>();
    screen->setDelegate(
        std::static_pointer_cast<K6ToolLotteryResultViewControllerDelegate>(self<K6ToolLotteryViewController>()));
    screen->setIsFromRecordViewController(false);
    // The result screen shows the stored result and, through the delegate, hands its counts back
    // here.
    screen->setLotteryResult(lotteryResult_);
    screen->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(screen, true);
}

void K6ToolLotteryViewController::setLotteryInfo(const pf::Ref<K6LotteryResult>& result) {
    if (!result || !info_) return;
    // All four counts are copied over, replacing the local decrement made when the slide ended.
    info_->setCount(result->count());
    info_->setRemainCount(result->remainCount());
    info_->setIsShared(result->isShared());
    info_->setNextTime(result->nextTime());
}

void K6ToolLotteryViewController::shareLottery() {
    auto me = self<K6ToolLotteryViewController>();
    // The board that show returns is kept and passed in again on the next share.
    shareListView_ = LotteryShareBoard::show(shareListView_, me, me);
}

void K6ToolLotteryViewController::shareFinishWithIsSuccess(bool success, int32_t) {
    if (!success || !info_) return;
    // A successful share grants one draw locally and makes the button Ready.
    info_->setRemainCount(info_->remainCount() + 1);
    setStartButtonWithState(Ready);
}

void K6ToolLotteryViewController::lotteryRuleButtonPressed() {
    auto nav = navigationController();
    if (!nav || !info_) return;
    auto rules = pf::make<K6ToolLotteryRuleViewController>();
    // The rule screen loads info_'s rule address and shows its failure panel for anything that
    // isn't a web address.
    rules->setUrl(info_->ruleUrl());
    rules->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(rules, true);
}

void K6ToolLotteryViewController::lotteryRecordButtonPressed() {
    auto nav = navigationController();
    if (!nav) return;
    auto records = pf::make<K6ToolLotteryRecordViewController>();
    records->setHidesBottomBarWhenPushed(true);
    nav->pushViewController(records, true);
}

void K6ToolLotteryViewController::backButtonPressed() {
    willPopToPrevious();
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

// ---- Lamps and sound ------------------------------------------------------------------------------

void K6ToolLotteryViewController::setAllLamps(bool lit) {
    // Going dark also stops the lamp sequence, so a pending tick can't relight a lamp; lighting
    // all of them leaves the timer alone.
    if (ligthTimer_ && !lit) ligthTimer_->invalidate();
    for (const auto& lamp : lamps_) lamp->setImage(image(lit ? "lotteryLightFlash" : "lotteryLightDark"));
    lampsLit_.assign(lamps_.size(), lit);
}

// An index beyond the lamps reads as dark.
bool K6ToolLotteryViewController::lampLit(size_t i) const { return i < lampsLit_.size() && lampsLit_[i]; }

void K6ToolLotteryViewController::stopSound() {
    if (audioPlayer_) audioPlayer_->stop();
}
