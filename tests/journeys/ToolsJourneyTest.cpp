// A package tool from the home grid: the card book asks to download its package, the ring on its
// icon fills as the package arrives over a slow link, the book opens and its page (run in a script
// engine) asks the application through the bridge who is signed in and greets the user. Then the
// portal offers a newer book: after a restart the icon carries the update badge, the tap offers
// the update, and the book opens as the new version. The activity calendar lists each day's
// actions on that day's page and marks the days that have some.
#include <gtest/gtest.h>

#include "journeys/support/Journey.h"
#include "journeys/support/Steps.h"
#include "media/JVAlbumViewController.h"
#include "model/JVTool.h"
#include "pf/foundation/DateFormat.h"
#include "pf/foundation/FileManager.h"
#include "pf/foundation/Url.h"
#include "pf/ui/Button.h"
#include "pf/ui/Window.h"
#include "support/runtime/Idle.h"
#include "support/tools/ToolPageEngine.h"
#include "support/ui/UiDriver.h"
#include "tools/JVToolManager.h"
#include "tools/NSDateCalendar.h"
#include "tools/calendar/K6ToolCalendarViewController.h"
#include "ui/UINavigationItemJV.h"
#include "tools/grid/K6ToolView.h"

namespace {

constexpr const char* kCardBook = "t06";

// A tap on the view showing `text` that does not wait for the transfers it starts (the harness's
// taps do), so that what shows while they run can be seen.
void tapLeavingTransfersRunning(journey::Journey& j, const std::string& text) {
    auto view = j.findText(text);
    j.check("a visible view shows \"" + text + "\"", view != nullptr);
    pf::Point p = pftest::UiDriver::centerOf(*view);
    const pf::Rect window = view->window()->frame();
    p = {p.x + window.origin.x, p.y + window.origin.y};
    const pftest::IdleOptions leaveTransfers{.waitForTransfers = false};
    pf::Window::screenTouchDown(1, p);
    pftest::fastForwardBy(0.1, leaveTransfers);
    pf::Window::screenTouchUp(1, p);
    pftest::fastForwardBy(0.5, leaveTransfers);
}

std::string installedFolder(const pf::Ref<JVTool>& tool) {
    return JVToolManager::instance()->fullPathOfUrl(tool->actUrl(), tool->toolId()).value_or("");
}

bool installed(const pf::Ref<JVTool>& tool) {
    const std::string folder = installedFolder(tool);
    return tool->localToolState() == 0 && !folder.empty() && pf::FileManager::isFile(folder + "/index.html");
}

// Opens the installed book from its icon; its page runs in `page` and greets the signed-in user.
void openCardBook(journey::Journey& j, std::unique_ptr<pftest::ToolPageEngine>& page) {
    auto icon = journey::toolIconWithId(j, kCardBook);
    const std::string folder = installedFolder(icon->tool());
    page = std::make_unique<pftest::ToolPageEngine>(folder);
    page->define(pf::Url::fileUrl(folder + "/index.html").absoluteString());
    j.tap(icon);
    j.waitUntil("the book's page greets the user by the name the bridge gave it",
                [&] { return page->text("greeting").find("云中漫步") != std::string::npos; });
}

}  // namespace

