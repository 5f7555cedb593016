/*
 * Runs the slot machine's draw as a chain of animation phases. startSliding opens a draw and
 * starts phase 0; each phase's reel stops meet in animationDidStop, and phaseOver picks the next
 * step. setLotteryResults passes the answer to stopScrollAfterGetResult, which ends the spin now,
 * after a timer, or as a failure, by removing the spin animations. The shared state is the
 * open-draw flag, a token that outdates old stops, the pending stop count, and the removal and
 * error flags. reportEnd and reportError each close the draw once.
 */
#include "tools/lottery/K6LotteryToolView.h"

#include <cmath>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/runtime/Clock.h"
#include "pf/ui/KeyframeAnimation.h"
#include "ui/Escaped.h"
#include "ui/RemoteImage.h"
#include "ui/UIImageCustomDir.h"

namespace {

// Animation keys per phase and reel, so the spin's animations can be removed by name.
const char* const kKeyFormats[] = {"slideAnimationBegin%d", "slideAnimationIng%d", "slideAnimationEnd%d"};

std::string keyOf(int phase, int reel) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, kKeyFormats[phase], reel);
    return buffer;
}

}  // namespace

// ---- Layout ---------------------------------------------------------------------------------------

K6LotteryToolView::K6LotteryToolView(const pf::Rect& frame) : pf::View(frame) {}

K6LotteryToolView::~K6LotteryToolView() {
    // A pending minimum-spin timer is stopped along with the view.
    if (stopTimer_) stopTimer_->invalidate();
}

pf::Ref<K6LotteryToolView> K6LotteryToolView::initWithFrame(const pf::Rect& frame,
                                                            const std::vector<std::string>& icons) {
    auto view = pf::make<K6LotteryToolView>(frame);
    view->icons_ = icons;
    view->backgroundImageView_ = pf::make<pf::ImageView>(view->bounds());
    view->backgroundImageView_->setImage(CustomDir::imageWithFileName("lotterySlotmachine"));
    view->addSubview(view->backgroundImageView_);
    view->contentView_ = pf::make<pf::View>(pf::Rect(39, 95, 204, 129));
    view->addSubview(view->contentView_);
    view->loadLotteryView();
    auto machineCase = pf::make<pf::ImageView>(pf::Rect(15, 71, 252, 164));
    machineCase->setImage(CustomDir::imageWithFileName("lotterySlotmachineCase"));
    view->addSubview(machineCase);
    return view;
}

void K6LotteryToolView::loadLotteryView() {
    // The subview list is copied first, so the loop does not walk the list it empties; a reload
    // drops the old reels.
    for (const auto& v : std::vector<pf::Ref<pf::View>>(contentView_->subviews())) v->removeFromSuperview();
    slotScrollLayerArray_.clear();
    const int n = int(icons_.size());
    auto line = CustomDir::imageWithFileName("lotteryLine");
    // Stretched with 2-point side caps, so the separator spans the item width.
    if (line) line = line->resizable({0, 2, 0, 2});
    for (int i = 0; i < kReels; ++i) {
        auto window = pf::make<pf::View>(pf::Rect(kItemWidth * float(i), 0, kItemWidth, kItemHeight));
        window->setClipsToBounds(true);
        window->setBackgroundColor(pf::Color::rgb(235, 235, 235));
        auto layer = pf::make<pf::View>(pf::Rect(0, 0, kItemWidth, kItemHeight));
        layer->setBackgroundColor(pf::Color::clear());
        // Items stack upwards; reel i starts i items down, so at rest it shows picture i.
        for (int j = 0; j < kRepeats * n; ++j) {
            // Picture j of reel i sits at 129 × (i - j): reel 1's picture 0 is at y 129 and
            // picture 1 at y 0. The 5n items stack upward above the window, and the reels move
            // down into them.
            const float y = kItemHeight * float(i) - kItemHeight * float(j);
            auto picture = pf::make<pf::ImageView>(pf::Rect(0, y, kItemWidth, kItemHeight));
            // Pictures cycle through the icons; with no icons the loop adds nothing.
            RemoteImage::setImageWithURL(picture, Escaped::URLWithUnescapedString(icons_[size_t(j % n)]));
            layer->addSubview(picture);
            auto separator = pf::make<pf::ImageView>(pf::Rect(0, y, kItemWidth, 2));
            separator->setImage(line);
            layer->addSubview(separator);
        }
        window->addSubview(layer);
        contentView_->addSubview(window);
        slotScrollLayerArray_.push_back(layer);
    }
}

