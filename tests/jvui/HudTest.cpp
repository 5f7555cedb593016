// The HUD boxes and the status-bar tip on the headless driver: fixed texts per error, the
// 1.5 s auto-hide, the refusal failure's silent hide, one overlay reused between a spinner box
// and a text box, the close button's cancel with its context, the window a box goes to, the box
// layout, and the tip's fades.
#include <gtest/gtest.h>

#include "ScreenDoubles.h"
#include "support/ui/UiDriver.h"
#include "support/ui/UiDriverAlerts.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/Application.h"
#include "pf/ui/ViewController.h"
#include "ui/CustomStatusBar.h"
#include "ui/JVLoadingView.h"
#include "ui/ZVSimpleHUD.h"

namespace {

// Records each context the HUD passes on a cancel; an empty list means no cancel reached it.
struct Canceler : pf::Object, ZVSimpleHUDDelegate {
    std::vector<pf::Value> contexts;
    void hudWasCanceled(const pf::Value& context) override { contexts.push_back(context); }
};

// Exact match against the driver's visible texts; a longer text that contains the words doesn't
// count.
bool shows(pftest::UiDriver& ui, const std::string& text) {
    auto texts = ui.visibleTexts();
    return std::find(texts.begin(), texts.end(), text) != texts.end();
}

}  // namespace

TEST(Hud, ErrorTextsAndAutoHide) {
    struct Case {
        std::optional<pf::Error> error;
        std::vector<std::string> texts;
    };
    // Errors with a fixed text replace the caller's text. Code 7 and no error at all fall back to
    // the caller's "删除失败, 请稍后再试". 2005 shows a title and a message.
    const Case cases[] = {
        {pf::Error("kZVHTTPConnectionErrorDomain", 2013), {"网络不给力, 请稍后再试"}},
        {pf::Error("kJovaResponseErrorDomain", 102), {"昵称已存在"}},
        {pf::Error("kJovaResponseErrorDomain", 2001), {"投注失败, 竞猜积分不足"}},
        {pf::Error("kJovaResponseErrorDomain", 2005), {"投注失败", "每日最多使用2个帐号进行投注"}},
        {pf::Error("kJovaResponseErrorDomain", 7), {"删除失败, 请稍后再试"}},
        {std::nullopt, {"删除失败, 请稍后再试"}},
    };
    for (const auto& c : cases) {
        pftest::UiDriver ui;
        ZVSimpleHUD::showError(c.error, "删除失败, 请稍后再试");
        // Waits out the fade-in so the texts are fully shown.
        ui.advance(ProgressOverlay::kFadeDuration);
        for (auto& t : c.texts) EXPECT_TRUE(shows(ui, t)) << t;
        if (c.texts.size() == 2) ui.writePNG(jvuitest::screenPNG("ZVSimpleHUD", "text"));
        // 1.4 s after the show in total, just before the 1.5 s hold ends.
        ui.advance(1.4 - ProgressOverlay::kFadeDuration);
        EXPECT_TRUE(ui.findByText(c.texts[0])) << "still shown before 1.5 s";
        // Now 1.51 s plus one fade after the show: the hold and the fade-out are over.
        ui.advance(0.1 + ProgressOverlay::kFadeDuration + 0.01);
        EXPECT_FALSE(ui.findByText(c.texts[0])) << "gone after 1.5 s and the fade";
    }
}

