// The loading placeholder on the headless driver: the text for each failure, the retry link
// only after a transport failure and reaching its target, and the loading look coming back.
#include <gtest/gtest.h>

#include "support/ui/UiDriver.h"
#include "ui/JVLoadingView.h"
#include "ui/JVRefreshResultBar.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace {

// Receives the actions the loading view fires; two separate counters tell the retry link's target
// apart from a custom tip action.
struct Target : pf::Object {
    int retries = 0, actions = 0;
    void retry() { ++retries; }
    void action() { ++actions; }
};

// Among the cases, only errors in kTransport expect the retry link; kServer errors pick their text
// by code.
const std::string kTransport = "kZVHTTPConnectionErrorDomain";
const std::string kServer = "kJovaResponseErrorDomain";

// Builds a fresh loading view with its retry action aimed at target, adds it to the driver's
// window and lays it out once, so labels have frames before any test reads them.
struct Fixture {
    pftest::UiDriver ui;
    pf::Ref<Target> target = pf::make<Target>();
    pf::Ref<JVLoadingView> loading =
        JVLoadingView::loadingHardBgView(pf::Rect(0, 64, 320, 400), pf::Action(target, &Target::retry));
    Fixture() {
        ui.window().addSubview(loading);
        ui.layout();
    }
    std::string text() { return loading->tipsLabel()->text(); }
    bool retryVisible() { return ui.isVisible(loading->retryBtn()); }
};

}  // namespace

TEST(LoadingView, FailureTextsPerError) {
    struct Case {
        std::optional<pf::Error> error;
        std::string defaultText, expected;
        bool retry;
    };
    // Each case gives an optional error and the caller's default text, then the text and retry
    // visibility expected. An unlisted server code such as 999 gets a generic text; with no error,
    // one default text gains a suffix while the other is shown as is.
    const Case cases[] = {
        {pf::Error(kTransport, 2013), "获取资讯列表", "网络不给力", true},
        {pf::Error(kServer, 1001), "获取资讯列表", "该资源不存在", false},
        {pf::Error(kServer, 11), "x", "用户未登录", false},
        {pf::Error(kServer, 12), "x", "用户访问资源受限", false},
        {pf::Error(kServer, 13), "x", "服务器异常", false},
        {pf::Error(kServer, 999), "x", "加载失败", false},
        {std::nullopt, "获取私信", "获取私信失败", false},
        {std::nullopt, "通讯录为空", "通讯录为空", false},
    };
    for (const auto& c : cases) {
        // A new fixture for each case keeps one case's state out of the next.
        Fixture f;
        f.loading->startLoading();
        f.loading->failLoading(c.error, c.defaultText);
        // Layout after failing, so the retry button's visibility reflects the failed state before
        // it is read.
        f.ui.layout();
        EXPECT_EQ(f.text(), c.expected);
        EXPECT_EQ(f.retryVisible(), c.retry) << c.expected;
        EXPECT_FALSE(f.loading->indicatorView()->isAnimating());
        EXPECT_TRUE(f.loading->isLoading()) << "a failed look leaves the loading flag alone";
    }
}

TEST(LoadingView, RetryLinkReachesItsTargetAndLoadingLookReturns) {
    Fixture f;
    f.loading->startLoading();
    EXPECT_EQ(f.text(), "努力加载中...");
    EXPECT_TRUE(f.loading->indicatorView()->isAnimating());
    EXPECT_FALSE(f.retryVisible());

    f.loading->failLoading(pf::Error(kTransport, 2013), "获取资讯列表");
    f.ui.layout();
    f.ui.writePNG("loading_view_failed.png");
    // Tapping by the link's text checks both that the link is shown and that its action reaches
    // target.
    ASSERT_TRUE(f.ui.tapText("点这里再让我试试"));
    EXPECT_EQ(f.target->retries, 1);

    f.loading->startLoading();
    f.ui.layout();
    EXPECT_EQ(f.text(), "努力加载中...");
    EXPECT_FALSE(f.retryVisible());
    EXPECT_TRUE(f.loading->indicatorView()->isAnimating());
    // The spinner stands left of the text, the two centred as one group.
    auto tf = f.loading->tipsLabel()->frame();
    // For a label w points wide the origin is 160 - w/2 + 10; a 100-point label starts at 120.
    EXPECT_FLOAT_EQ(tf.origin.x, 320 / 2 - tf.size.width / 2 + 10);
    f.ui.writePNG("loading_view_loading.png");
    f.loading->stopLoading();
    EXPECT_FALSE(f.loading->isLoading());
    EXPECT_FALSE(f.loading->indicatorView()->isAnimating());
}

TEST(LoadingView, TipActionTakesTheLinkAndEmptyHidesIt) {
    Fixture f;
    // The custom action takes over the link: after the tap, actions is 1 and retries stays 0.
    f.loading->customLoadTip("还没有订阅", "去订阅", pf::Action(f.target, &Target::action));
    f.ui.layout();
    EXPECT_EQ(f.text(), "还没有订阅");
    ASSERT_TRUE(f.ui.tapText("去订阅"));
    EXPECT_EQ(f.target->actions, 1);
    EXPECT_EQ(f.target->retries, 0);

    // An empty message afterwards hides the link again.
    f.loading->emptyMessage("没有新资讯");
    f.ui.layout();
    EXPECT_EQ(f.text(), "没有新资讯");
    EXPECT_FALSE(f.retryVisible());
}

TEST(LoadingView, BandMarginMovesBelowCentre) {
    Fixture f;
    f.loading->setTheFrame(pf::Rect(0, 0, 320, 300), pf::Size{0, 30});
    // Centre of the 300-point frame, minus half the 95-point inner view, plus the 30-point margin:
    // 150 - 47.5 + 30 = 132.5.
    EXPECT_FLOAT_EQ(f.loading->theView()->frame().origin.y, 300 / 2 - 95 / 2.0f + 30);
}

TEST(RefreshResultBar, ThemedAndShowsItsText) {
    pftest::UiDriver ui;
    auto bar = pf::make<JVRefreshResultBar>();
    bar->resultLabel()->setText("更新了10条资讯");
    ui.window().addSubview(bar);
    ui.layout();
    auto& theme = ScreenServices::currentThemeManager();
    // Both colours come from the current theme manager, so the check holds for whichever theme is
    // active.
    EXPECT_EQ(bar->contentBar()->backgroundColor(), theme.getColorDicWithKey("kPublicAudiobarBgColor"));
    EXPECT_EQ(bar->resultLabel()->textColor(), theme.getColorDicWithKey("kPublicAudiobarTextColor"));
    EXPECT_TRUE(ui.isVisible(ui.findByText("更新了10条资讯")));
}
