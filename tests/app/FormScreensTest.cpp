// The feedback, info feedback, report and about screens against the in-process portal: what the
// feedback service and the report call receive, the checks before sending (text, reason, a
// guest), the HUD's close dropping the request, the keyboard offsets, the version row and badge.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "api/AlertPresenter.h"
#include "api/RunInfo.h"
#include "app/AppInfoManager.h"
#include "app/screens/JVAboutViewController.h"
#include "app/screens/JVFeedbackViewController.h"
#include "app/screens/JVInfoFeedbackViewController.h"
#include "app/screens/JVInfoReportViewController.h"
#include "app/screens/JVLogViewerViewController.h"
#include "app/screens/JVSettingsViewController.h"
#include "app/screens/JVViewControllerSwitch.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/FileManager.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/ui/Keyboard.h"
#include "pf/ui/NavigationController.h"
#include "support/api/Recorders.h"
#include "support/base/ServiceAddress.h"
#include "support/base/WithoutFiles.h"
#include "support/screens/Hud.h"
#include "support/screens/PortalSession.h"
#include "support/screens/ScreenTest.h"
#include "ui/ProgressOverlay.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"
#include "ui/ZVSimpleHUD.h"

namespace {

// Screens run inside pftest::ScreenTest, whose in-process portal records what each form sends as
// database rows that the tests query.
class FormScreensTest : public pftest::ScreenTest {
protected:
    void SetUp() override {
        pftest::ScreenTest::SetUp();
        // Sends the feedback tasks' requests to the portal, so they show up in feedback_items and
        // feedback_files.
        feedback_.pointServiceAt("FeedbackServiceURL", portal()->origin());
    }
    // Expected strings hold two HUD texts around "|". In "|提交中…" the first text is empty, and in
    // "已收录，感谢你的反馈|" the second one is.
    static std::string hudText() { return pftest::hudText("|"); }
    // An ASSERT failing here returns only from this helper, but gtest still marks the calling test
    // as failed.
    void typeInto(const pf::Ref<pf::View>& input, const std::string& text) {
        ASSERT_TRUE(ui().tap(input));
        ASSERT_TRUE(ui().typeText(text));
    }
    // Id 5001 and this nickname are what InfoFeedbackSendsTheMessageAsTyped expects in
    // feedbackContent.
    pf::Ref<Info> sampleInfo() {
        auto info = pf::make<Info>();
        info->setInfoId("5001");
        auto author = pf::make<JVUser>();
        author->setNickname("小编阿宁");
        info->setUser(author);
        return info;
    }
    // Posts the keyboard's frame change with a keyboard of that height at the screen's bottom.
    static void keyboardOf(const char* name, float height) {
        // The frame is placed against a 320 by 568 screen: height 216 puts its top at y 352, and
        // height -1 puts it at 569, below the bottom.
        pf::Dictionary info{
            {pf::Keyboard::FrameEndUserInfoKey, pf::Keyboard::valueFromFrame(pf::Rect(0, 568 - height, 320, height))}};
        pf::NotificationCenter::defaultCenter().post(name, {}, info);
    }
    // Lets the keyboard go and the HUD hide, as a user who waits a moment.
    void settle() {
        if (auto screen = top()) screen->view()->endEditing(true);
        fastForwardBy(3.0);
    }
    // Records each alert instead of showing it, so tests can read presenter->alerts and press a
    // button with clicked().
    std::shared_ptr<pftest::RecordingPresenter> presenter = std::make_shared<pftest::RecordingPresenter>();
    // Navigation goes through the JVViewControllerSwitch singleton and alerts go to the recording
    // presenter for the whole test.
    ScreenServices::Replacement services{
        {.router = JVViewControllerSwitch::sharedInstance(), .alertPresenter = presenter}};
    pftest::ScopedConfiguration feedback_;
    // The newest version the last check found: each test's own check starts from none.
    const pftest::WithoutFiles appInfo_{AppInfoManager::localFilePath()};
};

// ---- Application feedback ------------------------------------------------------------------------

TEST_F(FormScreensTest, FeedbackReachesTheServiceWithTheZippedLog) {
    // The demo account is the source of the expected user_name 云中漫步 and, in the report test,
    // user_id 10001.
    ASSERT_TRUE(pftest::signInAsDemoUser());
    pf::FileManager::createDirectory(ZVLogDirectory(), true);
    std::ofstream(pf::joinPath(ZVLogDirectory(), "log.txt")) << "<I> 启动完成\n";
    auto screen = show(pf::make<JVFeedbackViewController>());
    // Typed without a tap, so the test relies on the content view having focus when the screen
    // appears.
    ui().typeText("  夜间模式什么时候有？  ");
    typeInto(screen->emailTextField(), "qq 10001");
    fastForwardBy(0.5);
    writeScreenshot("JVFeedbackViewController-keyboard");
    screen->sendMessage();
    // The progress HUD is checked before runUntilIdle, while the upload and form are still
    // pending.
    EXPECT_EQ(hudText(), "|提交中…");
    runUntilIdle();
    auto items = portal()->query("SELECT * FROM feedback_items");
    ASSERT_EQ(items.size(), 1u);
    pf::Value item(items[0]);
    EXPECT_EQ(item["product_id"].stringValue(), "23001");
    EXPECT_EQ(item["feedback_id"].stringValue(), "29005");
    EXPECT_EQ(item["user_name"].stringValue(), "云中漫步");
    // The expected text begins right after the label, so the typed leading spaces do not reach the
    // portal.
    EXPECT_NE(item["content"].stringValue().find("反馈意见:\r\n夜间模式什么时候有？"), std::string::npos);
    EXPECT_EQ(item["contact"].stringValue(), "qq 10001");
    EXPECT_EQ(item["file_name"].stringValue(), "log.zip");
    auto files = portal()->query("SELECT content FROM feedback_files");
    ASSERT_EQ(files.size(), 1u);
    // Every zip archive starts with the two bytes "PK".
    EXPECT_EQ(pf::Value(files[0])["content"].stringValue().substr(0, 2), "PK") << "a zip";
    EXPECT_EQ(hudText(), "已收录，感谢你的反馈|");
    settle();
}

TEST_F(FormScreensTest, WhitespaceAloneIsNoFeedback) {
    auto screen = show(pf::make<JVFeedbackViewController>());
    // Only spaces and a newline: rejected before any task is created.
    ui().typeText("  \n  ");
    screen->sendMessage();
    EXPECT_EQ(hudText(), "多少留下一点宝贵意见吧|");
    EXPECT_FALSE(screen->feedbackTask());
    runUntilIdle();
    EXPECT_TRUE(portal()->query("SELECT * FROM feedback_items").empty());
    settle();
}

TEST_F(FormScreensTest, ClosingTheHudDropsTheFeedback) {
    auto screen = show(pf::make<JVFeedbackViewController>());
    ui().typeText("闪退了两次");
    screen->sendMessage();
    auto hud = ZVSimpleHUD::currentHUD();
    ASSERT_TRUE(hud && hud->button());
    // The HUD's button cancels the send: the task is dropped, the screen stays on top and the
    // success text never shows.
    ASSERT_TRUE(ui().tap(hud->button()));
    EXPECT_FALSE(screen->feedbackTask());
    runUntilIdle();
    EXPECT_EQ(top(), screen) << "no answer closes the screen";
    EXPECT_NE(hudText(), "已收录，感谢你的反馈|");
    settle();
}

TEST_F(FormScreensTest, FeedbackFormFitsAboveTheKeyboard) {
    auto screen = show(pf::make<JVFeedbackViewController>());
    const float viewHeight = screen->view()->bounds().size.height;
    for (float keyboard : {216.f, 252.f}) {
        keyboardOf(pf::Keyboard::DidChangeFrameNotification, keyboard);
        fastForwardBy(0.5);
        // The scroll view shrinks by exactly the keyboard height, e.g. 216 points leaves
        // viewHeight - 216, and grows back to full height once the keyboard hides.
        EXPECT_FLOAT_EQ(screen->scrollView()->pf::View::frame().size.height, viewHeight - keyboard);
    }
    pf::NotificationCenter::defaultCenter().post(pf::Keyboard::DidHideNotification);
    fastForwardBy(0.5);
    EXPECT_FLOAT_EQ(screen->scrollView()->pf::View::frame().size.height, viewHeight);
    settle();
}

TEST_F(FormScreensTest, ALeftSwipeOpensTheFileLog) {
    auto screen = show(pf::make<JVFeedbackViewController>());
    // A right-to-left drag from x 280 to 40 in 6 steps over 0.2 s pushes the log viewer.
    ui().drag({280, 300}, {40, 300}, 0.2, 6);
    fastForwardBy(1.0);
    EXPECT_TRUE(top<JVLogViewerViewController>());
    navigation().popViewControllerAnimated(false);
    runUntilIdle();
    settle();
}

// ---- Info feedback and report ---------------------------------------------------------------------

TEST_F(FormScreensTest, SendButtonFollowsReasonAndText) {
    // A feedback needs both a reason and non-blank text, while a report needs only a reason. Tags
    // 12 and 23 are reason buttons.
    const struct {
        bool report;
        int64_t reason;  // 0: none chosen
        const char* text;
        bool enabled;
    } cases[] = {
        {false, 0, "", false},     {false, 12, "", false}, {false, 0, "错字", false}, {false, 12, "   ", false},
        {false, 12, "错字", true}, {true, 0, "", false},   {true, 23, "", true},      {true, 0, "广告", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.report ? "report " : "feedback ") + std::to_string(c.reason) + " '" + c.text + "'");
        pf::Ref<JVInfoFormScreen> screen;
        if (c.report) screen = pf::make<JVInfoReportViewController>();
        else screen = pf::make<JVInfoFeedbackViewController>();
        show(screen);
        if (c.reason) {
            ASSERT_TRUE(ui().tap(screen->contentView()->viewWithTag(c.reason)));
        }
        // A non-empty text is typed. Four spaces count as blank for feedback.
        if (*c.text) typeInto(screen->messageView(), c.text);
        EXPECT_EQ(screen->sendButton()->isEnabled(), c.enabled);
        settle();
        // Each case starts from a fresh screen, so no earlier reason or text carries over.
        leaveScreens(false);
    }
    settle();
}

