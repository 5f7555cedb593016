#include "graphics/TextLayout.h"

#include <algorithm>
#include <cmath>

#include <cairo.h>

#include "graphics/GraphicsContext.h"
#include "graphics/Image.h"
#include "graphics/detail/TextEngine.h"
#include "graphics/detail/Utf16Index.h"

namespace pf {

namespace {

constexpr float kScale = PANGO_SCALE;

// What drawing a run needs, kept apart from pango so a layout draws on any thread.
struct PaintRun {
    cairo_scaled_font_t* font = nullptr;   // referenced
    std::vector<cairo_glyph_t> glyphs;     // positions from the line origin
    float underlinePosition = 0;           // below the baseline
    float underlineThickness = 0;
};

// One character's slot in a line, in visual order, for caret positions and hit testing.
struct CharBox {
    int64_t index;
    int64_t length;
    float x;
    float width;
};

bool isDrawnGlyph(PangoGlyph g) { return g != PANGO_GLYPH_EMPTY && !(g & PANGO_GLYPH_UNKNOWN_FLAG); }

}  // namespace

struct TextLayout::Impl {
    AttributedString string;
    float width = kUnbounded;
    Size suggested;
    Range visible;
    std::vector<TextLine> lines;
    std::vector<std::vector<PaintRun>> paint;
    std::vector<std::vector<CharBox>> boxes;
    std::vector<int64_t> contentEnds;   // end of each line's characters, paragraph break excluded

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

Ref<TextLayout> TextLayout::create(const AttributedString& string, float width, float height, int maximumLines) {
    auto impl = std::make_unique<Impl>();
    impl->string = string;
    impl->width = width;
    const std::string& text = impl->string.string();
    const AttributedString& str = impl->string;
    if (text.empty()) return make<TextLayout>(std::move(impl));

    auto& engine = detail::TextEngine::current();
    detail::Utf16Index index(text);
    const bool bounded = width > 0 && std::isfinite(width);
    const bool boundedHeight = height > 0 && std::isfinite(height);
    const ParagraphStyle first = str.paragraphStyleAt(0);

    PangoLayout* layout = pango_layout_new(engine.context());
    pango_layout_set_text(layout, text.data(), int(text.size()));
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
        PangoRectangle box{0, int(std::lround(-p.ascent * kScale)), int(std::lround(p.width * kScale)),
                           int(std::lround((p.ascent + p.descent) * kScale))};
        PangoAttribute* a = pango_attr_shape_new(&box, &box);
        a->start_index = guint(index.byteAtUnit(run.range.location));
        a->end_index = guint(index.byteAtUnit(run.range.end(), true));
        pango_attr_list_insert(attrs, a);
    }
    pango_layout_set_attributes(layout, attrs);
    pango_attr_list_unref(attrs);

    PangoEllipsizeMode ellipsize = PANGO_ELLIPSIZE_NONE;
    switch (first.lineBreakMode) {
        case LineBreakMode::WordWrap: pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR); break;
        case LineBreakMode::CharWrap: pango_layout_set_wrap(layout, PANGO_WRAP_CHAR); break;
        case LineBreakMode::Clip: break;
        case LineBreakMode::TruncateHead: ellipsize = PANGO_ELLIPSIZE_START; break;
        case LineBreakMode::TruncateTail: ellipsize = PANGO_ELLIPSIZE_END; break;
        case LineBreakMode::TruncateMiddle: ellipsize = PANGO_ELLIPSIZE_MIDDLE; break;
    }
    if (bounded && first.lineBreakMode != LineBreakMode::Clip) {
        pango_layout_set_width(layout, int(std::lround(width * kScale)));
        if (ellipsize != PANGO_ELLIPSIZE_NONE) {
            pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
            pango_layout_set_ellipsize(layout, ellipsize);
            if (boundedHeight) pango_layout_set_height(layout, int(std::lround(height * kScale)));
            else pango_layout_set_height(layout, maximumLines > 0 ? -maximumLines : -1);
        }
    }
    pango_layout_set_justify(layout, first.alignment == TextAlignment::Justified);

