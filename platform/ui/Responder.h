// Something that can receive touches and become the first responder (the one typed text goes
// to). Touches a responder does not handle travel to its next responder: a view's superview,
// or the controller that owns the view.
#pragma once

#include "pf/foundation/Object.h"
#include "pf/ui/Event.h"

namespace pf {

class View;

// The commands of the shared edit menu (MenuController).
enum class EditAction { Cut, Copy, Paste, Select, SelectAll, Delete };

class Responder : public Object {
public:
    virtual Ref<Responder> nextResponder() const { return nullptr; }

    virtual bool canBecomeFirstResponder() const { return false; }
    virtual bool becomeFirstResponder() { return false; }
    virtual bool canResignFirstResponder() const { return true; }
    virtual bool resignFirstResponder() { return true; }
    virtual bool isFirstResponder() const { return false; }
    // Told by the window after the change, whoever asked for it.
    virtual void didBecomeFirstResponder() {}
    virtual void didResignFirstResponder() {}

    // The edit menu offers only the commands its first responder accepts here, and runs the one
    // chosen through performEditAction.
    virtual bool canPerformAction(EditAction, const Ref<Object>& sender) const { return false; }
    virtual void performEditAction(EditAction) {}

    // What shows in the keyboard's place while this is first responder (a picker, a custom
    // board); nullptr for the system keyboard. The accessory sits on top of either.
    virtual Ref<View> inputView() const { return nullptr; }
    virtual Ref<View> inputAccessoryView() const { return nullptr; }

    // By default handed on to the next responder.
    virtual void touchesBegan(const TouchSet& touches, const Event& event) {
        if (auto n = nextResponder()) n->touchesBegan(touches, event);
    }
    virtual void touchesMoved(const TouchSet& touches, const Event& event) {
        if (auto n = nextResponder()) n->touchesMoved(touches, event);
    }
    virtual void touchesEnded(const TouchSet& touches, const Event& event) {
        if (auto n = nextResponder()) n->touchesEnded(touches, event);
    }
    virtual void touchesCancelled(const TouchSet& touches, const Event& event) {
        if (auto n = nextResponder()) n->touchesCancelled(touches, event);
    }
};

}  // namespace pf
