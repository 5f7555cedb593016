/*
 * Lays out an attributed string with pango and keeps only what queries and drawing need: TextLine
 * runs, cairo glyphs with their fonts, and a box for each character. create shapes the whole text
 * once in shapedLayout. It then breaks lines either itself in breakOwnLines (left-to-right text
 * wrapped at words or characters, or clipped) or through pango's own wrapping and ellipsizing in
 * breakWithPango. Both paths feed LineBuilder::addLine, and stackLines places the built lines and
 * moves them into Impl. Caret, hit-test and selection queries read Impl's per-line boxes, draw
 * replays the glyphs with cairo, and sizeOfString keeps recent measurements.
 */
#include "pf/graphics/TextLayout.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <unordered_map>

#include <cairo.h>

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/graphics/detail/TextEngine.h"
#include "pf/foundation/Text.h"

namespace pf {

namespace {

// Pango's integer units per point; every pango position and width is divided by it.
constexpr float kScale = PANGO_SCALE;

// What drawing a run needs, kept apart from pango so a layout draws on any thread.
struct PaintRun {
    cairo_scaled_font_t* font = nullptr;  // referenced
    std::vector<cairo_glyph_t> glyphs;    // positions from the line's origin on the baseline
    float underlinePosition = 0;          // below the baseline
    float underlineThickness = 0;
};

// One character's slot in a line, in visual order, for caret positions and hit testing.
struct CharBox {
    int64_t index;
    // 1, or 2 when the character is a surrogate pair.
    int64_t length;
    // Measured from the line's left end, before the line's origin.x is added.
    float x;
    float width;
};

// Empty glyphs and pango's unknown-character glyphs have no index cairo can draw from the font;
// they keep their advance but are not painted.
bool isDrawnGlyph(PangoGlyph g) { return g != PANGO_GLYPH_EMPTY && !(g & PANGO_GLYPH_UNKNOWN_FLAG); }

}  // namespace

// lines, paint, boxes, contentEnds and rtl are parallel, with one entry per kept line, and
// stackLines fills them together; paint[k][j] belongs to lines[k].runs[j].
struct TextLayout::Impl {
    AttributedString string;
    float width = kUnbounded;
    Size suggested;
    Range visible;
    std::vector<TextLine> lines;
    std::vector<std::vector<PaintRun>> paint;
    std::vector<std::vector<CharBox>> boxes;
    std::vector<int64_t> contentEnds;  // end of each line's characters, paragraph break excluded
    std::vector<bool> rtl;

