// A colour: red, green, blue and alpha as floats from 0 to 1 (straight, not premultiplied), or a
// pattern that tiles an image, as the phone's colour objects could be.
//
//   pf::Color::rgb(255, 102, 0)             from 0-255 components
//   pf::Color::fromHex("#FF6600CC")          "#RRGGBB", "RRGGBB", with or without alpha "AA"
//   pf::Color::patternWithImage(image)       fills tile the image
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "pf/foundation/Object.h"

namespace pf {

class Image;

struct Color {
    float red = 0;
    float green = 0;
    float blue = 0;
    float alpha = 0;
    Ref<const Image> pattern;  // set for pattern colours; the components are then unused

    constexpr Color() = default;
    Color(float r, float g, float b, float a = 1) : red(r), green(g), blue(b), alpha(a) {}

    static Color rgb(int r, int g, int b, float alpha = 1) { return {r / 255.f, g / 255.f, b / 255.f, alpha}; }
    static Color rgba(int r, int g, int b, int a) { return {r / 255.f, g / 255.f, b / 255.f, a / 255.f}; }
    static Color white(float w, float alpha = 1) { return {w, w, w, alpha}; }
    // "#RRGGBB", "RRGGBB", "#RRGGBBAA" or "RRGGBBAA" (case-insensitive); nothing for other text.
    static std::optional<Color> fromHex(std::string_view hex);
    // As fromHex, falling back to the given colour (the phone's helpers returned a default).
    static Color fromHex(std::string_view hex, Color fallback);
    static Color patternWithImage(Ref<const Image> image);

    static Color clear() { return {0, 0, 0, 0}; }
    static Color black() { return {0, 0, 0, 1}; }
    static Color white() { return {1, 1, 1, 1}; }
    static Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    static Color lightGray() { return {2 / 3.f, 2 / 3.f, 2 / 3.f, 1}; }
    static Color darkGray() { return {1 / 3.f, 1 / 3.f, 1 / 3.f, 1}; }

    bool isPattern() const { return pattern != nullptr; }
    bool isClear() const { return !pattern && alpha <= 0; }
    Color withAlpha(float a) const {
        Color c = *this;
        c.alpha = a;
        return c;
    }
    // Components as 0-255 integers, rounded.
    uint8_t red8() const { return to8(red); }
    uint8_t green8() const { return to8(green); }
    uint8_t blue8() const { return to8(blue); }
    uint8_t alpha8() const { return to8(alpha); }
    // "#RRGGBB", or "#RRGGBBAA" when not opaque.
    std::string hexString() const;

    bool operator==(const Color& o) const {
        return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha && pattern == o.pattern;
    }

private:
    static uint8_t to8(float v) { return uint8_t(v <= 0 ? 0 : v >= 1 ? 255 : int(v * 255.f + 0.5f)); }
};

}  // namespace pf
