/*
 * Draws a label's text through a cached layout. Setters store a property and, when it changes the
 * text's shape or colour, call textChanged, which drops the cache and asks for a redraw.
 * currentLayout rebuilds the layout on demand from displayString, which merges the label's font,
 * colour, alignment and line-break mode into the plain or attributed text, using drawnFont's
 * possibly shrunken font. drawRect and textRect both go through currentLayout, so one layout
 * serves until the text, a property or the bounds size changes. sizeThatFits builds its own
 * throwaway layout with the unshrunk font.
 */
#include "pf/ui/Label.h"

#include <cmath>

#include "pf/graphics/GraphicsContext.h"

namespace pf {

Label::Label() : Label(Rect()) {}

Label::Label(const Rect& frame) : View(frame) {
    setUserInteractionEnabled(false);
    setOpaque(false);
}

void Label::textChanged() {
    // Clearing the cache makes the next currentLayout rebuild from the new properties.
    layout_ = nullptr;
    setNeedsDisplay();
}

void Label::setText(const std::string& text) {
    // Returns early only when the plain text is unchanged and no attributed text is set; with
    // attributed text set, passing the same string still drops the attributes.
    if (text == text_ && !attributed_) return;
    text_ = text;
    attributed_.reset();
    textChanged();
}

void Label::setAttributedText(const std::optional<AttributedString>& text) {
    attributed_ = text;
    // text_ mirrors the attributed characters, so the empty checks in drawRect, sizeThatFits and
    // drawnFont cover both kinds; nullopt clears the text.
    text_ = text ? text->string() : std::string();
    textChanged();
}

void Label::setFont(const Font& f) {
    font_ = f;
    textChanged();
}

void Label::setTextColor(const Color& c) {
    textColor_ = c;
    textChanged();
}

void Label::setHighlightedTextColor(const std::optional<Color>& c) {
    highlightedTextColor_ = c;
    // The highlighted colour shows only while highlighted, so otherwise the cached layout is still
    // right.
    if (highlighted_) textChanged();
}

void Label::setHighlighted(bool h) {
    if (h == highlighted_) return;
    highlighted_ = h;
    textChanged();
}

void Label::setEnabled(bool e) {
    if (e == enabled_) return;
    enabled_ = e;
    textChanged();
}

void Label::setShadowColor(const Color& c) {
    shadowColor_ = c;
    // The shadow is set on the context in drawRect, not built into the layout, so the layout is
    // kept.
    setNeedsDisplay();
}

void Label::setShadowOffset(Size o) {
    shadowOffset_ = o;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment a) {
    alignment_ = a;
    textChanged();
}

void Label::setNumberOfLines(int n) {
    // Negative counts become 0, the unlimited case.
    numberOfLines_ = std::max(0, n);
    textChanged();
}

void Label::setLineBreakMode(LineBreakMode m) {
    lineBreakMode_ = m;
    textChanged();
}

// Wrapping and truncation depend on the bounds, so the layout must be rebuilt; no redraw is
// requested here.
void Label::boundsSizeDidChange(Size) { layout_ = nullptr; }

void Label::setAdjustsFontSizeToFitWidth(bool on) {
    adjustsFontSize_ = on;
    textChanged();
}

void Label::setMinimumScaleFactor(float f) {
    minimumScale_ = std::clamp(f, 0.f, 1.f);
    textChanged();
}

Font Label::drawnFont() const {
    // Only plain, non-empty, one-line text shrinks; attributed text keeps its own fonts.
    if (!adjustsFontSize_ || numberOfLines_ != 1 || text_.empty() || attributed_) return font_;
    float avail = bounds().size.width;
    float width = TextLayout::singleLineWidth(text_, font_);
    // The width <= 0 test also keeps the division below from dividing by zero.
    if (width <= avail || width <= 0) return font_;
    // Example: 17 pt font, 100 pt available, 200 pt measured, factor 0 gives scale 0.5, so 17 ×
    // 0.5 × 2 = 17, floored and halved to 8.5 pt.
    float scale = std::max(minimumScale_, avail / width);
    // Whole half points, as measured fonts come.
    return font_.withSize(std::max(1.f, std::floor(font_.pointSize * scale * 2) / 2));
}

AttributedString Label::displayString(bool unboundedHeight, const Font& font) const {
    Color color = textColor_;
    if (highlighted_ && highlightedTextColor_) color = *highlightedTextColor_;
    // Disabled text keeps its hue at 44% of its alpha.
    if (!enabled_) color = color.withAlpha(color.alpha * 0.44f);
    ParagraphStyle ps;
    ps.alignment = alignment_;
    ps.lineBreakMode = lineBreakMode_;
    // With no line limit and no height there is no last line to truncate: the text wraps.
    bool truncating = lineBreakMode_ == LineBreakMode::TruncateHead || lineBreakMode_ == LineBreakMode::TruncateTail ||
                      lineBreakMode_ == LineBreakMode::TruncateMiddle;
    if (numberOfLines_ == 0 && unboundedHeight && truncating) ps.lineBreakMode = LineBreakMode::WordWrap;
    if (!attributed_) return AttributedString(text_, {.font = font, .color = color, .paragraphStyle = ps});
    // The string's own attributes hold; where it sets no font or colour, the label's apply.
    // (A colour equal to the default reads as unset: the label's colour shows there.)
    AttributedString s = *attributed_;
    // Runs carrying exactly this colour are treated as unset.
    const Color defaultColor = AttributedString().colorAt(0);
    int64_t at = 0;
    // Font runs are walked in order; each gap before a run, and the tail after the last, gets the
    // label's font.
    for (const auto& run : attributed_->fontRuns().runs()) {
        if (run.range.location > at) s.setFont(Range(at, run.range.location - at), font);
        at = run.range.end();
    }
    if (at < s.length()) s.setFont(Range(at, s.length() - at), font);
    for (int64_t i = 0; i < s.length();) {
        Range r;
        Color c = attributed_->colorAt(i, &r);
        // A zero-length range is widened to one character so the loop always advances.
        if (r.length <= 0) r = Range(i, 1);
        // While highlighted with a highlighted colour set, every run takes that colour, overriding
        // the string's own.
        if (c == defaultColor || (highlighted_ && highlightedTextColor_)) s.setColor(r, color);
        i = r.end();
    }
    for (int64_t i = 0; i < s.length();) {
        Range r;
        ParagraphStyle p = attributed_->paragraphStyleAt(i, &r);
        if (r.length <= 0) r = Range(i, 1);
        if (p == ParagraphStyle()) s.setParagraphStyle(r, ps);
        i = r.end();
    }
    return s;
}

Ref<TextLayout> Label::currentLayout() const {
    if (!layout_) {
        const Size b = bounds().size;
        // A line limit truncates at its last line; the height only when even those lines do not
        // fit (a one-line label taller than a line must not wrap into its spare height).
        Font font = drawnFont();
        // First try: line limit only, unbounded height; kept if no height is set or the result
        // fits within it plus half a point.
        if (numberOfLines_ > 0) {
            layout_ = TextLayout::create(displayString(true, font), b.width, TextLayout::kUnbounded, numberOfLines_);
            if (b.height <= 0 || layout_->suggestedSize().height <= b.height + 0.5f) return layout_;
        }
        // Otherwise the height bounds the layout too, and truncation stays on only when the height
        // is unbounded.
        layout_ = TextLayout::create(displayString(b.height <= 0, font), b.width,
                                     b.height > 0 ? b.height : TextLayout::kUnbounded, numberOfLines_);
        // Bounds lower than one line still show that line, as on the phone.
        if (layout_->lines().empty())
            layout_ = TextLayout::create(displayString(true, font), b.width, TextLayout::kUnbounded, 1);
    }
    return layout_;
}

Size Label::sizeThatFits(Size size) const {
    if (text_.empty()) return {0, 0};
    // One-line labels measure the whole text whatever width is offered.
    float width = numberOfLines_ == 1 || size.width <= 0 ? TextLayout::kUnbounded : size.width;
    auto layout = TextLayout::create(displayString(true, font_), width, TextLayout::kUnbounded, numberOfLines_);
    Size s = layout->suggestedSize();
    return {std::ceil(s.width), std::ceil(s.height)};
}

Rect Label::textRect() const {
    auto layout = currentLayout();
    Size s = layout->suggestedSize();
    const Rect& b = bounds();
    // Centres vertically; text taller than the bounds starts at the top and its rect is cut to the
    // bounds' height.
    float y = b.minY() + std::max(0.f, (b.height() - s.height) / 2);
    return {b.minX(), y, b.width(), std::min(s.height, b.height())};
}

void Label::drawRect(GraphicsContext& ctx, const Rect&) {
    if (text_.empty()) return;
    auto layout = currentLayout();
    Rect r = textRect();
    // Save and restore keep the shadow from leaking into later drawing.
    ctx.save();
    if (!shadowColor_.isClear()) ctx.setShadow(shadowOffset_, 0, shadowColor_);
    layout->draw(ctx, r.origin);
    ctx.restore();
}

}  // namespace pf
