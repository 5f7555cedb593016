/*
 * A single-line text control that leaves all text state to a TextEditingCore and draws it itself.
 * The core's veto goes to the delegate, and every change the core reports goes through
 * textChanged. textChanged redraws and reports through control events, the delegate and a
 * notification. Becoming or resigning first responder sets editing_, which drives the caret and
 * which side views show. layoutSubviews places the left, right and clear views, and
 * textRectForBounds keeps the text clear of them.
 */
#include "pf/ui/TextField.h"

#include <cmath>

#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Button.h"
#include "pf/ui/Window.h"

namespace pf {

TextField::TextField() : TextField(Rect()) {}

TextField::TextField(const Rect& frame) : Control(frame) {
    setOpaque(false);
    setContentVerticalAlignment(VerticalAlignment::Center);
    // With no delegate, or one already gone, every change is allowed.
    core_.shouldChange = [this](Range r, const std::string& s) {
        auto d = delegate_.lock();
        return !d || d->textFieldShouldChangeCharacters(*this, r, s);
    };
    core_.didChange = [this] { textChanged(); };
}

void TextField::setText(const std::string& t) {
    // The core's setText fires no callbacks, so no EditingChanged or notification is sent.
    core_.setText(t);
    setNeedsDisplay();
}

void TextField::setPlaceholder(const std::string& p) {
    placeholder_ = p;
    setNeedsDisplay();
}

void TextField::setFont(const Font& f) {
    font_ = f;
    setNeedsDisplay();
}

void TextField::setTextColor(const Color& c) {
    textColor_ = c;
    setNeedsDisplay();
}

void TextField::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

void TextField::setBorderStyle(BorderStyle s) {
    borderStyle_ = s;
    setNeedsDisplay();
}

void TextField::setSecureTextEntry(bool s) {
    secure_ = s;
    setNeedsDisplay();
}

void TextField::setInputView(const Ref<View>& v) {
    inputView_ = v;
    // The keyboard is asked to reload only when the field is already first responder.
    if (isFirstResponder()) window()->keyboard().reloadInputViews();
}

void TextField::setInputAccessoryView(const Ref<View>& v) {
    accessoryView_ = v;
    if (isFirstResponder()) window()->keyboard().reloadInputViews();
}

std::string TextField::displayedText() const {
    if (!secure_) return core_.text();
    std::string dots;
    // Secure entry shows one dot per UTF-16 unit, so a character outside the BMP shows two.
    for (int64_t i = 0, n = core_.length(); i < n; ++i) dots += "\u25CF";
    return dots;
}

void TextField::textChanged() {
    setNeedsDisplay();
    setNeedsLayout();
    // keep holds the field alive through targets, the delegate and observers.
    auto keep = self<TextField>();
    sendActionsForControlEvents(EditingChanged);
    if (auto d = delegate_.lock()) d->textFieldDidChange(*this);
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, Value(keep));
}

// ---- Responder ------------------------------------------------------------------------------

bool TextField::becomeFirstResponder() {
    // A field that is already first responder returns true without asking the delegate. A field
    // outside a window, or one that can't become first responder, fails before the delegate is
    // asked.
    if (isFirstResponder()) return true;
    if (!window() || !canBecomeFirstResponder()) return false;
    if (auto d = delegate_.lock(); d && !d->textFieldShouldBeginEditing(*this)) return false;
    return Control::becomeFirstResponder();
}

bool TextField::canResignFirstResponder() const {
    auto d = delegate_.lock();
    return !d || d->textFieldShouldEndEditing(const_cast<TextField&>(*this));
}

void TextField::didBecomeFirstResponder() {
    auto keep = self<TextField>();
    editing_ = true;
    setNeedsLayout();
    // With clearsOnBegin, the text is emptied without callbacks; the caret always goes to the end.
    if (clearsOnBegin_) core_.setText("");
    core_.setSelectedRange(Range(core_.length(), 0));
    setNeedsDisplay();
    if (auto d = delegate_.lock()) d->textFieldDidBeginEditing(*this);
    sendActionsForControlEvents(EditingDidBegin);
    NotificationCenter::defaultCenter().post(TextDidBeginEditingNotification, Value(keep));
}

void TextField::didResignFirstResponder() {
    auto keep = self<TextField>();
    // An open composition is committed, through the veto, before editing ends.
    if (core_.isComposing()) core_.unmarkText();
    editing_ = false;
    setNeedsDisplay();
    setNeedsLayout();
    if (auto d = delegate_.lock()) d->textFieldDidEndEditing(*this);
    sendActionsForControlEvents(EditingDidEnd);
    NotificationCenter::defaultCenter().post(TextDidEndEditingNotification, Value(keep));
}

// ---- Typing ---------------------------------------------------------------------------------

