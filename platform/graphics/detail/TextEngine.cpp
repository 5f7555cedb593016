#include "pf/graphics/detail/TextEngine.h"

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <array>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace pf::detail {

struct TextEngine::Cache {
    std::unordered_map<std::string, PangoFontDescription*> descriptions;
    std::unordered_map<PangoFont*, VerticalMetrics> metrics;
    std::unordered_map<const PangoFontDescription*, VerticalMetrics> fontMetrics;
};

namespace {

// Two are enough for the lists parsed in the background at once; a third worker waits its turn.
constexpr size_t kSharedEngines = 2;

struct SharedEngines {
    std::mutex lock;
    std::condition_variable freed;
    std::array<TextEngine*, kSharedEngines> engines{};  // made on first use, never destroyed
    std::array<bool, kSharedEngines> held{};
};

SharedEngines& sharedEngines() {
    static auto* shared = new SharedEngines;  // workers may outlive static destruction
    return *shared;
}

thread_local TextEngine* tlsHeld = nullptr;  // the engine this thread is using, for nested uses

bool onMainThread() { return ::syscall(SYS_gettid) == ::getpid(); }

// The main thread's engine, made by the main thread itself or by a worker beforehand. An engine
// is used by one thread at a time: the worker hands it over once it is done with it.
struct MainEngineHandover {
    std::mutex lock;
    std::condition_variable done;
    bool preparing = false;
    bool taken = false;  // the main thread has its engine: nothing more to prepare
    TextEngine* prepared = nullptr;
};

MainEngineHandover& mainEngineHandover() {
    static auto* handover = new MainEngineHandover;  // a worker may outlive static destruction
    return *handover;
}

TextEngine* takeMainEngine(TextEngine* (*make)()) {
    MainEngineHandover& h = mainEngineHandover();
    std::unique_lock guard(h.lock);
    h.done.wait(guard, [&] { return !h.preparing; });
    h.taken = true;
    return h.prepared ? h.prepared : make();
}

}  // namespace

TextEngine::Use::Use() {
    if (tlsHeld) {
        engine_ = tlsHeld;
        return;
    }
    outermost_ = true;
    if (onMainThread()) {
        static const std::unique_ptr<TextEngine> mainEngine(takeMainEngine([] { return new TextEngine; }));
        engine_ = tlsHeld = mainEngine.get();
        return;
    }
    SharedEngines& shared = sharedEngines();
    size_t slot = 0;
    {
        std::unique_lock guard(shared.lock);
        shared.freed.wait(guard, [&] {
            for (slot = 0; slot < kSharedEngines; ++slot)
                if (!shared.held[slot]) return true;
            return false;
        });
        shared.held[slot] = true;
    }
    // The slot is this thread's now, so the engine is made outside the lock.
    if (!shared.engines[slot]) shared.engines[slot] = new TextEngine;
    engine_ = tlsHeld = shared.engines[slot];
    shared_ = int(slot);
}

TextEngine::Use::~Use() {
    if (!outermost_) return;
    tlsHeld = nullptr;
    if (shared_ < 0) return;
    SharedEngines& shared = sharedEngines();
    {
        std::lock_guard guard(shared.lock);
        shared.held[size_t(shared_)] = false;
    }
    shared.freed.notify_one();
}

void TextEngine::prepareMainEngine() {
    MainEngineHandover& h = mainEngineHandover();
    {
        std::lock_guard guard(h.lock);
        if (h.taken || h.preparing || h.prepared) return;
        h.preparing = true;
    }
    // The regular font at the size of a button's title, which the main thread's first text most
    // often uses: its metrics, and a line laid out in it (its fallbacks sorted by fontconfig, its
    // tables read by HarfBuzz). The faces, regular and bold, are opened beside this
    // (openSystemFontFiles).
    auto* engine = new TextEngine;
    const Font regular = Font::systemFont(15);
    engine->metrics(regular);
    PangoLayout* layout = pango_layout_new(engine->context());
    pango_layout_set_font_description(layout, engine->description(regular));
    pango_layout_set_text(layout, "中文 Aa 1", -1);
    int width = 0, height = 0;
    pango_layout_get_size(layout, &width, &height);
    g_object_unref(layout);
    {
        std::lock_guard guard(h.lock);
        h.prepared = engine;
        h.preparing = false;
    }
    h.done.notify_all();
}

namespace {

// The system font's face of this weight in `config` (its file and its index there); null when the
// match is another family. The caller destroys the pattern.
FcPattern* systemFaceOfWeight(FcConfig* config, int weight) {
    FcPattern* wanted = FcPatternCreate();
    FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(Font::kSystemFamily));
    FcPatternAddInteger(wanted, FC_WEIGHT, weight);
    FcDefaultSubstitute(wanted);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, wanted, &result);
    FcPatternDestroy(wanted);
    FcChar8* family = nullptr;
    FcChar8* file = nullptr;
    int index = 0;
    FcPattern* face = nullptr;
    if (match && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch &&
        std::strcmp(reinterpret_cast<const char*>(family), Font::kSystemFamily) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
        FcPatternGetInteger(match, FC_INDEX, 0, &index) == FcResultMatch) {
        face = FcPatternCreate();
        FcPatternAddString(face, FC_FILE, file);
        FcPatternAddInteger(face, FC_INDEX, index);
    }
    if (match) FcPatternDestroy(match);
    return face;
}