TEST(Journey, Tools) {
    journey::Device device("tools");
    device.start([](journey::Journey& j) {
        journey::signInFromFirstStart(j);
        // The card book's package is not here yet: the tap asks first.
        j.tap(journey::toolIconWithId(j, kCardBook));
        j.see("K6HomeViewController", {"下载数据包", "取消", "下载"});

        // Over a slow link the ring fills piece by piece.
        portal::Fault slowLink;
        slowLink.path = "/tools/packages/cards-1.3.tkset";
        slowLink.delayMs = 600;
        slowLink.count = 8;  // the download's probe and each of its sections
        j.portal().addFault(slowLink);
        tapLeavingTransfersRunning(j, "下载");
        auto icon = journey::toolIconWithId(j, kCardBook);
        j.waitUntil("part of the package has arrived",
                    [&] { return icon->ringProgress() > 0 && icon->ringProgress() < 0.9f; });
        const float part = icon->ringProgress();
        j.glance("K6HomeViewController", {}, [&] {
            EXPECT_EQ(icon->tool()->localToolState(), 2);
            auto mask = icon->viewWithTag(K6ToolView::kStateViewTag);
            ASSERT_TRUE(mask);
            EXPECT_FALSE(mask->isHidden());
        });
        j.waitUntil("more of the package has arrived", [&] { return icon->ringProgress() > part; });
        j.waitUntil("the package is installed", [&] { return installed(icon->tool()); });
        j.see("K6HomeViewController", {}, [&] {
            auto mask = icon->viewWithTag(K6ToolView::kStateViewTag);
            EXPECT_TRUE(!mask || mask->isHidden());
            auto downloads = j.portalRequests("/tools/packages/cards-1.3.tkset");
            ASSERT_FALSE(downloads.empty());
            EXPECT_FALSE(downloads.back().fault.empty());
            EXPECT_TRUE(pf::FileManager::isFile(installedFolder(icon->tool()) + "/k5bridge.js"));
        });

        // Opened: the page asked the bridge who is signed in and shows the package's version.
        std::unique_ptr<pftest::ToolPageEngine> page;
        openCardBook(j, page);
        // The book fills the screen with its own page (drawn by no browser here: its texts are
        // read from the script engine).
        j.see("JVToolWebViewController", {}, [&] {
            EXPECT_EQ(page->text("version"), "1.3");
            EXPECT_EQ(page->errors(), std::vector<std::string>{});
        });
        // The page has no close button: the swipe from the screen's left edge goes back.
        journey::swipeBack(j);
        j.see("K6HomeViewController");
    });

    // The portal now offers the book's next version.
    ASSERT_TRUE(device.preparePortal([](portal::Portal& portal) {
        portal.query(
            "UPDATE tools SET json=json_set(json, '$.version', '1.4', '$.linkUrl', "
            "'/tools/packages/cards-1.4.tkset') WHERE tool_id=?",
            {pf::Value(std::string(kCardBook))});
    }));

    device.start([](journey::Journey& j) {
        j.see("JVCoverViewController");
        journey::swipeCoverAway(j);
        j.see("K6HomeViewController");
        // The next home carries the update badge; the tap offers the update.
        auto icon = journey::toolIconWithId(j, kCardBook);
        j.see("K6HomeViewController", {}, [&] {
            EXPECT_TRUE(icon->tool()->hasNewVersion());
            EXPECT_TRUE(icon->viewWithTag(K6ToolView::kUpdateBadgeTag));
        });
        j.tap(icon);
        j.see("K6HomeViewController", {"更新数据包", "使用旧版本", "更新"});
        j.tap("更新");
        j.waitUntil("the new package is installed", [&] {
            auto tool = journey::toolIconWithId(j, kCardBook)->tool();
            return installed(tool) && !tool->hasNewVersion();
        });
        j.see("K6HomeViewController", {}, [&] {
            EXPECT_FALSE(journey::toolIconWithId(j, kCardBook)->viewWithTag(K6ToolView::kUpdateBadgeTag));
            EXPECT_FALSE(j.portalRequests("/tools/packages/cards-1.4.tkset").empty());
        });
        std::unique_ptr<pftest::ToolPageEngine> page;
        openCardBook(j, page);
        j.see("JVToolWebViewController", {}, [&] { EXPECT_EQ(page->text("version"), "1.4"); });
    });
}

// The album tool, a native tool of the grid: its columns over the albums of the first, an album
// opened in the viewer and turned to its next picture.
TEST(Journey, AlbumTool) {
    journey::Device device("album-tool");
    device.start([](journey::Journey& j) {
        journey::passFirstStart(j);
        j.tap(journey::toolIconWithId(j, "t13"));
        j.see("JVToolAlbumViewController", {"现场", "原画", "同人", "现场·决赛场馆外景图集。星港图库"});
        j.tap("现场·决赛场馆外景图集。星港图库");
        j.see("JVAlbumViewController", {"现场·决赛场馆外景图集"});
        journey::turnPicture(j);
        j.see("JVAlbumViewController", {"现场·决赛场馆外景图集"});
        // The viewer's own bar has the way back, at its left.
        pf::Ref<pf::Button> back;
        if (auto album = j.top<JVAlbumViewController>())
            for (const auto& v : album->navBar()->subviews())
                if (auto b = pf::cast<pf::Button>(v); b && b->frame().origin.x < 60) back = b;
        j.check("the viewer's bar has a back button", back != nullptr);
        j.tap(back);
        j.see("JVToolAlbumViewController", {"现场"});
    });
}

