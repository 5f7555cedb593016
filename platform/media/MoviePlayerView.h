// The view of a movie player: the current picture, fitted on black, and the player's own
// controls over it: in full-screen style a top bar with the done button ("完成") and a bottom
// bar with play/pause, the elapsed time, a position slider and the time left; in embedded style
// the bottom bar only; none in style none. The player fills it; the buttons call back.
#pragma once

#include <functional>

#include "pf/ui/View.h"

namespace pf {

class Button;
class Image;
class ImageView;
class Label;
class Slider;

class MoviePlayerView : public View {
public:
    enum class Controls { None, Embedded, Fullscreen };

    MoviePlayerView();

    void setPicture(Ref<const Image> picture);
    Ref<const Image> picture() const;
    void setControls(Controls controls);
    Controls controls() const { return controls_; }
    // What the bars show: playing or not, the position and the length in seconds.
    void showProgress(bool playing, double position, double duration);

    // Called when the user taps play/pause, lets go of the slider (with the position chosen),
    // or taps done.
    std::function<void()> onPlayPause;
    std::function<void(double seconds)> onSeek;
    std::function<void()> onDone;

    const Ref<ImageView>& pictureView() const { return picture_; }
    const Ref<Button>& playPauseButton() const { return playPause_; }
    const Ref<Button>& doneButton() const { return done_; }
    const Ref<Slider>& slider() const { return slider_; }

    void layoutSubviews() override;

private:
    void tappedPlayPause();
    void tappedDone();
    void sliderReleased();

    Controls controls_ = Controls::Embedded;
    bool playing_ = false;
    double duration_ = 0;
    Ref<ImageView> picture_;
    Ref<View> topBar_;
    Ref<View> bottomBar_;
    Ref<Button> done_;
    Ref<Button> playPause_;
    Ref<Slider> slider_;
    Ref<Label> elapsed_;
    Ref<Label> remaining_;
    Ref<const Image> playIcon_, pauseIcon_;
};

}  // namespace pf
