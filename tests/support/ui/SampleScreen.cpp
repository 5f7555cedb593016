/*
 * Builds a list-like screen entirely in code: a coloured bar with a title and two buttons, then
 * `rows` rows each holding a drawn avatar, a two-line label, a follow button and a separator line.
 * Nothing depends on anything but the row count and the row index, so two builds draw the same
 * picture. Avatar colours derive from the row index as seed, texts cycle through a fixed set of
 * six, and rows 1, 5, 9 and so on have their follow button selected.
 */
#include "support/ui/SampleScreen.h"

#include <string>

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/Image.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"

namespace pftest {

namespace {

// Indexed by row modulo 6 in build, so row 6 repeats the text of row 0.
const char* kTexts[] = {
    "今晚的德比战主队两球领先，下半场能否守住胜局？快来说说你的看法。",
    "新版本上线啦：投注记录支持按日期筛选，消息提醒更及时。",
    "【攻略】新手如何快速赚取积分？五个小技巧帮你轻松上手。",
    "周末的比赛你押了哪一队？评论区晒出你的预测结果吧！",
    "球员转会传闻汇总：三位主力或将离队，球迷表示难以接受。",
    "社区公告：请文明发言，恶意刷屏的帐号将被禁言七天。",
};

}  // namespace

pf::Ref<const pf::Image> SampleScreen::avatar(int seed) {
    // 34 by 34 points at scale 2, which is the 68 by 68 pixel picture.
    auto ctx = pf::GraphicsContext::imageContext({34, 34}, 2);
    // Multiplication and modulo go left to right, keeping each channel in range: red 60 to 209,
    // green 120 to 219, blue 81 to 200. For seed 2 this gives (134, 126, 142) and b gives (255,
    // 166, 120).
    pf::Color a = pf::Color::rgb(60 + seed * 37 % 150, 120 + seed * 53 % 100, 200 - seed * 29 % 120);
    pf::Color b = pf::Color::rgb(255, 200 - seed * 17 % 80, 120);
    ctx->drawLinearGradient({a, b}, {}, {0, 0}, {34, 34});
    ctx->setFillColor(pf::Color(1, 1, 1, 0.9f));
    // A head and shoulders in nearly opaque white; the lower ellipse reaches y 41 and is cut off
    // at the 34-point edge.
    ctx->fillEllipse({11, 7, 12, 12});
    ctx->fillEllipse({5, 21, 24, 20});
    return ctx->makeImage();
}

pf::Ref<pf::View> SampleScreen::build(int rows) {
    using pf::make;
    using pf::Rect;
    auto root = make<pf::View>(pf::Screen::main().bounds());
    root->setBackgroundColor(pf::Color::rgb(239, 239, 244));
    root->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);

    // The bar is laid out for a 320-point width and widens with the root through its flexible
    // width.
    auto bar = make<pf::View>(Rect(0, 0, 320, kBarHeight));
    bar->setBackgroundColor(pf::Color::rgb(255, 102, 0));
    bar->setAutoresizingMask(pf::View::FlexibleWidth);
    auto title = make<pf::Label>(Rect(80, 20, 160, 44));
    title->setText("社区热帖");
    title->setFont(pf::Font::boldSystemFont(18));
    title->setTextColor(pf::Color::white());
    title->setTextAlignment(pf::TextAlignment::Center);
    bar->addSubview(title);
    auto back = pf::Button::buttonWithType(pf::Button::Type::System);
    back->setFrame({8, 27, 50, 30});
    back->setTintColor(pf::Color::white());
    back->setTitle("返回", pf::Control::StateNormal);
    bar->addSubview(back);
    auto write = make<pf::Button>(Rect(270, 27, 42, 30));
    write->setTitle("发帖", pf::Control::StateNormal);
    write->titleLabel()->setFont(pf::Font::systemFont(15));
    write->setCornerRadius(4);
    write->setBorderWidth(1);
    write->setBorderColor(pf::Color(1, 1, 1, 0.8f));
    bar->addSubview(write);
    root->addSubview(bar);

    for (int i = 0; i < rows; ++i) {
        // Rows stack directly under the bar: row i starts at 64 + 42·i, so row 3 starts at 190.
        // The tag 100 + i lets a test find a row by index.
        auto row = make<pf::View>(Rect(0, kBarHeight + i * kRowHeight, 320, kRowHeight));
        row->setBackgroundColor(pf::Color::white());
        row->setAutoresizingMask(pf::View::FlexibleWidth);
        row->setTag(100 + i);

        auto face = make<pf::ImageView>(Rect(8, 4, 34, 34));
        face->setImage(avatar(i));
        face->setContentMode(pf::ContentMode::ScaleAspectFill);
        // A radius of half the 34-point side together with clipping makes the avatar a circle.
        face->setCornerRadius(17);
        face->setClipsToBounds(true);
        row->addSubview(face);

        auto text = make<pf::Label>(Rect(50, 2, 204, 38));
        text->setFont(pf::Font::systemFont(13));
        text->setNumberOfLines(2);
        text->setTextColor(pf::Color::rgb(51, 51, 51));
        text->setText(kTexts[i % 6]);
        row->addSubview(text);

        auto follow = make<pf::Button>(Rect(262, 8, 50, 26));
        follow->setTitle("关注", pf::Control::StateNormal);
        follow->setTitle("已关注", pf::Control::StateSelected);
        follow->setTitleColor(pf::Color::rgb(255, 102, 0), pf::Control::StateNormal);
        follow->setTitleColor(pf::Color::gray(), pf::Control::StateSelected);
        follow->titleLabel()->setFont(pf::Font::systemFont(13));
        follow->setCornerRadius(4);
        follow->setBorderWidth(1);
        follow->setBorderColor(pf::Color::rgb(255, 102, 0));
        // Rows where the index modulo 4 is 1 show the selected title in grey instead of the orange
        // normal one.
        follow->setSelected(i % 4 == 1);
        row->addSubview(follow);

        // The half-point separator sits at the row's bottom and starts at x 50, under the text
        // rather than the avatar; 50 + 270 reaches the 320-point width.
        auto line = make<pf::View>(Rect(50, kRowHeight - 0.5f, 270, 0.5f));
        line->setBackgroundColor(pf::Color::rgb(200, 199, 204));
        row->addSubview(line);
        root->addSubview(row);
    }
    return root;
}

}  // namespace pftest
