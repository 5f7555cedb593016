// The on-screen keyboard of a window. It shows when a responder that edits text (a TextInput)
// or that has an input view becomes first responder, and hides when none is left; each change
// posts the phone's keyboard notifications through pf::NotificationCenter with the begin and
// end frames (screen coordinates) and the 0.25 s animation duration: the will- notifications at
// once, the did- notifications when the animation is over on pf::Clock.
//
// A responder's input view (a custom board, a picker) takes the system board's place and its
// accessory view sits on top; the keyboard frame covers both. Typing goes through insertText,
// setMarkedText, unmarkText, deleteBackward and pressReturn, which the host's key handling and
// the test driver share.
//
//   pf::Rect end = pf::Keyboard::frameFromValue(n.userInfo()[pf::Keyboard::FrameEndUserInfoKey]);
#pragma once

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/graphics/Geometry.h"
#include "pf/runtime/Timer.h"
#include "pf/ui/TextInput.h"

namespace pf {

class Responder;
class View;
class Window;

class Keyboard : public Object {
public:
    static constexpr float kHeight = 216;
    static constexpr double kAnimationDuration = 0.25;
    static constexpr int kAnimationCurve = 7;

    static constexpr const char* WillShowNotification = "UIKeyboardWillShowNotification";
    static constexpr const char* DidShowNotification = "UIKeyboardDidShowNotification";
    static constexpr const char* WillHideNotification = "UIKeyboardWillHideNotification";
    static constexpr const char* DidHideNotification = "UIKeyboardDidHideNotification";
    static constexpr const char* WillChangeFrameNotification = "UIKeyboardWillChangeFrameNotification";
    static constexpr const char* DidChangeFrameNotification = "UIKeyboardDidChangeFrameNotification";
    static constexpr const char* FrameBeginUserInfoKey = "UIKeyboardFrameBeginUserInfoKey";
    static constexpr const char* FrameEndUserInfoKey = "UIKeyboardFrameEndUserInfoKey";
    static constexpr const char* AnimationDurationUserInfoKey = "UIKeyboardAnimationDurationUserInfoKey";
    static constexpr const char* AnimationCurveUserInfoKey = "UIKeyboardAnimationCurveUserInfoKey";

    // Frames travel in userInfo as [x, y, width, height].
    static Value valueFromFrame(const Rect& frame);
    static Rect frameFromValue(const Value& value);

    explicit Keyboard(Window* window);
    ~Keyboard() override;

    bool isVisible() const { return visible_; }
    // Where the keyboard is (or, hidden, the place below the screen it slides from).
    Rect frame() const { return frame_; }
    // The view holding the board and the accessory: the window's top subview while the
    // keyboard shows, hidden otherwise.
    Ref<View> hostView() const { return host_; }
    // The board showing now: the system board or the responder's input view.
    Ref<View> boardView() const { return board_; }

    // ---- Typing ------------------------------------------------------------------------------
    // Each goes to the first responder when it edits text; false when nothing takes it.
    bool insertText(const std::string& text);
    bool setMarkedText(const std::string& text, Range selected);
    bool unmarkText();
    bool deleteBackward();
    bool pressReturn();
    TextInput* currentInput() const;

    // The window's first responder changed.
    void responderChanged(const Ref<Responder>& old, const Ref<Responder>& now);
    // The responder's input or accessory view changed while it is first responder.
    void reloadInputViews();

private:
    void show(const Ref<Responder>& responder);
    void hide();
    void post(const char* willName, const char* didName, const Rect& begin, const Rect& end);

    Window* window_;
    Ref<View> host_;
    Ref<View> systemBoard_;
    Ref<View> board_;
    Ref<View> accessory_;
    Rect frame_;
    bool visible_ = false;
    Ref<Timer> didTimer_;
};

}  // namespace pf
