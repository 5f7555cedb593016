// The lottery's slot machine: three reels of the prize pictures that spin and stop on three given
// picture indices. The lottery screen starts a draw, hands over the stop indices once the server
// has answered (or none for a failed draw), and hears through the delegate when the reels have
// stopped, normally or in failure: exactly one of the two for every accepted start.
// Phases: begin (1.5 s, ease in), spin (0.6 s a turn, 20 turns), end (2.0 s + 0.3 s a reel, ease
// out); a draw spins at least 5 s, and one answered after 10 s counts as failed.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Date.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/View.h"

class K6LotteryToolView;

class K6LotteryToolViewDelegate {
public:
    virtual ~K6LotteryToolViewDelegate() = default;
    virtual void lotteryToolViewWillStartSliding(K6LotteryToolView&) {}
    virtual void lotteryToolViewDidEndSliding(K6LotteryToolView&) {}
    virtual void lotteryToolViewErrorSliding(K6LotteryToolView&) {}
};

class K6LotteryToolView : public pf::View {
public:
    static constexpr float kItemWidth = 68, kItemHeight = 129;
    static constexpr int kReels = 3, kRepeats = 5;
    static constexpr double kBeginDuration = 1.5, kSpinDuration = 0.6, kSpinCycles = 20;
    static constexpr double kEndDuration = 2.0, kEndStagger = 0.3;
    static constexpr double kMinimumSpin = 5.0, kLateAnswer = 10.0;

    static pf::Ref<K6LotteryToolView> initWithFrame(const pf::Rect& frame, const std::vector<std::string>& icons);
    explicit K6LotteryToolView(const pf::Rect& frame);
    ~K6LotteryToolView() override;

    void startSliding();
    // Absent or empty: the draw failed.
    void setLotteryResults(std::optional<std::vector<int>> results);
    void setDelegate(std::weak_ptr<K6LotteryToolViewDelegate> delegate) { delegate_ = std::move(delegate); }
    // The machine is gone from the screen: the draw ends without a report and nothing moves any
    // more. A screen puts its reels into its lifetime.
    void invalidate();

    const std::vector<std::string>& icons() const { return icons_; }
    bool isSliding() const { return isSliding_; }
    // Started and not yet reported as ended or failed.
    bool isDrawing() const { return drawOpen_; }
    const std::optional<std::vector<int>>& lotteryResults() const { return lotteryResults_; }
    // The reel layers (left first) and the picture each shows now, read from where it is drawn.
    const std::vector<pf::Ref<pf::View>>& slotScrollLayerArray() const { return slotScrollLayerArray_; }
    int shownPicture(int reel) const;
    const pf::Ref<pf::View>& contentView() const { return contentView_; }

private:
    void loadLotteryView();
    void addSlideAnimation(int phase);
    void removeAllSlideAnimation();
    void stopSlideAnimationIng();
    void stopScrollAfterGetResult();
    void animationDidStop(uint64_t token);
    void phaseOver(int phase);
    void reportEnd();
    void reportError();

    std::vector<std::string> icons_;
    pf::Date startTime_{0};
    pf::Ref<pf::ImageView> backgroundImageView_;
    pf::Ref<pf::View> contentView_;
    std::vector<pf::Ref<pf::View>> slotScrollLayerArray_;
    std::optional<std::vector<int>> lotteryResults_;
    bool isSliding_ = false;
    bool isGetResultErr_ = false;
    bool hasRemovedAnimationIng_ = false;
    std::weak_ptr<K6LotteryToolViewDelegate> delegate_;

    int phase_ = -1;      // the phase running or last run
    uint64_t token_ = 0;  // stops of an earlier phase's animations are not this phase's
    int pendingStops_ = 0;
    bool drawOpen_ = false;    // started and not yet reported
    bool spinRanOut_ = false;  // the spin phase ran all its turns: nothing will stop it any more
    pf::Ref<pf::Timer> stopTimer_;
};