int K6LotteryToolView::shownPicture(int reel) const {
    const int n = int(icons_.size());
    // Returns -1 when there are no pictures or the reel is out of range.
    if (n == 0 || reel < 0 || reel >= int(slotScrollLayerArray_.size())) return -1;
    const auto& layer = slotScrollLayerArray_[size_t(reel)];
    const float moved = layer->presentation().center.y - layer->model().center.y;
    // How far the drawn layer has moved from its model position, in whole items, is how far the
    // reel has advanced: reel 2 of 4 pictures moved 3 items shows (2 + 3) mod 4 = 1.
    const int k = int(std::lround(moved / kItemHeight));
    // The double modulo keeps a negative count within 0 to n-1.
    return ((reel + k) % n + n) % n;
}

// ---- Phases ---------------------------------------------------------------------------------------

void K6LotteryToolView::removeAllSlideAnimation() {
    for (const auto& layer : slotScrollLayerArray_) layer->removeAllAnimations();
}

void K6LotteryToolView::addSlideAnimation(int phase) {
    // A phase never starts over a running one; the chain waits for animationDidStop to clear
    // isSliding_.
    if (isSliding_) return;
    // The token moves before the old animations are removed, so their stop callbacks, which carry
    // the old token, are ignored.
    ++token_;
    removeAllSlideAnimation();
    // An out-of-range phase only clears the reels.
    if (phase < 0 || phase > 2) return;
    const int n = int(icons_.size());
    isSliding_ = true;
    phase_ = phase;
    // One stop is expected from each reel.
    pendingStops_ = int(slotScrollLayerArray_.size());
    const uint64_t token = token_;
    auto weak = pf::Weak<K6LotteryToolView>(self<K6LotteryToolView>());
    for (size_t i = 0; i < slotScrollLayerArray_.size(); ++i) {
        const auto& layer = slotScrollLayerArray_[i];
        // Begin and spin move one full round of n pictures, landing on the same picture as before.
        float offset = kItemHeight * float(n);
        double duration = kBeginDuration;
        float repeat = 1;
        auto timing = pf::KeyframeAnimation::Timing::EaseIn;
        if (phase == 1) {
            duration = kSpinDuration;
            repeat = float(kSpinCycles);
            timing = pf::KeyframeAnimation::Timing::Linear;
        } else if (phase == 2) {
            const int r = lotteryResults_ && i < lotteryResults_->size() ? (*lotteryResults_)[i] : 0;
            // Lands reel i on picture r. Traced through shownPicture, an offset of n + r mod n - i
            // items gives (i + n + r - i) mod n = r; with n 4, reel 1 and r 2, the reel moves 5
            // items. A missing result lands on picture 0.
            offset = kItemHeight * float(n + (unsigned(r) % unsigned(std::max(n, 1))) - int(i));
            // The reels stop one after another, at 2.0, 2.3 and 2.6 s.
            duration = kEndDuration + kEndStagger * double(i);
            timing = pf::KeyframeAnimation::Timing::EaseOut;
        }
        auto animation = pf::make<pf::KeyframeAnimation>(pf::KeyframeAnimation::PositionY);
        animation->setNumberValues({layer->presentation().center.y, layer->model().center.y + offset});
        animation->setDuration(duration);
        animation->setRepeatCount(repeat);
        animation->setTiming(timing);
        // The animation stays on the layer after it finishes, until the next phase's removal takes
        // it off.
        animation->setRemovedOnCompletion(false);
        // The callback holds the view weakly and carries this phase's token.
        animation->setDidStop([weak, token](bool) {
            if (auto me = weak.lock()) me->animationDidStop(token);
        });
        layer->addAnimation(animation, keyOf(phase, int(i)));
    }
}

// The phase is over when all three of its animations have stopped, finished or removed.
void K6LotteryToolView::animationDidStop(uint64_t token) {
    // Stops from an outdated phase, or after sliding was cleared, are dropped; the last reel's
    // stop ends the phase.
    if (token != token_ || !isSliding_) return;
    if (--pendingStops_ > 0) return;
    isSliding_ = false;
    phaseOver(phase_);
}

