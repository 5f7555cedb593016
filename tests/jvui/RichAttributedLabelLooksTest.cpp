// The rich label's looks beyond links: the highlighted text colour, the configuration warnings
// on the console, and the audio button's three-frame animation on the clock.
#include <gtest/gtest.h>

#include <set>

#include "support/ui/UiDriver.h"
#include "support/zvkits/ConsoleSink.h"
#include "ui/RichAttributedLabel.h"
#include "ui/RichButton.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace {

// The colours helper reads the runs of the laid-out text frame, not the attributed string, so it
// sees the colours that are drawn. Collecting them into a set means a result of exactly {"white"}
// proves every run took the highlighted colour, link runs included. A mix of white and other runs
// fails all three checks.
TEST(RichLabelLooks, HighlightedTextColourCoversTheWholeText) {
    pftest::UiDriver ui;
    auto label = pf::make<RichAttributedLabel>(pf::Rect(10, 100, 300, 40));
    label->setText("按下的单元格 www.k5.cn");
    label->setHighlightedTextColor(pf::Color::white());
    ui.window().addSubview(label);
    auto colours = [&] {
        std::set<std::string> out;
        for (const auto& line : label->textFrame()->lines())
            for (const auto& run : line.runs) out.insert(run.color == pf::Color::white() ? "white" : "other");
        return out;
    };
    EXPECT_EQ(colours(), (std::set<std::string>{"other"}));
    // Turning highlighting off must restore each run's own colour, so the toggle is checked in
    // both directions.
    label->setHighlighted(true);
    EXPECT_EQ(colours(), (std::set<std::string>{"white"})) << "links included";
    label->setHighlighted(false);
    EXPECT_EQ(colours(), (std::set<std::string>{"other"}));
}

TEST(RichLabelLooks, UnsupportedSettingsSayOnTheConsole) {
    std::vector<std::string> lines;
    // The sink collects console lines for as long as it lives. Word wrap must print nothing. Each
    // of the next three setters must then add exactly one line, in call order, which the indexed
    // finds rely on.
    const pftest::ConsoleSink console([&](std::string_view s) { lines.emplace_back(s); });
    auto label = pf::make<RichAttributedLabel>(pf::Rect(0, 0, 100, 20));
    label->setLineBreakMode(pf::LineBreakMode::WordWrap);
    EXPECT_TRUE(lines.empty());
    label->setLineBreakMode(pf::LineBreakMode::TruncateTail);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setNumberOfLines(2);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_NE(lines[0].find("\"UILineBreakMode...Truncation\" lineBreakModes not yet fully supported"),
              std::string::npos);
    EXPECT_NE(lines[1].find("\"adjustsFontSizeToFitWidth\" property not supported"), std::string::npos);
    EXPECT_NE(lines[2].find("the numberOfLines property is not yet supported"), std::string::npos);
    // The warning does not stop the value from being stored; the getter still returns 2.
    EXPECT_EQ(label->numberOfLines(), 2);
}

TEST(RichLabelLooks, AudioButtonCyclesThreeFramesUntilStopped) {
    pftest::UiDriver ui;
    auto button = RichButton::getRichButonWithType(RichButton::kAudio, "http://a.cn/1.amr");
    button->setFrame({10, 100, 42, 18});
    ui.window().addSubview(button);
    auto& theme = ScreenServices::currentThemeManager();
    auto shown = [&] { return button->imageView()->displayedImage(); };
    // A 1.0 s duration over three frames gives about 0.333 s a frame. Advancing 0.4 s lands in
    // frame two and a total of 0.74 s lands in frame three. A total of 1.07 s wraps into frame one
    // of the next cycle, which is why the last check compares against the first image.
    button->startAnimation();
    EXPECT_TRUE(button->isAnimating());
    ASSERT_EQ(button->imageView()->animationImages().size(), 3u);
    EXPECT_DOUBLE_EQ(button->imageView()->animationDuration(), 1.0);
    auto first = shown();
    ui.advance(0.4);
    auto second = shown();
    ui.advance(0.34);
    auto third = shown();
    EXPECT_NE(first, second);
    EXPECT_NE(second, third);
    ui.advance(0.33);
    EXPECT_EQ(shown(), first) << "the cycle repeats";
    // Stopping clears the animation frames, but the button keeps a still current image, so it does
    // not go blank.
    button->stopAnimation();
    EXPECT_FALSE(button->isAnimating());
    EXPECT_TRUE(button->imageView()->animationImages().empty());
    EXPECT_TRUE(button->currentImage());
    (void)theme;
}

}  // namespace