    // Releases the font references that addLine takes, one per PaintRun.
    ~Impl() {
        for (auto& line : paint)
            for (auto& run : line)
                if (run.font) cairo_scaled_font_destroy(run.font);
    }
};

TextLayout::TextLayout(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
TextLayout::~TextLayout() = default;

const AttributedString& TextLayout::string() const { return impl_->string; }
float TextLayout::width() const { return impl_->width; }
Size TextLayout::suggestedSize() const { return impl_->suggested; }
const std::vector<TextLine>& TextLayout::lines() const { return impl_->lines; }
Range TextLayout::visibleRange() const { return impl_->visible; }

namespace {

// Builds the lines of one layout from pango's shaped runs.
struct LineBuilder {
    detail::TextEngine& engine;
    const AttributedString& str;
    const std::string& text;
    const text::Utf16Index& index;
    // segmentOf searches these with upper_bound, so they must be in ascending order.
    std::vector<size_t> cuts;  // byte offsets where colour, underline, placeholder or custom attributes change

    struct Built {
        TextLine line;
        std::vector<PaintRun> paint;
        std::vector<CharBox> boxes;
        int64_t contentEnd = 0;
        bool rtl = false;
        bool nextStartsParagraph = false;
    };
    std::vector<Built> lines;
    // Where the previous left-to-right line stopped: its pango run, the next glyph and that
    // glyph's x.
    struct {
        PangoGlyphItem* run = nullptr;
        int glyph = 0;
        float cursor = 0;
    } resume;

    LineBuilder(detail::TextEngine& e, const AttributedString& s, const text::Utf16Index& i)
        : engine(e), str(s), text(s.string()), index(i) {
        for (int64_t b : str.attributeBoundaries()) cuts.push_back(index.byteAtUnit(b));
    }

    // A byte's segment is the number of cuts at or before it. With cuts {5, 12}, byte 3 is in
    // segment 0, byte 5 in segment 1 and byte 12 in segment 2.
    size_t segmentOf(size_t byte) const {
        return size_t(std::upper_bound(cuts.begin(), cuts.end(), byte) - cuts.begin());
    }

    // One line from the glyphs of the runs whose clusters fall in [byteLo, byteHi), shifted left
    // by xShift; the line's range runs on to rangeEnd (its paragraph break included).
    void addLine(PangoLayoutLine* pl, size_t byteLo, size_t byteHi, float xShift, size_t rangeEnd, bool trimWhite) {
        Built b;
        TextLine& line = b.line;
        int64_t start = index.unitAtByte(byteLo);
        // The range runs on to rangeEnd, so a line owns the spaces and paragraph break it ended
        // on, while contentEnd stops at byteHi, before them.
        line.range = Range(start, index.unitAtByte(rangeEnd) - start);
        b.contentEnd = index.unitAtByte(byteHi);
        b.rtl = pango_layout_line_get_resolved_direction(pl) == PANGO_DIRECTION_RTL;
        float asc = 0, desc = 0, inkEnd = 0;
        bool any = false;
        float runStart = 0;  // x of the run in pango's line
        for (GSList* r = pl->runs; r; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            PangoItem* item = run->item;
            PangoGlyphString* gs = run->glyphs;
            size_t itemStart = size_t(item->offset), itemEnd = size_t(item->offset + item->length);
            float cursor = runStart;
            // Advanced before the overlap test, so runs that are left out still move the next
            // run's x.
            runStart += pango_glyph_string_get_width(gs) / kScale;
            if (itemEnd <= byteLo || itemStart >= byteHi) continue;
            // An item without a font gets runs with no cairo font, and those draw no glyphs.
            cairo_scaled_font_t* sf =
                item->analysis.font ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->analysis.font)) : nullptr;
            struct Cluster {
                size_t byte;
                float x, width;
            };
            std::vector<Cluster> clusters;
            int i = 0;
            // Left-to-right clusters ascend, so a long paragraph's next line picks up where the
            // last one stopped instead of walking the paragraph again.
            const bool ltr = item->analysis.level % 2 == 0;
            // Resuming is allowed only at a glyph whose cluster is at or before byteLo, so no
            // glyph of this line is skipped.
            if (ltr && resume.run == run && resume.glyph < gs->num_glyphs &&
                itemStart + size_t(gs->log_clusters[resume.glyph]) <= byteLo)
                i = resume.glyph, cursor = resume.cursor;
            while (i < gs->num_glyphs) {
                size_t byte = itemStart + size_t(gs->log_clusters[i]);
                // Right-to-left glyphs come in visual order with descending clusters, so those
                // runs are walked whole, and out-of-range glyphs only add their advance.
                if (ltr && byte >= byteHi) break;
                if (byte < byteLo || byte >= byteHi) {
                    cursor += gs->glyphs[i].geometry.width / kScale;
                    ++i;
                    continue;
                }
                size_t seg = segmentOf(byte);
                GlyphRun out;
                PaintRun paint;
                paint.font = sf ? cairo_scaled_font_reference(sf) : nullptr;
                // xShift is the x of the line's first cluster within its pango line, so every line
                // starts at 0.
                out.x = cursor - xShift;
                for (; i < gs->num_glyphs; ++i) {
                    size_t cb = itemStart + size_t(gs->log_clusters[i]);
                    // A glyph run ends where the line ends or an attribute segment changes, so
                    // each GlyphRun has one colour, underline, placeholder and set of custom
                    // attributes.
                    if (cb < byteLo || cb >= byteHi || segmentOf(cb) != seg) break;
                    const PangoGlyphInfo& g = gs->glyphs[i];
                    float adv = g.geometry.width / kScale;
                    if (isDrawnGlyph(g.glyph))
                        paint.glyphs.push_back(
                            {g.glyph, cursor - xShift + g.geometry.x_offset / kScale, g.geometry.y_offset / kScale});
                    // Glyphs that share a cluster, such as a base letter and its marks, widen one
                    // cluster instead of adding another.
                    if (!clusters.empty() && clusters.back().byte == cb) clusters.back().width += adv;
                    else clusters.push_back({cb, cursor - xShift, adv});
                    cursor += adv;
                }
                out.width = cursor - xShift - out.x;
                size_t segLo = seg == 0 ? 0 : cuts[seg - 1], segHi = seg < cuts.size() ? cuts[seg] : text.size();
                // The run's characters are those its item, its segment and this line share. The
                // attributes read at its first unit hold for all of them, since the item fixes the
                // font and the segment the rest.
                size_t b0 = std::max({itemStart, segLo, byteLo}), b1 = std::min({itemEnd, segHi, byteHi});
                out.range = Range(index.unitAtByte(b0), index.unitAtByte(b1) - index.unitAtByte(b0));
                int64_t at = out.range.location;
                out.font = str.fontAt(at);
                out.color = str.colorAt(at);
                out.underline = str.underlineAt(at);
                out.placeholder = str.placeholderAt(at);
                out.attributes = str.customAttributesAt(at);
                // Placeholders stand on the baseline with exactly their own ascent and descent;
                // text brings its font's.
                if (out.placeholder) {
                    asc = std::max(asc, out.placeholder->ascent), desc = std::max(desc, out.placeholder->descent);
                } else if (item->analysis.font) {
                    auto m = engine.metrics(item->analysis.font);
                    asc = std::max(asc, m.ascent), desc = std::max(desc, m.descent);
                }
                any = true;
                if (out.underline != UnderlineStyle::None && item->analysis.font) {
                    PangoFontMetrics* m = pango_font_get_metrics(item->analysis.font, engine.language());
                    // Pango gives the underline position above the baseline, negative below it.
                    // Negated, it is the distance down from the baseline, as cairo's y grows
                    // downward.
                    paint.underlinePosition = -pango_font_metrics_get_underline_position(m) / kScale;
                    paint.underlineThickness = pango_font_metrics_get_underline_thickness(m) / kScale;
                    pango_font_metrics_unref(m);
                    // A font that reports no thickness gets a fifteenth of its point size, at
                    // least 1: 18 pt gives 1.2.
                    if (paint.underlineThickness <= 0)
                        paint.underlineThickness = std::max(1.f, out.font.pointSize / 15);
                }
                line.runs.push_back(std::move(out));
                b.paint.push_back(std::move(paint));
            }
            // Only left-to-right runs record where they stopped; a right-to-left run is always
            // walked from its first glyph.
            if (ltr) resume = {run, i, cursor};
            // Characters of a cluster share its advance evenly.
            std::vector<size_t> starts;
            for (auto& c : clusters) starts.push_back(c.byte);
            // Sorted starts give each cluster's end as the next cluster's start in either
            // direction. The last cluster ends at its item's end, and every end is capped at
            // byteHi.
            std::sort(starts.begin(), starts.end());
            for (auto& c : clusters) {
                auto next = std::upper_bound(starts.begin(), starts.end(), c.byte);
                size_t end = std::min(next == starts.end() ? itemEnd : *next, byteHi);
                int64_t u0 = index.unitAtByte(c.byte), u1 = index.unitAtByte(end);
                int chars = 0;
                // Units inside a surrogate pair are not counted. A cluster of "e" and a combining
                // accent, 12 wide, gives two boxes 6 wide; an emoji pair gives one box of length
                // 2.
                for (int64_t u = u0; u < u1; ++u) chars += index.isInsidePair(u) ? 0 : 1;
                if (chars == 0) continue;
                float w = c.width / chars, x = c.x;
                bool white = text[c.byte] == ' ' || text[c.byte] == '\t';
                // With trimWhite, a cluster starting with a space or tab does not extend inkEnd,
                // so spaces hanging past the edge leave the line's width alone.
                if (!white || !trimWhite) inkEnd = std::max(inkEnd, c.x + c.width);
                for (int64_t u = u0; u < u1; ++u) {
                    if (index.isInsidePair(u)) continue;
                    b.boxes.push_back({u, index.isInsidePair(u + 1) ? 2 : 1, x, w});
                    x += w;
                }
            }
        }
        if (!any) {
            // An empty paragraph is as tall as its font.
            PangoRectangle logical;
            pango_layout_line_get_extents(pl, nullptr, &logical);
            // Pango's logical box starts above the baseline at a negative y: a y of -14 points and
            // a height of 18 give ascent 14 and descent 4.
            asc = -logical.y / kScale, desc = (logical.y + logical.height) / kScale;
            // A line that pango gives no height falls back to the ascender and descender of the
            // font at its start.
            if (logical.height == 0) {
                Font f = str.fontAt(start);
                asc = f.ascender(), desc = -f.descender();
            }
        }
        line.ascent = asc;
        line.descent = desc;
        // Lines broken here are as wide as their last non-space cluster. Lines pango broke take
        // pango's logical width, which includes what pango added, such as an ellipsis or justified
        // spacing.
        if (trimWhite) {
            line.width = inkEnd;
        } else {
            PangoRectangle logical;
            pango_layout_line_get_extents(pl, nullptr, &logical);
            line.width = logical.width / kScale;
        }
        lines.push_back(std::move(b));
    }
};

// One cluster of a paragraph: its bytes [byte, end), its x and advance in the paragraph's pango
// line, and whether it is white space, may start a line, and may start a line between characters.
struct Unit {
    size_t byte, end;
    float x, advance;
    bool white, breakBefore, charBreakBefore;
};

}  // namespace

