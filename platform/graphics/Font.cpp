#include "graphics/Font.h"

#include "graphics/detail/TextEngine.h"

namespace pf {

namespace {
struct Metrics {
    float ascent, descent;
};
Metrics metricsOf(const Font& font) {
    auto& engine = detail::TextEngine::current();
    PangoFontMetrics* m = pango_context_get_metrics(engine.context(), engine.description(font), engine.language());
    Metrics out{float(pango_font_metrics_get_ascent(m)) / PANGO_SCALE,
                float(pango_font_metrics_get_descent(m)) / PANGO_SCALE};
    pango_font_metrics_unref(m);
    return out;
}
}  // namespace

Font Font::named(const std::string& name, float size) {
    Font f;
    f.pointSize = size;
    std::string family = name;
    auto dash = name.rfind('-');
    if (dash != std::string::npos) {
        std::string style = name.substr(dash + 1);
        family = name.substr(0, dash);
        f.bold = style.find("Bold") != std::string::npos || style.find("Medium") != std::string::npos;
        f.italic = style.find("Italic") != std::string::npos || style.find("Oblique") != std::string::npos;
    }
    f.family = family.empty() ? kSystemFamily : family;
    return f;
}

float Font::ascender() const { return metricsOf(*this).ascent; }
float Font::descender() const { return -metricsOf(*this).descent; }
float Font::lineHeight() const {
    Metrics m = metricsOf(*this);
    return m.ascent + m.descent;
}

}  // namespace pf