void TextField::insertText(const std::string& t) {
    // One line: line breaks typed or pasted become nothing.
    std::string clean;
    // The filter works byte by byte on UTF-8, where '\n' and '\r' never occur inside a multi-byte
    // sequence.
    for (char c : t)
        if (c != '\n' && c != '\r') clean += c;
    core_.insertText(clean);
}

void TextField::deleteBackward() { core_.deleteBackward(); }

void TextField::setMarkedText(const std::string& t, Range selected) { core_.setMarkedText(t, selected); }

void TextField::unmarkText() { core_.unmarkText(); }

void TextField::returnKeyPressed() {
    // Return while composing only commits the composition; the delegate and targets are not told.
    if (core_.isComposing()) {
        core_.unmarkText();
        return;
    }
    auto keep = self<TextField>();
    auto d = delegate_.lock();
    if (d && !d->textFieldShouldReturn(*this)) return;
    // This is read before sending: the field resigns only if some target listens for
    // EditingDidEndOnExit.
    bool endsOnExit = allControlEvents() & EditingDidEndOnExit;
    sendActionsForControlEvents(EditingDidEndOnExit);
    if (endsOnExit) resignFirstResponder();
}

void TextField::touchesEnded(const TouchSet& touches, const Event& event) {
    // Inside is judged before Control handles the end, and only from the first touch.
    bool inside = isEnabled() && !touches.empty() && touchIsInside(*touches[0]);
    Control::touchesEnded(touches, event);
    if (inside && !isFirstResponder()) becomeFirstResponder();
}

// ---- Drawing --------------------------------------------------------------------------------

Rect TextField::textRectForBounds(const Rect& b) const {
    Rect r = b;
    // The rect is inset by border style, then narrowed to clear the left view, and the right view
    // or else the clear button. Its width never goes below 0.
    switch (borderStyle_) {
        case BorderStyle::RoundedRect: r = b.inset({0, 7, 0, 7}); break;
        case BorderStyle::Line:
        case BorderStyle::Bezel: r = b.inset({0, 3, 0, 3}); break;
        default: break;
    }
    float left = r.minX(), right = r.maxX();
    if (leftView_ && shows(leftMode_)) left = std::max(left, leftViewRectForBounds(b).maxX());
    if (rightView_ && shows(rightMode_)) right = std::min(right, rightViewRectForBounds(b).minX());
    else if (clearMode_ != ViewMode::Never && !core_.text().empty() && shows(clearMode_))
        right = std::min(right, clearButtonRectForBounds(b).minX());
    return {left, r.minY(), std::max(0.f, right - left), r.height()};
}

bool TextField::shows(ViewMode mode) const {
    switch (mode) {
        case ViewMode::Never: return false;
        case ViewMode::WhileEditing: return editing_;
        case ViewMode::UnlessEditing: return !editing_;
        case ViewMode::Always: return true;
    }
    // This covers a value outside the enum.
    return false;
}