TEST(Hud, ARefusalOnTheSilentSignInOnlyHidesTheSpinner) {
    // The request's account was refused when it signed in again (998): the forced login says
    // why, so the box neither says the caller's failure text nor stays spinning.
    pftest::UiDriver ui;
    auto canceler = pf::make<Canceler>();
    ZVSimpleHUD::showProgressWithMessage("提交中…", pf::Value("req-9"), canceler);
    ui.advance(ProgressOverlay::kFadeDuration);
    ASSERT_TRUE(shows(ui, "提交中…"));
    // Code 998 only hides the spinner. The caller's failure text never appears, and the delegate
    // is not told of a cancel.
    ZVSimpleHUD::showError(pf::Error("kJovaResponseErrorDomain", 998), "提交失败，请稍后再试");
    EXPECT_FALSE(shows(ui, "提交失败，请稍后再试"));
    ui.advance(ProgressOverlay::kFadeDuration + 0.01);
    EXPECT_FALSE(ui.findByText("提交中…"));
    EXPECT_FALSE(ui.findByText("提交失败，请稍后再试"));
    EXPECT_TRUE(canceler->contexts.empty()) << "hiding is no cancel";
}

TEST(Hud, SpinnerThenTextReusesTheOverlayAndForgetsTheDelegate) {
    pftest::UiDriver ui;
    auto canceler = pf::make<Canceler>();
    ZVSimpleHUD::showProgressWithMessage("正在提交...", pf::Value("req-1"), canceler);
    auto hud = ZVSimpleHUD::currentHUD();
    ASSERT_TRUE(hud);
    // A box shown with a context and delegate spins and has a close button. It doesn't hide by
    // itself even after 10 s.
    EXPECT_EQ(hud->mode(), ProgressOverlay::Mode::Indeterminate);
    EXPECT_TRUE(hud->showButton());
    ui.advance(10);
    EXPECT_TRUE(ZVSimpleHUD::currentHUD()) << "a spinner box stays";

    // A text box reuses the same overlay and switches its mode. It also drops the delegate and
    // context, so a later close can't reach this canceler.
    ZVSimpleHUD::showWithTitle("提交成功", "");
    EXPECT_EQ(ZVSimpleHUD::currentHUD(), hud);
    EXPECT_EQ(ui.findAll<ProgressOverlay>().size(), 1u);
    EXPECT_EQ(hud->mode(), ProgressOverlay::Mode::Text);
    EXPECT_FALSE(ZVSimpleHUDHandler::sharedInstance()->delegate());
    EXPECT_TRUE(ZVSimpleHUDHandler::sharedInstance()->context().isNull());
    ui.layout();
    EXPECT_FALSE(ui.isVisible(hud->button())) << "a text box has no close button";

    // A spinner box while the text box waits to hide cancels the hide.
    ZVSimpleHUD::showProgressWithMessage("正在提交...");
    ui.advance(3);
    EXPECT_EQ(ZVSimpleHUD::currentHUD(), hud);
    // An explicit hide is not a cancel, so the canceler's list stays empty.
    ZVSimpleHUD::hideAnimated(true);
    ui.advance(ProgressOverlay::kFadeDuration + 0.01);
    EXPECT_FALSE(ZVSimpleHUD::currentHUD());
    EXPECT_TRUE(canceler->contexts.empty());
}

TEST(Hud, CloseButtonCancelsWithTheContext) {
    pftest::UiDriver ui;
    auto canceler = pf::make<Canceler>();
    ZVSimpleHUD::showProgressWithMessage("正在删除...", pf::Value("req-7"), canceler);
    ui.advance(ProgressOverlay::kFadeDuration);
    auto hud = ZVSimpleHUD::currentHUD();
    ui.writePNG(jvuitest::screenPNG("ZVSimpleHUD", "spinner"));
    ASSERT_TRUE(ui.isVisible(hud->button()));
    // Tapping close hides the box at once, without a fade, and passes "req-7" to the delegate
    // once.
    ASSERT_TRUE(ui.tap(hud->button()));
    EXPECT_FALSE(ZVSimpleHUD::currentHUD()) << "closing hides the box at once";
    ASSERT_EQ(canceler->contexts.size(), 1u);
    EXPECT_EQ(canceler->contexts[0], pf::Value("req-7"));

    // Without a delegate the close button still closes.
    ZVSimpleHUD::showProgressWithMessage("正在加载...");
    ui.advance(ProgressOverlay::kFadeDuration);
    ASSERT_TRUE(ui.tap(ZVSimpleHUD::currentHUD()->button()));
    EXPECT_FALSE(ZVSimpleHUD::currentHUD());
    EXPECT_EQ(canceler->contexts.size(), 1u);
}