// The empty message shows its hint in the theme's hint colour, as drawn: the solid insides of
// its strokes carry that colour.
TEST_F(FormScreensTest, EmptyMessageShowsItsHintInTheHintColour) {
    const pf::Color hint =
        ScreenServices::currentThemeManager().getColorDicWithKey("kPublicInputNotificationTextColor");
    for (bool report : {false, true}) {
        SCOPED_TRACE(report ? "report" : "feedback");
        pf::Ref<JVInfoFormScreen> screen;
        if (report) screen = pf::make<JVInfoReportViewController>();
        else screen = pf::make<JVInfoFeedbackViewController>();
        show(screen);
        ASSERT_TRUE(ui().findByText(report ? "举报理由(选填)" : "你想对编辑们说点什么（必填）"));
        auto picture = screen->messageView()->snapshot(2);
        int solid = 0, otherColour = 0;
        pf::Image::Pixel seen;
        for (int y = 0; y < picture->pixelHeight(); ++y)
            for (int x = 0; x < picture->pixelWidth(); ++x) {
                const auto p = picture->pixelAt(x, y);
                // Only nearly opaque pixels are checked, since antialiased edges blend into the
                // background.
                if (p.a < 250) continue;
                ++solid;
                // Tolerance is ±2 on the 0–255 scale, e.g. a channel of 0.6 gives 153 and accepts
                // 151 to 155.
                auto near = [](uint8_t v, float c) { return std::abs(int(v) - int(std::lround(c * 255))) <= 2; };
                if (!near(p.r, hint.red) || !near(p.g, hint.green) || !near(p.b, hint.blue)) ++otherColour, seen = p;
            }
        EXPECT_EQ(otherColour, 0) << "e.g. " << int(seen.r) << "," << int(seen.g) << "," << int(seen.b);
        // Without this, a blank picture would pass the zero-mismatch check.
        EXPECT_GT(solid, 20) << "the hint is drawn";
        writeScreenshot(report ? "JVInfoReportViewController-empty" : "JVInfoFeedbackViewController-empty");
        // A reader tells the hint from text already written: the typed text's strokes lie far from
        // the hint's grey.
        screen->messageView()->setText("好好好");
        auto typed = screen->messageView()->snapshot(2);
        double sum = 0;
        int strokes = 0;
        for (int y = 0; y < typed->pixelHeight(); ++y)
            for (int x = 0; x < typed->pixelWidth(); ++x)
                if (const auto p = typed->pixelAt(x, y); p.a >= 250) sum += (p.r + p.g + p.b) / 3.0, ++strokes;
        ASSERT_GT(strokes, 20) << "the typed text is drawn";
        // The hint's mean channel on the 0–255 scale, compared with the typed strokes' mean. They
        // must differ by at least 100.
        const double hintGrey = (hint.red + hint.green + hint.blue) / 3 * 255;
        EXPECT_GE(std::abs(hintGrey - sum / strokes), 100) << "hint " << hintGrey << ", text " << sum / strokes;
        settle();
        leaveScreens(false);
    }
    settle();
}

