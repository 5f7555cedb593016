// The lottery's result screen against the in-process portal: what comes after the prize for each
// state of the counts, the countdown, handing the counts back to the lottery screen, sending the
// winner's details (and its failures), and receiving a prize opened from the records.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "LotteryTestSupport.h"
#include "pf/foundation/Json.h"
#include "share/ShareInstall.h"
#include "share/screens/JVShareListView.h"
#include "support/api/Recorders.h"
#include "support/screens/Hud.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "tools/lottery/K6AddressPrizeView.h"
#include "tools/lottery/K6NothingPrizeView.h"
#include "tools/lottery/K6TextPrizeView.h"
#include "tools/lottery/K6ToolLotteryResultViewController.h"
#include "tools/lottery/LotteryNotifications.h"
#include "ui/UIImageCustomDir.h"
#include "ui/ZVSimpleHUD.h"

namespace {

using lotterytest::resultFrom;

// The seed's prize "r2" of the demo user: a cushion sent by post, three entries.
const char* kPostedPrize = R"({"hit": true, "index": 2, "remainCount": 1, "count": 2,
    "meed": {"lotteryId": "r2", "lotteryName": "星港抱枕", "description": "官方周边，包邮到家"},
    "addressList": [{"type": 0, "addressName": "收件人", "minLength": 1, "maxLength": 8},
                    {"type": 1, "addressName": "手机号码"},
                    {"type": 3, "addressName": "收件地址"}]})";

// A delivery address written out whole: three lines in its field.
const std::string kFullAddress = "广东省深圳市南山区粤海街道科技园南区高新南七道18号创维大厦A座1203室";

using pftest::hudText;

// Copies every request the portal logged for exactly this API path, keeping the log's order.
std::vector<portal::RequestRecord> requestsTo(pftest::RunningPortal& portal, const std::string& apiPath) {
    std::vector<portal::RequestRecord> out;
    for (auto& r : portal.get().requestLog())
        if (r.apiPath == apiPath) out.push_back(r);
    return out;
}

// Records each result the screen hands back through setLotteryInfo, in order, so a test can check
// the counts it returned.
struct CountsTaken : K6ToolLotteryResultViewControllerDelegate {
    std::vector<pf::Ref<K6LotteryResult>> taken;
    void setLotteryInfo(const pf::Ref<K6LotteryResult>& result) override { taken.push_back(result); }
};

class LotteryResultScreenTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        pftest::ScreenTest::SetUp();
        ASSERT_TRUE(pftest::signInAsDemoUser());
    }

    // The result, the records flag and the delegate are all set before show. A screen opened from
    // the records starts receiving its prize when shown, and the tests expect that request already
    // made.
    pf::Ref<K6ToolLotteryResultViewController> open(const std::string& json, bool fromRecords = false) {
        auto screen = pf::make<K6ToolLotteryResultViewController>();
        screen->setLotteryResult(resultFrom(json));
        screen->setIsFromRecordViewController(fromRecords);
        screen->setDelegate(delegate_);
        return show(screen);
    }

    // Types each text into its entry, as a winner does, so the form lays itself out for it.
    void fill(const pf::Ref<K6ToolLotteryResultViewController>& screen, const std::vector<std::string>& texts) {
        // Fails the calling test when the prize view is not the address form.
        auto form = std::dynamic_pointer_cast<K6AddressPrizeView>(screen->prizeView());
        ASSERT_TRUE(form);
        // Taps each entry and types into it, for only as many entries as there are texts. Fewer
        // texts leave the later entries untouched, which the address test relies on to type the
        // third itself.
        for (size_t i = 0; i < texts.size(); ++i) {
            ASSERT_TRUE(ui().tap(form->entries()[i]));
            ASSERT_TRUE(ui().typeText(texts[i]));
        }
    }

    // The entries of the one submission the portal received; none (and a failure) unless one came.
    std::optional<pf::Value> sentEntries() {
        // Expects exactly one details submission. Otherwise it returns nothing, so callers can
        // ASSERT on the result. The "addresses" parameter is a JSON string and is parsed here.
        auto sent = requestsTo(portal(), "/guessing/inputInfo.json");
        EXPECT_EQ(sent.size(), 1u);
        if (sent.size() != 1) return std::nullopt;
        return pf::Json::parse(pf::Value(sent[0].params)["addresses"].stringValue());
    }

    // One delegate serves every screen opened in a test, so taken accumulates across screens.
    std::shared_ptr<CountsTaken> delegate_ = std::make_shared<CountsTaken>();
};

