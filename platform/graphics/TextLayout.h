// The text engine: an attributed string laid out in a width (and optionally a height), on pango
// with the system font. Measuring and drawing share this one layout, so a measured height is
// exactly the drawn height. Layouts are built on any thread (the main thread shapes with pango state
// of its own, other threads take turns on a few shared ones), give the same result run to run, and
// once built are read-only and safe to share; drawing uses no pango state at all.
//
// The first paragraph's line-break mode and justification hold for the whole layout; alignment,
// spacing and line heights are each paragraph's own.
//
//   auto layout = pf::TextLayout::create(post, 290);
//   float height = layout->suggestedSize().height;
//   layout->draw(ctx, {15, 10});
//   int64_t tapped = layout->indexAtPoint(touch - origin);
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Object.h"
#include "pf/foundation/Range.h"
#include "pf/graphics/AttributedString.h"
#include "pf/graphics/Geometry.h"

namespace pf {

class GraphicsContext;

// A stretch of one line drawn with the same attributes.
struct GlyphRun {
    Range range;  // UTF-16 range of the string
    float x = 0;  // from the line's origin
    float width = 0;
    Font font;
    Color color;
    UnderlineStyle underline = UnderlineStyle::None;
    std::optional<TextPlaceholder> placeholder;
    Dictionary attributes;  // the custom attributes
};

struct TextLine {
    Point origin;  // left end of the baseline, in layout coordinates (y down)
    float ascent = 0;
    float descent = 0;
    float width = 0;  // advance of the whole line
    Range range;      // UTF-16 range, the line's paragraph break included
    std::vector<GlyphRun> runs;

    float top() const { return origin.y - ascent; }
    float bottom() const { return origin.y + descent; }
};

class TextLayout : public Object {
public:
    static constexpr float kUnbounded = std::numeric_limits<float>::infinity();

    // Lines broken to fit the width (unbounded: only at paragraph breaks). With a height, lines
    // that do not fit are left out (or, for a truncating line-break mode, the last one that fits
    // ends in "…"); maximumLines > 0 keeps at most that many lines.
    static Ref<TextLayout> create(const AttributedString& string, float width, float height = kUnbounded,
                                  int maximumLines = 0);
    static Ref<TextLayout> create(const AttributedString& string, Size size, int maximumLines = 0) {
        return create(string, size.width, size.height, maximumLines);
    }

    const AttributedString& string() const;
    float width() const;  // the width the layout was made for
    // Widest line and the height from the first line's top to the last line's bottom.
    Size suggestedSize() const;
    const std::vector<TextLine>& lines() const;
    // The characters the lines show (less than the string when lines were left out).
    Range visibleRange() const;

    // The string index nearest to a point in layout coordinates (a caret position).
    int64_t indexAtPoint(Point p) const;
    // The line holding a string index; the last line for the end of the string.
    std::optional<size_t> lineIndexForIndex(int64_t index) const;
    // Caret x of a string index, from the line's origin.
    float offsetForIndex(int64_t index, size_t line) const;
    // The line-high rectangles covering a range, one for each line it touches (for highlighting
    // a tapped link), in layout coordinates.
    std::vector<Rect> rectsForRange(Range r) const;

    // Draws with the layout's top left at the point, optionally clipped to a rectangle.
    void draw(GraphicsContext& ctx, Point origin) const;
    void draw(GraphicsContext& ctx, Point origin, const Rect& clip) const;

    // Plain text: the size for a width (rounded up to whole points, as the phone's string
    // measuring was), and the width of one line.
    static Size sizeOfString(const std::string& text, const Font& font, float width = kUnbounded,
                             LineBreakMode mode = LineBreakMode::WordWrap);
    static float singleLineWidth(const std::string& text, const Font& font);
    // Sets up the main thread's text engine and the system font on the calling thread, as the
    // program starts, so that the main thread's first text does not wait for the font files.
    // Call it from a worker; the main thread waits for it if it needs text meanwhile.
    static void prepareMainThreadFonts();
    // Opens the system font's files beside prepareMainThreadFonts, on another worker: it needs
    // them after its fontconfig setup, and finds them open. The number of faces opened (2 with
    // the system font installed).
    static int openSystemFontFiles();
    static void drawString(GraphicsContext& ctx, const std::string& text, const Font& font, const Color& color,
                           const Rect& rect, LineBreakMode mode = LineBreakMode::WordWrap,
                           TextAlignment alignment = TextAlignment::Natural);

    struct Impl;
    explicit TextLayout(std::unique_ptr<Impl> impl);
    ~TextLayout() override;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
