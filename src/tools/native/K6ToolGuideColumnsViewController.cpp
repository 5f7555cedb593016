/*
 * Sets up the shared column grid for the guide tool and decides what a tile opens. kGrid places
 * four 66-by-66 tiles a row, 78 apart across and 86 apart down, starting at (10, 145) below a
 * banner 127 high. The column name is drawn on one line in a 15-high strip, 47 down the default
 * picture. openColumn builds the guide info list for the tapped column and pushes it.
 */
#include "tools/native/K6ToolGuideColumnsViewController.h"

#include "pf/foundation/ClassRegistry.h"
#include "tools/native/K6ToolGuideInfoListViewController.h"

// With tileFrame, the fourth tile of a row sits at x = 10 + 3*78 = 244 and ends at 310; the first
// tile of the second row sits at y = 145 + 86 = 231.
const K6ToolColumnsViewController::Grid K6ToolGuideColumnsViewController::kGrid{.toolCode = 5,
                                                                                .perRow = 4,
                                                                                .x0 = 10,
                                                                                .dx = 78,
                                                                                .y0 = 145,
                                                                                .dy = 86,
                                                                                .tileWidth = 66,
                                                                                .tileHeight = 66,
                                                                                .bannerHeight = 127,
                                                                                .banner = "banner_strategy.jpg",
                                                                                .tileDefault = "tool_strategy_default",
                                                                                .tilePressed = "tool_strategy_press",
                                                                                .nameColor = "kToolStrategyNameColor",
                                                                                .nameSize = "kToolStrategyNameSize",
                                                                                .nameRect = {0, 47, 66, 15},
                                                                                .nameLines = 1};

void K6ToolGuideColumnsViewController::openColumn(const pf::Ref<K6ToolColumnItem>& column) {
    auto list = pf::make<K6ToolGuideInfoListViewController>();
    list->setItem(column);
    // The list gets the tool's refId as its subject, or an empty subject when no tool was routed
    // in.
    list->setSubjectId(tool() ? tool()->refId() : "");
    // Without a navigation controller, the list is built but not shown.
    if (auto nav = navigationController()) nav->pushViewController(list, true);
}