TEST_F(LotteryResultScreenTest, WhatFollowsThePrizeDependsOnTheCounts) {
    const struct {
        int remain;
        bool shared;
        int nextTime;
        const char* prompt;  // nullptr: none
        float promptY;
        const char* button;  // nullptr: none
        bool enabled;
    } cases[] = {
        {2, false, 0, nullptr, 0, "再摇一次", true},
        {0, false, 0, "分享摇奖活动，还可额外多获1次摇奖机会", 116, "分享活动，再摇一次", true},
        {0, true, 65, "今日摇奖机会已用完，请明天再来", 118, "", false},
        {0, true, 0, nullptr, 0, nullptr, false},
    };
    // Each case builds a result with no prize from its count, shared flag and wait. With a draw
    // left the button is "再摇一次" at y 120. At zero and not shared, the share prompt sits at 116
    // with the share button at 157. Shared with a 65 s wait gives the wait prompt at 118 and a
    // disabled, untitled button. Shared with no wait shows neither.
    for (const auto& c : cases) {
        const std::string json = R"({"hit": false, "remainCount": )" + std::to_string(c.remain) + R"(, "isShare": )" +
                                 (c.shared ? "true" : "false") + R"(, "nextTime": )" + std::to_string(c.nextTime) + "}";
        auto screen = open(json);
        ASSERT_TRUE(std::dynamic_pointer_cast<K6NothingPrizeView>(screen->prizeView())) << json;
        EXPECT_EQ(bool(screen->promptLabel()), c.prompt != nullptr) << json;
        if (c.prompt && screen->promptLabel()) {
            EXPECT_EQ(screen->promptLabel()->text(), c.prompt);
            EXPECT_EQ(screen->promptLabel()->frame(), pf::Rect(0, c.promptY, 320, 30));
        }
        EXPECT_EQ(bool(screen->bottomButton()), c.button != nullptr) << json;
        if (c.button && screen->bottomButton()) {
            const auto& button = screen->bottomButton();
            EXPECT_EQ(button->titleForState(pf::Control::StateNormal), c.button) << json;
            EXPECT_EQ(button->isEnabled(), c.enabled) << json;
            // The button sits at y 120 when draws remain, otherwise at 157 under the prompt.
            EXPECT_EQ(button->frame(), pf::Rect(40, c.remain >= 1 ? 120 : 157, 240, 45)) << json;
        }
        if (c.remain >= 1) writeScreenshot("K6ToolLotteryResultViewController-nothing");
        if (c.nextTime > 0) writeScreenshot("K6ToolLotteryResultViewController-wait");
    }
}

TEST_F(LotteryResultScreenTest, TheCountdownEndsInAnotherDraw) {
    // Counts posts of the again notification while the counter lives.
    pftest::NotificationCounter again(kNotificationLotteryAgain);
    auto screen = open(R"({"hit": false, "remainCount": 0, "isShare": true, "nextTime": 65})");
    ASSERT_TRUE(screen->timeLabel());
    // A nextTime of 65 shows one second less, 64 s, as "00时01分04秒". One second later it reads 03.
    // After 63 more seconds the time label and its caption are gone, and the button offers another
    // draw.
    EXPECT_EQ(screen->timeLabel()->text(), "00时01分04秒");
    fastForwardBy(1);
    EXPECT_EQ(screen->timeLabel()->text(), "00时01分03秒");
    fastForwardBy(63);
    EXPECT_FALSE(screen->timeLabel());
    EXPECT_FALSE(ui().findByText("后可再次摇奖"));
    ASSERT_TRUE(screen->bottomButton());
    EXPECT_TRUE(screen->bottomButton()->isEnabled());
    EXPECT_EQ(screen->bottomButton()->titleForState(pf::Control::StateNormal), "再摇一次");

    // Tapping the button posts the again notification once, hands the result to the delegate once
    // and leaves the screen.
    ASSERT_TRUE(ui().tap(screen->bottomButton()));
    fastForwardBy(1);
    EXPECT_EQ(again.count, 1);
    ASSERT_EQ(delegate_->taken.size(), 1u);
    EXPECT_NE(top(), screen);
}