    // Where colour, underline, placeholder or custom attributes change, a run is split.
    std::vector<size_t> cuts;
    for (int64_t b : str.attributeBoundaries()) cuts.push_back(index.byteAtUnit(b));
    auto segmentOf = [&cuts](size_t byte) { return size_t(std::upper_bound(cuts.begin(), cuts.end(), byte) - cuts.begin()); };

    std::vector<PangoLayoutLine*> plines;
    for (GSList* l = pango_layout_get_lines_readonly(layout); l; l = l->next)
        plines.push_back(static_cast<PangoLayoutLine*>(l->data));
    // A final paragraph break does not open another line.
    if (plines.size() > 1 && plines.back()->length == 0 && plines.back()->start_index == int(text.size()))
        plines.pop_back();

    float y = 0;
    float widest = 0;
    std::vector<bool> rtl;
    for (size_t k = 0; k < plines.size(); ++k) {
        PangoLayoutLine* pl = plines[k];
        if (maximumLines > 0 && int(k) >= maximumLines) break;
        PangoRectangle logical;
        pango_layout_line_get_extents(pl, nullptr, &logical);
        // Placeholders stand on the baseline with exactly their own ascent and descent; text
        // runs bring their font's.
        float asc = 0, desc = 0;
        if (!pl->runs) {
            asc = -logical.y / kScale, desc = (logical.y + logical.height) / kScale;
        }
        for (GSList* r = pl->runs; r; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            int64_t at = index.unitAtByte(size_t(run->item->offset));
            if (auto p = str.placeholderAt(at)) {
                asc = std::max(asc, p->ascent), desc = std::max(desc, p->descent);
            } else if (run->item->analysis.font) {
                auto m = engine.metrics(run->item->analysis.font);
                asc = std::max(asc, m.ascent), desc = std::max(desc, m.descent);
            }
        }
        int64_t start = index.unitAtByte(size_t(pl->start_index));
        ParagraphStyle ps = str.paragraphStyleAt(start);
        float h = asc + desc;
        if (ps.minimumLineHeight > 0 && h < ps.minimumLineHeight) asc += ps.minimumLineHeight - h;
        if (ps.maximumLineHeight > 0 && h > ps.maximumLineHeight) asc -= h - ps.maximumLineHeight;
        float baseline = y + asc;
        if (boundedHeight && baseline + desc > height + 0.01f) break;

        TextLine line;
        line.origin = {0, baseline};
        line.ascent = asc;
        line.descent = desc;
        line.width = logical.width / kScale;
        size_t nextStart = k + 1 < plines.size() ? size_t(plines[k + 1]->start_index) : text.size();
        line.range = Range(start, index.unitAtByte(nextStart) - start);
        int64_t contentEnd = index.unitAtByte(size_t(pl->start_index + pl->length));

        std::vector<PaintRun> paints;
        std::vector<CharBox> boxes;
        float cursor = 0;
        for (GSList* r = pl->runs; r; r = r->next) {
            auto* run = static_cast<PangoGlyphItem*>(r->data);
            PangoItem* item = run->item;
            PangoGlyphString* gs = run->glyphs;
            size_t itemStart = size_t(item->offset), itemEnd = size_t(item->offset + item->length);
            cairo_scaled_font_t* sf =
                item->analysis.font ? pango_cairo_font_get_scaled_font(PANGO_CAIRO_FONT(item->analysis.font)) : nullptr;

            // Clusters of this run: start byte, x and advance.
            struct Cluster {
                size_t byte;
                float x, width;
            };
            std::vector<Cluster> clusters;
            int i = 0;
            while (i < gs->num_glyphs) {
                size_t seg = segmentOf(itemStart + size_t(gs->log_clusters[i]));
                GlyphRun out;
                PaintRun paint;
                paint.font = sf ? cairo_scaled_font_reference(sf) : nullptr;
                out.x = cursor;
                size_t lo = itemEnd, hi = itemStart;
                for (; i < gs->num_glyphs; ++i) {
                    size_t byte = itemStart + size_t(gs->log_clusters[i]);
                    if (segmentOf(byte) != seg) break;
                    const PangoGlyphInfo& g = gs->glyphs[i];
                    float adv = g.geometry.width / kScale;
                    if (isDrawnGlyph(g.glyph))
                        paint.glyphs.push_back({g.glyph, cursor + g.geometry.x_offset / kScale,
                                                baseline + g.geometry.y_offset / kScale});
                    if (!clusters.empty() && clusters.back().byte == byte) clusters.back().width += adv;
                    else clusters.push_back({byte, cursor, adv});
                    lo = std::min(lo, byte), hi = std::max(hi, byte);
                    cursor += adv;
                }
                out.width = cursor - out.x;
                // The run covers its segment's part of the item.
                size_t segLo = seg == 0 ? 0 : cuts[seg - 1], segHi = seg < cuts.size() ? cuts[seg] : text.size();
                size_t b0 = std::max(itemStart, segLo), b1 = std::min(itemEnd, segHi);
                if (b1 < b0) b0 = lo, b1 = hi;
                out.range = Range(index.unitAtByte(b0), index.unitAtByte(b1) - index.unitAtByte(b0));
                int64_t at = out.range.location;
                out.font = str.fontAt(at);
                out.color = str.colorAt(at);
                out.underline = str.underlineAt(at);
                out.placeholder = str.placeholderAt(at);
                out.attributes = str.customAttributesAt(at);
                if (out.underline != UnderlineStyle::None && item->analysis.font) {
                    PangoFontMetrics* m = pango_font_get_metrics(item->analysis.font, engine.language());
                    paint.underlinePosition = -pango_font_metrics_get_underline_position(m) / kScale;
                    paint.underlineThickness = pango_font_metrics_get_underline_thickness(m) / kScale;
                    pango_font_metrics_unref(m);
                    if (paint.underlineThickness <= 0) paint.underlineThickness = std::max(1.f, out.font.pointSize / 15);
                }
                line.runs.push_back(std::move(out));
                paints.push_back(std::move(paint));
            }
            // Characters of each cluster share its advance evenly.
            std::vector<size_t> starts;
            for (auto& c : clusters) starts.push_back(c.byte);
            std::sort(starts.begin(), starts.end());
            for (auto& c : clusters) {
                auto next = std::upper_bound(starts.begin(), starts.end(), c.byte);
                size_t end = next == starts.end() ? itemEnd : *next;
                int64_t u0 = index.unitAtByte(c.byte), u1 = index.unitAtByte(end);
                int chars = 0;
                for (int64_t u = u0; u < u1; ++u) chars += index.isInsidePair(u) ? 0 : 1;
                if (chars == 0) continue;
                float w = c.width / chars, x = c.x;
                for (int64_t u = u0; u < u1; ++u) {
                    if (index.isInsidePair(u)) continue;
                    int64_t len = index.isInsidePair(u + 1) ? 2 : 1;
                    boxes.push_back({u, len, x, w});
                    x += w;
                }
            }
        }
        widest = std::max(widest, line.width);
        rtl.push_back(pango_layout_line_get_resolved_direction(pl) == PANGO_DIRECTION_RTL);
        impl->lines.push_back(std::move(line));
        impl->paint.push_back(std::move(paints));
        impl->boxes.push_back(std::move(boxes));
        impl->contentEnds.push_back(contentEnd);

        y = baseline + desc;
        if (k + 1 < plines.size()) y += ps.lineSpacing + (plines[k + 1]->is_paragraph_start ? ps.paragraphSpacing : 0);
    }
    g_object_unref(layout);

