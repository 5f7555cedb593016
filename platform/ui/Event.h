// A touch event: every finger down at the moment, and when it happened. Views receive it with
// the touches that changed.
#pragma once

#include "pf/ui/Touch.h"

namespace pf {

struct Event {
    double timestamp = 0;
    TouchSet allTouches;

    // The touches whose view is the given one.
    TouchSet touchesForView(const View* view) const {
        TouchSet out;
        for (const auto& t : allTouches)
            if (t->view().get() == view) out.push_back(t);
        return out;
    }
};

}  // namespace pf