// Where the strokes a view draws begin, in window points: the leftmost column and the top row
// of its nearly opaque pixels; (-1, -1) when it draws none.
pf::Point firstStroke(const pf::Ref<pf::View>& view) {
    // Snapshot at scale 2, so pixel coordinates are halved back to points before being converted
    // to window coordinates (nullptr).
    auto picture = view->snapshot(2);
    int left = picture->pixelWidth(), top = picture->pixelHeight();
    for (int y = 0; y < picture->pixelHeight(); ++y)
        for (int x = 0; x < picture->pixelWidth(); ++x)
            if (picture->pixelAt(x, y).a >= 128) left = std::min(left, x), top = std::min(top, y);
    // left is still the width only when no pixel passed the threshold.
    if (left == picture->pixelWidth()) return {-1, -1};
    return view->convertPoint(pf::Point(left / 2.f, top / 2.f), nullptr);
}

// A hint stands where the message will be written: the same words typed begin at the hint's first
// stroke, in each form.
TEST_F(FormScreensTest, TheHintStartsWhereTypedTextStarts) {
    enum Form { AppFeedback, InfoFeedback, Report };
    const struct {
        const char* name;
        Form form;
    } cases[] = {{"JVFeedbackViewController", AppFeedback},
                 {"JVInfoFeedbackViewController", InfoFeedback},
                 {"JVInfoReportViewController", Report}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pf::Ref<pf::View> hintView;
        pf::Ref<pf::TextView> input;
        if (c.form == AppFeedback) {
            auto screen = show(pf::make<JVFeedbackViewController>());
            screen->view()->endEditing(true);  // no caret in the picture
            hintView = screen->contentTipsLabel();
            input = screen->contentTextView();
        } else {
            pf::Ref<JVInfoFormScreen> screen;
            if (c.form == Report) screen = pf::make<JVInfoReportViewController>();
            else screen = pf::make<JVInfoFeedbackViewController>();
            show(screen);
            // In the info forms the message view draws its own hint, so the hint and the input are
            // the same view.
            hintView = input = screen->messageView();
        }
        runUntilIdle();
        const std::string hint = ui().textOf(*hintView);
        ASSERT_FALSE(hint.empty());
        const pf::Point hinted = firstStroke(hintView);
        // The same words are typed, so their first strokes can only differ by position, within
        // half a point.
        input->setText(hint);
        runUntilIdle();
        const pf::Point typed = firstStroke(input);
        // Rules out the (-1, -1) no-stroke result before comparing positions.
        ASSERT_GT(hinted.x, 0);
        ASSERT_GT(typed.x, 0);
        EXPECT_NEAR(hinted.x, typed.x, 0.5) << "hint at " << hinted.x << ", typed text at " << typed.x;
        EXPECT_NEAR(hinted.y, typed.y, 0.5) << "hint at " << hinted.y << ", typed text at " << typed.y;
        // Cleared so the screenshot shows the hint again.
        input->setText("");
        runUntilIdle();
        if (c.form == AppFeedback) writeScreenshot(std::string(c.name) + "-empty");
        settle();
        leaveScreens(false);
    }
    settle();
}

