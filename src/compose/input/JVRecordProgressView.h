// The circular progress ring of the voice page (and of the tool download views): a clear track
// and a progress arc drawn clockwise from the top, with round caps, between the outer radius and
// the inner radius.
#pragma once

#include "pf/graphics/Color.h"
#include "pf/ui/View.h"

class JVRecordProgressView : public pf::View {
public:
    JVRecordProgressView() = default;
    explicit JVRecordProgressView(const pf::Rect& frame) : pf::View(frame) {}
    // A view at the point, 2 x radius wide and high.
    static pf::Ref<JVRecordProgressView> initWithPosition(pf::Point position, float radius, float internalRadius,
                                                          const pf::Color& circleStrokeColor,
                                                          const pf::Color& activeCircleStrokeColor);

    float progress() const { return progress_; }
    void setProgress(float progress);
    float radius() const { return radius_; }
    void setRadius(float r) {
        radius_ = r;
        setNeedsDisplay();
    }
    float interalRadius() const { return interalRadius_; }
    void setInteralRadius(float r) {
        interalRadius_ = r;
        setNeedsDisplay();
    }
    const pf::Color& circleStrokeColor() const { return circleStrokeColor_; }
    void setCircleStrokeColor(const pf::Color& c) {
        circleStrokeColor_ = c;
        setNeedsDisplay();
    }
    const pf::Color& activeCircleStrokeColor() const { return activeCircleStrokeColor_; }
    void setActiveCircleStrokeColor(const pf::Color& c) {
        activeCircleStrokeColor_ = c;
        setNeedsDisplay();
    }

    // The arc of the progress, in radians: from -pi/2 clockwise to -pi/2 + 2 pi x progress.
    static float progressEndAngle(float progress);

    void drawRect(pf::GraphicsContext& ctx, const pf::Rect& rect) override;

private:
    float progress_ = 0;
    float radius_ = 0;
    float interalRadius_ = 0;
    pf::Color circleStrokeColor_ = pf::Color::clear();
    pf::Color activeCircleStrokeColor_ = pf::Color::clear();
};