namespace {

// ---- the three phases of a layout ---------------------------------------------------------------

// Shaping: the whole text in one pango layout, with the fonts of its runs and the boxes of its
// placeholders.
PangoLayout* shapedLayout(detail::TextEngine& engine, const AttributedString& str, const text::Utf16Index& index) {
    const std::string& text = str.string();
    PangoLayout* layout = pango_layout_new(engine.context());
    pango_layout_set_text(layout, text.data(), int(text.size()));
    // The default font covers any text that no font run names; each run then sets its own
    // description.
    pango_layout_set_font_description(layout, engine.description(AttributedString::defaultFont()));
    PangoAttrList* attrs = pango_attr_list_new();
    for (const auto& run : str.fontRuns().runs()) {
        PangoAttribute* a = pango_attr_font_desc_new(engine.description(run.value));
        a->start_index = guint(index.byteAtUnit(run.range.location));
        a->end_index = guint(index.byteAtUnit(run.range.end(), true));
        pango_attr_list_insert(attrs, a);
    }
    for (const auto& run : str.placeholderRuns().runs()) {
        const TextPlaceholder& p = run.value;
        // A placeholder becomes a shape attribute whose logical and ink boxes stand on the
        // baseline: ascent 20, descent 4 and width 30 give {0, -20480, 30720, 24576} in pango
        // units.
        PangoRectangle box{0, int(std::lround(-p.ascent * kScale)), int(std::lround(p.width * kScale)),
                           int(std::lround((p.ascent + p.descent) * kScale))};
        PangoAttribute* a = pango_attr_shape_new(&box, &box);
        a->start_index = guint(index.byteAtUnit(run.range.location));
        a->end_index = guint(index.byteAtUnit(run.range.end(), true));
        pango_attr_list_insert(attrs, a);
    }
    pango_layout_set_attributes(layout, attrs);
    // The layout keeps its own reference to the list, so this one can be dropped; the caller owns
    // the returned layout and must unref it.
    pango_attr_list_unref(attrs);
    return layout;
}

// The layout's lines, a paragraph's break at its end not opening another.
std::vector<PangoLayoutLine*> pangoLines(PangoLayout* layout, const std::string& text) {
    std::vector<PangoLayoutLine*> out;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next)
        out.push_back(static_cast<PangoLayoutLine*>(l->data));
    // A final paragraph break does not open another line.
    if (out.size() > 1 && out.back()->length == 0 && out.back()->start_index == int(text.size())) out.pop_back();
    return out;
}