    // Horizontal placement, by each line's own paragraph alignment.
    float box = bounded ? width : widest;
    for (size_t k = 0; k < impl->lines.size(); ++k) {
        TextLine& line = impl->lines[k];
        TextAlignment a = str.paragraphStyleAt(line.range.location).alignment;
        if (a == TextAlignment::Natural) a = rtl[k] ? TextAlignment::Right : TextAlignment::Left;
        float x = a == TextAlignment::Right ? box - line.width : a == TextAlignment::Center ? (box - line.width) / 2 : 0;
        line.origin.x = std::max(0.f, x);
    }
    if (!impl->lines.empty()) {
        const TextLine& last = impl->lines.back();
        impl->suggested = {widest, last.bottom()};
        impl->visible = Range(0, last.range.end());
    }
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
    if (line >= impl_->lines.size()) return 0;
    const auto& boxes = impl_->boxes[line];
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
        float x1 = x.end() >= impl_->contentEnds[k] ? line.width : offsetForIndex(x.end(), k);
        out.push_back({line.origin.x + x0, line.top(), x1 - x0, line.ascent + line.descent});
    }
    return out;
}

void TextLayout::draw(GraphicsContext& ctx, Point origin) const {
    draw(ctx, origin, Rect::null());
}

void TextLayout::draw(GraphicsContext& ctx, Point origin, const Rect& clip) const {
    if (impl_->lines.empty()) return;
    ctx.performDrawing([&](void* v) {
        auto* cr = static_cast<cairo_t*>(v);
        cairo_save(cr);
        if (!clip.isNull()) {
            cairo_rectangle(cr, clip.x(), clip.y(), clip.size.width, clip.size.height);
            cairo_clip(cr);
        }
        cairo_translate(cr, origin.x, origin.y);
        for (size_t k = 0; k < impl_->lines.size(); ++k) {
            const TextLine& line = impl_->lines[k];
            cairo_save(cr);
            cairo_translate(cr, line.origin.x, 0);
            for (size_t j = 0; j < line.runs.size(); ++j) {
                const GlyphRun& run = line.runs[j];
                const PaintRun& paint = impl_->paint[k][j];
                if (run.placeholder && run.placeholder->image) {
                    const Image& img = *run.placeholder->image;
                    cairo_surface_t* s = cairo_image_surface_create_for_data(
                        const_cast<uint8_t*>(img.premultipliedBytes()), CAIRO_FORMAT_ARGB32, img.pixelWidth(),
                        img.pixelHeight(), img.stride());
                    float h = run.placeholder->ascent + run.placeholder->descent;
                    cairo_save(cr);
                    cairo_translate(cr, run.x, line.origin.y - run.placeholder->ascent);
                    cairo_scale(cr, run.width / img.pixelWidth(), h / img.pixelHeight());
                    cairo_set_source_surface(cr, s, 0, 0);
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
                    float t = paint.underlineThickness * (run.underline == UnderlineStyle::Thick ? 2 : 1);
                    float top = line.origin.y + paint.underlinePosition;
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

Size TextLayout::sizeOfString(const std::string& text, const Font& font, float width, LineBreakMode mode) {
    ParagraphStyle ps;
    ps.lineBreakMode = mode;
    auto layout = create(AttributedString(text, {.font = font, .paragraphStyle = ps}), width);
    Size s = layout->suggestedSize();
    return {std::ceil(s.width), std::ceil(s.height)};
}

float TextLayout::singleLineWidth(const std::string& text, const Font& font) {
    ParagraphStyle ps;
    ps.lineBreakMode = LineBreakMode::Clip;
    return create(AttributedString(text, {.font = font, .paragraphStyle = ps}), kUnbounded)->suggestedSize().width;
}

void TextLayout::drawString(GraphicsContext& ctx, const std::string& text, const Font& font, const Color& color,
                            const Rect& rect, LineBreakMode mode, TextAlignment alignment) {
    ParagraphStyle ps;
    ps.lineBreakMode = mode;
    ps.alignment = alignment;
    auto layout = create(AttributedString(text, {.font = font, .color = color, .paragraphStyle = ps}),
                         rect.size.width, rect.size.height);
    layout->draw(ctx, rect.origin, rect);
}

}  // namespace pf
