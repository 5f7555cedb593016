// A scroll view that shortens itself when the keyboard would cover its lower part, so that it
// ends at the keyboard's top edge, and returns to its own frame when the keyboard hides.
//
//   auto form = UIScrollViewFitKeyboard::initWithFrame({0, 0, 320, 504});
//   view()->addSubview(form);
#pragma once

#include "pf/runtime/Notification.h"
#include "pf/ui/ScrollView.h"

class UIScrollViewFitKeyboard : public pf::ScrollView {
public:
    static constexpr double kFitDuration = 0.3;

    // The set-up of a scroll view laid out in an interface file: content size = frame size,
    // the frame remembered, the keyboard observed.
    static pf::Ref<UIScrollViewFitKeyboard> initWithFrame(const pf::Rect& frame);
    explicit UIScrollViewFitKeyboard(const pf::Rect& frame);
    ~UIScrollViewFitKeyboard() override;
    using pf::View::frame;

    void keyboardWillShow(const pf::Ref<pf::Notification>& notification);
    void keyboardDidChange(const pf::Ref<pf::Notification>& notification);
    void fitCurrentKeboardWithContentHeight();
    void resetViewPosition();

    const pf::Rect& ordinaryRect() const { return ordinaryRect_; }
    float currentKeyboardHeight() const { return currentKeyboardHeight_; }

private:
    pf::Rect ordinaryRect_;
    float currentKeyboardHeight_ = 0;
};
