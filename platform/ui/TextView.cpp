/*
 * Implements TextView by routing every edit through a TextEditingCore. The constructor wires the
 * core's callbacks: before a change they ask the delegate; after one they mark the paragraph cache
 * stale, redraw, tell the delegate and post the change notification. The responder hooks set
 * editing_, commit any composition on resign and post begin and end notifications. Drawing takes
 * one of two paths. Normally it lays out the whole text and scrolls the caret's line into view. In
 * lazy mode it lays out only visible paragraphs over cached heights (paragraphs_, tops_); the
 * estimates become measurements as paragraphs are drawn, and the observer is told on a later
 * run-loop turn.
 */
#include "pf/ui/TextView.h"

#include <algorithm>
#include <cmath>

#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/TextLayout.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Window.h"

namespace pf {

TextView::TextView() : TextView(Rect()) {}

TextView::TextView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white());
    // Text taller than the view stays inside it, as in a scroll view.
    setClipsToBounds(true);
    // These lambdas capture this raw, which holds because core_ is a member and dies with the
    // view; with no delegate, or one already destroyed, every change is allowed.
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
    paragraphsStale_ = true;
    setNeedsDisplay();
}

void TextView::setPlaceholder(const std::string& p) {
    placeholder_ = p;
    setNeedsDisplay();
}

void TextView::setPlaceholderColor(const Color& c) {
    placeholderColor_ = c;
    setNeedsDisplay();
}

void TextView::setFont(const Font& f) {
    font_ = f;
    // A new font changes every estimated and measured height, so the cache is rebuilt; a colour
    // change only redraws.
    paragraphsStale_ = true;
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
    // No stale flag is needed: the inset changes lazyTextWidth(), and prepareParagraphs()
    // re-estimates whenever that width differs from paragraphsWidth_.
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
    paragraphsStale_ = true;
    setNeedsDisplay();
    // keep holds a strong reference across the delegate call and the post, so a delegate that
    // drops the view cannot destroy it mid-call; it is also the notification's payload.
    auto keep = self<TextView>();
    if (auto d = delegate_.lock()) d->textViewDidChange(*this);
    NotificationCenter::defaultCenter().post(TextDidChangeNotification, Value(keep));
}

bool TextView::becomeFirstResponder() {
    // When the view is already first responder, this answers true without asking the delegate
    // again.
    if (isFirstResponder()) return true;
    if (!window() || !canBecomeFirstResponder()) return false;
    if (auto d = delegate_.lock(); d && !d->textViewShouldBeginEditing(*this)) return false;
    return View::becomeFirstResponder();
}

bool TextView::canResignFirstResponder() const {
    auto d = delegate_.lock();
    // The delegate hook takes a non-const view while this override is const, hence the const_cast.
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
    // An unfinished composition is committed before editing_ drops and the delegate hears of the
    // end, so it sees the final text.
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
    // While composing, return only commits the composition; otherwise the line break goes through
    // the core like typed text and so passes shouldChange.
    if (core_.isComposing()) core_.unmarkText();
    else core_.insertText("\n");
}

void TextView::touchesEnded(const TouchSet& touches, const Event&) {
    if (touches.empty()) return;
    // Only the first touch counts, and only if it ends inside the bounds; a non-editable view or
    // the current first responder ignores it.
    if (editable_ && !isFirstResponder() && bounds().contains(touches[0]->locationInView(this))) becomeFirstResponder();
}

AttributedString TextView::displayString() const {
    ParagraphStyle ps;
    ps.alignment = alignment_;
    if (core_.text().empty())
        return AttributedString(placeholder_, {.font = font_, .color = placeholderColor_, .paragraphStyle = ps});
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
    // In lazy mode the total is the cached tops_.back(), an estimate until every paragraph has
    // been drawn; otherwise the whole text is laid out at the inner width and is never shorter
    // than one line.
    if (lazy_ && !core_.text().empty()) {
        prepareParagraphs();
        return {bounds().size.width, std::ceil(tops_.back()) + inset_.top + inset_.bottom};
    }
    float w = bounds().size.width - inset_.left - inset_.right - 2 * kLineFragmentPadding;
    auto layout = TextLayout::create(displayString(), std::max(1.f, w));
    float h = std::max(std::ceil(layout->suggestedSize().height), std::ceil(font_.lineHeight()));
    return {bounds().size.width, h + inset_.top + inset_.bottom};
}

