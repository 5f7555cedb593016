/*
 * Puts a tap recognizer on a root view whose action is the given hide action, with the KeyboardTap
 * itself as delegate. The delegate refuses touches on a button or text field, or inside one, and
 * touches the optional refusal function turns down.
 */
#include "account/KeyboardTap.h"

#include "pf/ui/Button.h"
#include "pf/ui/TapGestureRecognizer.h"
#include "pf/ui/TextField.h"
#include "pf/ui/Touch.h"

pf::Ref<KeyboardTap> KeyboardTap::install(pf::View& root, const pf::Action& hide, Refusal refuses) {
    auto tap = pf::make<KeyboardTap>();
    tap->refuses_ = std::move(refuses);
    tap->recognizer_ = pf::make<pf::TapGestureRecognizer>(hide);
    tap->recognizer_->setDelegate(std::static_pointer_cast<pf::GestureRecognizerDelegate>(tap));
    root.addGestureRecognizer(tap->recognizer_);
    return tap;
}

bool KeyboardTap::acceptsTouchOn(const pf::View& touched) {
    // Walks from the touched view up through each superview until there is none; for example, a
    // label inside a button is refused.
    for (const pf::View* v = &touched; v; v = v->superview().get())
        if (dynamic_cast<const pf::Button*>(v) || dynamic_cast<const pf::TextField*>(v)) return false;
    return true;
}

bool KeyboardTap::gestureRecognizerShouldReceiveTouch(pf::GestureRecognizer&, const pf::Touch& touch) {
    auto view = touch.view();
    // A touch with no view is accepted.
    if (!view) return true;
    return acceptsTouchOn(*view) && !(refuses_ && refuses_(*view));
}
