// The button a rich label puts over an attachment's placeholder: a web link, a picture, an
// audio clip or a video, with the attachment's URL and the theme's image for its kind.
#pragma once

#include <string>

#include "pf/ui/Button.h"

class RichButton : public pf::Button {
public:
    enum Type { kLink = 0, kPicture = 1, kAudio = 2, kVideo = 3 };

    static pf::Ref<RichButton> getRichButonWithType(int type, const std::string& url);

    static constexpr double kAnimationCycle = 1.0;  // the three frames of an audio button, per second

    int type() const { return type_; }
    const std::string& url() const { return url_; }

    // An audio button's playing look: "button_audio", "button_audio_2", "button_audio_3" in turn
    // until stopped; stopping puts the plain "button_audio" back.
    void startAnimation();
    void stopAnimation();
    bool isAnimating();

private:
    int type_ = kLink;
    std::string url_;
};