// Breaking, the common case (left-to-right text wrapped at words or characters, or not at all):
// shaped once, a paragraph a line, and broken here, since pango would shape each line's rest
// again. False, having added nothing, when the text needs pango's own wrapping.
bool breakOwnLines(PangoLayout* layout, LineBuilder& builder, const std::string& text, const ParagraphStyle& first,
                   float width, bool bounded) {
    // The first paragraph's style alone picks the breaking, for the whole text.
    const LineBreakMode mode = first.lineBreakMode;
    bool fast = first.alignment != TextAlignment::Justified &&
                (mode == LineBreakMode::WordWrap || mode == LineBreakMode::CharWrap || mode == LineBreakMode::Clip);
    // The layout has no width yet, so each pango line here is a whole paragraph.
    std::vector<PangoLayoutLine*> paragraphs = pangoLines(layout, text);
    // Any odd bidi level in any paragraph means right-to-left text, and the whole text then goes
    // to pango.
    if (fast)
        for (PangoLayoutLine* pl : paragraphs)
            for (GSList* r = pl->runs; r && fast; r = r->next)
                if (static_cast<PangoGlyphItem*>(r->data)->item->analysis.level % 2) fast = false;
    if (!fast) return false;
    // An unbounded width or Clip gives one line per paragraph, so no break attributes are needed.
    const bool wrap = bounded && mode != LineBreakMode::Clip;
    int attrCount = 0;
    const PangoLogAttr* logAttrs = wrap ? pango_layout_get_log_attrs_readonly(layout, &attrCount) : nullptr;
    // Character (code point) numbers of byte offsets, for the break attributes.
    std::vector<int> charAt(wrap ? text.size() + 1 : 0, 0);
    // Pango's break attributes are per code point, with one more entry than the text has
    // characters: for "aé" the bytes map to 0, 1, 1 and the end to 2.
    if (wrap) {
        int c = 0;
        for (size_t i = 0; i < text.size();) {
            size_t at = i;
            text::nextCodePoint(text, i);
            for (size_t k = at; k < i; ++k) charAt[k] = c;
            ++c;
        }
        charAt[text.size()] = c;
    }
    for (size_t p = 0; p < paragraphs.size(); ++p) {
        PangoLayoutLine* pl = paragraphs[p];
        size_t paraStart = size_t(pl->start_index), paraEnd = size_t(pl->start_index + pl->length);
        // Runs up to the next paragraph's start, so a paragraph's last line owns its break.
        size_t rangeEnd = p + 1 < paragraphs.size() ? size_t(paragraphs[p + 1]->start_index) : text.size();
        if (!wrap) {
            builder.addLine(pl, paraStart, paraEnd, 0, rangeEnd, true);
            builder.lines.back().nextStartsParagraph = true;
            continue;
        }
        // Clusters in logical order with their break opportunities.
        std::vector<Unit> units;
        float cursor = 0;
        for (GSList* r = pl->runs; r; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            PangoGlyphString* gs = run->glyphs;
            size_t itemStart = size_t(run->item->offset);
            for (int i = 0; i < gs->num_glyphs; ++i) {
                size_t byte = itemStart + size_t(gs->log_clusters[i]);
                float adv = gs->glyphs[i].geometry.width / kScale;
                // Glyphs of one cluster merge into one unit, so a cluster is never split across
                // lines.
                if (!units.empty() && units.back().byte == byte) units.back().advance += adv;
                else {
                    int ch = charAt[byte];
                    const PangoLogAttr& la = logAttrs[std::min(ch, attrCount - 1)];
                    // In CharWrap any character boundary may start a line. Otherwise only pango's
                    // line-break opportunities can, and character breaks are kept for words longer
                    // than the line.
                    units.push_back({byte, 0, cursor, adv, bool(la.is_white),
                                     mode == LineBreakMode::CharWrap ? bool(la.is_char_break) : bool(la.is_line_break),
                                     bool(la.is_char_break)});
                }
                cursor += adv;
            }
        }
        // Each unit ends where the next begins, and the last ends at the paragraph's end.
        for (size_t u = 0; u < units.size(); ++u) units[u].end = u + 1 < units.size() ? units[u + 1].byte : paraEnd;
        // A paragraph with no glyphs still gets a line, which addLine sizes from its pango extents
        // or its font.
        if (units.empty()) {
            builder.addLine(pl, paraStart, paraEnd, 0, rangeEnd, true);
            builder.lines.back().nextStartsParagraph = true;
            continue;
        }
        size_t lineStart = 0;
        while (lineStart < units.size()) {
            float used = 0;
            size_t i = lineStart, lastBreak = 0;
            for (; i < units.size(); ++i) {
                // lastBreak is taken before the width test, so the unit that overflows can itself
                // be the break. At width 35 with "ab cd" at 10 each, "c" overflows at 40 after the
                // space, the line breaks before it, and "ab " becomes the line. A 0.001 margin
                // lets text exactly as wide as the line still fit.
                if (i > lineStart && units[i].breakBefore) lastBreak = i;
                // Spaces may hang past the edge; anything else starts the next line.
                if (i > lineStart && !units[i].white && used + units[i].advance > width + 0.001f) break;
                // A line's first unit always counts, however wide, so every line takes at least
                // one unit.
                used += units[i].advance;
            }
            size_t end = i;
            if (i < units.size()) {
                // With no break opportunity past the line's start, end backs off to the last
                // character break, but never below one unit, so each pass moves forward.
                if (lastBreak > lineStart) end = lastBreak;
                else {
                    // A word longer than the line breaks between characters.
                    while (end > lineStart + 1 && !units[end].charBreakBefore) --end;
                }
            }
            size_t lo = units[lineStart].byte, hi = end < units.size() ? units[end].byte : paraEnd;
            // Shifted by its first unit's x. A line that is not its paragraph's last ends its
            // range at the next line's start.
            builder.addLine(pl, lo, hi, units[lineStart].x, end < units.size() ? hi : rangeEnd, true);
            // Set on a paragraph's last line, where stackLines adds paragraph spacing.
            builder.lines.back().nextStartsParagraph = end >= units.size();
            lineStart = end;
        }
    }
    return true;
}

