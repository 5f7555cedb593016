// A pan that only starts at the left edge of its view and moves rightwards: the phone's
// back swipe. A touch that comes down farther in, or a drag that goes more up or down than
// right, makes it fail, so the views inside keep their own gestures.
#pragma once

#include "pf/ui/PanGestureRecognizer.h"

namespace pf {

class ScreenEdgePanGestureRecognizer : public PanGestureRecognizer {
public:
    static constexpr float kEdgeWidth = 20;
    using PanGestureRecognizer::PanGestureRecognizer;

protected:
    void began(const TouchSet& touches, const Event& event) override;
    bool shouldBeginWithTranslation(Point windowTranslation) override;
};

}  // namespace pf
