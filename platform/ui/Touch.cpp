/*
 * Keeps one finger's state in place: update moves the current location into the previous one, and
 * both are read back in window or view coordinates.
 */
#include "pf/ui/Touch.h"

#include "pf/ui/View.h"
#include "pf/ui/Window.h"

namespace pf {

Touch::Touch(uint64_t id, Point location, double timestamp, int tapCount)
    : id_(id), location_(location), previous_(location), timestamp_(timestamp), tapCount_(tapCount) {}

void Touch::update(Phase phase, Point location, double timestamp) {
    previous_ = location_;
    location_ = location;
    phase_ = phase;
    timestamp_ = timestamp;
}

Point Touch::locationInView(const View* view) const {
    return view ? view->convertPointFromWindow(location_) : location_;
}

Point Touch::previousLocationInView(const View* view) const {
    return view ? view->convertPointFromWindow(previous_) : previous_;
}

}  // namespace pf
