// The button of a voice clip or audio item: a stretchable box whose width grows with the clip's
// length (fast for short clips, flattening towards two minutes) and a speaker icon at its left
// end that cycles through three images while the clip plays. The host starts and stops the
// animation; the button does not follow the player itself.
#pragma once

#include <optional>
#include <string>

#include "pf/ui/Button.h"

class RecordButton : public pf::Button {
public:
    RecordButton();
    explicit RecordButton(const pf::Rect& frame);
    ~RecordButton() override;

    // The width for a clip of the duration in milliseconds.
    static float widthForDuration(float milliseconds, float minWidth = 45, float maxWidth = 250);

    // The normal-state background, stretched with cap insets 0, 15, 0, 10.
    void setBgImageName(const std::optional<std::string>& name);
    const std::optional<std::string>& imagesName() const { return imagesName_; }
    void setImagesName(std::optional<std::string> name) { imagesName_ = std::move(name); }
    float minWidth() const { return minWidth_; }
    void setMinWidth(float w) { minWidth_ = w; }
    float maxWidth() const { return maxWidth_; }
    void setMaxWidth(float w) { maxWidth_ = w; }
    float rate() const { return rate_; }
    // The width as a fraction of the maximum, kept between the two limits.
    void setRate(float fraction);

    void adjustRecordBtnLenght(float milliseconds);
    void startAnimation();
    void stopAnimation();
    bool isAnimating();

private:
    void setWidth(float width);

    std::optional<std::string> imagesName_;
    float minWidth_ = 45;
    float maxWidth_ = 250;
    float rate_ = 0;
};
