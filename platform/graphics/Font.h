// A font: family, size in points, bold, italic. The system font, regular and bold, is
// "Noto Sans CJK SC", and text is shaped for Simplified Chinese ("zh-cn"), so fallback and
// measuring are the same on every machine.
#pragma once

#include <string>

namespace pf {

struct Font {
    static constexpr const char* kSystemFamily = "Noto Sans CJK SC";
    static constexpr const char* kLanguage = "zh-cn";

    std::string family = kSystemFamily;
    float pointSize = 12;
    bool bold = false;
    bool italic = false;

    static Font systemFont(float size) { return {kSystemFamily, size, false, false}; }
    static Font boldSystemFont(float size) { return {kSystemFamily, size, true, false}; }
    static Font italicSystemFont(float size) { return {kSystemFamily, size, false, true}; }
    // A family by the phone's font name: "Helvetica-Bold" is Helvetica, bold; unknown families
    // fall back through fontconfig like any other.
    static Font named(const std::string& name, float size);

    Font withSize(float size) const {
        Font f = *this;
        f.pointSize = size;
        return f;
    }
    Font withBold(bool b) const {
        Font f = *this;
        f.bold = b;
        return f;
    }

    // Metrics of the font as the text engine lays it out, in points; descender is negative,
    // as on the phone.
    float ascender() const;
    float descender() const;
    float lineHeight() const;

    bool operator==(const Font&) const = default;
};

}  // namespace pf
