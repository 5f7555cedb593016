// Internal to pf_graphics: pango state for laying out text. Pango's font maps are not safe to share
// between threads, and each one opens and parses its own copy of the system fonts' tables (megabytes
// for the Chinese font), so the main thread keeps one engine of its own and every other thread
// borrows one of a few shared engines for as long as it lays out. Each is set up the same way: no
// hinting and unrounded glyph positions (layout independent of the screen's scale), 72 dots an
// inch (a point is a unit), Simplified Chinese as the language.
//
//   detail::TextEngine::Use engine;    // held until the end of the scope; nested uses share it
//   pango_layout_new(engine->context());
#pragma once

#include <pango/pangocairo.h>

#include "pf/graphics/Font.h"

namespace pf::detail {

class TextEngine {
public:
    class [[nodiscard]] Use {
    public:
        [[nodiscard]] Use();
        ~Use();
        Use(const Use&) = delete;
        Use& operator=(const Use&) = delete;
        TextEngine& operator*() const { return *engine_; }
        TextEngine* operator->() const { return engine_; }

    private:
        TextEngine* engine_ = nullptr;
        bool outermost_ = false;
        int shared_ = -1;  // the shared engine's slot this use took, if any
    };

    // Makes the main thread's engine on the calling thread (a worker, as the program starts) and
    // loads the regular system font into it: the first text the main thread lays out then finds
    // the font set up. The main thread waits for it if it comes first while this runs; once the
    // main thread has its engine, this does nothing.
    static void prepareMainEngine();
    // Opens the system font's faces, regular and bold, while fontconfig sets itself up for the
    // engines (see the definition). Call it from a worker as the program starts. The number of
    // faces opened, the same on every call.
    static int openSystemFontFiles();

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
