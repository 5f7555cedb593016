// The box that shows a quoted info inside a row. Rows reserve its height before any view exists,
// either from the text heights stored when the quoted summary was built, or measured again for
// the box width (drafts ask that way, at width 300).
//
//   float h = InfoSummaryOriginalInfoView::getOriginalInfoHeight(quoted, 300);
#pragma once

#include <string>

#include "pf/foundation/Object.h"

class InfoSummary;

class InfoSummaryOriginalInfoView {
public:
    static float getOriginalInfoHeight(const pf::Ref<InfoSummary>& info, float viewWidth, bool recalculated);
    static float getOriginalInfoHeight(const pf::Ref<InfoSummary>& info, float viewWidth) {
        return getOriginalInfoHeight(info, viewWidth, false);
    }
    // Rich text at the width in the theme's quoted-text size; 0 for an empty text.
    static float calculationOHALabelHeight(const std::string& text, float width);
};
