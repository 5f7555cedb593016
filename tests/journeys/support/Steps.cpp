/*
 * Named user steps that journeys are built from: signing in, opening screens by their bar icons,
 * tapping bottom-bar buttons, rows, tiles and links, and fixed drags such as page turns, pulls and
 * scrolls. Each step finds its target through the screen on top or the visible views, then acts
 * only through Journey's tap, tapIn or dragIn, so the clock and settling run as they would for a
 * user. When a target is missing, a false check fails the step and ends the journey; that is why
 * the code after such a check can use the looked-up pointer without testing it again. Screen-wide
 * drags use fixed points in the coordinates of the top screen's window.
 */
#include "journeys/support/Steps.h"

#include <cmath>

#include <algorithm>
#include <map>
#include <vector>

#include "app/screens/JVAdBannerView.h"
#include "app/screens/JVCoverViewController.h"
#include "app/screens/JVGuidesViewController.h"
#include "app/screens/K6HomeViewController.h"
#include "compose/screens/JVWriteViewController.h"
#include "detail/blocks/JVMediaInfoBlockCells.h"
#include "detail/rows/JVInfoGalleryCell.h"
#include "media/JVPlayerViewController.h"
#include "model/InfoSummary.h"
#include "pf/foundation/Text.h"
#include "pf/media/MoviePlayerController.h"
#include "pf/ui/BarButtonItem.h"
#include "pf/ui/Button.h"
#include "pf/ui/NavigationItem.h"
#include "pf/ui/TableViewCell.h"
#include "support/ui/UiDriver.h"
#include "timeline/JVSquareHotTopic_InfoListViewController.h"
#include "tools/grid/K6ToolListView.h"
#include "tools/grid/K6ToolView.h"
#include "tools/native/K6ToolColumnsViewController.h"
#include "ui/JVPlayBarView.h"
#include "ui/JovaBaseViewController.h"
#include "ui/RichAttributedLabel.h"