// Has cairo open the face's file (FreeType reads its tables) and keep it for the process's life.
bool openFaceForGood(FcPattern* face) {
    static auto* kept = new std::vector<cairo_font_face_t*>;  // so that cairo keeps the faces
    cairo_font_face_t* fontFace = cairo_ft_font_face_create_for_pattern(face);
    kept->push_back(fontFace);
    cairo_matrix_t size, identity;
    cairo_matrix_init_scale(&size, 14, 14);
    cairo_matrix_init_identity(&identity);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_scaled_font_t* scaled = cairo_scaled_font_create(fontFace, &size, &identity, options);
    const bool opened = cairo_ft_scaled_font_lock_face(scaled) != nullptr;
    if (opened) cairo_ft_scaled_font_unlock_face(scaled);
    cairo_scaled_font_destroy(scaled);
    cairo_font_options_destroy(options);
    return opened;
}

}  // namespace

int TextEngine::openSystemFontFiles() {
    // Opening the system font's face (a collection of Chinese faces; FreeType reads its tables)
    // is the largest single part of loading it, and it waits behind fontconfig's setup, which
    // reads the whole system configuration. A configuration of only the system's font folders
    // and their caches finds the same files by family name in a fraction of that time, and
    // cairo keeps one face a file for the whole process: each engine's first line in the font
    // then finds the face open. Should a rule of the system's configuration pick other files,
    // the faces opened here are simply not used.
    static std::once_flag once;
    static int opened = 0;
    std::call_once(once, [] {
        static constexpr char kFolders[] =
            "<fontconfig><dir>/usr/share/fonts</dir><dir>/usr/local/share/fonts</dir>"
            "<dir prefix=\"xdg\">fonts</dir><dir>~/.fonts</dir><cachedir>/var/cache/fontconfig</cachedir>"
            "<cachedir prefix=\"xdg\">fontconfig</cachedir><cachedir>~/.fontconfig</cachedir></fontconfig>";
        FcConfig* config = FcConfigCreate();
        if (!config) return;
        if (FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(kFolders), FcFalse) &&
            FcConfigBuildFonts(config)) {
            for (const int weight : {FC_WEIGHT_REGULAR, FC_WEIGHT_BOLD}) {
                FcPattern* face = systemFaceOfWeight(config, weight);
                if (!face) continue;
                if (openFaceForGood(face)) ++opened;
                FcPatternDestroy(face);
            }
        }
        FcConfigDestroy(config);
    });
    return opened;
}

