/*
 * Computes the heights reserved for the vote and PK widgets from an option list, treating a null
 * list as empty.
 */
#include "model/VoteItem.h"
#include "timeline/WidgetHeights.h"

#include <algorithm>

#include "pf/graphics/Font.h"
#include "pf/graphics/TextLayout.h"
#include "model/VoteItem.h"

namespace widget_heights {

static size_t countOf(const JVList<VoteItem>& items) { return items ? items->size() : 0; }

float votingViewHeight(const JVList<VoteItem>& items) {
    size_t n = countOf(items);
    // The formula has no meaning for no options; nobody asks, but answer 0 rather than -10.
    return n == 0 ? 0.0f : 40.0f * float(n) - 10.0f;
}

// For example, three options give 135 and no options give 0.
float voteFinishViewHeight(const JVList<VoteItem>& items) { return 45.0f * float(countOf(items)); }

// Only the first two options are measured, each description at 14 pt system font in half the width
// less 10. For example, a width of 300 measures in 140, and the taller of the two plus 73 is
// returned. An empty list gives 73.
float pkViewHeight(const JVList<VoteItem>& items, float width) {
    float tallest = 0;
    for (size_t i = 0; i < 2 && i < countOf(items); ++i) {
        const auto& item = (*items)[i];
        if (!item || item->desc().empty()) continue;
        float h = pf::TextLayout::sizeOfString(item->desc(), pf::Font::systemFont(14), width / 2 - 10).height;
        tallest = std::max(tallest, h);
    }
    return tallest + 73.0f;
}

bool anySelected(const JVList<VoteItem>& items) {
    if (!items) return false;
    // Null entries count as unselected; a null list is false.
    return std::any_of(items->begin(), items->end(), [](const pf::Ref<VoteItem>& i) { return i && i->selected(); });
}

}  // namespace widget_heights