namespace journey {

void passFirstStart(Journey& j) {
    // Three turns are made (page = 1, 2, 3), then the guides are tapped, and the home must show
    // its toolbox title.
    j.see("JVGuidesViewController");
    for (int page = 1; page < 4; ++page) turnGuidesPage(j);
    tapGuides(j);
    j.see("K6HomeViewController", {"玩家百宝箱"});
}

void tapGuides(Journey& j) {
    // A false check ends the journey, so `guides` is non-null at the tap.
    auto guides = j.top<JVGuidesViewController>();
    j.check("the guides are on top", guides != nullptr);
    j.tap(guides->guidesScrollView());
}

void signInWithPassport(Journey& j, const std::string& name, const std::string& password) {
    // Fields are reached by tapping the text they show, then typed into; the login button is
    // tapped last.
    j.tap("星港通行证/邮箱");
    j.type(name);
    // The suggestions cover the password field until one is picked.
    j.tap(name + "@xinggang.com");
    j.tap("密码");
    j.type(password);
    j.tap("登录");
}

void signInFromFirstStart(Journey& j) {
    // The sign-in leads back to the home screen, which the last `see` requires.
    passFirstStart(j);
    openMe(j);
    j.see("JVLoginViewController", {"星港通行证登录", "手机号登录"});
    j.tap("星港通行证登录");
    j.see("JVPGVLoginViewController");
    signInWithPassport(j, "yunzhong", "k5demo123");
    j.see("K6HomeViewController");
}

pf::Ref<pf::View> toolIcon(Journey& j, size_t index) {
    // When the home screen is missing or the index is out of range, the check ends the journey
    // before `home` or `tools[index]` is used. Icons are matched to the tool by pointer identity,
    // and only among visible icons.
    auto home = j.top<K6HomeViewController>();
    if (!home) j.check("the home screen is on top", false);
    const auto& tools = home->tools();
    if (index >= tools.size()) j.check("the home has tool " + std::to_string(index), false);
    for (const auto& icon : j.findAll<K6ToolView>())
        if (icon->tool() == tools[index]) return icon;
    j.check("the icon of tool " + tools[index]->nameK6Tool() + " shows", false);
    return nullptr;
}

// ---- Tools by id ----------------------------------------------------------------------------

pf::Ref<K6ToolView> toolIconWithId(Journey& j, const std::string& toolId) {
    // Searches every icon of the grid, not only the visible ones. The icon's page is its frame x
    // over the scroll width: with width 320 and x 700, the page is floor(2.19) = 2. The grid is
    // then turned up to 4 times, forward while the shown page, round(offset / width), is below it
    // and backward while above.
    auto home = j.top<K6HomeViewController>();
    j.check("the home screen is on top", home != nullptr);
    auto grid = std::dynamic_pointer_cast<K6ToolListView>(home->toolListView());
    j.check("the home shows its tool grid", grid != nullptr);
    for (const auto& icon : grid->toolViews()) {
        if (icon->tool()->toolId() != toolId) continue;
        const float width = grid->scrollView()->bounds().size.width;
        const int page = int(std::floor(icon->frame().origin.x / width));
        for (int turns = 0; turns < 4; ++turns) {
            const int shown = int(std::lround(grid->scrollView()->contentOffset().x / width));
            if (shown == page) break;
            turnToolGrid(j, shown < page);
        }
        return icon;
    }
    j.check("the grid has the icon of tool " + toolId, false);
    return nullptr;
}

// ---- Places ------------------------------------------------------------------------------------

namespace {

template <class Screen>
pf::Ref<Screen> screenOnTop(Journey& j, const char* what) {
    auto screen = j.top<Screen>();
    if (!screen) j.check(std::string("the ") + what + " is on top", false);
    return screen;
}

// The icon of the home bar's right side, counted from the right edge.
void tapHomeBarIcon(Journey& j, size_t fromRight, const char* what) {
    // Only right items with a custom view are counted, in the navigation item's order, so
    // `fromRight` indexes icons alone.
    auto home = screenOnTop<K6HomeViewController>(j, "home");
    std::vector<pf::Ref<pf::View>> icons;
    for (const auto& item : home->navigationItem()->rightBarButtonItems())
        if (item->customView()) icons.push_back(item->customView());
    if (fromRight >= icons.size()) j.check(std::string("the home bar shows its ") + what, false);
    j.tap(icons[fromRight]);
}

// Every visible view of a kind below `root`, top to bottom and left to right.
template <class T>
std::vector<pf::Ref<T>> visibleBelow(const pf::Ref<pf::View>& root) {
    // A view counts only while it is in a window and neither it nor any ancestor is hidden or has
    // alpha at or below 0.01. Views are sorted by their screen origin, y first and then x:
    // (10,100) comes before (200,100), which comes before (0,140). The stable sort keeps walk
    // order when origins are equal.
    std::vector<pf::Ref<T>> out;
    pftest::UiDriver::walk(root, [&](const pf::Ref<pf::View>& v) {
        auto t = std::dynamic_pointer_cast<T>(v);
        if (!t || !v->window()) return;
        for (pf::View* up = v.get(); up; up = up->superview().get())
            if (up->isHidden() || up->alpha() <= 0.01f) return;
        out.push_back(t);
    });
    auto top = [](const pf::Ref<T>& v) { return v->convertPoint({0, 0}, nullptr); };
    std::stable_sort(out.begin(), out.end(), [&](const pf::Ref<T>& a, const pf::Ref<T>& b) {
        const pf::Point pa = top(a), pb = top(b);
        return pa.y != pb.y ? pa.y < pb.y : pa.x < pb.x;
    });
    return out;
}

}  // namespace

// Index 0 is the icon at the right edge; search is the next one in.
void openMe(Journey& j) { tapHomeBarIcon(j, 0, "me button"); }

void openSearch(Journey& j) { tapHomeBarIcon(j, 1, "search button"); }

void openUserFoundBySearch(Journey& j, const std::string& typed, const std::string& nickname) {
    // The tab and the field are picked by their texts, the query is submitted with return, and the
    // result row showing the nickname opens the user page.
    openSearch(j);
    j.tap("用户");
    j.tap("搜索资讯/人");
    j.type(typed);
    j.pressReturn();
    j.tap(nickname);
    j.see("JVUserViewController", {nickname});
}

void openBanner(Journey& j) {
    auto home = screenOnTop<K6HomeViewController>(j, "home");
    j.check("the home shows its banner", home->bannerView() != nullptr);
    j.tap(home->bannerView()->bannerScrollView());
}

void tapToolbar(Journey& j, const std::string& name) {
    // Each known screen's bottom-bar button names, left to right; the position of `name` in this
    // list picks the button.
    static const std::map<std::string, std::vector<std::string>> bars = {
        {"JVInfoViewController", {"评论", "转发", "赞", "更多"}},
        {"JVAlbumViewController", {"评论", "转发", "赞", "分享", "保存"}},
        {"JVGameListViewController", {"竞猜", "排行榜", "我的竞猜"}},
    };
    auto screen = j.topScreen();
    const std::string screenName = Journey::screenName(screen);
    auto bar = bars.find(screenName);
    if (bar == bars.end()) j.check("the screen on top (" + screenName + ") has a known bottom bar", false);
    const auto& names = bar->second;
    const auto at = std::find(names.begin(), names.end(), name);
    if (at == names.end()) j.check(screenName + "'s bottom bar has \"" + name + "\"", false);
    // The bar's buttons: those whose middle lies in the screen's last 50 points and that a finger
    // there would reach (not a row's button scrolled under the bar), left to right.
    const float bottom = screen->view()->convertRect(screen->view()->bounds(), nullptr).maxY();
    std::vector<pf::Ref<pf::Button>> buttons;
    for (const auto& b : visibleBelow<pf::Button>(screen->view())) {
        const pf::Rect frame = b->convertRect(b->bounds(), nullptr);
        if (frame.midY() <= bottom - 50) continue;
        // The hit test at the button's middle keeps only buttons on top there, or those whose
        // subview is hit.
        const auto hit = b->window()->hitTest({frame.midX(), frame.midY()}, nullptr);
        if (hit && (hit == b || hit->isDescendantOf(b.get()))) buttons.push_back(b);
    }
    std::sort(buttons.begin(), buttons.end(), [](const pf::Ref<pf::Button>& a, const pf::Ref<pf::Button>& b) {
        return a->convertPoint({0, 0}, nullptr).x < b->convertPoint({0, 0}, nullptr).x;
    });
    // The count must match exactly; otherwise the position in the list would point at the wrong
    // button.
    if (buttons.size() != names.size())
        j.check(screenName + "'s bottom bar shows its " + std::to_string(names.size()) + " buttons", false);
    j.tap(buttons[size_t(at - names.begin())]);
}

void tapWriteButton(Journey& j, const std::string& name) {
    auto write = screenOnTop<JVWriteViewController>(j, "write screen");
    // Any name outside the five yields null, and the check below then ends the journey.
    const pf::Ref<pf::Button>& button = name == "@"      ? write->atButton()
                                        : name == "#"    ? write->topicButton()
                                        : name == "*"    ? write->subjectButton()
                                        : name == "图片" ? write->imageButton()
                                        : name == "语音" ? write->recordButton()
                                                         : nullptr;
    if (!button) j.check("the write screen has a \"" + name + "\" button", false);
    j.tap(button);
}

void joinTopic(Journey& j) {
    auto topic = screenOnTop<JVSquareHotTopic_InfoListViewController>(j, "hot topic");
    j.tap(topic->joinButton());
}

void pickFirstPhoto(Journey& j) {
    // The first button in top-to-bottom, left-to-right order under the screen on top.
    auto photos = visibleBelow<pf::Button>(j.topScreen()->view());
    if (photos.empty()) j.check("the album shows a picture", false);
    j.tap(photos.front());
}

void tapRowShowing(Journey& j, const std::string& text) {
    // Cells are tried in findAll order. A cell matches when it, or a descendant that is not itself
    // hidden, shows exactly `text`.
    for (const auto& cell : j.findAll<pf::TableViewCell>()) {
        bool shows = false;
        pftest::UiDriver::walk(cell, [&](const pf::Ref<pf::View>& v) {
            if (!v->isHidden() && Journey::textOf(*v) == text) shows = true;
        });
        if (shows) return j.tap(pf::Ref<pf::View>(cell));
    }
    j.check("a row shows \"" + text + "\"", false);
}

void tapRow(Journey& j, size_t index) {
    // The index counts visible rows of the screen on top, from the top down.
    auto rows = visibleBelow<pf::TableViewCell>(j.topScreen()->view());
    if (index >= rows.size()) j.check("the list shows row " + std::to_string(index), false);
    j.tap(pf::Ref<pf::View>(rows[index]));
}

void tapColumnTile(Journey& j, size_t index) {
    auto columns = screenOnTop<K6ToolColumnsViewController>(j, "tool's columns");
    // Tiles are the visible buttons in the columns' scroll view, ordered by row and then by x.
    auto tiles = visibleBelow<pf::Button>(columns->scrollView());
    if (index >= tiles.size()) j.check("the tool shows column " + std::to_string(index), false);
    j.tap(pf::Ref<pf::View>(tiles[index]));
}

void playVideoBlock(Journey& j) {
    // The first visible video block's cover button starts playback.
    auto video = j.find<JVVideoInfoBlockCell>();
    j.check("the detail shows a video block", video != nullptr);
    j.tap(video->coverButton());
}

bool videoPlays(Journey& j) {
    // True only when the player is on top, playback is playing, a frame has been produced and no
    // loading view is in a window. This suits waitUntil, since decoding runs on threads in real
    // time.
    auto player = j.top<JVPlayerViewController>();
    if (!player) return false;
    const auto& movie = player->moviePlayer();
    return movie->playbackState() == pf::MoviePlayerController::PlaybackStatePlaying && movie->currentFrame() &&
           !(player->loadingView() && player->loadingView()->window());
}

void playVoiceBlock(Journey& j) {
    auto voice = j.find<JVAudioInfoBlockCell>();
    j.check("the detail shows a voice block", voice != nullptr);
    j.tap(voice->recordButton());
}

bool playIconShows(Journey& j) {
    // The play icon lives on the base screen class, so any screen derived from it qualifies.
    auto screen = j.top<JovaBaseViewController>();
    return screen && screen->playButton();
}

void openPlayBar(Journey& j) {
    auto screen = j.top<JovaBaseViewController>();
    j.check("the bar shows the play icon", screen && screen->playButton());
    j.tap(screen->playButton());
}

void stopPlayBar(Journey& j) {
    auto screen = j.top<JovaBaseViewController>();
    j.check("the play bar shows", screen && screen->playBar());
    j.tap(screen->playBar()->stopButton());
}

void openGalleryRow(Journey& j) {
    auto pictures = j.find<JVInfoGalleryCell>();
    j.check("the gallery's pictures show", pictures != nullptr);
    j.tap(pictures);
}

void openProfile(Journey& j, const std::string& nickname) {
    // The highest place below the bar that shows the name: the header, above the rows that name
    // their author too.
    pf::Ref<pf::View> header;
    // The header must have its origin at y 64 or lower on screen; the view with the smallest such
    // y wins.
    for (const auto& v : j.findAll<pf::View>()) {
        const float y = v->convertPoint({0, 0}, nullptr).y;
        if (Journey::textOf(*v) == nickname && y >= 64 && (!header || y < header->convertPoint({0, 0}, nullptr).y))
            header = v;
    }
    if (!header) j.check("the page's header shows " + nickname, false);
    j.tap(header);
}

// ---- Drags -------------------------------------------------------------------------------------

namespace {

// The window of the screen on top: it spans the screen, so its points are the screen's.
const pf::View& wholeScreen(Journey& j) {
    auto screen = j.topScreen();
    if (!screen || !screen->view()->window()) j.check("a screen is on top", false);
    return *screen->view()->window();
}

}  // namespace

void swipeCoverAway(Journey& j) {
    // The cover must be on top. The finger then moves from x 290 to x 20 at the default 0.3 s in 8
    // steps.
    screenOnTop<JVCoverViewController>(j, "cover");
    j.dragIn(wholeScreen(j), {290, 300}, {20, 300});
}

void turnGuidesPage(Journey& j) {
    auto guides = screenOnTop<JVGuidesViewController>(j, "guides");
    // Coordinates are the guides view's own, not the window's.
    j.dragIn(*guides->view(), {290, 300}, {30, 300});
}

// Moves the finger 240 points leftwards across the screen in 0.3 s.
void turnPicture(Journey& j) { j.dragIn(wholeScreen(j), {280, 300}, {40, 300}, 0.3); }

void turnBanner(Journey& j) {
    auto home = screenOnTop<K6HomeViewController>(j, "home");
    j.check("the home shows its banner", home->bannerView() != nullptr);
    // Moves the finger leftwards at y 60 inside the banner's own bounds.
    j.dragIn(*home->bannerView(), {280, 60}, {40, 60});
}

void turnToolGrid(Journey& j, bool forward) {
    auto home = screenOnTop<K6HomeViewController>(j, "home");
    auto grid = home->toolListView();
    j.check("the home shows its tool grid", grid != nullptr);
    // The drag is 200 points through the grid's centre. For a width of 320 (centre 160), forward
    // runs from 260 to 60, and backward runs from 60 to 260.
    const pf::Point centre{grid->bounds().size.width / 2, grid->bounds().size.height / 2};
    const float dx = forward ? -200 : 200;
    j.dragIn(*grid, {centre.x - dx / 2, centre.y}, {centre.x + dx / 2, centre.y}, 0.3);
}

// Same path as turnPicture, but in 0.15 s and 4 steps, so it reads as a quick swipe.
void swipeLeft(Journey& j) { j.dragIn(wholeScreen(j), {280, 300}, {40, 300}, 0.15, 4); }

// Starts 4 points from the left edge, where an edge swipe back begins.
void swipeBack(Journey& j) { j.dragIn(wholeScreen(j), {4, 300}, {300, 300}, 0.4); }

// Moves the finger 260 points downwards over 0.6 s in 12 steps, slowly enough to pull a list past
// its top.
void pullToRefresh(Journey& j) { j.dragIn(wholeScreen(j), {160, 220}, {160, 480}, 0.6, 12); }

void scrollDown(Journey& j) { j.dragIn(wholeScreen(j), {160, 450}, {160, 200}, 0.5); }

void scrollUp(Journey& j) { j.dragIn(wholeScreen(j), {160, 120}, {160, 330}, 0.5); }

// Moves the finger 400 points upwards in 0.15 s, a fast flick that lets the list keep moving.
void flingUp(Journey& j) { j.dragIn(wholeScreen(j), {160, 520}, {160, 120}, 0.15, 4); }

void tapLoginPlatform(Journey& j, const std::string& name) {
    auto label = j.findText(name);
    j.check("the login screen offers " + name, label != nullptr);
    // The icon stands above the name.
    j.tapIn(*label, {label->bounds().size.width / 2, -18});
}

}  // namespace journey

