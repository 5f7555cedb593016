/*
 * Measures attributed strings with a text layout and sets font, colour, underline, weight and
 * paragraph attributes over a range or the whole string. Each setter without a range forwards to
 * its ranged form with the range 0 to length. Font, colour and underline setters write over the
 * range directly, while setTextBold first reads the font runs and then rewrites them.
 */
#include "ui/RichCommodity.h"

#include <cmath>

#include "pf/graphics/TextLayout.h"

namespace RichCommodityConstructors {
pf::Size sizeConstrainedToSize(const pf::AttributedString* string, pf::Size size, pf::Range* fitRange) {
    if (!string) return {0, 0};
    auto layout = pf::TextLayout::create(*string, size.width, size.height);
    if (fitRange) *fitRange = layout->visibleRange();
    pf::Size s = layout->suggestedSize();
    // floor(value + 1) rounds up with slack: 120.3 becomes 121, and an exact 120 also becomes 121.
    return {std::floor(s.width + 1), std::floor(s.height + 1)};
}
}  // namespace RichCommodityConstructors

namespace RichCommodityStyleModifiers {
namespace {
pf::Range whole(const pf::AttributedString& s) { return pf::Range(0, s.length()); }
}  // namespace

void setFont(pf::AttributedString& s, const pf::Font& font) { setFont(s, font, whole(s)); }
void setFont(pf::AttributedString& s, const pf::Font& font, pf::Range range) { s.setFont(range, font); }
void setFontName(pf::AttributedString& s, const std::string& name, float size, pf::Range range) {
    // An empty name or a size of zero or less leaves the string unchanged.
    if (name.empty() || size <= 0) return;
    s.setFont(range, pf::Font::named(name, size));
}
void setFontFamily(pf::AttributedString& s, const std::string& family, float size, bool bold, bool italic,
                   pf::Range range) {
    if (family.empty() || size <= 0) return;
    s.setFont(range, pf::Font{family, size, bold, italic});
}
void setTextColor(pf::AttributedString& s, const pf::Color& color) { setTextColor(s, color, whole(s)); }
void setTextColor(pf::AttributedString& s, const pf::Color& color, pf::Range range) { s.setColor(range, color); }
void setTextIsUnderlined(pf::AttributedString& s, bool underlined) { setTextIsUnderlined(s, underlined, whole(s)); }
void setTextIsUnderlined(pf::AttributedString& s, bool underlined, pf::Range range) {
    s.setUnderline(range, underlined ? pf::UnderlineStyle::Single : pf::UnderlineStyle::None);
}
void setTextUnderlineStyle(pf::AttributedString& s, pf::UnderlineStyle style, pf::Range range) {
    s.setUnderline(range, style);
}
void setTextBold(pf::AttributedString& s, bool bold, pf::Range range) {
    // Each font run that meets the range keeps its family and size and changes only its weight.
    std::vector<std::pair<pf::Range, pf::Font>> changes;
    // The range is clamped to the string, so a range starting below zero or running past the end
    // styles only the overlap.
    int64_t i = std::max<int64_t>(range.location, 0);
    int64_t end = std::min(range.end(), s.length());
    while (i < end) {
        pf::Range effective;
        pf::Font f = s.fontAt(i, &effective);
        // Without an effective run the walk still moves one character, so the loop ends. Example:
        // fonts A over 0..4 and B over 4..10 with range 2..7 give bold A over (2, 2) and bold B
        // over (4, 3).
        int64_t stop = std::min(effective.length > 0 ? effective.end() : i + 1, end);
        changes.push_back({pf::Range(i, stop - i), f.withBold(bold)});
        i = stop;
    }
    // Fonts are written only after the walk, so no change alters the runs the walk is still
    // reading.
    for (auto& [r, f] : changes) s.setFont(r, f);
}
void setTextAlignment(pf::AttributedString& s, pf::TextAlignment alignment, pf::LineBreakMode mode) {
    setTextAlignment(s, alignment, mode, whole(s));
}
void setTextAlignment(pf::AttributedString& s, pf::TextAlignment alignment, pf::LineBreakMode mode, pf::Range range) {
    // A fresh paragraph style replaces the one over the range, so line spacing set earlier is
    // lost.
    pf::ParagraphStyle p;
    p.alignment = alignment;
    p.lineBreakMode = mode;
    s.setParagraphStyle(range, p);
}
void setLinespaceWithFontSize(pf::AttributedString& s, float) {
    pf::ParagraphStyle p;
    // Alignment and break mode go back to the paragraph style's defaults here, undoing an earlier
    // setTextAlignment.
    p.lineSpacing = 5.0f;
    s.setParagraphStyle(whole(s), p);
}
}  // namespace RichCommodityStyleModifiers