TEST_F(FormScreensTest, AGuestCannotSendEitherForm) {
    ASSERT_TRUE(pftest::signInAsGuest());
    for (bool report : {false, true}) {
        pf::Ref<JVInfoFormScreen> screen;
        if (report) screen = pf::make<JVInfoReportViewController>();
        else screen = pf::make<JVInfoFeedbackViewController>();
        show(screen);
        screen->sendMessage();
        // A guest is refused before any task exists, with the same HUD on both forms.
        EXPECT_EQ(hudText(), "发送失败|用户未登录");
        EXPECT_FALSE(screen->task());
        settle();
        leaveScreens(false);
    }
    settle();
}

TEST_F(FormScreensTest, InfoFeedbackSendsTheMessageAsTyped) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    auto screen = pf::make<JVInfoFeedbackViewController>();
    // The feedback form takes an Info object under "info", and its id and author go into the
    // content.
    screen->applyRouteParameters({{"info", pf::Value(sampleInfo())}});
    show(screen);
    ASSERT_TRUE(ui().tap(screen->contentView()->viewWithTag(12)));
    typeInto(screen->messageView(), " 比分写错了 ");
    // Spaces around the typed message are kept here, unlike the application feedback. The reason
    // line carries the label of the button tagged 12.
    EXPECT_EQ(screen->feedbackContent(),
              "资讯ID: 5001\n资讯源: 小编阿宁\n反馈类型: 内容不够真实\n反馈意见:\n 比分写错了 ");
    screen->hideKeyboard();
    fastForwardBy(0.5);
    writeScreenshot("JVInfoFeedbackViewController");
    screen->sendMessage();
    runUntilIdle();
    auto items = portal()->query("SELECT * FROM feedback_items WHERE feedback_id='32003'");
    ASSERT_EQ(items.size(), 1u);
    EXPECT_NE(pf::Value(items[0])["title"].stringValue().find("内容不够真实"), std::string::npos);
    EXPECT_NE(pf::Value(items[0])["content"].stringValue().find(screen->feedbackContent()), std::string::npos);
    EXPECT_EQ(hudText(), "已收录，感谢你的反馈|");
    // Waits past kCloseDelay so that the screen's timed close runs before settle.
    fastForwardBy(JVInfoFormScreen::kCloseDelay + 1);
    settle();
}