// Breaking by pango: truncation, justification and right-to-left text.
void breakWithPango(PangoLayout* layout, LineBuilder& builder, const std::string& text, const ParagraphStyle& first,
                    float width, float height, int maximumLines) {
    const LineBreakMode mode = first.lineBreakMode;
    const bool bounded = width > 0 && std::isfinite(width);
    const bool boundedHeight = height > 0 && std::isfinite(height);
    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    switch (mode) {
        case LineBreakMode::WordWrap: pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR); break;
        case LineBreakMode::CharWrap: pango_layout_set_wrap(layout, PANGO_WRAP_CHAR); break;
        // Clip sets no width, so pango keeps each paragraph on one line and drawing cuts it at the
        // edge.
        case LineBreakMode::Clip: break;
        case LineBreakMode::TruncateHead: ellipsize = PANGO_ELLIPSIZE_START; break;
        case LineBreakMode::TruncateTail: ellipsize = PANGO_ELLIPSIZE_END; break;
        case LineBreakMode::TruncateMiddle: ellipsize = PANGO_ELLIPSIZE_MIDDLE; break;
    }
    // Wrapping and ellipsizing need a width. Truncation also sets WORD_CHAR wrapping so pango can
    // wrap the lines before the truncated one.
    if (bounded && mode != LineBreakMode::Clip) {
        pango_layout_set_width(layout, int(std::lround(width * kScale)));
        if (ellipsize != PANGO_ELLIPSIZE_NONE) {
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_ellipsize(layout, ellipsize);
            // A positive height keeps the lines that fit. A negative one is pango's count of lines
            // per paragraph, so with no height and no maximumLines each paragraph keeps one
            // ellipsized line.
            if (boundedHeight) pango_layout_set_height(layout, int(std::lround(height * kScale)));
            else pango_layout_set_height(layout, maximumLines > 0 ? -maximumLines : -1);
        }
    }
    pango_layout_set_justify(layout, first.alignment == TextAlignment::Justified);
    // Taken after the width is set, so these are wrapped lines, not paragraphs.
    auto plines = pangoLines(layout, text);
    for (size_t k = 0; k < plines.size(); ++k) {
        PangoLayoutLine* pl = plines[k];
        size_t next = k + 1 < plines.size() ? size_t(plines[k + 1]->start_index) : text.size();
        // trimWhite is off, so these lines take pango's logical width.
        builder.addLine(pl, size_t(pl->start_index), size_t(pl->start_index + pl->length), 0, next, false);
        builder.lines.back().nextStartsParagraph = k + 1 < plines.size() && plines[k + 1]->is_paragraph_start;
    }
}

