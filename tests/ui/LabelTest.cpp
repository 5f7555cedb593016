/*
 * Checks Label's text measurement, line limits, font shrinking and drawing, and ImageView's frame
 * animation and content modes. Layout is inspected through currentLayout(), whose lines and runs
 * show what would be drawn. Drawing is checked through snapshot(1), sampled pixel by pixel. Only
 * the drawing-centre and animation tests create a UiDriver; the rest use views outside any window.
 */
#include <gtest/gtest.h>

#include "pf/graphics/Font.h"
#include "pf/graphics/Image.h"
#include "support/ui/UiDriver.h"
#include "pf/ui/ImageView.h"
#include "pf/foundation/Text.h"
#include "pf/ui/Label.h"
#include "pf/ui/Screen.h"

using pf::Label;
using pf::make;
using pf::Rect;
using pf::Size;

namespace {
// Long enough to need many lines at 200 points wide, so the line limits change the result.
const char* kLong = "今天的比赛非常精彩，主队在最后一分钟打进了制胜一球，球迷们在看台上欢呼雀跃，久久不愿离去。";
}

TEST(Label, SizeToFitChineseTextWithALineLimit) {
    auto label = make<Label>(Rect(10, 10, 200, 20));
    label->setFont(pf::Font::systemFont(15));
    label->setText(kLong);
    float line = pf::Font::systemFont(15).lineHeight();

    // One line: the whole text on a line, whatever the width.
    Size one = label->sizeThatFits({200, 0});
    // Over 600 wide although 200 was given: with one line, the width is no limit when measuring.
    EXPECT_GT(one.width, 600);
    EXPECT_NEAR(one.height, std::ceil(line), 2);

    // Two lines in 200 points: exactly two lines high, no wider than the width.
    label->setNumberOfLines(2);
    // sizeToFit keeps the origin and narrows the width to the wider of the two lines.
    label->sizeToFit();
    EXPECT_EQ(label->frame().origin, pf::Point(10, 10));
    EXPECT_LE(label->frame().width(), 200);
    EXPECT_GT(label->frame().width(), 180);
    EXPECT_NEAR(label->frame().height(), std::ceil(2 * line), 2);
    EXPECT_EQ(label->currentLayout()->lines().size(), 2u);

    // No limit: every line of it.
    label->setNumberOfLines(0);
    label->setFrame({10, 10, 200, 20});
    label->sizeToFit();
    // The line count comes from the fitted height; for example, a height of about 4.0 lines rounds
    // to 4.
    int lines = int(std::lround(label->frame().height() / line));
    EXPECT_GE(lines, 4);
    EXPECT_EQ(label->currentLayout()->lines().size(), size_t(lines));

    // Short text shrinks to its own width.
    label->setText("头条");
    label->sizeToFit();
    EXPECT_LT(label->frame().width(), 40);
    label->setText("");
    // Empty text measures to zero in both directions, not to one line's height.
    EXPECT_EQ(label->sizeThatFits({200, 0}), Size(0, 0));
}

TEST(Label, DrawsCentredVerticallyInItsColour) {
    pftest::UiDriver ui;
    // Hidden for this test and shown again at its end, so later tests see it as before.
    pf::Screen::main().statusBar().setHidden(true);
    auto label = make<Label>(Rect(0, 100, 320, 100));
    label->setText("███");
    label->setFont(pf::Font::systemFont(30));
    label->setTextColor(pf::Color::rgb(255, 0, 0));
    label->setHighlightedTextColor(pf::Color::rgb(0, 0, 255));
    ui.window().addSubview(label);
    auto text = label->textRect();
    // In the label's own coordinates, 50 is the middle of its 100-point height.
    EXPECT_NEAR(text.midY(), 50, 1);
    auto img = label->snapshot(1);
    // x 10 falls inside the first glyph under the default left alignment.
    auto p = img->pixelAt(10, 50);
    EXPECT_GT(p.r, 200);
    EXPECT_LT(p.b, 60);
    label->setHighlighted(true);
    // Highlighting switches drawing to the highlighted colour.
    p = label->snapshot(1)->pixelAt(10, 50);
    EXPECT_GT(p.b, 200);
    EXPECT_LT(p.r, 60);
    // Centre alignment moves the text to the middle.
    label->setHighlighted(false);
    label->setTextAlignment(pf::TextAlignment::Center);
    img = label->snapshot(1);
    // Alpha is 0 at x 10 because centring moved the glyphs away from the left edge.
    EXPECT_EQ(img->pixelAt(10, 50).a, 0);
    EXPECT_GT(img->pixelAt(160, 50).r, 200);
    pf::Screen::main().statusBar().setHidden(false);
}

