// The text box: fixed texts per error and hiding itself after 1.5 s on the clock.
#include <gtest/gtest.h>

#include "support/ui/UiDriver.h"
#include "ui/JVLoadingView.h"
#include "ui/ZVSimpleHUD.h"

TEST(Hud, ErrorTextsAndAutoHide) {
    struct Case {
        std::optional<pf::Error> error;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {pf::Error("kZVHTTPConnectionErrorDomain", 2013), {"网络不给力, 请稍后再试"}},
        {pf::Error("kJovaResponseErrorDomain", 2001), {"投注失败, 竞猜积分不足"}},
        {pf::Error("kJovaResponseErrorDomain", 2005), {"投注失败", "每日最多使用2个帐号进行投注"}},
        {pf::Error("kJovaResponseErrorDomain", 7), {"删除失败, 请稍后再试"}},
    };
    for (const auto& c : cases) {
        pftest::UiDriver ui;
        ZVSimpleHUD::showError(c.error, "删除失败, 请稍后再试");
        ui.layout();
        auto texts = ui.visibleTexts();
        for (auto& t : c.texts)
            EXPECT_NE(std::find(texts.begin(), texts.end(), t), texts.end()) << t;
        if (c.texts.size() == 2) ui.writePNG("hud_text_box.png");
        ui.advance(1.4);
        EXPECT_TRUE(ui.findByText(c.texts[0])) << "still shown before 1.5 s";
        ui.advance(0.2);
        EXPECT_FALSE(ui.findByText(c.texts[0])) << "hidden after 1.5 s";
    }
}

TEST(Hud, OffscreenPlaceholderReportsTransportFailureInABox) {
    pftest::UiDriver ui;
    auto loading = JVLoadingView::loadingHardBgView(pf::Rect(0, 0, 320, 400), pf::Action());
    loading->failLoading(pf::Error("kJovaResponseErrorDomain", 13), "x");
    EXPECT_FALSE(ui.findByText("网络不给力,请稍后再试"));
    loading->failLoading(pf::Error("kZVHTTPConnectionErrorDomain", 2013), "x");
    ui.layout();
    EXPECT_TRUE(ui.isVisible(ui.findByText("网络不给力,请稍后再试")));
}
