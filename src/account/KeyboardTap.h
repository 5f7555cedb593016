// A tap on a form screen's background hides the keyboard (the screen's hidesKeyboard). The tap
// never takes a touch from a button or a text field, which keep their own taps, nor one the
// screen refuses (the passport login's completion list while it shows).
//
//   keyboardTap_ = KeyboardTap::install(*view(), pf::Action(me, &Screen::hidesKeyboard),
//                                       [this](const pf::View& v) { return v.isDescendantOf(*tipTableView_); });
#pragma once

#include <functional>

#include "pf/runtime/Action.h"
#include "pf/ui/GestureRecognizer.h"
#include "pf/ui/View.h"

class KeyboardTap : public pf::Object, public pf::GestureRecognizerDelegate {
public:
    using Refusal = std::function<bool(const pf::View& touched)>;

    static pf::Ref<KeyboardTap> install(pf::View& root, const pf::Action& hide, Refusal refuses = {});
    // Whether a touch on this view may hide the keyboard (buttons and fields, and what they hold, keep theirs).
    static bool acceptsTouchOn(const pf::View& touched);

    bool gestureRecognizerShouldReceiveTouch(pf::GestureRecognizer& recognizer, const pf::Touch& touch) override;
    const pf::Ref<pf::GestureRecognizer>& recognizer() const { return recognizer_; }

private:
    pf::Ref<pf::GestureRecognizer> recognizer_;
    Refusal refuses_;
};