TEST(Label, AttributedTextKeepsItsOwnAttributes) {
    pf::AttributedString s;
    s.append("红", {.color = pf::Color::rgb(255, 0, 0)});
    s.append("默认");
    auto label = make<Label>(Rect(0, 0, 200, 30));
    label->setTextColor(pf::Color::rgb(0, 0, 255));
    label->setFont(pf::Font::systemFont(20));
    // A run with its own colour keeps it; the rest take the label's colour and font.
    label->setAttributedText(s);
    EXPECT_EQ(label->text(), "红默认");
    auto layout = label->currentLayout();
    ASSERT_EQ(layout->lines().size(), 1u);
    const auto& runs = layout->lines()[0].runs;
    ASSERT_GE(runs.size(), 2u);
    EXPECT_EQ(runs.front().color, pf::Color::rgb(255, 0, 0));
    EXPECT_EQ(runs.back().color, pf::Color::rgb(0, 0, 255));
    EXPECT_EQ(runs.back().font.pointSize, 20);
}

TEST(ImageView, AnimatesItsFramesOnTheClock) {
    pftest::UiDriver ui;
    std::vector<pf::Ref<const pf::Image>> frames;
    for (int i = 0; i < 4; ++i) frames.push_back(pf::Image::filled({10, 10}, 1, uint8_t(i * 60), 0, 0));
    auto still = pf::Image::filled({10, 10}, 1, 0, 0, 255);
    auto view = make<pf::ImageView>(still);
    // Built from an image, the view takes the image's 10 × 10 size at the origin.
    EXPECT_EQ(view->frame(), Rect(0, 0, 10, 10));
    view->setAnimationImages(frames);
    view->setAnimationDuration(1.0);
    view->setAnimationRepeatCount(2);
    ui.window().addSubview(view);
    // The animation images are not shown until startAnimating.
    EXPECT_EQ(view->displayedImage(), still);
    view->startAnimating();
    EXPECT_EQ(view->displayedImage(), frames[0]);
    // Four frames in 1 s last 0.25 s each: 0.25 s shows frame 1, 0.75 s frame 3, and 1.0 s wraps
    // to frame 0.
    ui.advance(0.25);
    EXPECT_EQ(view->displayedImage(), frames[1]);
    ui.advance(0.5);
    EXPECT_EQ(view->displayedImage(), frames[3]);
    ui.advance(0.25);
    EXPECT_EQ(view->displayedImage(), frames[0]);  // second pass
    EXPECT_TRUE(view->isAnimating());
    // At 2.0 s both passes are over and the still image returns.
    ui.advance(1.0);
    EXPECT_FALSE(view->isAnimating());  // two passes done
    EXPECT_EQ(view->displayedImage(), still);
    // Stopped by hand, and a highlighted image while highlighted.
    view->setAnimationRepeatCount(0);
    view->startAnimating();
    ui.advance(10);
    EXPECT_TRUE(view->isAnimating());
    view->stopAnimating();
    view->setHighlightedImage(frames[2]);
    // After stopping, the highlighted image replaces the still one while highlighted.
    view->setHighlighted(true);
    EXPECT_EQ(view->displayedImage(), frames[2]);
}

