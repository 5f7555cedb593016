/*
 * Narrows the pan to touches at the left edge and to rightward drags, before the pan does its own
 * handling.
 */
#include "pf/ui/ScreenEdgePanGestureRecognizer.h"

#include <cmath>

namespace pf {

void ScreenEdgePanGestureRecognizer::began(const TouchSet& touches, const Event& event) {
    // Checked only for a gesture's first touches. No view, or a touch more than kEdgeWidth points
    // right of the bounds' left edge, fails it.
    if (state() == State::Possible && activeTouches().size() == touches.size()) {
        auto v = view();
        Point p = v ? v->convertPointFromWindow(touches.front()->locationInWindow()) : Point();
        if (!v || p.x - v->bounds().origin.x > kEdgeWidth) {
            setState(State::Failed);
            return;
        }
    }
    PanGestureRecognizer::began(touches, event);
}

// A translation of (10, 6) begins; (10, -12) or (-5, 0) does not.
bool ScreenEdgePanGestureRecognizer::shouldBeginWithTranslation(Point t) { return t.x > 0 && std::fabs(t.y) < t.x; }

}  // namespace pf