TEST(Hud, BoxGoesToTheHighestFullHeightWindow) {
    pftest::UiDriver ui;
    // A full-height window at level 10 is chosen over a 100-point window at level 1500 and over
    // the driver's own window.
    auto full = pf::make<pf::Window>();
    full->setWindowLevel(10);
    full->setHidden(false);
    auto shortWindow = pf::make<pf::Window>(pf::Rect(0, 0, 320, 100));
    shortWindow->setWindowLevel(1500);
    shortWindow->setHidden(false);
    EXPECT_EQ(ZVSimpleHUD::hudWindow(), full);
    ZVSimpleHUD::showWithTitle("已复制", "");
    EXPECT_TRUE(ProgressOverlay::HUDForView(full));
    EXPECT_FALSE(ProgressOverlay::HUDForView(shortWindow));
    EXPECT_FALSE(ProgressOverlay::HUDForView(ui.windowRef()));
}

TEST(Hud, CompactLayoutRectangles) {
    pftest::UiDriver ui;
    // 230 x 70 in the middle of 320 x 568, margin 15.
    const float left = 45, top = 249;
    ZVSimpleHUD::showProgressWithMessage("提交中");
    auto hud = ZVSimpleHUD::currentHUD();
    ui.layout();
    EXPECT_EQ(hud->boxRect(), pf::Rect(left, top, 230, 70));
    pf::Rect spin = hud->indicator()->frame();
    EXPECT_EQ(spin.origin.x, left + 15);
    // The message starts 10 points right of the spinner, 130 wide and 40 tall. A 1-point line
    // follows 10 points later, and the close button ends at the box's right edge.
    EXPECT_EQ(hud->detailsLabel()->frame(), pf::Rect(spin.origin.x + spin.size.width + 10, top + 15, 130, 40));
    EXPECT_EQ(hud->detailsLabel()->textAlignment(), pf::TextAlignment::Center);
    EXPECT_EQ(hud->lineView()->frame(), pf::Rect(left + 15 + spin.size.width + 10 + 130 + 10, top + 15, 1, 40));
    pf::Rect close = hud->button()->frame();
    EXPECT_EQ(close.size, (pf::Size{40, 40}));
    EXPECT_EQ(close.origin.x + close.size.width, left + 230) << "the parts end at the box's right edge";
    EXPECT_TRUE(hud->label()->isHidden());

    // A message wider than 130 points turns left-aligned on a single line.
    ZVSimpleHUD::showProgressWithMessage("正在上传第三张图片，请稍候再试一下吧");
    ui.layout();
    EXPECT_EQ(hud->detailsLabel()->textAlignment(), pf::TextAlignment::Left) << "wider than 130 points";
    EXPECT_EQ(hud->detailsLabel()->numberOfLines(), 1);

    // A title or message alone spans the box's inner width, 230 - 2 * 15 = 200, and is 40 tall.
    // Both together are 20 tall each: the title at top + 15, the message at top + 35.
    const struct {
        const char *title, *message;
        pf::Rect titleFrame, messageFrame;
    } texts[] = {
        {"", "只有消息", {}, {left + 15, top + 15, 200, 40}},
        {"只有标题", "", {left + 15, top + 15, 200, 40}, {}},
        {"投注失败",
         "每日最多使用2个帐号进行投注",
         {left + 15, top + 15, 200, 20},
         {left + 15, top + 70 - 35, 200, 20}},
    };
    for (const auto& t : texts) {
        ZVSimpleHUD::showWithTitle(t.title, t.message);
        ui.layout();
        EXPECT_EQ(hud->label()->frame(), t.titleFrame) << t.title << t.message;
        EXPECT_EQ(hud->detailsLabel()->frame(), t.messageFrame) << t.title << t.message;
        EXPECT_TRUE(hud->button()->isHidden());
    }
}

