// How info summaries and content blocks measure their texts when they are built: the height of a
// text laid out in a width at a whole font size, as plain text or as rich text with markup, and
// the theme's font size for a size key ("kTimelineContentSize", "kTimelineRelaySize").
//
// Summaries are built where replies are parsed, on a global queue, so both answers are asked
// from any thread at once. The rich-text builder and the theme engine of the UI kit install
// their own measurer; until they do, the plain default lays the text out (markup counted as
// text) with the system font through pf::TextLayout, and every size key reads 15.0, the theme
// engine's size for a missing key.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

class InfoTextMeasurer {
public:
    virtual ~InfoTextMeasurer() = default;

    virtual float fontSizeWithIdentifier(const std::string& key) const = 0;
    virtual float heightOfText(const std::string& text, bool rich, int32_t fontSize, float width) const = 0;

    static std::shared_ptr<const InfoTextMeasurer> current();
    // Null puts the plain default back.
    static void install(std::shared_ptr<const InfoTextMeasurer> measurer);

    // The height of `text` at the size of `sizeKey` (truncated toward zero: 14.7 measures at 14).
    static float measure(const std::string& text, bool rich, const std::string& sizeKey, float width);
};

// The default: plain text with the system font, every size key 15.0.
class PlainInfoTextMeasurer : public InfoTextMeasurer {
public:
    float fontSizeWithIdentifier(const std::string& key) const override;
    float heightOfText(const std::string& text, bool rich, int32_t fontSize, float width) const override;
};