// Stacking: paragraph spacing, line spacing and line-height limits of each line's own paragraph
// (lines beyond the height or the line limit are left out), then each line placed across by its
// paragraph's alignment.
void stackLines(TextLayout::Impl& impl, LineBuilder& builder, float width, float height, int maximumLines) {
    const AttributedString& str = impl.string;
    const bool bounded = width > 0 && std::isfinite(width);
    const bool boundedHeight = height > 0 && std::isfinite(height);
    float y = 0, widest = 0;
    for (size_t k = 0; k < builder.lines.size(); ++k) {
        // maximumLines counts built lines from the first.
        if (maximumLines > 0 && int(k) >= maximumLines) break;
        auto& b = builder.lines[k];
        TextLine& line = b.line;
        ParagraphStyle ps = str.paragraphStyleAt(line.range.location);
        float h = line.ascent + line.descent;
        // Height limits move only the ascent, so extra room goes above the text: ascent 14,
        // descent 4 and a minimum of 24 give ascent 20.
        if (ps.minimumLineHeight > 0 && h < ps.minimumLineHeight) line.ascent += ps.minimumLineHeight - h;
        if (ps.maximumLineHeight > 0 && h > ps.maximumLineHeight) line.ascent -= h - ps.maximumLineHeight;
        float baseline = y + line.ascent;
        // The first line past the height ends the layout, and later lines are left out even if
        // they would fit; 0.01 absorbs float error.
        if (boundedHeight && baseline + line.descent > height + 0.01f) break;
        line.origin.y = baseline;
        y = baseline + line.descent;
        // Spacing comes from this line's paragraph and is added only when another built line
        // follows.
        if (k + 1 < builder.lines.size()) y += ps.lineSpacing + (b.nextStartsParagraph ? ps.paragraphSpacing : 0);
        widest = std::max(widest, line.width);
        impl.lines.push_back(std::move(line));
        impl.paint.push_back(std::move(b.paint));
        impl.boxes.push_back(std::move(b.boxes));
        impl.contentEnds.push_back(b.contentEnd);
        impl.rtl.push_back(b.rtl);
    }

    // Horizontal placement, by each line's own paragraph alignment.
    float box = bounded ? width : widest;
    for (size_t k = 0; k < impl.lines.size(); ++k) {
        TextLine& line = impl.lines[k];
        TextAlignment a = str.paragraphStyleAt(line.range.location).alignment;
        // Natural alignment follows the line's resolved direction.
        if (a == TextAlignment::Natural) a = impl.rtl[k] ? TextAlignment::Right : TextAlignment::Left;
        float x = a == TextAlignment::Right    ? box - line.width
                  : a == TextAlignment::Center ? (box - line.width) / 2
                                               : 0;
        // A line wider than its box stays at the left. With box 100, a centred line of 60 gets x
        // 20, and one of 120 gets 0.
        line.origin.x = std::max(0.f, x);
    }
    if (!impl.lines.empty()) {
        const TextLine& last = impl.lines.back();
        impl.suggested = {widest, last.bottom()};
        // visible ends where the last kept line ends, so a caller can tell how much of the text
        // was laid out.
        impl.visible = Range(0, last.range.end());
    }
}

}  // namespace

