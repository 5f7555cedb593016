// Internal to pf_graphics: each thread's pango state. Pango's font maps are not safe to share
// between threads, so every thread that lays out text gets its own font map and context, set up
// the same way: no hinting and unrounded glyph positions (layout independent of the screen's
// scale), 72 dots an inch (a point is a unit), Simplified Chinese as the language.
#pragma once

#include <pango/pangocairo.h>

#include "pf/graphics/Font.h"

namespace pf::detail {

class TextEngine {
public:
    static TextEngine& current();   // this thread's

    PangoContext* context() const { return context_; }
    PangoLanguage* language() const { return language_; }
    // A cached description of the font; owned by the engine.
    const PangoFontDescription* description(const Font& font);
    // Ascent and descent of a loaded font in points, cached (the cache keeps the font alive).
    struct VerticalMetrics {
        float ascent, descent;
    };
    VerticalMetrics metrics(PangoFont* font);
    // The same for a font as a whole (its fallbacks included), cached.
    VerticalMetrics metrics(const Font& font);

    ~TextEngine();

private:
    TextEngine();
    struct Cache;
    PangoFontMap* fontMap_ = nullptr;
    PangoContext* context_ = nullptr;
    PangoLanguage* language_ = nullptr;
    Cache* cache_ = nullptr;
};

}  // namespace pf::detail