TEST(Hud, OffscreenPlaceholderReportsTransportFailureInABox) {
    pftest::UiDriver ui;
    auto loading = JVLoadingView::loadingHardBgView(pf::Rect(0, 0, 320, 400), pf::Action());
    // A response error (13) shows no box; a transport failure (2013) does, though this placeholder
    // is in no window.
    loading->failLoading(pf::Error("kJovaResponseErrorDomain", 13), "x");
    EXPECT_FALSE(ui.findByText("网络不给力,请稍后再试"));
    loading->failLoading(pf::Error("kZVHTTPConnectionErrorDomain", 2013), "x");
    ui.advance(ProgressOverlay::kFadeDuration);
    EXPECT_TRUE(ui.isVisible(ui.findByText("网络不给力,请稍后再试")));
}

TEST(StatusBarTip, FadesInReplacesItsTextAndFadesOut) {
    pftest::UiDriver ui;
    auto tip = CustomStatusBar::statusBar();
    tip->hide();
    ui.advance(1);
    ASSERT_TRUE(tip->isRealHidden());
    EXPECT_EQ(tip->alpha(), 0);
    // The tip sits one level above the status bar, 320 by 20 at the top.
    EXPECT_EQ(tip->windowLevel(), pf::Window::LevelStatusBar + 1);
    EXPECT_EQ(tip->frame(), pf::Rect(0, 0, 320, 20));

    tip->showWithText("发送成功");
    ui.advance(0.25);
    EXPECT_TRUE(tip->isAnimating());
    tip->showWithText("草稿已保存");  // during the fade-in: words only
    EXPECT_EQ(tip->label()->text(), "草稿已保存");
    // 0.25 + 0.26 s passes the 0.5 s fade-in, so the earlier change of text did not restart it.
    ui.advance(0.26);
    EXPECT_FALSE(tip->isAnimating()) << "the fade-in was not restarted";
    EXPECT_FALSE(tip->isRealHidden());
    EXPECT_EQ(tip->alpha(), 1);
    // The icon stands just left of the centred text it shows, also after a longer text replaced
    // a short one, so the two never overlap.
    for (const char* text : {"草稿已保存", "网络不给力，讨论已保存到草稿箱"}) {
        tip->showWithText(std::string(text));
        // The icon's left edge is the centred text's left edge minus 16. For any text width this
        // keeps the icon's right edge at or before the text.
        float width = pf::TextLayout::sizeOfString(text, pf::Font::systemFont(14), 320).width;
        EXPECT_FLOAT_EQ(tip->iconImageView()->frame().origin.x, (320 - width) / 2 - 16) << text;
        EXPECT_LE(tip->iconImageView()->frame().maxX(), (320 - width) / 2) << text;
    }

    tip->hide();
    ui.advance(0.5 + 0.01);
    EXPECT_TRUE(tip->isRealHidden());
    EXPECT_EQ(tip->alpha(), 0);
    // Hiding an already hidden tip starts no fade.
    tip->hide();
    EXPECT_FALSE(tip->isAnimating()) << "hiding a hidden tip does nothing";

    // The presenter for services that only hand texts.
    auto present = CustomStatusBar::tipPresenter();
    present(std::string("缓存清理中...（40%）"));
    ui.advance(0.51);
    EXPECT_EQ(tip->label()->text(), "缓存清理中...（40%）");
    pftest::writeScreenPNG(jvuitest::screenPNG("CustomStatusBar", "shown"));
    // nullopt hides the tip, with the same 0.5 s fade-out.
    present(std::nullopt);
    ui.advance(0.51);
    EXPECT_TRUE(tip->isRealHidden());
}

