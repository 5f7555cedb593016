#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "pf/graphics/Image.h"
#include "support/ui/SampleScreen.h"
#include "support/ui/UiDriver.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/TextField.h"
#include "pf/ui/TextView.h"

// The sample screen lands in the build folder's artifacts/ for a person to look at.
TEST(SampleScreen, RendersToPNG) {
    pftest::UiDriver ui;
    auto screen = pftest::SampleScreen::build();
    ui.window().addSubview(screen);
    // Tapping a follow button selects it through its action.
    auto follow = std::dynamic_pointer_cast<pf::Button>(ui.findByTag(100)->subviews()[2]);
    struct Toggle : pf::Object {
        void flip(pf::Ref<pf::Object> sender) {
            auto b = pf::cast<pf::Button>(sender);
            b->setSelected(!b->isSelected());
        }
    };
    auto toggle = pf::make<Toggle>();
    follow->addTarget(pf::Action(toggle, &Toggle::flip), pf::Control::TouchUpInside);
    ui.tap(follow);
    EXPECT_EQ(follow->currentTitle(), "已关注");
    EXPECT_EQ(ui.findAll<pf::Label>(screen).size(), 1u + 12u + 14u);  // title, rows, button titles

    std::string path = ui.writePNG("ui_sample_screen.png");
    ASSERT_FALSE(path.empty());
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
    auto img = ui.renderScreen();
    auto px = [&](float x, float y) { return img->pixelAt(int(x * 2), int(y * 2)); };
    EXPECT_EQ(px(100, 10).r, 255);  // the bar
    EXPECT_EQ(px(100, 10).g, 102);
    EXPECT_EQ(px(9, 65), (pf::Image::Pixel{255, 255, 255, 255}));  // outside the round avatar
    auto inside = px(25, 64 + 21);
    EXPECT_NE(inside, (pf::Image::Pixel{255, 255, 255, 255}));
    // Text was drawn in the first row's label area.
    int dark = 0;
    for (int x = 50; x < 250; ++x)
        for (int y = 66; y < 104; ++y)
            if (px(float(x), float(y)).r < 128) ++dark;
    EXPECT_GT(dark, 200);
}

// A compose screen with the keyboard up, an accessory bar and a composition in progress.
TEST(SampleScreen, KeyboardAndFieldsRenderToPNG) {
    pftest::UiDriver ui;
    ui.window().addSubview(pftest::SampleScreen::build(3));
    auto field = pf::make<pf::TextField>(pf::Rect(10, 200, 300, 36));
    field->setBorderStyle(pf::TextField::BorderStyle::RoundedRect);
    field->setPlaceholder("标题");
    ui.window().addSubview(field);
    auto body = pf::make<pf::TextView>(pf::Rect(10, 244, 300, 60));
    body->setFont(pf::Font::systemFont(15));
    body->setText("正文内容：今晚的比赛谁会赢？");
    ui.window().addSubview(body);
    auto bar = pf::make<pf::View>(pf::Rect(0, 0, 320, 40));
    bar->setBackgroundColor(pf::Color::rgb(247, 247, 247));
    auto send = pf::Button::buttonWithType(pf::Button::Type::System);
    send->setTitle("发送", pf::Control::StateNormal);
    send->setFrame({260, 5, 50, 30});
    bar->addSubview(send);
    field->setInputAccessoryView(bar);
    ui.tap(field);
    ui.typeText("周末");
    ui.compose("bisai");
    ui.advance(0.25);
    std::string path = ui.writePNG("ui_sample_keyboard.png");
    ASSERT_FALSE(path.empty());
    auto img = ui.renderScreen();
    // The keyboard's grey and the accessory bar's at the bottom of the screen.
    EXPECT_EQ(img->pixelAt(4, 2 * 560), (pf::Image::Pixel{209, 213, 219, 255}));
    EXPECT_EQ(img->pixelAt(4, 2 * 330), (pf::Image::Pixel{247, 247, 247, 255}));
}

TEST(UiDriver, ReadsAndTapsWhatIsOnScreen) {
    pftest::UiDriver ui;
    auto screen = pftest::SampleScreen::build(14);  // the last two rows fall below the screen
    ui.window().addSubview(screen);
    auto texts = ui.visibleTexts();
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "社区热帖");
    EXPECT_EQ(texts[1], "返回");
    EXPECT_EQ(std::count(texts.begin(), texts.end(), "关注") + std::count(texts.begin(), texts.end(), "已关注"), 12);
    EXPECT_FALSE(ui.isVisible(ui.findByTag(113)));
    ui.findByTag(100)->setHidden(true);
    EXPECT_FALSE(ui.isVisible(ui.findByTag(100)->subviews()[1]));
    EXPECT_FALSE(ui.tapText("不存在"));
    EXPECT_TRUE(ui.tapText("发帖"));
}
