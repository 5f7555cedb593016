// The bar of a radio stream: background, the stream's title in a clipped strip that scrolls to
// the right every half second while the stream plays, and an on/off switch. The host adds its
// own target to the switch, sets isPlaying and then starts or stops the animation.
#pragma once

#include "pf/runtime/Lifetime.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/View.h"

class RadioButton : public pf::View {
public:
    static constexpr double kScrollInterval = 0.5;
    static constexpr float kScrollStep = 5;
    // The background's caps (top, left, bottom, right): the left one holds the wave mark.
    static constexpr pf::EdgeInsets kBackgroundCaps{8, 24, 8, 8};

    RadioButton();
    explicit RadioButton(const pf::Rect& frame);

    const pf::Ref<pf::ImageView>& bgView() const { return bgView_; }
    const pf::Ref<pf::Label>& radioTitle() const { return radioTitle_; }
    const pf::Ref<pf::View>& titleView() const { return titleView_; }
    const pf::Ref<pf::Button>& swithButton() const { return swithButton_; }
    bool isPlaying() const { return isPlaying_; }
    void setIsPlaying(bool playing) { isPlaying_ = playing; }
    bool isScrolling() const { return timer_ && timer_->isValid(); }

    // Acts only while isPlaying is set: starts the scroll and turns the switch on.
    void startAnimation();
    // Acts only while isPlaying is clear: stops the scroll, title back at the left.
    void stopAnimation();
    void radioTitleScroll();

    void layoutSubviews() override;

private:
    void customInit();
    void placeParts();
    void stopTimer();

    pf::Ref<pf::ImageView> bgView_;
    pf::Ref<pf::Label> radioTitle_;
    pf::Ref<pf::View> titleView_;
    pf::Ref<pf::Button> swithButton_;
    bool isPlaying_ = false;
    pf::Ref<pf::Timer> timer_;
    pf::Lifetime lifetime_;  // the scroll timer goes with the bar
};