TEST_F(FormScreensTest, ReportSendsTheChosenButtonsTag) {
    ASSERT_TRUE(pftest::signInAsDemoUser());
    auto screen = pf::make<JVInfoReportViewController>();
    // The report form takes only an "infoId" string instead of an Info object.
    screen->applyRouteParameters({{"infoId", "5001"}});
    show(screen);
    ASSERT_TRUE(ui().tap(screen->contentView()->viewWithTag(23)));
    writeScreenshot("JVInfoReportViewController");
    screen->sendMessage();
    runUntilIdle();
    auto rows = portal()->query("SELECT * FROM info_reports");
    ASSERT_EQ(rows.size(), 1u);
    // The report's type column is the tapped button's tag.
    EXPECT_EQ(pf::Value(rows[0])["type"].intValue(), 23);
    EXPECT_EQ(pf::Value(rows[0])["info_id"].stringValue(), "5001");
    EXPECT_EQ(pf::Value(rows[0])["user_id"].stringValue(), "10001");
    EXPECT_EQ(hudText(), "举报成功|");
    fastForwardBy(JVInfoFormScreen::kCloseDelay + 1);
    settle();
}

TEST_F(FormScreensTest, InfoFormMovesUpByTheKeyboardLessTheFreeSpace) {
    auto screen = show(pf::make<JVInfoReportViewController>());
    const float viewHeight = screen->view()->bounds().size.height;
    const float formHeight = screen->contentView()->frame().size.height;
    for (float keyboard : {0.f, 216.f, 252.f}) {
        SCOPED_TRACE(keyboard);
        if (keyboard == 0) keyboardOf(pf::Keyboard::WillChangeFrameNotification, -1);  // gone below the view
        else keyboardOf(pf::Keyboard::WillChangeFrameNotification, keyboard);
        fastForwardBy(0.5);
        // The form moves up only by the keyboard height beyond the free space below it. E.g. with
        // a 504 point view and a 300 point form, 204 points are free, so 216 gives -12, 252 gives
        // -48, and a keyboard that fits gives 0.
        EXPECT_FLOAT_EQ(screen->contentView()->frame().origin.y,
                        keyboard == 0 ? 0 : std::min(0.f, viewHeight - formHeight - keyboard));
    }
    settle();
}