namespace journey {

// ---- Rich texts and the own home page ------------------------------------------------------------

void tapLink(Journey& j, const std::string& link) {
    // Finds the link text's first occurrence in a label, then the first custom link whose range
    // covers it. For text at 5..9, a link needs location ≤ 5 and an end ≥ 9. The tap lands on the
    // middle of that link's first highlight rect.
    for (const auto& label : j.findAll<RichAttributedLabel>()) {
        const pf::Range at = pf::text::rangeOf(label->attributedText().string(), link);
        if (!at.found()) continue;
        for (const auto& l : label->customLinks()) {
            if (l.range.location > at.location || l.range.location + l.range.length < at.location + at.length) continue;
            auto rects = label->highlightRectsForLink(l);
            if (rects.empty()) continue;
            j.tapIn(*label, {rects.front().midX(), rects.front().midY()});
            return;
        }
    }
    j.check("the link " + link + " shows", false);
}

void signOutFromSettings(Journey& j) {
    // The confirmation appears over the same accounts screen. Nothing is checked after the final
    // tap.
    j.see("JVSettingsViewController", {"云中漫步"});
    j.tap("云中漫步");
    j.see("JVAccountsViewController", {"云中漫步", "退出当前帐号"});
    j.tap("退出当前帐号");
    j.see("JVAccountsViewController", {"确定退出当前帐号吗？", "退出后, 你将以游客身份浏览"});
    j.tap("确定");
}

void openOwnHomePage(Journey& j) {
    // The own page is reached inside the me screen, and it must show a known posted discussion.
    openMe(j);
    j.see("JVMeViewController", {"消息泡", "我的主页"});
    j.tap("我的主页");
    j.see("JVMeViewController", {"发表", "草稿", "我的第一条讨论，大家多多指教 #卡组分享#"});
}

}  // namespace journey