TEST_F(LotteryResultScreenTest, AgainAndBackHandTheCountsToTheLotteryScreen) {
    pftest::NotificationCounter again(kNotificationLotteryAgain);
    const char* json = R"({"hit": false, "count": 3, "remainCount": 2, "isShare": true, "nextTime": 40})";
    auto screen = open(json);
    // A draw from a remain count of 2 hands back the screen's own result object, with its
    // remaining count lowered to 1.
    ASSERT_TRUE(ui().tapText("再摇一次"));
    fastForwardBy(1);
    ASSERT_EQ(delegate_->taken.size(), 1u);
    EXPECT_EQ(delegate_->taken[0], screen->lotteryResult());
    EXPECT_EQ(delegate_->taken[0]->remainCount(), 1);
    EXPECT_EQ(again.count, 1);
    EXPECT_NE(top(), screen);

    auto back = open(json);
    // Going back hands the counts unchanged: 3, 2, shared, 40. It posts no again notification, so
    // the count stays at 1.
    back->backButtonPressed();
    fastForwardBy(1);
    ASSERT_EQ(delegate_->taken.size(), 2u);
    const auto& handed = delegate_->taken[1];
    EXPECT_EQ(handed->count(), 3);
    EXPECT_EQ(handed->remainCount(), 2);
    EXPECT_TRUE(handed->isShared());
    EXPECT_EQ(handed->nextTime(), 40);
    EXPECT_EQ(again.count, 1);
    EXPECT_NE(top(), back);
}

TEST_F(LotteryResultScreenTest, ASharedLotteryTurnsTheShareButtonIntoAnotherDraw) {
    auto screen = open(R"({"hit": true, "meed": {"lotteryName": "积分礼包", "description": "100积分已存入账户"},
                          "remainCount": 0, "isShare": false})");
    ASSERT_TRUE(std::dynamic_pointer_cast<K6TextPrizeView>(screen->prizeView()));
    writeScreenshot("K6ToolLotteryResultViewController-share");
    // Installs sharing before the tap, so the screen can build its share board.
    ShareInstall::install();
    ASSERT_TRUE(ui().tap(screen->bottomButton()));
    fastForwardBy(0.5);
    auto board = std::dynamic_pointer_cast<JVShareListView>(screen->shareListView());
    ASSERT_TRUE(board);
    // The board is the custom-card kind and is in a window, so it is on screen.
    EXPECT_EQ(board->shareType, JVShareListView::DiyCard);
    EXPECT_TRUE(board->window());
    // The lottery's own card: its title and texts, the application's icon.
    EXPECT_EQ(board->shareTitle, "抽奖啊抽奖啊");
    EXPECT_EQ(board->sourceName, "快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊");
    EXPECT_EQ(board->shareContent, "快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊快来抽奖啊");
    EXPECT_EQ(board->aImageView()->image(), CustomDir::imageWithFileName("login_icon_418"));
    EXPECT_EQ(board->oImageView()->image(), board->aImageView()->image());
    // A failed share keeps the remaining count at 0 and the button still asks for a share.
    board->shareFinishWithIsSuccess(false, 9);
    fastForwardBy(2);
    EXPECT_EQ(screen->lotteryResult()->remainCount(), 0);
    EXPECT_EQ(screen->bottomButton()->titleForState(pf::Control::StateNormal), "分享活动，再摇一次");

    ASSERT_TRUE(ui().tap(screen->bottomButton()));
    fastForwardBy(0.5);
    // The second tap shows the same board object again.
    EXPECT_EQ(screen->shareListView(), board);  // made once, shown again
    // A successful share adds one draw. The button then offers another draw, and tapping it posts
    // the again notification.
    board->shareFinishWithIsSuccess(true, 9);
    fastForwardBy(2);
    EXPECT_EQ(screen->lotteryResult()->remainCount(), 1);
    EXPECT_EQ(screen->bottomButton()->titleForState(pf::Control::StateNormal), "再摇一次");
    pftest::NotificationCounter again(kNotificationLotteryAgain);
    ASSERT_TRUE(ui().tap(screen->bottomButton()));
    fastForwardBy(1);
    EXPECT_EQ(again.count, 1);
}