void K6LotteryToolView::phaseOver(int phase) {
    // A removed spin takes priority over the phase number: the answer has come, so the end phase
    // follows, or the error report if the answer failed. This also applies when the flag was set
    // while the begin phase was still running.
    if (hasRemovedAnimationIng_) {
        hasRemovedAnimationIng_ = false;
        if (!isGetResultErr_) addSlideAnimation(2);
        else reportError();
    } else if (phase == 0) {
        // Begin flows straight into the spin.
        addSlideAnimation(1);
    } else if (phase == 2) {
        reportEnd();
    } else if (phase == 1) {
        // Every turn ran without an answer; the answer, when it comes, ends the draw.
        spinRanOut_ = true;
    }
}

// ---- Draws ----------------------------------------------------------------------------------------

void K6LotteryToolView::startSliding() {
    // One draw at a time: a draw is over only once it has been reported.
    if (isSliding_ || drawOpen_) return;
    startTime_ = pf::Clock::current().now();
    // Flags from the last draw are reset, and a timer still pending from it is cancelled, so it
    // cannot stop this draw's spin.
    isGetResultErr_ = false;
    hasRemovedAnimationIng_ = false;
    spinRanOut_ = false;
    drawOpen_ = true;
    if (stopTimer_) stopTimer_->invalidate();
    stopTimer_ = nullptr;
    // The delegate hears of the start before the first animation is added.
    if (auto delegate = delegate_.lock()) delegate->lotteryToolViewWillStartSliding(*this);
    addSlideAnimation(0);
}

void K6LotteryToolView::setLotteryResults(std::optional<std::vector<int>> results) {
    lotteryResults_ = std::move(results);
    // Results arriving outside a draw are stored but start nothing.
    stopScrollAfterGetResult();
}

void K6LotteryToolView::stopScrollAfterGetResult() {
    if (!drawOpen_) return;
    // Seconds since the draw started; a negative value, with the clock now before the start time,
    // fails the draw below.
    const double t = pf::Clock::current().now().secondsSince1970 - startTime_.secondsSince1970;
    ZVLogInfo("timeInterval %f", t);
    const bool present = lotteryResults_ && !lotteryResults_->empty();
    if (spinRanOut_ || (present && t < 0)) {
        // Nothing runs that could still end this draw.
        isGetResultErr_ = true;
        reportError();
    } else if (present && t <= kMinimumSpin) {
        auto weak = pf::Weak<K6LotteryToolView>(self<K6LotteryToolView>());
        stopTimer_ = pf::Timer::scheduled(kMinimumSpin - t, false, [weak](pf::Timer&) {
            if (auto me = weak.lock()) me->stopSlideAnimationIng();
        });
    } else if (present && t < kLateAnswer) {
        stopSlideAnimationIng();
    } else {
        isGetResultErr_ = true;
        stopSlideAnimationIng();
    }
}

void K6LotteryToolView::stopSlideAnimationIng() {
    // The timer has fired or was bypassed, so it is dropped.
    stopTimer_ = nullptr;
    // phaseOver reads this flag once the running phase's stops are all in.
    hasRemovedAnimationIng_ = true;
    for (size_t i = 0; i < slotScrollLayerArray_.size(); ++i)
        slotScrollLayerArray_[i]->removeAnimation(keyOf(1, int(i)));
}

void K6LotteryToolView::invalidate() {
    // Closing the draw first turns any later report into a no-op; the token bump makes the
    // removals' stops ignored.
    drawOpen_ = false;
    ++token_;
    isSliding_ = false;
    if (stopTimer_) stopTimer_->invalidate();
    stopTimer_ = nullptr;
    removeAllSlideAnimation();
}

void K6LotteryToolView::reportEnd() {
    // Each draw reports once: the flag closes it before the delegate is called.
    if (!drawOpen_) return;
    drawOpen_ = false;
    if (auto delegate = delegate_.lock()) delegate->lotteryToolViewDidEndSliding(*this);
}

void K6LotteryToolView::reportError() {
    if (!drawOpen_) return;
    drawOpen_ = false;
    // Unlike reportEnd, the animations are dropped here and their stops ignored.
    ++token_;
    isSliding_ = false;
    removeAllSlideAnimation();  // the reels rest on their first pictures
    if (auto delegate = delegate_.lock()) delegate->lotteryToolViewErrorSliding(*this);
}
