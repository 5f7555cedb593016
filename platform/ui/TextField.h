// A one-line text field. Tapping it makes it first responder (if its delegate agrees), which
// brings up the keyboard; typed text and compositions arrive from the keyboard, each committed
// change passing the delegate's shouldChangeCharacters (a UTF-16 range and the replacement)
// first. It sends the editing control events and posts the phone's text-field notifications.
//
//   field->setPlaceholder("手机号");
//   field->setKeyboardType(pf::KeyboardType::NumberPad);
//   field->setDelegate(self<LoginScreen>());   // weak
#pragma once

#include <string>

#include "pf/graphics/Font.h"
#include "pf/graphics/ParagraphStyle.h"
#include "pf/ui/Control.h"
#include "pf/ui/TextEditingCore.h"
#include "pf/ui/TextInput.h"

namespace pf {

// Declares the single-line text field and the delegate it consults. TextField is both a Control
// and a TextInput, so the keyboard drives it through the TextInput overrides. The text, selection
// and marked range live in one TextEditingCore member, which the accessors read directly. The
// delegate is held weakly and answers yes-or-no questions before editing begins or ends, before a
// change, a clear or a return. Appearance, keyboard settings and the overlay views with their
// ViewModes are plain fields behind setters.
class TextField;

// Every hook has a default body: each should-question answers true and each did-hook does nothing,
// so a delegate overrides only the calls where it wants to refuse or observe something.
class TextFieldDelegate {
public:
    virtual ~TextFieldDelegate() = default;
    virtual bool textFieldShouldBeginEditing(TextField& field) { return true; }
    virtual void textFieldDidBeginEditing(TextField& field) {}
    virtual bool textFieldShouldEndEditing(TextField& field) { return true; }
    virtual void textFieldDidEndEditing(TextField& field) {}
    virtual bool textFieldShouldChangeCharacters(TextField& field, Range range, const std::string& replacement) {
        return true;
    }
    virtual void textFieldDidChange(TextField& field) {}
    virtual bool textFieldShouldClear(TextField& field) { return true; }
    virtual bool textFieldShouldReturn(TextField& field) { return true; }
};

class Button;

class TextField : public Control, public TextInput {
public:
    enum class BorderStyle { None, Line, Bezel, RoundedRect };
    // When an overlay view (left, right, the clear button) shows.
    enum class ViewMode { Never, WhileEditing, UnlessEditing, Always };

    // These names are the exact strings posted, and they differ from TextView's, so an observer
    // must match the string exactly and never hears a text view through a field's name.
    static constexpr const char* TextDidBeginEditingNotification = "UITextFieldTextDidBeginEditingNotification";
    static constexpr const char* TextDidChangeNotification = "UITextFieldTextDidChangeNotification";
    static constexpr const char* TextDidEndEditingNotification = "UITextFieldTextDidEndEditingNotification";

    TextField();
    explicit TextField(const Rect& frame);

    const std::string& text() const { return core_.text(); }
    void setText(const std::string& text);  // no delegate question, no change event
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    BorderStyle borderStyle() const { return borderStyle_; }
    void setBorderStyle(BorderStyle style);
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    KeyboardType keyboardType() const override { return keyboardType_; }
    bool clearsOnBeginEditing() const { return clearsOnBegin_; }
    void setClearsOnBeginEditing(bool on) { clearsOnBegin_ = on; }

    // Overlay views at the ends (an icon, a button), shown by their modes; the text keeps clear
    // of them. The clear button shows only while there is text.
    Ref<View> leftView() const { return leftView_; }
    void setLeftView(const Ref<View>& view);
    ViewMode leftViewMode() const { return leftMode_; }
    void setLeftViewMode(ViewMode mode);
    Ref<View> rightView() const { return rightView_; }
    void setRightView(const Ref<View>& view);
    ViewMode rightViewMode() const { return rightMode_; }
    void setRightViewMode(ViewMode mode);
    ViewMode clearButtonMode() const { return clearMode_; }
    void setClearButtonMode(ViewMode mode);
    Ref<Button> clearButton();
    Rect leftViewRectForBounds(const Rect& bounds) const;
    Rect rightViewRectForBounds(const Rect& bounds) const;
    Rect clearButtonRectForBounds(const Rect& bounds) const;

    // Only a weak reference is kept, so the field never keeps its delegate alive; delegate() locks
    // it, which yields an empty Ref once the delegate is gone, and callers must check for that.
    void setDelegate(const Weak<TextFieldDelegate>& delegate) { delegate_ = delegate; }
    Ref<TextFieldDelegate> delegate() const { return delegate_.lock(); }
    bool isEditing() const { return editing_; }

    Ref<View> inputView() const override { return inputView_; }
    void setInputView(const Ref<View>& view);
    Ref<View> inputAccessoryView() const override { return accessoryView_; }
    void setInputAccessoryView(const Ref<View>& view);

    // What the field shows: the text, or dots for secure entry.
    std::string displayedText() const;
    Rect textRectForBounds(const Rect& bounds) const;

    // ---- Responder and TextInput -------------------------------------------------------------
    bool canBecomeFirstResponder() const override { return isEnabled(); }
    bool becomeFirstResponder() override;
    bool canResignFirstResponder() const override;
    void didBecomeFirstResponder() override;
    void didResignFirstResponder() override;

    void insertText(const std::string& text) override;
    void deleteBackward() override;
    void setMarkedText(const std::string& text, Range selected) override;
    void unmarkText() override;
    Range markedTextRange() const override { return core_.markedRange(); }
    Range selectedRange() const override { return core_.selectedRange(); }
    // Moves the selection inside core_ and asks for a redraw, without any delegate question; a
    // text view's setSelectedRange forwards to its core without the redraw.
    void setSelectedRange(Range range) override {
        core_.setSelectedRange(range);
        setNeedsDisplay();
    }
    void returnKeyPressed() override;

    void touchesEnded(const TouchSet& touches, const Event& event) override;
    void layoutSubviews() override;
    Size sizeThatFits(Size size) const override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

private:
    void textChanged();
    bool shows(ViewMode mode) const;
    void onClear();

    // Owns the text, selection and marked range; text(), selectedRange() and markedTextRange()
    // read it directly, so the field keeps no second copy to keep in step.
    TextEditingCore core_;
    std::string placeholder_;
    // Defaults to the 17-point system font, larger than a text view's 12-point default.
    Font font_ = Font::systemFont(17);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    BorderStyle borderStyle_ = BorderStyle::None;
    bool secure_ = false;
    bool editing_ = false;
    bool clearsOnBegin_ = false;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    KeyboardType keyboardType_ = KeyboardType::Default;
    Weak<TextFieldDelegate> delegate_;
    Ref<View> inputView_;
    Ref<View> accessoryView_;
    // Overlay views and the clear button are held strongly, unlike the delegate, so the field
    // keeps them alive while they are set.
    Ref<View> leftView_, rightView_;
    Ref<Button> clearButton_;
    ViewMode leftMode_ = ViewMode::Never, rightMode_ = ViewMode::Never, clearMode_ = ViewMode::Never;
};

}  // namespace pf