void TextField::setLeftView(const Ref<View>& v) {
    // The old view leaves the field at once; the new one is added in layoutSubviews.
    if (leftView_) leftView_->removeFromSuperview();
    leftView_ = v;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setLeftViewMode(ViewMode m) {
    leftMode_ = m;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setRightView(const Ref<View>& v) {
    if (rightView_) rightView_->removeFromSuperview();
    rightView_ = v;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setRightViewMode(ViewMode m) {
    rightMode_ = m;
    setNeedsLayout();
    setNeedsDisplay();
}

void TextField::setClearButtonMode(ViewMode m) {
    clearMode_ = m;
    setNeedsLayout();
    setNeedsDisplay();
}

Rect TextField::leftViewRectForBounds(const Rect& b) const {
    Size s = leftView_ ? leftView_->frame().size : Size();
    return {b.minX(), b.midY() - s.height / 2, s.width, s.height};
}

Rect TextField::rightViewRectForBounds(const Rect& b) const {
    Size s = rightView_ ? rightView_->frame().size : Size();
    return {b.maxX() - s.width, b.midY() - s.height / 2, s.width, s.height};
}

// A 19-point square whose right edge sits 5 points in from the bounds' right, centred vertically.
Rect TextField::clearButtonRectForBounds(const Rect& b) const { return {b.maxX() - 24, b.midY() - 9.5f, 19, 19}; }

namespace {

// The grey round button with a cross that empties a field.
Ref<const Image> clearGlyph() {
    // The glyph is drawn once at scale 2 and shared by every field.
    static Ref<const Image> glyph = [] {
        auto ctx = GraphicsContext::imageContext({19, 19}, 2);
        ctx->setFillColor(Color::white(0.7f));
        ctx->fillEllipse({0, 0, 19, 19});
        ctx->setStrokeColor(Color::white());
        ctx->setLineWidth(1.6f);
        ctx->beginPath();
        ctx->moveTo({6, 6});
        ctx->lineTo({13, 13});
        ctx->moveTo({13, 6});
        ctx->lineTo({6, 13});
        ctx->strokePath();
        return Ref<const Image>(ctx->makeImage());
    }();
    return glyph;
}

}  // namespace

Ref<Button> TextField::clearButton() {
    // The button is made lazily, so its target is added only once.
    if (!clearButton_) {
        clearButton_ = make<Button>(Rect(0, 0, 19, 19));
        clearButton_->setImage(clearGlyph(), StateNormal);
        clearButton_->addTarget(Action(self<TextField>(), &TextField::onClear), TouchUpInside);
    }
    return clearButton_;
}

void TextField::onClear() {
    auto keep = self<TextField>();
    if (auto d = delegate_.lock(); d && !d->textFieldShouldClear(*this)) return;
    // The composition is cancelled first, so no marked range points into emptied text.
    if (core_.isComposing()) core_.cancelComposition();
    core_.setText("");
    textChanged();
}

void TextField::layoutSubviews() {
    const Rect& b = bounds();
    auto place = [this](const Ref<View>& v, bool show, const Rect& r) {
        if (!v) return;
        if (!show) {
            if (v->superview().get() == this) v->removeFromSuperview();
            return;
        }
        if (v->superview().get() != this) addSubview(v);
        v->setFrame(r);
    };
    place(leftView_, shows(leftMode_), leftViewRectForBounds(b));
    place(rightView_, shows(rightMode_), rightViewRectForBounds(b));
    bool clear = clearMode_ != ViewMode::Never && !core_.text().empty() && shows(clearMode_) &&
                 !(rightView_ && shows(rightMode_));
    // The button is created only when it must show. Once it exists it is always placed, so it is
    // removed when hidden. A showing right view takes precedence over it.
    if (clear || clearButton_) place(clearButton(), clear, clearButtonRectForBounds(b));
}

Size TextField::sizeThatFits(Size size) const {
    // For example, a line height of 20.3 gives 21 + 13 = 34 for RoundedRect and 25 otherwise.
    float h = std::ceil(font_.lineHeight()) + (borderStyle_ == BorderStyle::RoundedRect ? 13 : 4);
    return {size.width, h};
}

void TextField::drawRect(GraphicsContext& ctx, const Rect&) {
    const Rect& b = bounds();
    if (borderStyle_ == BorderStyle::RoundedRect) {
        ctx.setFillColor(Color::white());
        ctx.setStrokeColor(Color::white(0.8f));
        ctx.setLineWidth(1);
        ctx.beginPath();
        // The path is inset half a point, so the 1-point stroke stays inside the bounds; it is
        // rebuilt because fillPath consumes it.
        ctx.addRoundedRect(b.insetBy(0.5f, 0.5f), 5);
        ctx.fillPath();
        ctx.beginPath();
        ctx.addRoundedRect(b.insetBy(0.5f, 0.5f), 5);
        ctx.strokePath();
    } else if (borderStyle_ == BorderStyle::Line || borderStyle_ == BorderStyle::Bezel) {
        ctx.setStrokeColor(Color::black());
        ctx.setLineWidth(1);
        ctx.strokeRect(b.insetBy(0.5f, 0.5f));
    }
    Rect tr = textRectForBounds(b);
    ParagraphStyle ps;
    ps.alignment = alignment_;
    ps.lineBreakMode = LineBreakMode::Clip;
    // The placeholder shows whenever the text is empty, editing or not.
    bool showPlaceholder = core_.text().empty();
    AttributedString s =
        showPlaceholder
            ? AttributedString(placeholder_, {.font = font_, .color = Color::white(0.7f), .paragraphStyle = ps})
            : AttributedString(displayedText(), {.font = font_, .color = textColor_, .paragraphStyle = ps});
    // No underline is drawn in secure mode, where dots stand in for the marked characters.
    if (!showPlaceholder && core_.isComposing() && !secure_)
        s.setUnderline(core_.markedRange(), UnderlineStyle::Single);
    auto layout = TextLayout::create(s, tr.size.width);
    float h = std::ceil(font_.lineHeight());
    // The line is centred vertically in the text rect by the rounded line height.
    Point origin{tr.minX(), tr.midY() - h / 2};
    ctx.save();
    ctx.clipToRect(b);
    if (!s.empty()) layout->draw(ctx, origin);
    if (editing_) {
        // The caret at the selection's end.
        float x = 0;
        if (!showPlaceholder) {
            // With the placeholder shown, the caret sits at the text rect's left edge whatever the
            // alignment.
            int64_t caret = core_.selectedRange().end();
            if (auto line = layout->lineIndexForIndex(caret))
                x = layout->lines()[*line].origin.x + layout->offsetForIndex(caret, *line);
        }
        ctx.setFillColor(Color::rgb(0, 122, 255));
        ctx.fillRect({origin.x + x, origin.y + 1, 2, h - 2});
    }
    ctx.restore();
}

}  // namespace pf