Size TextView::sizeThatFits(Size size) const {
    float w = size.width > 0 ? size.width : bounds().size.width;
    // A size.width of 0 or less means the current width; the lazy cache holds heights for that
    // width only, so any other width lays out the whole text.
    if (lazy_ && !core_.text().empty() && w == bounds().size.width) return contentSize();
    float inner = w - inset_.left - inset_.right - 2 * kLineFragmentPadding;
    auto layout = TextLayout::create(displayString(), std::max(1.f, inner));
    float h = std::max(std::ceil(layout->suggestedSize().height), std::ceil(font_.lineHeight()));
    return {w, h + inset_.top + inset_.bottom};
}

Rect TextView::firstLineRect() const {
    // Example: with bounds 200 wide at the origin, top inset 8 and side insets 0, the rect starts
    // at (5, 8) and is 190 wide.
    const Rect b = bounds();
    return {b.minX() + inset_.left + kLineFragmentPadding, b.minY() + inset_.top,
            std::max(1.f, b.size.width - inset_.left - inset_.right - 2 * kLineFragmentPadding),
            std::ceil(font_.lineHeight())};
}

void TextView::drawRect(GraphicsContext& ctx, const Rect& rect) {
    if (lazy_ && !core_.text().empty()) return drawLazily(ctx, rect);
    Rect b = bounds();
    const Rect first = firstLineRect();
    auto layout = TextLayout::create(displayString(), first.size.width);
    Point origin = first.origin;
    float cx = 0, top = 0, h = std::ceil(font_.lineHeight());
    if (editing_ && !core_.text().empty()) {
        int64_t caret = core_.selectedRange().end();
        if (auto li = layout->lineIndexForIndex(caret)) {
            const TextLine& line = layout->lines()[*li];
            cx = line.origin.x + layout->offsetForIndex(caret, *li);
            top = line.top();
            h = line.ascent + line.descent;
        }
    }
    // While typing, the text moves up so that the caret's line stays in sight.
    if (editing_) origin.y -= std::max(0.f, origin.y + top + h - (b.maxY() - inset_.bottom));
    layout->draw(ctx, origin);
    if (editing_) {
        ctx.setFillColor(Color::rgb(0, 122, 255));
        ctx.fillRect({origin.x + cx, origin.y + top, 2, h});
    }
}

// ---- Lazy paragraphs ----------------------------------------------------------------------------

void TextView::setLaysOutParagraphsLazily(bool on) {
    lazy_ = on;
    // Turning lazy mode off again leaves editable_ false until setEditable is called.
    if (on) editable_ = false;
    paragraphsStale_ = true;
    setNeedsDisplay();
}

float TextView::lazyTextWidth() const {
    return std::max(1.f, bounds().size.width - inset_.left - inset_.right - 2 * kLineFragmentPadding);
}

size_t TextView::paragraphCount() const {
    prepareParagraphs();
    return paragraphs_.size();
}

size_t TextView::measuredParagraphCount() const {
    prepareParagraphs();
    return size_t(std::count_if(paragraphs_.begin(), paragraphs_.end(), [](const Paragraph& p) { return p.measured; }));
}

// Wide (CJK) characters take about the font's size, the others a bit over half of it.
float TextView::estimatedHeight(const Paragraph& p, float width) const {
    const std::string& text = core_.text();
    float advance = 0;
    const float size = font_.pointSize;
    // Bytes 0x80–0xBF are UTF-8 continuation bytes and add nothing, so each multi-byte character
    // counts once. Example: a 12-point font and 10 ASCII bytes give 66 points; at width 50 that is
    // ceil(1.32) = 2 lines.
    for (size_t i = p.begin; i < p.begin + p.length; ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) advance += 0.55f * size;
        else if (c >= 0xC0) advance += size;  // a sequence's first byte
    }
    float lines = std::max(1.f, std::ceil(advance / width));
    return lines * std::ceil(font_.lineHeight());
}

