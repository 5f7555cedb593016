// The measurer that info summaries and content blocks use once the UI kit is up: heights laid
// out exactly as the rich-text builder lays out a filled label, at the theme's font sizes, so a
// summary's stored height is the height of the label its cell fills. The composition root
// installs it at start; tests install it themselves.
//
//   RichInfoTextMeasurer::install();
//   float h = InfoTextMeasurer::measure(text, /*rich*/ true, "kTimelineContentSize", 290);
//
// Both answers are safe from any thread at once: replies are parsed on global queues.
#pragma once

#include "model/InfoTextMeasurer.h"

class RichInfoTextMeasurer : public InfoTextMeasurer {
public:
    // Installs a new one as the current measurer.
    static void install();

    float fontSizeWithIdentifier(const std::string& key) const override;
    float heightOfText(const std::string& text, bool rich, int32_t fontSize, float width) const override;
};