TEST_F(LotteryResultScreenTest, TheTextPrizeShowsItsLines) {
    auto screen = open(R"({"hit": true, "remainCount": 1, "meed": {"lotteryId": "r1", "lotteryName": "十元话费卡",
        "description": "全国通用充值卡一张", "contentTitle": ["卡号", "密码"], "content": ["HF2026-0815", "731904"]}})");
    auto text = std::dynamic_pointer_cast<K6TextPrizeView>(screen->prizeView());
    ASSERT_TRUE(text);
    // The button sits 30 below the two-line text view, whose height is 153.
    EXPECT_EQ(screen->bottomButton()->frame().origin.y, 153 + 30);
    EXPECT_TRUE(ui().isVisible(ui().findByText("HF2026-0815")));
    writeScreenshot("K6ToolLotteryResultViewController-text");

    // A tap anywhere clears a highlighted value.
    text->copyLabels()[0]->setBackgroundColor(K6CopyLabel::highlightColor());
    ui().tapAt({160, 400});
    EXPECT_FALSE(text->copyLabels()[0]->isHighlightedForCopy());
}

TEST_F(LotteryResultScreenTest, TheDetailsReachThePortalAsTheirOwnList) {
    auto screen = open(kPostedPrize);
    // While the form shows there is no bottom button. Only the form's own submit button remains.
    EXPECT_FALSE(screen->bottomButton());  // nothing below the form until it is sent
    fill(screen, {"张三", "13800138000", "上海市浦东新区张江路1号"});
    writeScreenshot("K6ToolLotteryResultViewController-form");
    ASSERT_TRUE(ui().tapText("提交"));
    // The submitting message shows before runUntilIdle lets the request complete.
    EXPECT_EQ(hudText(), "提交中...");
    runUntilIdle();

    // One request is sent. addressId carries the prize's lotteryId, and addresses holds a compact
    // JSON array with type, name and content for each entry, in form order.
    auto sent = requestsTo(portal(), "/guessing/inputInfo.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(pf::Value(sent[0].params)["addressId"].stringValue(), "r2");
    EXPECT_EQ(pf::Value(sent[0].params)["addresses"].stringValue(),
              R"([{"type":0,"addressName":"收件人","content":"张三"},)"
              R"({"type":1,"addressName":"手机号码","content":"13800138000"},)"
              R"({"type":3,"addressName":"收件地址","content":"上海市浦东新区张江路1号"}])");
    // The portal's store marks r2 as awarded after the submission.
    auto stored = portal()->query("SELECT awarded FROM lottery_awards WHERE lottery_id='r2'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(pf::Value(stored[0])["awarded"].intValue(), 1);

    EXPECT_EQ(hudText(), "提交成功");
    // On success the form is replaced by the success view, with a bottom button at (40, 120, 240,
    // 45).
    EXPECT_FALSE(screen->prizeView());
    ASSERT_TRUE(screen->successView());
    EXPECT_TRUE(ui().isVisible(ui().findByText("已成功提交")));
    ASSERT_TRUE(screen->bottomButton());
    EXPECT_EQ(screen->bottomButton()->frame(), pf::Rect(40, 120, 240, 45));
    fastForwardBy(2);
    writeScreenshot("K6ToolLotteryResultViewController-submitted");
}

// A real delivery address is typed into a field that grows with it, wrapped, up to three lines
// (longer ones follow the caret), with the button moved down and still above the keyboard; the
// field takes no more than the longest address, and the portal receives what was typed, whole.
TEST_F(LotteryResultScreenTest, AFullAddressWrapsInItsGrowingField) {
    const std::string& full = kFullAddress;
    // The address plus a courier note reaches the field's longest length. In the last case one
    // more character is typed and refused, and the field keeps the note whole.
    const std::string noted = full +
                              "（工作日白天送达，到楼下请先打电话，联系不上请放一楼前台代收，周末家中无人请勿派送，"
                              "快递柜也可以，非常感谢各位快递师傅辛苦了）";
    const struct {
        const char* picture;  // nullptr: none
        std::string typed, more, kept;
        int lines;
    } cases[] = {
        {"K6ToolLotteryResultViewController-address2Lines", "上海市浦东新区张江路1号", "", "上海市浦东新区张江路1号",
         2},
        {"K6ToolLotteryResultViewController-addressFull", full, "", full, 3},
        {nullptr, noted, "！", noted, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        auto screen = open(kPostedPrize);
        auto form = std::dynamic_pointer_cast<K6AddressPrizeView>(screen->prizeView());
        ASSERT_TRUE(form);
        fill(screen, {"张三", "13800138000"});
        const auto& field = form->entries()[2];
        // One line's height is taken before typing, as the base for the growth check.
        const float oneLine = field->frame().size.height;
        ASSERT_TRUE(ui().tap(field));
        ASSERT_TRUE(ui().typeText(c.typed));
        if (!c.more.empty()) ui().typeText(c.more);
        EXPECT_EQ(field->text(), c.kept);

        // Each line past the first adds the font's line height rounded up. Three lines give
        // oneLine + 2 * ceil(lineHeight).
        const float lineStep = std::ceil(field->font().lineHeight());
        EXPECT_FLOAT_EQ(field->frame().size.height, oneLine + float(c.lines - 1) * lineStep);
        // Below the most lines, the frame covers all the content. At the cap the content may be
        // taller, and the field scrolls with the caret instead.
        if (c.lines < K6AddressPrizeView::kMostEntryLines) {
            EXPECT_GE(field->frame().size.height, field->contentSize().height);  // every line in sight
        }
        const auto& button = form->submitButton();
        // The button stays at least 5 below the field, and the form ends 11 below the button.
        EXPECT_GE(button->frame().minY(), field->frame().maxY() + 5);
        EXPECT_FLOAT_EQ(form->frame().size.height, button->frame().maxY() + 11);
        // The button's rect in window coordinates must end above the keyboard's top edge.
        const pf::Rect shown = button->convertRect(button->bounds(), nullptr);
        EXPECT_LE(shown.maxY(), ui().window().keyboard().frame().minY());
        if (c.picture) writeScreenshot(c.picture);

        ASSERT_TRUE(ui().tap(button));
        runUntilIdle();
        auto entries = sentEntries();
        ASSERT_TRUE(entries);
        EXPECT_EQ((*entries)[2]["content"].stringValue(), c.kept);
        fastForwardBy(2);
        // Clears the log so the next case's sentEntries sees only its own submission, then closes
        // the screen.
        portal()->clearRequestLog();
        leaveScreens();
    }
}

// A name that wraps and a full address take the button under the keyboard. A tap on another
// entry keeps the keyboard for typing on; a tap beside the entries puts it away, and the button
// is in reach again.
TEST_F(LotteryResultScreenTest, ATapBesideTheEntriesBringsTheButtonOutFromUnderTheKeyboard) {
    // The name entry allows up to 30 characters, so the long name passes the check.
    auto screen = open(R"({"hit": true, "remainCount": 1, "count": 2,
        "meed": {"lotteryId": "r2", "lotteryName": "星港抱枕", "description": "官方周边，包邮到家"},
        "addressList": [{"type": 0, "addressName": "收件人", "minLength": 1, "maxLength": 30},
                        {"type": 1, "addressName": "手机号码"},
                        {"type": 3, "addressName": "收件地址"}]})");
    auto form = std::dynamic_pointer_cast<K6AddressPrizeView>(screen->prizeView());
    ASSERT_TRUE(form);
    const std::string name = "阿卜杜热合曼·买买提艾力·库尔班江·吐尔逊";
    fill(screen, {name, "13800138000", kFullAddress});
    const auto& keyboard = ui().window().keyboard();
    const auto& button = form->submitButton();
    // The button is in reach when the window's hit test at its centre lands on the button or
    // inside it, rather than on the keyboard.
    auto inReach = [&] {
        auto hit = ui().window().hitTest(pftest::UiDriver::centerOf(*button), nullptr);
        return hit && (hit == button || hit->isDescendantOf(button.get()));
    };
    ASSERT_TRUE(keyboard.isVisible());
    ASSERT_FALSE(inReach());  // the case this test is about
    writeScreenshot("K6ToolLotteryResultViewController-formUnderKeyboard");

    // A tap on another entry keeps the keyboard up and makes that entry the first responder.
    ASSERT_TRUE(ui().tap(form->entries()[0]));
    EXPECT_TRUE(keyboard.isVisible());
    EXPECT_TRUE(form->entries()[0]->isFirstResponder());

    // (60, 150) is in the form's coordinates and is converted to the window's for the tap.
    ui().tapAt(form->convertPoint({60, 150}, nullptr));  // under the face, left of the names
    fastForwardBy(1);
    EXPECT_FALSE(keyboard.isVisible());
    EXPECT_TRUE(inReach());
    writeScreenshot("K6ToolLotteryResultViewController-formLong");
    ASSERT_TRUE(ui().tap(button));
    runUntilIdle();
    auto entries = sentEntries();
    ASSERT_TRUE(entries);
    EXPECT_EQ((*entries)[0]["content"].stringValue(), name);
    EXPECT_EQ((*entries)[2]["content"].stringValue(), kFullAddress);
    fastForwardBy(2);
}

TEST_F(LotteryResultScreenTest, ARefusedSubmissionKeepsTheFormForAnotherTry) {
    auto screen = open(kPostedPrize);
    fill(screen, {"张三", "13800138000", "上海市浦东新区张江路1号"});
    portal::Fault fault;
    fault.path = "/guessing/inputInfo.json";
    // A non-zero result code makes the portal refuse the details. The form stays, with no success
    // view and no bottom button. In this test the second submission is accepted.
    fault.resCode = 1;
    portal()->addFault(fault);
    ASSERT_TRUE(ui().tapText("提交"));
    runUntilIdle();
    EXPECT_EQ(hudText(), "提交失败，请重试");
    EXPECT_TRUE(std::dynamic_pointer_cast<K6AddressPrizeView>(screen->prizeView()));
    EXPECT_FALSE(screen->successView());
    EXPECT_FALSE(screen->bottomButton());

    fastForwardBy(2);
    ASSERT_TRUE(ui().tapText("提交"));
    runUntilIdle();
    EXPECT_EQ(hudText(), "提交成功");
    EXPECT_TRUE(screen->successView());
    fastForwardBy(2);
}

TEST_F(LotteryResultScreenTest, ARejectedEntrySendsNothing) {
    auto screen = open(kPostedPrize);
    // A ten-digit phone number is rejected before any request. The keyboard is put away so the
    // message can be seen.
    fill(screen, {"张三", "1380013800", "上海市浦东新区张江路1号"});
    ASSERT_TRUE(ui().tapText("提交"));
    runUntilIdle();
    EXPECT_EQ(hudText(), "手机号码格式错误");
    EXPECT_TRUE(requestsTo(portal(), "/guessing/inputInfo.json").empty());
    EXPECT_FALSE(ui().window().keyboard().isVisible());  // the form and its message in sight
    fastForwardBy(2);

    // Going back takes the form's keyboard along, instead of leaving it over the lottery.
    auto form = std::dynamic_pointer_cast<K6AddressPrizeView>(screen->prizeView());
    ASSERT_TRUE(ui().tap(form->entries()[1]));
    ASSERT_TRUE(ui().window().keyboard().isVisible());
    // Going back while an entry is editing also dismisses the keyboard.
    screen->backButtonPressed();
    EXPECT_FALSE(ui().window().keyboard().isVisible());
}

TEST_F(LotteryResultScreenTest, ClosingTheSpinnerDropsTheSubmission) {
    auto screen = open(kPostedPrize);
    fill(screen, {"张三", "13800138000", "上海市浦东新区张江路1号"});
    portal::Fault slow;
    slow.path = "/guessing/inputInfo.json";
    // A 300 ms delay keeps the request pending while the HUD's button is tapped. Once closed, its
    // answer changes nothing: no success view, the form stays and no HUD text remains.
    slow.delayMs = 300;
    portal()->addFault(slow);
    ASSERT_TRUE(ui().tapText("提交"));
    auto hud = ZVSimpleHUD::currentHUD();
    ASSERT_TRUE(hud);
    ASSERT_TRUE(hud->button());
    ASSERT_TRUE(ui().tap(hud->button()));
    runUntilIdle();
    fastForwardBy(2);
    EXPECT_EQ(hudText(), "");
    EXPECT_FALSE(screen->successView());
    EXPECT_TRUE(std::dynamic_pointer_cast<K6AddressPrizeView>(screen->prizeView()));
}

TEST_F(LotteryResultScreenTest, AClaimWithoutAPrizeIdentifierFailsAtOnce) {
    std::string json = kPostedPrize;
    // Replaces the 17 characters of the r2 identifier pair with an empty identifier.
    json.replace(json.find(R"("lotteryId": "r2")"), 17, R"("lotteryId": "")");
    auto screen = open(json);
    fill(screen, {"张三", "13800138000", "上海市浦东新区张江路1号"});
    ASSERT_TRUE(ui().tapText("提交"));
    // Without an identifier the submitting message never shows, the failure message follows and no
    // request is sent.
    EXPECT_NE(hudText(), "提交中...");
    runUntilIdle();
    EXPECT_EQ(hudText(), "提交失败，请重试");
    EXPECT_TRUE(requestsTo(portal(), "/guessing/inputInfo.json").empty());
    fastForwardBy(2);
}

TEST_F(LotteryResultScreenTest, APrizeFromTheRecordsIsReceivedFirst) {
    const char* fromRecords = R"({"hit": true, "meed": {"lotteryId": "r2", "lotteryName": "星港抱枕"}})";
    // Cutting the receive connection leaves the loading view with a stopped indicator, a tip other
    // than the loading text and a retry button.
    portal::Fault cut;
    cut.path = "/guessing/recieve.json";
    cut.cutConnection = true;
    portal()->addFault(cut);
    auto screen = open(fromRecords, true);
    ASSERT_TRUE(screen->loadingView());
    EXPECT_TRUE(ui().isVisible(screen->loadingView()));
    EXPECT_FALSE(screen->loadingView()->indicatorView()->isAnimating());
    EXPECT_NE(screen->loadingView()->tipsLabel()->text(), JVLoadingView::kLoadingText);
    ASSERT_TRUE(ui().isVisible(screen->loadingView()->retryBtn()));
    // Over the prize and its buttons.
    const auto& layers = screen->view()->subviews();
    // The index of a view among the screen's subviews. A larger index is drawn above, so the
    // loading view covers the prize and the button.
    auto place = [&layers](const pf::Ref<pf::View>& v) {
        return std::find(layers.begin(), layers.end(), v) - layers.begin();
    };
    EXPECT_GT(place(screen->loadingView()), place(screen->bottomButton()));
    EXPECT_GT(place(screen->loadingView()), place(screen->prizeView()));
    writeScreenshot("K6ToolLotteryResultViewController-receiveFailed");

    ASSERT_TRUE(ui().tap(screen->loadingView()->retryBtn()));
    runUntilIdle();
    EXPECT_FALSE(screen->loadingView()->superview());
    auto received = requestsTo(portal(), "/guessing/recieve.json");
    // The retry sends a second receive for r2. Its answer's form replaces the prize, with no
    // bottom button and no prompt.
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(pf::Value(received[1].params)["lotteryId"].stringValue(), "r2");
    // The cushion still needs its details: the answer's form takes the prize's place, nothing
    // below it until it is sent; sent, the prize counts as received.
    auto form = std::dynamic_pointer_cast<K6AddressPrizeView>(screen->prizeView());
    ASSERT_TRUE(form);
    ASSERT_EQ(form->entries().size(), 3u);
    EXPECT_FALSE(screen->bottomButton());
    EXPECT_FALSE(screen->promptLabel());
    writeScreenshot("K6ToolLotteryResultViewController-receivedForm");
    fill(screen, {"张三", "13800138000", "上海市浦东新区张江路1号"});
    ASSERT_TRUE(ui().tapText("提交"));
    runUntilIdle();
    EXPECT_EQ(hudText(), "提交成功");
    auto stored = portal()->query("SELECT awarded FROM lottery_awards WHERE lottery_id='r2'");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(pf::Value(stored[0])["awarded"].intValue(), 1);
    fastForwardBy(2);

    // Without an identifier nothing is sent and the placeholder says so.
    auto unnamed = open(R"({"hit": true, "meed": {"lotteryName": "星港抱枕"}})", true);
    EXPECT_TRUE(ui().isVisible(unnamed->loadingView()));
    EXPECT_FALSE(unnamed->loadingView()->indicatorView()->isAnimating());
    EXPECT_NE(unnamed->loadingView()->tipsLabel()->text(), JVLoadingView::kLoadingText);
    EXPECT_EQ(requestsTo(portal(), "/guessing/recieve.json").size(), 2u);
}

TEST_F(LotteryResultScreenTest, AReceivedPrizeThatNeedsNothingKeepsItsView) {
    // The phone card was received: the answer names no form, the card's lines stay.
    auto screen = open(R"({"hit": true, "meed": {"lotteryId": "r1", "lotteryName": "十元话费卡",
        "contentTitle": ["卡号", "密码"], "content": ["HF2026-0815", "731904"]}})",
                       true);
    // Receiving r1 succeeds and its answer names no form. The loading view is removed, the text
    // view keeps its lines and the bottom button is there.
    EXPECT_FALSE(screen->loadingView()->superview());
    EXPECT_TRUE(std::dynamic_pointer_cast<K6TextPrizeView>(screen->prizeView()));
    EXPECT_TRUE(ui().isVisible(ui().findByText("HF2026-0815")));
    EXPECT_TRUE(screen->bottomButton());
}

}  // namespace