void TextView::prepareParagraphs() const {
    const float width = lazyTextWidth();
    // A width change alone keeps the split but re-estimates every height and forgets which
    // paragraphs were measured.
    if (!paragraphsStale_ && width == paragraphsWidth_) return;
    const std::string& text = core_.text();
    if (paragraphsStale_) {
        paragraphs_.clear();
        size_t start = 0;
        // Splitting with <= and the break leaves a trailing empty paragraph after a final line
        // break, and one empty paragraph for empty text: "a\nb\n" gives (0,1), (2,1), (4,0).
        while (start <= text.size()) {
            size_t end = text.find('\n', start);
            if (end == std::string::npos) end = text.size();
            paragraphs_.push_back({start, end - start, 0, false});
            if (end == text.size()) break;
            start = end + 1;
        }
    }
    for (auto& p : paragraphs_) {
        p.measured = false;
        p.height = estimatedHeight(p, width);
    }
    paragraphsStale_ = false;
    paragraphsWidth_ = width;
    tops_.assign(paragraphs_.size() + 1, 0);
    updateTopsFrom(0);
}

void TextView::updateTopsFrom(size_t index) const {
    // tops_[index] must already be correct; every later entry is rebuilt from it.
    for (size_t i = index; i < paragraphs_.size(); ++i) tops_[i + 1] = tops_[i] + paragraphs_[i].height;
}

void TextView::drawLazily(GraphicsContext& ctx, const Rect& rect) {
    prepareParagraphs();
    const Rect b = bounds();
    const float width = lazyTextWidth();
    const float x = b.minX() + inset_.left + kLineFragmentPadding;
    const float y0 = b.minY() + inset_.top;
    const float before = tops_.back();
    ParagraphStyle ps;
    ps.alignment = alignment_;
    const std::string& text = core_.text();
    // The first paragraph whose bottom is below the area's top.
    size_t i = size_t(std::upper_bound(tops_.begin() + 1, tops_.end(), rect.minY() - y0) - (tops_.begin() + 1));
    for (; i < paragraphs_.size() && y0 + tops_[i] < rect.maxY(); ++i) {
        Paragraph& p = paragraphs_[i];
        // An empty paragraph keeps a line's height.
        std::string line = p.length ? text.substr(p.begin, p.length) : std::string(" ");
        auto layout = TextLayout::create(
            AttributedString(line, {.font = font_, .color = textColor_, .paragraphStyle = ps}), width);
        // Each paragraph is measured once per width; a changed height shifts every later top at
        // once, so the rest of this pass places paragraphs at measured positions.
        if (!p.measured) {
            p.measured = true;
            float h = std::max(std::ceil(layout->suggestedSize().height), std::ceil(font_.lineHeight()));
            if (h != p.height) {
                p.height = h;
                updateTopsFrom(i);
            }
        }
        layout->draw(ctx, {x, y0 + tops_[i]});
    }
    // before shows whether measuring moved the total; the pending flag folds several passes into
    // one queued note.
    if (tops_.back() != before && contentSizeObserver_ && !contentSizeNotePending_) {
        // Told after this pass: the owner resizes what is being drawn.
        contentSizeNotePending_ = true;
        // The weak capture keeps a queued note from holding the view alive; the flag clears before
        // the observer runs, so a change it causes can queue another note.
        RunLoop::current().perform([weak = Weak<TextView>(self<TextView>())] {
            auto me = weak.lock();
            if (!me) return;
            me->contentSizeNotePending_ = false;
            if (me->contentSizeObserver_) me->contentSizeObserver_(me->contentSize());
        });
    }
}

}  // namespace pf
