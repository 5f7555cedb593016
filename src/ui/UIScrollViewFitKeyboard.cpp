/*
 * A pf::ScrollView that listens for keyboard frame changes and keyboard hiding through the default
 * notification center. initWithFrame records the frame as ordinaryRect_ and subscribes. Each frame
 * change stores the keyboard height and calls fitCurrentKeboardWithContentHeight, which shortens
 * the view measured from ordinaryRect_. Hiding the keyboard animates the view back to
 * ordinaryRect_.
 */
#include "ui/UIScrollViewFitKeyboard.h"

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Keyboard.h"

UIScrollViewFitKeyboard::UIScrollViewFitKeyboard(const pf::Rect& frame) : pf::ScrollView(frame) {}

UIScrollViewFitKeyboard::~UIScrollViewFitKeyboard() {
    // Unsubscribes by this pointer, matching the observer registered in initWithFrame.
    pf::NotificationCenter::defaultCenter().removeObserver(static_cast<const void*>(this));
}

pf::Ref<UIScrollViewFitKeyboard> UIScrollViewFitKeyboard::initWithFrame(const pf::Rect& frame) {
    auto view = pf::make<UIScrollViewFitKeyboard>(frame);
    view->setContentSize(frame.size);
    view->ordinaryRect_ = frame;
    auto& center = pf::NotificationCenter::defaultCenter();
    // Every system of the newest branch reports the keyboard's frame changes.
    center.addObserver(view, &UIScrollViewFitKeyboard::keyboardDidChange, pf::Keyboard::DidChangeFrameNotification);
    center.addObserver(view, &UIScrollViewFitKeyboard::resetViewPosition, pf::Keyboard::DidHideNotification);
    return view;
}

void UIScrollViewFitKeyboard::keyboardWillShow(const pf::Ref<pf::Notification>&) {
    // A fixed height of 216 points is used here instead of reading one from the notification.
    currentKeyboardHeight_ = 216;
    ZVConsole::write(pf::format("keyboard height:%f", double(currentKeyboardHeight_)));
    fitCurrentKeboardWithContentHeight();
}

void UIScrollViewFitKeyboard::keyboardDidChange(const pf::Ref<pf::Notification>& notification) {
    if (!notification) return;
    pf::Rect end = pf::Keyboard::frameFromValue(pf::Value(notification->userInfo())[pf::Keyboard::FrameEndUserInfoKey]);
    // Only the height of the keyboard's end frame is used; its position is ignored.
    currentKeyboardHeight_ = end.size.height;
    ZVConsole::write(pf::format("keyboard height:%f", double(currentKeyboardHeight_)));
    fitCurrentKeboardWithContentHeight();
}

void UIScrollViewFitKeyboard::fitCurrentKeboardWithContentHeight() {
    auto parent = superview();
    if (!parent) return;
    const pf::Rect o = ordinaryRect_;
    // d is how far the view's bottom reaches past the keyboard's top. For example, parent height
    // 568, keyboard 216, frame y 64 and height 504 give d = -216, so the height becomes 288 and
    // the view ends at 352, the keyboard's top.
    const float d = parent->bounds().size.height - currentKeyboardHeight_ - o.origin.y - o.size.height;
    if (d >= 0) return;
    auto self = this->self<UIScrollViewFitKeyboard>();
    pf::View::animate(kFitDuration, [self, o, d] {
        // The frame is always computed from ordinaryRect_, so repeated keyboard changes do not
        // shrink it step by step.
        self->setFrame({o.origin.x, o.origin.y, o.size.width, o.size.height + d});
    });
}

void UIScrollViewFitKeyboard::resetViewPosition() {
    auto self = this->self<UIScrollViewFitKeyboard>();
    pf::Rect o = ordinaryRect_;
    pf::View::animate(kFitDuration, [self, o] { self->setFrame(o); });
}
