// The lottery's prizes list against the in-process portal (rows, copying a code, receiving a
// prize, a failed list) and its rules page on the scripted web view (shown once loaded, the
// failure panel, reloading).
#include <gtest/gtest.h>

#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "model/K6LotteryRecord.h"
#include "pf/foundation/Json.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/MenuController.h"
#include "pf/ui/ScriptedWebViewBackend.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "tools/lottery/K6ToolLotteryRecordViewController.h"
#include "tools/lottery/K6ToolLotteryResultViewController.h"
#include "tools/lottery/K6ToolLotteryRuleViewController.h"

namespace {

// What a row shows: its label texts in order, and whether it offers "领奖".
struct RowLook {
    std::vector<std::string> texts;
    // Set when any button in the row is titled "领奖".
    bool claim = false;
};

// Walks only the direct subviews of the cell's content view. Label texts are kept in order. The
// claim flag is raised if any button's current title matches.
RowLook lookOf(const pf::Ref<pf::TableViewCell>& cell) {
    RowLook look;
    for (const auto& v : cell->contentView()->subviews()) {
        if (auto label = std::dynamic_pointer_cast<pf::Label>(v)) look.texts.push_back(label->text());
        if (auto button = std::dynamic_pointer_cast<pf::Button>(v)) look.claim |= button->currentTitle() == "领奖";
    }
    return look;
}

class LotteryRecordsScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        pftest::ScreenTest::SetUp();
        // Every test here loads the demo user's prizes from the in-process portal, so it must be
        // signed in before any screen is shown.
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }

    // Replaces the list with these prizes as if the portal had answered them.
    void answer(const pf::Ref<K6ToolLotteryRecordViewController>& screen, const std::string& meedsJson) {
        // Wraps the given array under "meedList", builds a record from it and hands it to the
        // screen's callback as a successful task result. This replaces the list without any
        // request, then lays out so the rows reflect it.
        auto record = K6LotteryRecord::recordWithDictionary(*pf::Json::parse(R"({"meedList": )" + meedsJson + "}"));
        screen->lotteryRecordReturn(ZVTaskResult::successResultWithData(pf::Value(pf::Ref<pf::Object>(record))), {});
        ui().layout();
    }

    RowLook row(const pf::Ref<K6ToolLotteryRecordViewController>& screen, int32_t r) {
        // Asks the screen, as the table's data source, for the cell of row r in section 0. Rows
        // are read in the order the test asks for them, which lets a later call get a reused cell.
        auto cell = screen->cellForRowAtIndexPath(*screen->recordTable(), pf::IndexPath(0, r));
        return lookOf(cell);
    }

    void longPress(const pf::Ref<pf::View>& v) {
        ui().touchDown(pftest::UiDriver::centerOf(*v));
        ui().advance(0.6);
        ui().touchUp(pftest::UiDriver::centerOf(*v));
    }

    // Returns the first copy label that has this text and is visible on screen, or null when none
    // is.
    pf::Ref<K6CopyLabel> copyLabelShowing(const std::string& text) {
        for (const auto& label : ui().findAll<K6CopyLabel>())
            if (label->text() == text && ui().isVisible(label)) return label;
        return nullptr;
    }
};

TEST_F(LotteryRecordsScreenTest, ThePortalsPrizesWithTheirCodesOrTheirClaim) {
    // Showing the screen loads the seeded list. Once it has loaded, the loading view is taken off
    // the screen. One prize has two code lines (row 96) and the other, a cushion, has none (row
    // 70) and offers a claim.
    auto screen = show(pf::make<K6ToolLotteryRecordViewController>());
    EXPECT_FALSE(screen->loadingView()->superview());
    ASSERT_EQ(screen->lotteryRecordArray().size(), 2u);
    auto table = screen->recordTable();
    EXPECT_EQ(screen->heightForRowAtIndexPath(*table, pf::IndexPath(0, 0)), 96);
    EXPECT_EQ(screen->heightForRowAtIndexPath(*table, pf::IndexPath(0, 1)), 70);
    EXPECT_TRUE(copyLabelShowing("HF2026-0815"));
    EXPECT_TRUE(copyLabelShowing("731904"));
    EXPECT_TRUE(ui().isVisible(ui().findByText("星港抱枕")));
    EXPECT_TRUE(ui().isVisible(ui().findByText("领奖")));
    writeScreenshot("K6ToolLotteryRecordViewController-loaded");
}

