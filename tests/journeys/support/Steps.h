// Steps that several journeys take on their way to what they are about: passing the first
// start's guides, finding a tool's icon on the home grid.
#pragma once

#include "journeys/support/Journey.h"
#include "pf/ui/View.h"
#include "timeline/InfoSummaryBaseCell.h"

class K6ToolView;

namespace journey {

// From the first start's loading screen to the home: the guides swiped through and tapped away.
// Takes the pictures of the guides and of the home.
void passFirstStart(Journey& j);
// On the passport login screen: the name typed and its mail suggestion picked, the password
// typed, the login button tapped.
void signInWithPassport(Journey& j, const std::string& name, const std::string& password);
// From the first start to the home as the passport user yunzhong: the guides passed, the me
// button's login screen, the passport login.
void signInFromFirstStart(Journey& j);
// The icon of the home grid's tool at `index` (grid order).
pf::Ref<pf::View> toolIcon(Journey& j, size_t index);

// ---- Tools by id ----------------------------------------------------------------------------
// The home grid's icon of the tool with `toolId`, the grid first turned to the icon's page with a
// finger as a user turns it. The step fails when the grid has no such tool.
pf::Ref<K6ToolView> toolIconWithId(Journey& j, const std::string& toolId);

}  // namespace journey

namespace journey {

// ---- Rich texts and the own home page ------------------------------------------------------------
// Taps a link (a #topic#, an @name) where it is drawn inside the rich text that shows it.
void tapLink(Journey& j, const std::string& link);
// From the home as a signed-in user yunzhong: the me button, then the "我的主页" page with its
// tabs and first post.
void openOwnHomePage(Journey& j);
// From the settings screen of the signed-in yunzhong: the account row, the accounts screen's
// exit, and its confirmation tapped.
void signOutFromSettings(Journey& j);

// ---- Timelines ------------------------------------------------------------------------------
// The screen point of a point inside a view.
pf::Point onScreen(const pf::View& view, pf::Point local);
// The row of the timeline on screen showing an info of `type` (that info, when `infoId` is
// given) with its head in sight, the list dragged up slowly (no fling) until one shows.
pf::Ref<InfoSummaryBaseCell> rowOfKind(Journey& j, int32_t type, const std::string& infoId = "");
// A point of a timeline row where a tap meets the row itself (not a picture, a vote, a button).
pf::Point blankOf(Journey& j, InfoSummaryBaseCell& row);

}  // namespace journey