// ---- About and the version badge ------------------------------------------------------------------

TEST_F(FormScreensTest, AboutShowsTheNewerVersionAndKeepsTheBadgeAfterTheNotice) {
    // appInfo_ removed the stored check, so the badge here comes only from this screen's own check
    // against the portal.
    auto screen = show(pf::make<JVAboutViewController>());  // the portal knows a newer version
    EXPECT_TRUE(presenter->alerts.empty()) << "the about screen asks without a prompt";
    EXPECT_TRUE(ui().findByTag(JVSettingsViewController::kNewVersionBadgeTag));
    EXPECT_TRUE(ui().findByText("V" + pf::Bundle::main().bundleVersion()));
    writeScreenshot("JVAboutViewController-newVersion");
    ASSERT_TRUE(ui().tapText("版本更新"));
    ASSERT_EQ(presenter->alerts.size(), 1u);
    EXPECT_EQ(presenter->alerts[0].others, std::vector<std::string>{"升级"});
    // After the notice, the version is no longer unshown but is still newer, so the badge stays.
    presenter->alerts[0].clicked(0);
    EXPECT_TRUE(AppInfoManager::isHasNewVersion()) << "the badge outlives the notice";
    EXPECT_FALSE(AppInfoManager::hasUnShowVersion());
    // The table is reloaded so the badge is rebuilt from that state instead of kept from before.
    screen->tableView()->reloadData();
    ui().layout();
    EXPECT_TRUE(ui().findByTag(JVSettingsViewController::kNewVersionBadgeTag));
    settle();
}

TEST_F(FormScreensTest, AboutSaysTheVersionIsTheNewest) {
    // A malformed answer means no newer version is found: no badge, and the row answers with a HUD
    // instead of an alert.
    portal()->addFault({.path = "/app/getAppInfo.json", .malformed = true});
    show(pf::make<JVAboutViewController>());
    EXPECT_FALSE(ui().findByTag(JVSettingsViewController::kNewVersionBadgeTag));
    ASSERT_TRUE(ui().tapText("版本更新"));
    EXPECT_EQ(hudText(), "已经是最新版本啦！|");
    EXPECT_TRUE(presenter->alerts.empty());
    settle();
}

}  // namespace