TextEngine::TextEngine() : cache_(new Cache) {
    fontMap_ = pango_cairo_font_map_new();
    pango_cairo_font_map_set_resolution(PANGO_CAIRO_FONT_MAP(fontMap_), 72);
    context_ = pango_font_map_create_context(fontMap_);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(context_, options);
    cairo_font_options_destroy(options);
    pango_cairo_context_set_resolution(context_, 72);
    pango_context_set_round_glyph_positions(context_, FALSE);
    language_ = pango_language_from_string(Font::kLanguage);
    pango_context_set_language(context_, language_);
    pango_context_set_base_dir(context_, PANGO_DIRECTION_LTR);
}

TextEngine::~TextEngine() {
    for (auto& [key, d] : cache_->descriptions) pango_font_description_free(d);
    for (auto& [font, m] : cache_->metrics) g_object_unref(font);
    delete cache_;
    g_object_unref(context_);
    g_object_unref(fontMap_);
}

const PangoFontDescription* TextEngine::description(const Font& font) {
    std::string key = font.family;
    char tail[sizeof(float) + 1];
    std::memcpy(tail, &font.pointSize, sizeof(float));
    tail[sizeof(float)] = char((font.bold ? 1 : 0) | (font.italic ? 2 : 0));
    key.append(tail, sizeof tail);
    auto it = cache_->descriptions.find(key);
    if (it != cache_->descriptions.end()) return it->second;
    PangoFontDescription* d = pango_font_description_new();
    pango_font_description_set_family(d, font.family.c_str());
    pango_font_description_set_absolute_size(d, double(font.pointSize) * PANGO_SCALE);
    pango_font_description_set_weight(d, font.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL);
    pango_font_description_set_style(d, font.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
    cache_->descriptions.emplace(std::move(key), d);
    return d;
}

namespace {

// A font's ascent and descent are its HarfBuzz extents, which is where Pango takes them from.
// pango_font_get_metrics gives the same, after laying out the language's sample text to measure
// character widths, which cost milliseconds per font and are not used here.
TextEngine::VerticalMetrics extentsOf(PangoFont* font) {
    hb_font_extents_t extents{};
    hb_font_get_h_extents(pango_font_get_hb_font(font), &extents);
    return {float(extents.ascender) / PANGO_SCALE, float(-extents.descender) / PANGO_SCALE};
}

bool coversAll(PangoFont* font, const char* text) {
    for (const char* c = text; c && *c; c = g_utf8_next_char(c))
        if (!pango_font_has_char(font, g_utf8_get_char(c))) return false;
    return true;
}

}  // namespace

TextEngine::VerticalMetrics TextEngine::metrics(PangoFont* font) {
    auto it = cache_->metrics.find(font);
    if (it != cache_->metrics.end()) return it->second;
    VerticalMetrics v = extentsOf(font);
    cache_->metrics.emplace(static_cast<PangoFont*>(g_object_ref(font)), v);
    return v;
}

TextEngine::VerticalMetrics TextEngine::metrics(const Font& font) {
    const PangoFontDescription* d = description(font);
    auto it = cache_->fontMetrics.find(d);
    if (it != cache_->fontMetrics.end()) return it->second;
    // A font's metrics are those of its first face, raised by any fallback face the language's
    // sample text needs. When the first face covers the sample, that is its own extents.
    std::optional<VerticalMetrics> v;
    if (PangoFont* first = pango_font_map_load_font(fontMap_, context_, d)) {
        if (coversAll(first, pango_language_get_sample_string(language_))) v = extentsOf(first);
        g_object_unref(first);
    }
    if (!v) {
        PangoFontMetrics* m = pango_context_get_metrics(context_, d, language_);
        v = VerticalMetrics{float(pango_font_metrics_get_ascent(m)) / PANGO_SCALE,
                            float(pango_font_metrics_get_descent(m)) / PANGO_SCALE};
        pango_font_metrics_unref(m);
    }
    cache_->fontMetrics.emplace(d, *v);
    return *v;
}

}  // namespace pf::detail
