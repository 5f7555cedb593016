// The shared play bar: a strip that shows what the single audio player plays ("正在播放来自 … 的
// 语音" and the other titles) with play, pause and stop. Content screens make it by its class name
// ("JVPlayBar") on their first play-state update, slide its content bar in and out and decide
// what is visible; the bar lays out its parts, applies the theme and hands the three taps to its
// delegate (the screen), which answers with the player's resumePlay, pausePlay and stopPlay.
//
//   +----+------------------------------------------------+----+
//   | >  | 正在播放来自 小梅 的语音                        | () |    40 points, full width
//   +----+------------------------------------------------+----+
//   play/pause over the paused/playing image      title     stop
#pragma once

#include "ui/JVPlayBarView.h"

class JVPlayBar : public JVPlayBarView {
public:
    static constexpr float kHeight = 40;
    static constexpr float kWidth = 320;
    static constexpr float kControlSide = 40;

    JVPlayBar();

    // The buttons' actions: each hands the matching delegate operation the bar.
    void playButtonPressed();
    void pauseButtonPressed();
    void stopButtonPressed();

    // Theme colour and size of the strip and title, and the themed images; the owner calls it
    // before every update, so a theme change shows at once.
    void configView() override;
};
