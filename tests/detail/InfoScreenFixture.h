// The detail screen's test fixture: the screen opened by info id against the in-process portal
// (signed in as the demo user), a router that records what it opens, a recorder of the info-change
// notifications, and helpers for rows, heights, portal records and faults.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <mutex>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/DataEngine.h"
#include "api/RunInfo.h"
#include "app/AppStoreScoreInvitor.h"
#include "compose/SendInfosManager.h"
#include "detail/JVInfoContentRows.h"
#include "detail/JVInfoMediaActions.h"
#include "detail/JVInfoViewController.h"
#include "detail/JVInfoVoteActions.h"
#include "detail/blocks/JVGalleryInfoBlockCells.h"
#include "detail/blocks/JVInfoBlockCellFactory.h"
#include "detail/lists/JVInfoListHandler.h"
#include "detail/rows/JVInfoCFPCells.h"
#include "detail/rows/JVInfoDiscussCell.h"
#include "detail/rows/JVInfoGalleryCell.h"
#include "detail/rows/JVInfoResourceCell.h"
#include "model/Comment.h"
#include "model/GalleryInfoBlock.h"
#include "model/GameInfoBlock.h"
#include "model/ImageInfoBlock.h"
#include "model/ImageItem.h"
#include "model/Info.h"
#include "model/InfoHead.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/ModelNotifications.h"
#include "model/Praise.h"
#include "model/Resource.h"
#include "model/VoteInfoBlock.h"
#include "model/VoteItem.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/Lifetime.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Application.h"
#include "support/screens/PortalSession.h"
#include "support/screens/Routers.h"
#include "support/screens/ScreenTest.h"
#include "support/ui/UiDriverAlerts.h"
#include "ui/ScreenServices.h"

namespace detailtest {

using pftest::RecordingRouter;

// Records, in posting order, every notification of the four change names together with its user
// info. A test builds one before the action whose posts it checks. It listens only while its
// lifetime member lives.
struct Posts : pf::Object {
    // Each entry holds the notification's name and its user info wrapped as a Value, so tests can
    // read keys such as kKeyOfStatus from the last entry.
    std::vector<std::pair<std::string, pf::Value>> posts;  // name, user info
    // Only the names, in the order they were posted.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& p : posts) out.push_back(p.first);
        return out;
    }
    // Declared after posts, so it is destroyed first: the observers stop before the vector they
    // write to goes away.
    pf::Lifetime lifetime;
    Posts() {
        // One observer for each name, each registered with an empty object argument. Every
        // callback appends to the same vector.
        for (const char* name : {SendInfosManager::kMyCommentChange, SendInfosManager::kMyDiscussChange,
                                 kNotificationMyPraiseChange, kNotificationVoteChange})
            lifetime.observe(
                name, {}, [this](const pf::Notification& n) { posts.emplace_back(n.name(), pf::Value(n.userInfo())); });
    }
};

// Each test starts signed in as the demo user, with every screen the detail opens recorded by
// router instead of shown.
class InfoScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        ScreenTest::SetUp();
        // An ASSERT in SetUp ends the test before its body runs when the sign-in fails.
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }
    // The info id is given as a route parameter before the screen is shown, so the load started on
    // appearance asks for that info. The helper waits for the portal's replies and lays out before
    // returning, whether the load succeeded or failed.
    pf::Ref<JVInfoViewController> open(const std::string& id) {
        auto screen = pf::make<JVInfoViewController>();
        screen->applyRouteParameters(pf::Dictionary{{"infoId", id}});
        show(screen);
        runUntilIdle();
        ui().layout();
        return screen;
    }
    size_t requestsTo(const std::string& path) {
        size_t n = 0;
        // The bool adds 0 or 1. Tests compare a count taken before an action with one taken after,
        // which shows whether exactly one request was sent.
        for (const auto& r : portal().get().requestLog()) n += r.apiPath == path;
        return n;
    }
    // With code left empty and cut set, the request fails in transport, with no reply code. A code
    // such as 999 gives a reply that carries that code.
    void fault(const std::string& path, std::optional<int> code, bool cut = false) {
        portal::Fault f;
        f.path = path;
        f.resCode = code;
        f.cutConnection = cut;
        portal().get().addFault(f);
    }
    int64_t countOf(const std::string& sql, const std::vector<pf::Value>& params) {
        auto rows = portal().get().query(sql, params);
        // Reads the column named "n" of the first row, so the SQL must alias its count as n. For
        // example, "SELECT COUNT(*) AS n …" gives 1 after a praise. No row gives -1.
        return rows.empty() ? -1 : pf::Value(rows[0])["n"].longLongValue();
    }
    static int32_t rows(const pf::Ref<JVInfoViewController>& s, int32_t section) {
        // Asks the controller as the table's data source would, rather than reading the table's
        // own state.
        return s->numberOfRowsInSection(*s->infoTableView(), section);
    }
    static float height(const pf::Ref<JVInfoViewController>& s, int32_t section, int32_t row) {
        return s->heightForRowAtIndexPath(*s->infoTableView(), pf::IndexPath(section, row));
    }
    void selectRow(const pf::Ref<JVInfoViewController>& s, int32_t row) {
        // Always section 2, the lists' section. The row is an index into the shown tab's list.
        s->didSelectRowAtIndexPath(*s->infoTableView(), pf::IndexPath(2, row));
        runUntilIdle();
        // All windows are laid out, since a selection can open a sheet outside the screen's
        // window.
        pftest::layoutAllWindows();
    }
    // A tab reached by a tap on its title in the header, which then shows it selected.
    void showTab(const pf::Ref<JVInfoViewController>& s, const std::string& title, JVInfoListHandler::Tab tab) {
        // A failed ASSERT here returns only from this helper, but the test is still marked failed.
        // The title in the message tells which tab failed.
        ASSERT_TRUE(ui().tapText(title)) << title;
        runUntilIdle();
        ui().advance(0.5);  // the lists' section has faded in
        ui().layout();
        // The tab's enum value is also its index in the lists and in the header.
        EXPECT_EQ(s->lists()->currentIndex(), uint32_t(tab));
        auto header = s->lists()->sectionCell();
        ASSERT_TRUE(header);
        EXPECT_EQ(header->index(), int32_t(tab));
    }
    // Sheets and alerts slide and fade in before their buttons take taps.
    void settle() {
        ui().advance(0.5);
        pftest::layoutAllWindows();
    }
    // The open sheet's "删除", confirmed, and the deletion's answer awaited.
    bool deleteThroughTheSheet() {
        if (!pftest::pressSheetButton(ui(), "删除")) return false;
        settle();
        if (!pftest::pressAlertButton(ui(), "确认")) return false;
        settle();
        runUntilIdle();
        return true;
    }
    // Declared before routing, so the router exists when the replacement is built from it.
    std::shared_ptr<RecordingRouter> router = std::make_shared<RecordingRouter>();
    ScreenServices::Replacement routing{{.router = router}};
};

}  // namespace detailtest