TEST_F(LotteryRecordsScreenTest, RowsFollowTheLongerListAndOfferAClaimOnlyWhenNotReceived) {
    auto screen = show(pf::make<K6ToolLotteryRecordViewController>());
    // The six prizes cover: equal title and value lists, more values, more titles, a received and
    // an unreceived prize without lines, and one with a value but no titles. The last one shows no
    // lines, only its name.
    answer(screen, R"([
        {"lotteryName": "话费卡", "time": 0, "contentTitle": ["卡号", "密码"], "content": ["A1", "B2"]},
        {"lotteryName": "话费卡", "time": 0, "contentTitle": ["卡号"], "content": ["A1", "B2", "C3"]},
        {"lotteryName": "话费卡", "time": 0, "contentTitle": ["卡号", "密码", "有效期"], "content": ["A1"]},
        {"lotteryName": "抱枕", "time": 0, "awarded": true},
        {"lotteryName": "抱枕", "time": 0, "awarded": false},
        {"lotteryName": "积分", "time": 0, "content": ["A1"], "awarded": false}])");
    const struct {
        float height;
        std::vector<std::string> texts;  // after the date
        bool claim;
    } rows[] = {
        {96, {"卡号:", "A1", "密码:", "B2"}, false},
        {123, {"卡号:", "A1", "", "B2", "", "C3"}, false},
        {123, {"卡号:", "A1", "密码:", "", "有效期:", ""}, false},
        {70, {"抱枕"}, false},
        {70, {"抱枕"}, true},
        {70, {"积分"}, true},
    };
    // Two lines give a 96 row, three give 123, and rows without lines give 70. The claim button
    // appears only on the two prizes marked not awarded.
    for (int32_t r = 0; r < 6; ++r) {
        EXPECT_EQ(screen->heightForRowAtIndexPath(*screen->recordTable(), pf::IndexPath(0, r)), rows[r].height) << r;
        RowLook look = row(screen, r);
        ASSERT_FALSE(look.texts.empty()) << r;
        // The first label is the date. It is dropped so the rest can be compared with the case.
        look.texts.erase(look.texts.begin());
        EXPECT_EQ(look.texts, rows[r].texts) << r;
        EXPECT_EQ(look.claim, rows[r].claim) << r;
    }
    // A reused cell shows nothing of its previous prize.
    EXPECT_EQ(row(screen, 3).texts.size(), 2u);

    // An empty list leaves no rows and no visible cells.
    answer(screen, "[]");
    EXPECT_EQ(screen->numberOfRowsInSection(*screen->recordTable(), 0), 0);
    EXPECT_TRUE(screen->recordTable()->visibleCells().empty());
}

TEST_F(LotteryRecordsScreenTest, OnlyTheLastPressedCodeIsHighlighted) {
    auto screen = show(pf::make<K6ToolLotteryRecordViewController>());
    answer(screen, R"([
        {"lotteryName": "话费卡", "time": 0, "contentTitle": ["卡号"], "content": ["A1"]},
        {"lotteryName": "游戏卡", "time": 0, "contentTitle": ["兑换码"], "content": ["XK-7781"]}])");
    auto first = copyLabelShowing("A1"), second = copyLabelShowing("XK-7781");
    ASSERT_TRUE(first && second);
    longPress(first);
    EXPECT_TRUE(first->isHighlightedForCopy());
    longPress(second);
    EXPECT_FALSE(first->isHighlightedForCopy());
    EXPECT_TRUE(second->isHighlightedForCopy());
    EXPECT_TRUE(pf::MenuController::sharedMenuController().isMenuVisible());
    // A tap at (160, 500), away from both labels, clears the highlight and hides the menu. The
    // fast forward lets the menu's fade finish.
    ui().tapAt({160, 500});
    EXPECT_FALSE(second->isHighlightedForCopy());
    EXPECT_FALSE(pf::MenuController::sharedMenuController().isMenuVisible());
    fastForwardBy(1);
}

TEST_F(LotteryRecordsScreenTest, ClaimingOpensTheResultScreenThatReceivesThePrize) {
    show(pf::make<K6ToolLotteryRecordViewController>());
    // The claim on the seeded cushion opens the result screen, flagged as coming from the records.
    // That screen asks the portal to receive "r2" once, and removes its loading view when the
    // answer comes.
    ASSERT_TRUE(ui().tapText("领奖"));
    fastForwardBy(1);
    auto result = top<K6ToolLotteryResultViewController>();
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isFromRecordViewController());
    EXPECT_TRUE(result->lotteryResult()->isHit());
    EXPECT_EQ(result->lotteryResult()->meed()->lotteryId(), "r2");
    std::vector<std::string> received;
    // Collects the lotteryId of every receive request. Exactly one is expected, for r2.
    for (const auto& r : portal()->requestLog())
        if (r.apiPath == "/guessing/recieve.json") received.push_back(pf::Value(r.params)["lotteryId"].stringValue());
    EXPECT_EQ(received, std::vector<std::string>{"r2"});
    EXPECT_FALSE(result->loadingView()->superview());
}

TEST_F(LotteryRecordsScreenTest, AFailedListOffersItsRetry) {
    // Cuts the connection for the list path, so the first load leaves the list empty with the
    // loading view and its retry showing. In this test the retried request answers, and the two
    // seeded prizes arrive.
    portal::Fault cut;
    cut.path = "/guessing/myLottery.json";
    cut.cutConnection = true;
    portal()->addFault(cut);
    auto screen = show(pf::make<K6ToolLotteryRecordViewController>());
    ASSERT_TRUE(ui().isVisible(screen->loadingView()));
    EXPECT_TRUE(screen->lotteryRecordArray().empty());
    ASSERT_TRUE(ui().isVisible(screen->loadingView()->retryBtn()));
    writeScreenshot("K6ToolLotteryRecordViewController-failed");
    ASSERT_TRUE(ui().tap(screen->loadingView()->retryBtn()));
    runUntilIdle();
    EXPECT_FALSE(screen->loadingView()->superview());
    EXPECT_EQ(screen->lotteryRecordArray().size(), 2u);
}