Ref<TextLayout> TextLayout::create(const AttributedString& string, float width, float height, int maximumLines) {
    auto impl = std::make_unique<Impl>();
    impl->string = string;
    impl->width = width;
    const std::string& text = impl->string.string();
    const AttributedString& str = impl->string;
    // Empty text gives a layout with no lines and a zero suggested size.
    if (text.empty()) return make<TextLayout>(std::move(impl));

    // The engine is used only while use lives; the built lines hold cairo font references, not
    // pango objects.
    detail::TextEngine::Use use;
    auto& engine = *use;
    text::Utf16Index index(text);
    const ParagraphStyle first = str.paragraphStyleAt(0);
    PangoLayout* layout = shapedLayout(engine, str, index);
    LineBuilder builder(engine, str, index);
    // breakOwnLines runs first, on the unwrapped layout. When it declines, breakWithPango sets
    // pango's wrapping on the same layout.
    if (!breakOwnLines(layout, builder, text, first, width, width > 0 && std::isfinite(width)))
        breakWithPango(layout, builder, text, first, width, height, maximumLines);
    // Released before stacking, since the builder already holds everything it needs from pango's
    // lines.
    g_object_unref(layout);
    stackLines(*impl, builder, width, height, maximumLines);
    return make<TextLayout>(std::move(impl));
}

std::optional<size_t> TextLayout::lineIndexForIndex(int64_t index) const {
    const auto& lines = impl_->lines;
    if (lines.empty() || index < 0) return std::nullopt;
    for (size_t k = 0; k < lines.size(); ++k)
        if (index < lines[k].range.end()) return k;
    if (index == lines.back().range.end()) return lines.size() - 1;
    return std::nullopt;
}

float TextLayout::offsetForIndex(int64_t index, size_t line) const {
    // An unknown line gives 0.
    if (line >= impl_->lines.size()) return 0;
    const auto& boxes = impl_->boxes[line];
    // Boxes run in visual order. The first box that ends after index gives its leading x, or its
    // trailing x when index falls inside it (the second unit of a pair); past every box the caret
    // stands at the line's end.
    for (const auto& b : boxes)
        if (index < b.index + b.length) return index <= b.index ? b.x : b.x + b.width;
    return impl_->lines[line].width;
}

int64_t TextLayout::indexAtPoint(Point p) const {
    const auto& lines = impl_->lines;
    if (lines.empty()) return 0;
    size_t k = 0;
    while (k + 1 < lines.size() && p.y >= lines[k].bottom() + (lines[k + 1].top() - lines[k].bottom()) / 2) ++k;
    const TextLine& line = lines[k];
    float x = p.x - line.origin.x;
    // A box is chosen while x lies left of its middle, so a box at 10 that is 8 wide takes x up to
    // 14. Past every middle the index is the line's content end, before its break.
    for (const auto& b : impl_->boxes[k])
        if (x < b.x + b.width / 2) return b.index;
    return impl_->contentEnds[k];
}

std::vector<Rect> TextLayout::rectsForRange(Range r) const {
    std::vector<Rect> out;
    for (size_t k = 0; k < impl_->lines.size(); ++k) {
        const TextLine& line = impl_->lines[k];
        Range x = Range::intersection(line.range, r);
        if (x.length <= 0) continue;
        float x0 = offsetForIndex(x.location, k);
        // A range that reaches the line's content end runs to the line's width.
        float x1 = x.end() >= impl_->contentEnds[k] ? line.width : offsetForIndex(x.end(), k);
        // Each rect spans the line's full height from its top, whatever the run's own font.
        out.push_back({line.origin.x + x0, line.top(), x1 - x0, line.ascent + line.descent});
    }
    return out;
}

void TextLayout::draw(GraphicsContext& ctx, Point origin) const { draw(ctx, origin, Rect::null()); }

