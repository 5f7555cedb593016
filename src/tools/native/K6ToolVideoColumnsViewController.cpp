/*
 * Sets up the shared column grid for the video tool: two 120-by-85 tiles a row, 152 apart across
 * and 100 apart down, starting at (24, 188) below a banner 185 high. The column name is drawn on
 * up to two lines in a 15-high strip, 58 down the default picture. A tap hands the column to the
 * router instead of building the list here.
 */
#include "tools/native/K6ToolVideoColumnsViewController.h"

#include "pf/foundation/ClassRegistry.h"

// With two tiles a row, the second tile spans x 176 to 296, and index 6 falls in row 3 at y = 188
// + 3*100 = 488.
const K6ToolColumnsViewController::Grid K6ToolVideoColumnsViewController::kGrid{.toolCode = 6,
                                                                                .perRow = 2,
                                                                                .x0 = 24,
                                                                                .dx = 152,
                                                                                .y0 = 188,
                                                                                .dy = 100,
                                                                                .tileWidth = 120,
                                                                                .tileHeight = 85,
                                                                                .bannerHeight = 185,
                                                                                .banner = "tool_video_bg.jpg",
                                                                                .tileDefault = "tool_video_default",
                                                                                .tilePressed = "tool_video_press",
                                                                                .nameColor = "kToolVideoNameColor",
                                                                                .nameSize = "kToolVideoNameSize",
                                                                                .nameRect = {0, 58, 120, 15},
                                                                                .nameLines = 2};

// The column is passed under "parentItem" and the screen is pushed on this controller's navigation
// controller; unlike the guide tool, no subject id is passed.
void K6ToolVideoColumnsViewController::openColumn(const pf::Ref<K6ToolColumnItem>& column) {
    // The video list is opened by name.
    JVRouter::shared()->openScreen("K6ToolVideoInfoListViewController",
                                   pf::Dictionary{{"parentItem", pf::Value(pf::Ref<pf::Object>(column))}},
                                   navigationController(), JVRouter::Presentation::Push);
}