namespace journey {

// ---- Timelines ------------------------------------------------------------------------------

pf::Point onScreen(const pf::View& view, pf::Point local) {
    // The point is converted to window coordinates, and then the window's origin is added. A
    // window at (0,20) with a converted point of (10,30) gives (10,50).
    const pf::Point p = view.convertPoint(local, nullptr);
    const pf::Rect window = view.window()->frame();
    return {p.x + window.origin.x, p.y + window.origin.y};
}

pf::Ref<InfoSummaryBaseCell> rowOfKind(Journey& j, int32_t type, const std::string& infoId) {
    // Makes up to 24 attempts. Each looks for a row of the type, and of the id when one is given
    // (an empty id matches any), whose top lies between 64 and 300 in window coordinates.
    // Otherwise it drags the list 120 points upward in 0.8 s and 16 steps.
    for (int drag = 0; drag < 24; ++drag) {
        for (const auto& cell : j.findAll<InfoSummaryBaseCell>()) {
            if (!cell->infoSummary() || cell->infoSummary()->infoType() != type) continue;
            if (!infoId.empty() && cell->infoSummary()->infoId() != infoId) continue;
            const float top = cell->convertRect(cell->bounds(), nullptr).origin.y;
            if (top >= 64 && top <= 300) return cell;
        }
        j.dragIn(wholeScreen(j), {160, 440}, {160, 320}, 0.8, 16);
    }
    j.check("a row of info type " + std::to_string(type) + " comes into sight", false);
    return nullptr;
}

void tapRowItself(Journey& j, InfoSummaryBaseCell& row) {
    // Probes from y 44 down to 10 points above the row's bottom, every 6 points, at x 240, then
    // 160, then 290. For a row 100 points high, y runs 44, 50, …, 86. The first point that is
    // between 80 and 560 on screen and hits the row's background button is tapped, so the tap
    // reaches the row itself and not a child.
    for (float y = 44; y < row.bounds().size.height - 10; y += 6)
        for (float x : {240.0f, 160.0f, 290.0f}) {
            const pf::Point screen = onScreen(row, {x, y});
            if (screen.y > 80 && screen.y < 560 && row.hitTest({x, y}, nullptr) == row.bgBtn())
                return j.tapIn(row, {x, y});
        }
    j.check("a blank part of the row is in sight", false);
}

}  // namespace journey
