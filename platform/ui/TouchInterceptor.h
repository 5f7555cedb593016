// Something attached to a view that sees the touches landing in it (or in its subviews) before
// the view itself does: the gesture recognizers of the toolkit build on this. Once it claims
// the touches, the view under the finger gets touchesCancelled and hears nothing more of them.
// While it delays, the view does not hear of a new touch at all (a scroll view waiting to see
// whether a finger drags); the touch reaches the view once no interceptor delays it any more,
// or whole (began, then ended) when it ends first.
#pragma once

#include "pf/foundation/Object.h"
#include "pf/ui/Event.h"

namespace pf {

class TouchInterceptor : public Object {
public:
    virtual void touchesBegan(const TouchSet& touches, const Event& event) {}
    virtual void touchesMoved(const TouchSet& touches, const Event& event) {}
    virtual void touchesEnded(const TouchSet& touches, const Event& event) {}
    virtual void touchesCancelled(const TouchSet& touches, const Event& event) {}
    // Asked after every delivery: true takes the touches away from the views.
    virtual bool claimsTouches() const { return false; }
    // Asked after every delivery while the view has not yet heard of the touch.
    virtual bool delaysTouchesBegan() const { return false; }
};

}  // namespace pf
