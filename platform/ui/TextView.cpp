#include "pf/ui/TextView.h"

#include <cmath>

#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Window.h"

namespace pf {

TextView::TextView() : TextView(Rect()) {}

TextView::TextView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white());
    core_.shouldChange = [this](Range r, const std::string& s) {
        auto d = delegate_.lock();
        return !d || d->textViewShouldChangeText(*this, r, s);
    };
    core_.didChange = [this] { textChanged(); };
    core_.didChangeSelection = [this] {
        if (auto d = delegate_.lock()) d->textViewDidChangeSelection(*this);
    };
}

void TextView::setText(const std::string& t) {
    core_.setText(t);
    setNeedsDisplay();
}

void TextView::setPlaceholder(const std::string& p) {
    placeholder_ = p;
    setNeedsDisplay();
}

void TextView::setFont(const Font& f) {
    font_ = f;
    setNeedsDisplay();
}

void TextView::setTextColor(const Color& c) {
    textColor_ = c;
    setNeedsDisplay();
}

void TextView::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    setNeedsDisplay();
}

void TextView::setSecureTextEntry(bool s) {
    secure_ = s;
    setNeedsDisplay();
}

void TextView::setTextContainerInset(EdgeInsets e) {
    inset_ = e;
    setNeedsDisplay();
}

void TextView::setInputView(const Ref<View>& v) {
    inputView_ = v;
    if (isFirstResponder()) window()->keyboard().reloadInputViews();
}

void TextView::setInputAccessoryView(const Ref<View>& v) {
    accessoryView_ = v;
    if (isFirstResponder()) window()->keyboard().reloadInputViews();
}

void TextView::textChanged() {
    setNeedsDisplay();
    auto keep = self<TextView>();
    if (auto d = delegate_.lock()) d->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, Value(keep));
}

bool TextView::becomeFirstResponder() {
    if (isFirstResponder()) return true;
    if (!window() || !canBecomeFirstResponder()) return false;
    if (auto d = delegate_.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
    return View::becomeFirstResponder();
}

bool TextView::canResignFirstResponder() const {
    auto d = delegate_.lock();
    return !d || d->textViewShouldEndEditing(const_cast<TextView&>(*this));
}

void TextView::didBecomeFirstResponder() {
    auto keep = self<TextView>();
    editing_ = true;
    setNeedsDisplay();
    if (auto d = delegate_.lock()) d->textViewDidBeginEditing(*this);
    NotificationCenter::defaultCenter().post(TextDidBeginEditingNotification, Value(keep));
}

void TextView::didResignFirstResponder() {
    auto keep = self<TextView>();
    if (core_.isComposing()) core_.unmarkText();
    editing_ = false;
    setNeedsDisplay();
    if (auto d = delegate_.lock()) d->textViewDidEndEditing(*this);
    NotificationCenter::defaultCenter().post(TextDidEndEditingNotification, Value(keep));
}

void TextView::insertText(const std::string& t) { core_.insertText(t); }
void TextView::deleteBackward() { core_.deleteBackward(); }
void TextView::setMarkedText(const std::string& t, Range selected) { core_.setMarkedText(t, selected); }
void TextView::unmarkText() { core_.unmarkText(); }

void TextView::returnKeyPressed() {
    if (core_.isComposing()) core_.unmarkText();
    else core_.insertText("\n");
}

void TextView::touchesEnded(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    if (editable_ && !isFirstResponder() && bounds().contains(touches[0]->locationInView(this))) becomeFirstResponder();
}

AttributedString TextView::displayString() const {
    ParagraphStyle ps;
    ps.alignment = alignment_;
    if (core_.text().empty())
        return AttributedString(placeholder_, {.font = font_, .color = Color::white(0.7f), .paragraphStyle = ps});
    std::string shown = core_.text();
    if (secure_) {
        shown.clear();
        for (int64_t i = 0; i < core_.length(); ++i) shown += "\u25CF";
    }
    AttributedString s(shown, {.font = font_, .color = textColor_, .paragraphStyle = ps});
    if (core_.isComposing() && !secure_) s.setUnderline(core_.markedRange(), UnderlineStyle::Single);
    return s;
}

Size TextView::contentSize() const {
    float w = bounds().size.width - inset_.left - inset_.right - 2 * kLineFragmentPadding;
    auto layout = TextLayout::create(displayString(), std::max(1.f, w));
    float h = std::max(std::ceil(layout->suggestedSize().height), std::ceil(font_.lineHeight()));
    return {bounds().size.width, h + inset_.top + inset_.bottom};
}

Size TextView::sizeThatFits(Size size) const {
    float w = size.width > 0 ? size.width : bounds().size.width;
    float inner = w - inset_.left - inset_.right - 2 * kLineFragmentPadding;
    auto layout = TextLayout::create(displayString(), std::max(1.f, inner));
    float h = std::max(std::ceil(layout->suggestedSize().height), std::ceil(font_.lineHeight()));
    return {w, h + inset_.top + inset_.bottom};
}

void TextView::drawRect(GraphicsContext& ctx, const Rect&) {
    Rect b = bounds();
    float x = b.minX() + inset_.left + kLineFragmentPadding;
    float w = b.size.width - inset_.left - inset_.right - 2 * kLineFragmentPadding;
    auto layout = TextLayout::create(displayString(), std::max(1.f, w));
    Point origin{x, b.minY() + inset_.top};
    layout->draw(ctx, origin);
    if (editing_) {
        float cx = 0, top = 0, h = std::ceil(font_.lineHeight());
        if (!core_.text().empty()) {
            int64_t caret = core_.selectedRange().end();
            if (auto li = layout->lineIndexForIndex(caret)) {
                const TextLine& line = layout->lines()[*li];
                cx = line.origin.x + layout->offsetForIndex(caret, *li);
                top = line.top();
                h = line.ascent + line.descent;
            }
        }
        ctx.setFillColor(Color::rgb(0, 122, 255));
        ctx.fillRect({origin.x + cx, origin.y + top, 2, h});
    }
}

}  // namespace pf
