// Height rules of a timeline row, computed from the summary alone so the table knows a row's
// height before its cell exists. The content text is never laid out here: the summary's stored
// `height` stands for it.
//
//   float h = InfoSummaryBaseCell::heightForCell(summary, 290);
#pragma once

#include <string>

#include "pf/foundation/Object.h"

class InfoSummary;

class InfoSummaryBaseCell {
public:
    // Tool-page rows are all one height, whatever the type.
    static float heightForCell(const pf::Ref<InfoSummary>& info, float width, bool toolCell);
    // The width only matters for the PK view.
    static float heightForCell(const pf::Ref<InfoSummary>& info, float width);
    static float textHeigtOfInfoSummary(const pf::Ref<InfoSummary>& info, bool isRich);
    static float calculationOHALabelHeight(const std::string& text, bool labelRichType);
    // Single-line width in the system font of the size; 0 for no string.
    float getWidthWithString(const std::string* string, float fontSize) const;
};
