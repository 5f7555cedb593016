// A multi-line editable text area (a comment box, a message composer). Like a text field it
// takes the keyboard when tapped, and every committed change passes its delegate's
// shouldChangeText first; the return key types a line break, which a delegate may refuse to
// send instead. The text is laid out inside textContainerInset, 5 points in from the sides.
// Scrolling comes with the scroll view; contentSize() already tells how tall the text is.
#pragma once

#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "pf/graphics/AttributedString.h"
#include "pf/graphics/Font.h"
#include "pf/graphics/ParagraphStyle.h"
#include "pf/ui/TextEditingCore.h"
#include "pf/ui/TextInput.h"
#include "pf/ui/View.h"

namespace pf {

class TextView;

class TextViewDelegate {
public:
    virtual ~TextViewDelegate() = default;
    virtual bool textViewShouldBeginEditing(TextView& view) { return true; }
    virtual void textViewDidBeginEditing(TextView& view) {}
    virtual bool textViewShouldEndEditing(TextView& view) { return true; }
    virtual void textViewDidEndEditing(TextView& view) {}
    virtual bool textViewShouldChangeText(TextView& view, Range range, const std::string& replacement) { return true; }
    virtual void textViewDidChange(TextView& view) {}
    virtual void textViewDidChangeSelection(TextView& view) {}
};

class TextView : public View, public TextInput {
public:
    static constexpr const char* TextDidBeginEditingNotification = "UITextViewTextDidBeginEditingNotification";
    static constexpr const char* TextDidChangeNotification = "UITextViewTextDidChangeNotification";
    static constexpr const char* TextDidEndEditingNotification = "UITextViewTextDidEndEditingNotification";
    static constexpr float kLineFragmentPadding = 5;

    TextView();
    explicit TextView(const Rect& frame);

    const std::string& text() const { return core_.text(); }
    void setText(const std::string& text);
    // Shown while the text is empty, in the placeholder colour (a light grey unless set).
    const std::string& placeholder() const { return placeholder_; }
    void setPlaceholder(const std::string& placeholder);
    const Color& placeholderColor() const { return placeholderColor_; }
    void setPlaceholderColor(const Color& color);
    const Font& font() const { return font_; }
    void setFont(const Font& font);
    const Color& textColor() const { return textColor_; }
    void setTextColor(const Color& color);
    TextAlignment textAlignment() const { return alignment_; }
    void setTextAlignment(TextAlignment alignment);
    bool isEditable() const { return editable_; }
    void setEditable(bool editable) { editable_ = editable; }
    bool isSecureTextEntry() const { return secure_; }
    void setSecureTextEntry(bool secure);
    EdgeInsets textContainerInset() const { return inset_; }
    void setTextContainerInset(EdgeInsets inset);
    // Where the first line of text lies while nothing scrolls it, one line of the font high, in
    // the view's coordinates: a hint laid over the view from outside goes here to start where
    // typing starts.
    Rect firstLineRect() const;
    void setReturnKeyType(ReturnKeyType type) { returnKeyType_ = type; }
    ReturnKeyType returnKeyType() const override { return returnKeyType_; }
    void setKeyboardType(KeyboardType type) { keyboardType_ = type; }
    KeyboardType keyboardType() const override { return keyboardType_; }

    void setDelegate(const Weak<TextViewDelegate>& delegate) { delegate_ = delegate; }
    Ref<TextViewDelegate> delegate() const { return delegate_.lock(); }
    bool isEditing() const { return editing_; }

    Ref<View> inputView() const override { return inputView_; }
    void setInputView(const Ref<View>& view);
    Ref<View> inputAccessoryView() const override { return accessoryView_; }
    void setInputAccessoryView(const Ref<View>& view);

    // The height the whole text needs at the current width, insets included.
    Size contentSize() const;

    // Read-only text too long to lay out at once (a log of a megabyte): paragraphs are laid out
    // only when they come into view. Until then a paragraph counts with a height estimated from
    // its characters, so contentSize() starts as an estimate and moves to the measured height as
    // paragraphs are drawn; the observer hears each change (after the drawing pass). Turning it
    // on makes the view not editable.
    void setLaysOutParagraphsLazily(bool on);
    bool laysOutParagraphsLazily() const { return lazy_; }
    void setContentSizeObserver(std::function<void(Size)> observer) { contentSizeObserver_ = std::move(observer); }
    size_t paragraphCount() const;
    size_t measuredParagraphCount() const;

    bool canBecomeFirstResponder() const override { return editable_; }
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
    void setSelectedRange(Range range) override { core_.setSelectedRange(range); }
    void returnKeyPressed() override;

    void touchesBegan(const TouchSet& touches, const Event& event) override {}
    void touchesEnded(const TouchSet& touches, const Event& event) override;
    Size sizeThatFits(Size size) const override;
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;

private:
    AttributedString displayString() const;
    void textChanged();

    struct Paragraph {
        size_t begin = 0, length = 0;  // bytes of the text, the line break excluded
        float height = 0;
        bool measured = false;
    };
    float lazyTextWidth() const;
    void prepareParagraphs() const;
    float estimatedHeight(const Paragraph& p, float width) const;
    void drawLazily(GraphicsContext& ctx, const Rect& rect);
    void updateTopsFrom(size_t index) const;

    TextEditingCore core_;
    std::string placeholder_;
    Color placeholderColor_ = Color::white(0.7f);
    Font font_ = Font::systemFont(12);
    Color textColor_ = Color::black();
    TextAlignment alignment_ = TextAlignment::Natural;
    EdgeInsets inset_{8, 0, 8, 0};
    bool editable_ = true;
    bool secure_ = false;
    bool editing_ = false;
    ReturnKeyType returnKeyType_ = ReturnKeyType::Default;
    KeyboardType keyboardType_ = KeyboardType::Default;
    Weak<TextViewDelegate> delegate_;
    bool lazy_ = false;
    mutable bool paragraphsStale_ = true;
    mutable float paragraphsWidth_ = -1;
    mutable std::vector<Paragraph> paragraphs_;
    mutable std::vector<float> tops_;  // each paragraph's top below the inset; one more: the total
    std::function<void(Size)> contentSizeObserver_;
    bool contentSizeNotePending_ = false;
    Ref<View> inputView_;
    Ref<View> accessoryView_;
};

}  // namespace pf