// The tip tells of successes and failures alike ("网络不给力，讨论已保存到草稿箱"), so its icon
// is a neutral mark (an "i"), never a success check: the check's low left stroke is empty
// while the mark's upright stroke is drawn.
TEST(StatusBarTip, IconIsANeutralMark) {
    pftest::UiDriver ui;
    auto icon = CustomStatusBar::statusBar()->iconImageView()->image();
    ASSERT_TRUE(icon);
    // s scales a 12-unit grid to the icon's pixels, so the points below hold at any scale.
    const float s = float(icon->pixelWidth()) / 12.f;
    auto blue = [&](float x, float y) {
        auto p = icon->pixelAt(int(x * s), int(y * s));
        // A pixel counts as blue when mostly opaque and its blue exceeds red by more than 60.
        return p.a > 128 && p.b > p.r + 60;
    };
    EXPECT_TRUE(blue(6, 8)) << "the upright stroke of the mark";
    EXPECT_FALSE(blue(4.3f, 7.8f)) << "where a check's short stroke would run";
    EXPECT_FALSE(blue(7.9f, 5.6f)) << "where a check's long stroke would run";
}

// When the interface turns with the device (the gallery does), the tip follows the status bar:
// hidden at once, across the top of the turned screen, back after the turn when it was showing.
TEST(StatusBarTip, FollowsTheTurnedInterface) {
    // Allows portrait and both landscapes and turns with the device, so the application's turn
    // reaches the tip.
    struct TurningScreen : pf::ViewController {
        uint32_t supportedInterfaceOrientations() const override {
            return OrientationPortrait | OrientationLandscapeLeft | OrientationLandscapeRight;
        }
        bool shouldAutorotate() const override { return true; }
    };
    pftest::UiDriver ui;
    ui.window().setRootViewController(pf::make<TurningScreen>());
    auto tip = CustomStatusBar::statusBar();
    tip->showWithText(std::string("发送成功"));
    ui.advance(0.51);
    auto& app = pf::Application::sharedApplication();
    const struct {
        pf::InterfaceOrientation to;
        float width;
    } turns[] = {{pf::InterfaceOrientation::LandscapeLeft, 568},
                 {pf::InterfaceOrientation::LandscapeRight, 568},
                 {pf::InterfaceOrientation::Portrait, 320}};
    for (const auto& t : turns) {
        // Each turn resizes the tip to the new top edge at once: 568 wide in landscape, 320 in
        // portrait.
        ASSERT_TRUE(app.setDeviceOrientation(t.to)) << int(t.to);
        EXPECT_EQ(tip->frame(), pf::Rect(0, 0, t.width, 20)) << int(t.to);
        ui.advance(pf::Application::kRotationDuration - 0.05);
        // Near the end of the turn the tip is still hidden.
        EXPECT_NEAR(tip->presentation().alpha, 0, 0.01) << "hidden while the interface turns";
        // After the turn and one fade, the tip is fully back, because it was showing before.
        ui.advance(CustomStatusBar::kFadeDuration + 0.06);
        EXPECT_EQ(tip->presentation().alpha, 1) << int(t.to);
        const float words = pf::TextLayout::sizeOfString("发送成功", pf::Font::systemFont(14), 320).width;
        EXPECT_FLOAT_EQ(tip->iconImageView()->frame().origin.x, (t.width - words) / 2 - 16)
            << "the icon still stands just left of the centred words";
    }
    // A hidden tip follows the turn too, and stays hidden.
    tip->hide();
    ui.advance(0.51);
    ASSERT_TRUE(app.setDeviceOrientation(pf::InterfaceOrientation::LandscapeLeft));
    ui.advance(1.0);
    EXPECT_EQ(tip->frame(), pf::Rect(0, 0, 568, 20));
    EXPECT_EQ(tip->presentation().alpha, 0);
    EXPECT_TRUE(tip->isRealHidden());
    // Restores portrait for later tests.
    app.setDeviceOrientation(pf::InterfaceOrientation::Portrait);
}
