// Steps that several journeys take on their way to what they are about (passing the first
// start's guides, finding a tool's icon on the home grid), and the places a user taps, named for
// what they are: journeys tap these or a text, never bare coordinates.
#pragma once

#include "journeys/support/Journey.h"
#include "pf/ui/View.h"
#include "timeline/InfoSummaryBaseCell.h"

class K6ToolView;

namespace journey {

// From the first start's loading screen to the home: the guides swiped through and tapped away.
// Takes the pictures of the guides and of the home.
void passFirstStart(Journey& j);
// The first start's guides, tapped on their page.
void tapGuides(Journey& j);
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

// ---- Places ------------------------------------------------------------------------------------
// The home's navigation bar: the me button (its rightmost icon) and the search button beside it.
void openMe(Journey& j);
void openSearch(Journey& j);
// A user found by the search's user tab, the name typed and sent, then her page opened from the
// results (a row showing the nickname).
void openUserFoundBySearch(Journey& j, const std::string& typed, const std::string& nickname);
// The home's banner in sight: the first, until the banner turns.
void openBanner(Journey& j);
// A button of the bar along the bottom of the screen on top, named for its icon or its tab:
// the detail's "评论", "转发", "赞", "更多"; the album's "评论", "转发", "赞", "分享", "保存";
// the guess centre's "竞猜", "排行榜", "我的竞猜".
void tapToolbar(Journey& j, const std::string& name);
// The write screen's buttons over the keyboard, by what they add: "@", "#", "*", "图片", "语音".
void tapWriteButton(Journey& j, const std::string& name);
// The hot topic's join bar under its list: the write screen with the topic.
void joinTopic(Journey& j);
// The first picture of the photo picker's album.
void pickFirstPhoto(Journey& j);
// The row of the list on screen that shows the text (not the search field above it showing the
// same), and the row at `index` of the list on screen, counted from the top.
void tapRowShowing(Journey& j, const std::string& text);
void tapRow(Journey& j, size_t index);
// The column tile of the guide or video tool's first screen at `index` (grid order).
void tapColumnTile(Journey& j, size_t index);
// The play button of the detail's video block.
void playVideoBlock(Journey& j);
// The player on top shows the video playing: its picture, no loading view over it.
bool videoPlays(Journey& j);
// The play button of the detail's voice block.
void playVoiceBlock(Journey& j);
// The navigation bar's play icon, shown while a voice plays; a tap on it slides the play bar in.
bool playIconShows(Journey& j);
void openPlayBar(Journey& j);
// The play bar's stop button.
void stopPlayBar(Journey& j);
// The pictures of the detail's gallery row: the gallery, full screen.
void openGalleryRow(Journey& j);
// A login platform's icon, drawn above its name on the login screen.
void tapLoginPlatform(Journey& j, const std::string& name);

// ---- Drags -------------------------------------------------------------------------------------
// The gestures a user makes, named for what they do, as the places are.
// The cover swiped away to the left.
void swipeCoverAway(Journey& j);
// The first start's guides turned to their next page.
void turnGuidesPage(Journey& j);
// The picture on top (the gallery, an album) turned to the next.
void turnPicture(Journey& j);
// The home's banner turned to the next by a finger.
void turnBanner(Journey& j);
// The home's tool grid turned a page on, or back.
void turnToolGrid(Journey& j, bool forward = true);
// A quick swipe to the left across the screen on top (the feedback screen's way to its log).
void swipeLeft(Journey& j);
// From the screen's left edge to the right: the way back of a screen without a back button.
void swipeBack(Journey& j);
// The list on top pulled down past its header and let go: it loads its first page again.
void pullToRefresh(Journey& j);
// The list on top dragged up slowly, with no glide after it, to what lies further down; and
// down, to what lies above.
void scrollDown(Journey& j);
void scrollUp(Journey& j);
// The list on top flicked up: it glides on towards its end.
void flingUp(Journey& j);
// The header of a user's page, by its name there (below the bar, not the title): the profile,
// or on the own page the profile editor.
void openProfile(Journey& j, const std::string& nickname);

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
// Taps a timeline row where a tap meets the row itself (not a picture, a vote, a button).
void tapRowItself(Journey& j, InfoSummaryBaseCell& row);

}  // namespace journey