TEST(Label, OneLineLabelTallerThanALineStillTruncates) {
    auto label = make<Label>(Rect(0, 0, 100, 80));
    label->setFont(pf::Font::systemFont(15));
    label->setText(kLong);
    // The default is one line, so only one is laid out although the 80-point height has room for
    // more.
    auto layout = label->currentLayout();
    ASSERT_EQ(layout->lines().size(), 1u);
    // The one line is cut to fit the 100-point width.
    EXPECT_LE(layout->lines()[0].width, 100.5f);
    // Too short for its two lines: the height decides.
    label->setNumberOfLines(2);
    // 25 points high fits one 15-point line but not two, so only one is laid out.
    label->setFrame({0, 0, 100, 25});
    EXPECT_EQ(label->currentLayout()->lines().size(), 1u);
}

TEST(Label, BoundsLowerThanOneLineStillShowThatLine) {
    // A 16-point Chinese line is taller than 21 points.
    for (int lines : {1, 0}) {
        // Runs once with a limit of one line and once with no limit (0).
        auto label = make<Label>(Rect(0, 0, 145, 21));
        label->setNumberOfLines(lines);
        label->setFont(pf::Font::systemFont(16));
        label->setText("蓝方:甲队");
        ASSERT_EQ(label->currentLayout()->lines().size(), 1u) << lines;
        auto img = label->snapshot(1);
        int inked = 0;
        for (int y = 0; y < img->pixelHeight(); ++y)
            for (int x = 0; x < img->pixelWidth(); ++x) inked += img->pixelAt(x, y).a > 100;
        EXPECT_GT(inked, 20) << lines;
    }
}

TEST(Label, ShrinksItsFontToFitOneLine) {
    auto label = make<Label>(Rect(0, 0, 100, 30));
    label->setFont(pf::Font::systemFont(20));
    label->setText("八个汉字的标题啊");  // 160 points at 20
    label->setAdjustsFontSizeToFitWidth(true);
    // 100 / 160 × 20 = 12.5 points, the size at which the text fits the 100-point width.
    EXPECT_NEAR(label->drawnFont().pointSize, 12.5f, 0.6f);
    // A 0.8 floor stops shrinking at 0.8 × 20 = 16 points, even though the text then no longer
    // fits.
    label->setMinimumScaleFactor(0.8f);
    EXPECT_EQ(label->drawnFont().pointSize, 16);
    // The laid-out run uses the shrunk size as well.
    EXPECT_EQ(label->currentLayout()->lines()[0].runs[0].font.pointSize, 16);
    label->setText("短");
    // Text that fits at 20 points stays at full size.
    EXPECT_EQ(label->drawnFont().pointSize, 20);
}

TEST(ImageView, ContentModePlacesTheImage) {
    auto view = make<pf::ImageView>(Rect(0, 0, 40, 20));
    view->setImage(pf::Image::filled({10, 10}, 1, 255, 0, 0));
    // The 10 × 10 red image sits in a 40 × 20 view. Aspect fit scales it to 20 × 20 at x 10 to 30,
    // Left puts it at x 0 to 10, Right at 30 to 40 and Center at 15 to 25, which gives the red and
    // clear columns below.
    const struct {
        pf::ContentMode mode;
        int redX, clearX;  // a red column and a clear one, on the middle row
    } cases[] = {
        {pf::ContentMode::ScaleToFill, 1, -1}, {pf::ContentMode::ScaleAspectFit, 20, 5}, {pf::ContentMode::Left, 5, 20},
        {pf::ContentMode::Right, 35, 20},      {pf::ContentMode::Center, 20, 10},
    };
    for (const auto& c : cases) {
        view->setContentMode(c.mode);
        auto img = view->snapshot(1);
        EXPECT_EQ(img->pixelAt(c.redX, 10).r, 255) << int(c.mode);
        // ScaleToFill covers the whole view, so it has no clear column to check.
        if (c.clearX >= 0) {
            EXPECT_EQ(img->pixelAt(c.clearX, 10).a, 0) << int(c.mode);
        }
    }
}
