// An on/off switch, always 51 x 31 points. A tap flips it (so does dragging the knob over to the
// other side) and sends ValueChanged; setting it in code sends nothing.
#pragma once

#include "pf/ui/Control.h"

namespace pf {

class Switch : public Control {
public:
    static constexpr Size kSize{51, 31};

    Switch();
    explicit Switch(const Rect& frame);

    bool isOn() const { return on_; }
    void setOn(bool on, bool animated = false);
    const Color& onTintColor() const { return onTint_; }
    void setOnTintColor(const Color& c);
    const Color& thumbTintColor() const { return thumbTint_; }
    void setThumbTintColor(const Color& c);

    void setFrame(const Rect& frame) override;  // keeps the fixed size
    Size sizeThatFits(Size) const override { return kSize; }
    bool beginTracking(const Touch& touch, const Event& event) override;
    bool continueTracking(const Touch& touch, const Event& event) override;
    void endTracking(const Touch& touch, const Event& event) override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

private:
    bool on_ = false;
    bool dragged_ = false;
    float startX_ = 0;
    Color onTint_ = Color::rgb(76, 217, 100);
    Color thumbTint_ = Color::white();
};

}  // namespace pf
