// A slider: a thumb on a track choosing a value between a minimum and a maximum. Dragging the
// thumb sends ValueChanged as it moves (or once at the end when not continuous); setting the
// value in code sends nothing.
#pragma once

#include "pf/graphics/Image.h"
#include "pf/ui/Control.h"

namespace pf {

class Slider : public Control {
public:
    static constexpr float kThumbSize = 28;

    using Control::Control;

    float value() const { return value_; }
    void setValue(float value, bool animated = false);
    float minimumValue() const { return min_; }
    void setMinimumValue(float v);
    float maximumValue() const { return max_; }
    void setMaximumValue(float v);
    bool isContinuous() const { return continuous_; }
    void setContinuous(bool on) { continuous_ = on; }
    // The filled part of the track; the tint colour unless set.
    Color minimumTrackTintColor() const { return minTint_ ? *minTint_ : tintColor(); }
    void setMinimumTrackTintColor(const std::optional<Color>& c);
    const Color& maximumTrackTintColor() const { return maxTint_; }
    void setMaximumTrackTintColor(const Color& c);
    void setThumbImage(Ref<const Image> image);

    // The thumb's rectangle for the current value, in bounds coordinates.
    Rect thumbRect() const;

    Size sizeThatFits(Size size) const override { return {size.width, 34}; }
    bool beginTracking(const Touch& touch, const Event& event) override;
    bool continueTracking(const Touch& touch, const Event& event) override;
    void endTracking(const Touch& touch, const Event& event) override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

private:
    float valueAt(float x) const;

    float value_ = 0, min_ = 0, max_ = 1;
    bool continuous_ = true;
    bool moved_ = false;
    float grabOffset_ = 0;
    std::optional<Color> minTint_;
    Color maxTint_ = Color::rgb(183, 183, 183);
    Ref<const Image> thumbImage_;
};

}  // namespace pf
