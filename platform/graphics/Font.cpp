/*
 * Builds fonts from phone-style names and reads vertical metrics from the shared text engine,
 * asking it afresh on each call.
 */
#include "pf/graphics/Font.h"

#include "pf/graphics/detail/TextEngine.h"

namespace pf {

namespace {
detail::TextEngine::VerticalMetrics metricsOf(const Font& font) {
    detail::TextEngine::Use engine;
    return engine->metrics(font);
}
}  // namespace

// The split is at the last dash. "Helvetica-BoldOblique" gives family Helvetica, bold and italic.
// A name without a dash is the family as a whole, and an empty family becomes the system one.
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
    auto m = metricsOf(*this);
    return m.ascent + m.descent;
}

}  // namespace pf