class LotteryRulesScreenTest : public pftest::ScreenTest {
protected:
    // The address used for the rules page. The scripted backend serves whatever page is defined
    // for it.
    static constexpr const char* kRules = "https://rules.example/lottery.html";

    LotteryRulesScreenTest() : ScreenTest(pftest::ScreenServer::None) {}
    void TearDown() override {
        pftest::ScreenTest::TearDown();
        // Pages are defined on the backend through static calls, so they are cleared after each
        // test and do not carry into the next.
        pf::ScriptedWebViewBackend::clearPages();
    }
    pf::Ref<K6ToolLotteryRuleViewController> rules() {
        auto screen = pf::make<K6ToolLotteryRuleViewController>();
        screen->setUrl(kRules);
        return screen;
    }
    bool pageShown(const pf::Ref<K6ToolLotteryRuleViewController>& screen) {
        // A page counts as shown only when the web view is a direct child of the screen's view and
        // is visible. Before loading it is neither.
        return screen->webView()->superview() == screen->view() && ui().isVisible(screen->webView());
    }
};

TEST_F(LotteryRulesScreenTest, ThePageShowsOnceLoadedUnderTheNotice) {
    // Defines an empty page at the address, so the load completes on the next runUntilIdle.
    pf::ScriptedWebViewBackend::definePage(kRules, {});
    auto screen = push(rules());
    EXPECT_TRUE(ui().isVisible(screen->loadingView()));
    EXPECT_FALSE(pageShown(screen));
    runUntilIdle();
    EXPECT_TRUE(pageShown(screen));
    EXPECT_FALSE(ui().isVisible(screen->loadingView()));
    EXPECT_FALSE(ui().isVisible(screen->loadingFailView()));
    EXPECT_TRUE(ui().isVisible(ui().findByText(K6ToolLotteryRuleViewController::kNotice)));
    EXPECT_EQ(screen->webView()->request().url(), kRules);
}

TEST_F(LotteryRulesScreenTest, OnlyAWebAddressIsLoaded) {
    // Each would load if asked: the screen never asks.
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "data:text/html,<b>x</b>",
                            "k5community://lottery", "https://", ""}) {
        SCOPED_TRACE(url);
        pf::ScriptedWebViewBackend::definePage(url, {});
        auto screen = rules();
        screen->setUrl(url);
        show(screen);
        EXPECT_TRUE(ui().isVisible(screen->loadingFailView()));
        EXPECT_FALSE(ui().isVisible(screen->loadingView()));
        EXPECT_FALSE(pageShown(screen));
        // An empty request URL shows that the web view was never asked to load.
        EXPECT_EQ(screen->webView()->request().url(), "");
        // Reloading asks nothing either.
        ASSERT_TRUE(ui().tap(screen->reloadButton()));
        runUntilIdle();
        EXPECT_TRUE(ui().isVisible(screen->loadingFailView()));
        EXPECT_EQ(screen->webView()->request().url(), "");
        // Closes the screen before the next address is tried.
        leaveScreens();
    }
}

TEST_F(LotteryRulesScreenTest, AFailedPageOffersAReload) {
    pf::ScriptedPage broken;
    // A scripted network error for the page, so the load fails.
    broken.failure = pf::Error("pf.net", -1009, {});
    pf::ScriptedWebViewBackend::definePage(kRules, broken);
    auto screen = show(rules());
    EXPECT_TRUE(ui().isVisible(screen->loadingFailView()));
    EXPECT_TRUE(ui().isVisible(screen->reloadButton()));
    EXPECT_FALSE(pageShown(screen));
    auto notice = std::dynamic_pointer_cast<pf::Label>(ui().findByText(K6ToolLotteryRuleViewController::kNotice));
    ASSERT_TRUE(notice && ui().isVisible(notice));
    // The notice must fit within 70 points at a width of 280, so it can be read whole above the
    // failure panel.
    EXPECT_LE(pf::TextLayout::sizeOfString(notice->text(), notice->font(), 280).height, 70);  // read in full
    writeScreenshot("K6ToolLotteryRuleViewController-failed");

    // Redefines the page as working. The reload shows the loading view with its indicator running
    // at once, before runUntilIdle lets the page load.
    pf::ScriptedWebViewBackend::definePage(kRules, {});
    ASSERT_TRUE(ui().tap(screen->reloadButton()));
    EXPECT_FALSE(ui().isVisible(screen->loadingFailView()));
    EXPECT_TRUE(ui().isVisible(screen->loadingView()));
    EXPECT_TRUE(screen->loadingView()->indicatorView()->isAnimating());
    runUntilIdle();
    EXPECT_TRUE(pageShown(screen));
    EXPECT_FALSE(ui().isVisible(screen->loadingView()));
}

}  // namespace