// The activity calendar from the home grid: the day page under the calendar lists that day's
// actions only, in time order, then the sign-up that has no hours, and the days with actions
// carry a dot; the next day's page lists the next day's. The sample calendar is a Chinese one, read in China's time.
TEST(Journey, CalendarDays) {
    struct ChinaTime {
        ChinaTime() { pf::DateFormat::setDefaultTimeZone("Asia/Shanghai"); }
        ~ChinaTime() { pf::DateFormat::setDefaultTimeZone(""); }
    } chinaTime;
    journey::Device device("calendar-days");
    device.start([](journey::Journey& j) {
        journey::signInFromFirstStart(j);
        j.tap(journey::toolIconWithId(j, "t11"));
        j.settle();
        const std::vector<std::string> today{"服务器停机维护，预计两小时", "[活动]周末天梯双倍积分活动",
                                             "[直播]职业联赛八强战今晚开打，锁定直播间"};
        const std::string tomorrowsLive = "[直播]主播带你从零组一套快攻卡组";
        const std::string signUp = "[活动]城市赛报名通道开放，名额有限";  // no hours: on every day, last
        auto screen = j.top<K6ToolCalendarViewController>();
        j.see("K6ToolCalendarViewController", today, [&] {
            ASSERT_TRUE(screen);
            EXPECT_FALSE(j.visible(tomorrowsLive)) << "another day's action is not on today's page";
            // The rows in time order: the first row above the second, and so on.
            float above = -1;
            for (const auto& text : today) {
                const float y = journey::onScreen(*j.findText(text), {0, 0}).y;
                EXPECT_GT(y, above) << text;
                above = y;
            }
            ASSERT_TRUE(j.visible(signUp));
            EXPECT_GT(journey::onScreen(*j.findText(signUp), {0, 0}).y, above);
            // The dots: today and tomorrow carry one, the rest of the week none.
            const pf::Date now = screen->currentDate(), next = calendar::offsetDay(now, 1);
            for (int page = 0; page < 3; ++page)
                for (int tag = 1101; tag <= 1107; ++tag) {
                    auto item = screen->calendarPage(page)->itemWithTag(tag);
                    const bool eventDay = calendar::isEqualDayWithDate(item->date(), now) ||
                                          calendar::isEqualDayWithDate(item->date(), next);
                    EXPECT_EQ(!item->eventMarker()->isHidden(), eventDay)
                        << calendar::dateStringFromType(item->date(), "M-d");
                }
        });
        // The next day: the month from the bar's calendar button, then tomorrow's day in it.
        j.tap(JV::rightButton(*screen->navigationItem()));
        j.see("K6ToolCalendarViewController", {"周一"},
              [&] { EXPECT_EQ(screen->calendarType(), K6CalendarView::Month); });
        const pf::Date next = calendar::offsetDay(screen->currentDate(), 1);
        pf::Ref<K6CalendarItem> tomorrow;
        for (int tag = K6CalendarView::kFirstTag; tag < K6CalendarView::kFirstTag + K6CalendarView::kItemCount; ++tag)
            if (auto item = screen->calendarPage(1)->itemWithTag(tag);
                item && calendar::isEqualDayWithDate(item->date(), next))
                tomorrow = item;
        j.check("the month shows tomorrow", tomorrow != nullptr);
        j.tap(tomorrow);
        j.see("K6ToolCalendarViewController", {tomorrowsLive, "[活动]周末天梯双倍积分活动", signUp}, [&] {
            EXPECT_FALSE(j.visible("服务器停机维护，预计两小时"));
            EXPECT_FALSE(j.visible("[直播]职业联赛八强战今晚开打，锁定直播间"));
        });
    });
}
