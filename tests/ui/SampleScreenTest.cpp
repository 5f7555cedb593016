#include <gtest/gtest.h>

#include <filesystem>

#include "graphics/Image.h"
#include "support/ui/SampleScreen.h"
#include "support/ui/UiDriver.h"
#include "ui/Button.h"
#include "ui/ImageView.h"
#include "ui/Label.h"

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
    EXPECT_EQ(ui.findAll<pf::Label>(screen).size(), 1u + 12u + 14u);   // title, rows, button titles

    std::string path = ui.writePNG("ui_sample_screen.png");
    ASSERT_FALSE(path.empty());
    EXPECT_GT(std::filesystem::file_size(path), 10000u);
    auto img = ui.renderScreen();
    auto px = [&](float x, float y) { return img->pixelAt(int(x * 2), int(y * 2)); };
    EXPECT_EQ(px(100, 10).r, 255);                  // the bar
    EXPECT_EQ(px(100, 10).g, 102);
    EXPECT_EQ(px(9, 65), (pf::Image::Pixel{255, 255, 255, 255}));   // outside the round avatar
    auto inside = px(25, 64 + 21);
    EXPECT_NE(inside, (pf::Image::Pixel{255, 255, 255, 255}));
    // Text was drawn in the first row's label area.
    int dark = 0;
    for (int x = 50; x < 250; ++x)
        for (int y = 66; y < 104; ++y)
            if (px(float(x), float(y)).r < 128) ++dark;
    EXPECT_GT(dark, 200);
}