void TextLayout::draw(GraphicsContext& ctx, Point origin, const Rect& clip) const {
    if (impl_->lines.empty()) return;
    ctx.performDrawing([&](void* v) {
        auto* cr = static_cast<cairo_t*>(v);
        cairo_save(cr);
        // The clip is in the context's coordinates, so it is set before moving to origin.
        if (!clip.isNull()) {
            cairo_rectangle(cr, clip.x(), clip.y(), clip.size.width, clip.size.height);
            cairo_clip(cr);
        }
        cairo_translate(cr, origin.x, origin.y);
        for (size_t k = 0; k < impl_->lines.size(); ++k) {
            const TextLine& line = impl_->lines[k];
            cairo_save(cr);
            cairo_translate(cr, line.origin.x, line.origin.y);
            for (size_t j = 0; j < line.runs.size(); ++j) {
                const GlyphRun& run = line.runs[j];
                const PaintRun& paint = impl_->paint[k][j];
                if (run.placeholder && run.placeholder->image) {
                    const Image& img = *run.placeholder->image;
                    // The surface wraps the image's own bytes in their stored format, without
                    // copying them, and is destroyed once the fill is done.
                    cairo_surface_t* s = cairo_image_surface_create_for_data(
                        const_cast<uint8_t*>(img.premultipliedBytes()), CAIRO_FORMAT_ARGB32, img.pixelWidth(),
                        img.pixelHeight(), img.stride());
                    float h = run.placeholder->ascent + run.placeholder->descent;
                    cairo_save(cr);
                    cairo_translate(cr, run.x, -run.placeholder->ascent);
                    // The image's pixels are stretched to the run's width and to the placeholder's
                    // ascent plus descent, with its top at the ascent above the baseline.
                    cairo_scale(cr, run.width / img.pixelWidth(), h / img.pixelHeight());
                    cairo_set_source_surface(cr, s, 0, 0);
                    // PAD repeats the edge pixels, so filtering at the scaled edges does not fade
                    // into transparency.
                    cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
                    cairo_rectangle(cr, 0, 0, img.pixelWidth(), img.pixelHeight());
                    cairo_fill(cr);
                    cairo_restore(cr);
                    cairo_surface_destroy(s);
                    continue;
                }
                const Color& c = run.color;
                cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.isPattern() ? 1 : c.alpha);
                if (paint.font && !paint.glyphs.empty()) {
                    cairo_set_scaled_font(cr, paint.font);
                    cairo_show_glyphs(cr, paint.glyphs.data(), int(paint.glyphs.size()));
                }
                if (run.underline != UnderlineStyle::None && run.width > 0) {
                    // Thick doubles the thickness. Double adds a second bar one thickness below
                    // the first: with a thickness of 1 and a position of 2, the bars start at 2
                    // and 4.
                    float t = paint.underlineThickness * (run.underline == UnderlineStyle::Thick ? 2 : 1);
                    float top = paint.underlinePosition;
                    cairo_rectangle(cr, run.x, top, run.width, t);
                    if (run.underline == UnderlineStyle::Double) cairo_rectangle(cr, run.x, top + 2 * t, run.width, t);
                    cairo_fill(cr);
                }
            }
            cairo_restore(cr);
        }
        cairo_restore(cr);
    });
}

void TextLayout::prepareMainThreadFonts() { detail::TextEngine::prepareMainEngine(); }

int TextLayout::openSystemFontFiles() { return detail::TextEngine::openSystemFontFiles(); }

Size TextLayout::sizeOfString(const std::string& text, const Font& font, float width, LineBreakMode mode) {
    // Lists measure the same texts again on every reload; a measured size depends only on these
    // inputs, so the recent ones are kept (dropped all at once when the table grows large).
    static std::mutex lock;
    static std::unordered_map<std::string, Size> recent;
    constexpr size_t kMaxRecent = 4096;
    std::string key = font.family;
    // Fields are separated by NUL bytes so that one field's text cannot pass for another's.
    key += '\0';
    key += std::to_string(font.pointSize) + (font.bold ? "b" : "") + (font.italic ? "i" : "") + '\0' +
           std::to_string(width) + '\0' + std::to_string(int(mode)) + '\0' + text;
    {
        std::lock_guard guard(lock);
        if (auto at = recent.find(key); at != recent.end()) return at->second;
    }
    // The lock is not held while laying out, so threads measure in parallel. Two threads that miss
    // on the same key both measure, and emplace keeps the first result.
    ParagraphStyle ps;
    ps.lineBreakMode = mode;
    auto layout = create(AttributedString(text, {.font = font, .paragraphStyle = ps}), width);
    Size s = layout->suggestedSize();
    // Rounded up to whole points: 40.2 by 17.6 gives 41 by 18.
    Size size{std::ceil(s.width), std::ceil(s.height)};
    std::lock_guard guard(lock);
    if (recent.size() >= kMaxRecent) recent.clear();
    recent.emplace(std::move(key), size);
    return size;
}

float TextLayout::singleLineWidth(const std::string& text, const Font& font) {
    ParagraphStyle ps;
    // Clip with an unbounded width keeps each paragraph on one line, so the result is the widest
    // paragraph's width.
    ps.lineBreakMode = LineBreakMode::Clip;
    return create(AttributedString(text, {.font = font, .paragraphStyle = ps}), kUnbounded)->suggestedSize().width;
}

void TextLayout::drawString(GraphicsContext& ctx, const std::string& text, const Font& font, const Color& color,
                            const Rect& rect, LineBreakMode mode, TextAlignment alignment) {
    ParagraphStyle ps;
    ps.lineBreakMode = mode;
    ps.alignment = alignment;
    // Laid out within the rectangle's height as well, so lines below it are left out, and drawn
    // clipped to it.
    auto layout = create(AttributedString(text, {.font = font, .color = color, .paragraphStyle = ps}), rect.size.width,
                         rect.size.height);
    layout->draw(ctx, rect.origin, rect);
}

}  // namespace pf
