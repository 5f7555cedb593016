// The measurer behind the stored text heights: what it measures is what a filled label shows,
// and it answers from several parsing threads at once.
#include <gtest/gtest.h>

#include <thread>

#include "model/InfoTextMeasurer.h"
#include "support/base/Installed.h"
#include "timeline/TimelineTheme.h"
#include "ui/RichAttributedLabel.h"
#include "ui/RichInfoTextMeasurer.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace {

// The real measurer, as the application installs it at start.
struct Installed : pftest::Installed {
    // Hands the install and current accessors, together with a new RichInfoTextMeasurer, to the
    // shared installer used by each test below.
    Installed()
        : pftest::Installed(&InfoTextMeasurer::install, &InfoTextMeasurer::current,
                            std::make_shared<RichInfoTextMeasurer>()) {}
};

// Plain text, a line full of markup (mention, topic, emphasis, link, face), hard line breaks with
// a long wrapping line, and a single character.
const char* const kTexts[] = {
    "今天的比赛太精彩了！",
    "@小明 你看了吗？#世界赛# 决赛 *炉石传说* 真的很好看 http://example.com/a 还有[微笑]表情",
    "第一行\n第二行\n第三行很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长很长",
    "a",
};

}  // namespace

TEST(RichInfoTextMeasurer, SizesComeFromTheThemeTruncated) {
    Installed installed;
    auto& theme = ScreenServices::currentThemeManager();
    EXPECT_FLOAT_EQ(InfoTextMeasurer::current()->fontSizeWithIdentifier("kTimelineContentSize"),
                    theme.fontsizeWithIdentifier("kTimelineContentSize"));
    // A key the theme does not know falls back to 15.
    EXPECT_FLOAT_EQ(InfoTextMeasurer::current()->fontSizeWithIdentifier("no such key"), 15);
    // Empty text measures 0 whatever the rich flag or width.
    EXPECT_FLOAT_EQ(InfoTextMeasurer::measure("", true, "kTimelineContentSize", 290), 0);
}

TEST(RichInfoTextMeasurer, MeasuredHeightIsTheFilledLabelsHeight) {
    Installed installed;
    // The theme size is truncated to an integer, as the label builder takes it, so measurer and
    // label use the same size.
    const auto size = int32_t(ScreenServices::currentThemeManager().fontsizeWithIdentifier("kTimelineContentSize"));
    for (const char* text : kTexts) {
        for (bool rich : {true, false}) {
            const float stored = InfoTextMeasurer::measure(text, rich, "kTimelineContentSize", 290);
            auto label = pf::make<RichAttributedLabel>(pf::Rect(15, 50, 290, 0));
            // The label is filled through the same theme builder the cells use. Its resulting
            // height must equal the measured one exactly, for rich and plain text.
            TimelineTheme::creatAttributedLabel(*label, text, rich, size, 0);
            EXPECT_FLOAT_EQ(label->frame().size.height, stored) << text << " rich " << rich;
            EXPECT_GT(stored, 0);
        }
    }
    // Rich and plain differ where markup counts: a picture token is a button, not its text.
    const std::string token = "看图[图:http://example.com/p.jpg]看图[图:http://example.com/q.jpg]";
    // At 60 points, picture tokens laid out as buttons and as literal text give different heights.
    EXPECT_NE(InfoTextMeasurer::measure(token, true, "kTimelineContentSize", 60),
              InfoTextMeasurer::measure(token, false, "kTimelineContentSize", 60));
}

TEST(RichInfoTextMeasurer, MeasuresFromSeveralThreadsAtOnce) {
    Installed installed;
    std::vector<float> expected;
    for (const char* text : kTexts)
        expected.push_back(InfoTextMeasurer::measure(text, true, "kTimelineRelaySize", 280));
    std::atomic<int> mismatches{0};
    std::vector<std::thread> threads;
    // Six threads each run 20 rounds over the four texts, which is 480 measurements, each compared
    // exactly with the single-thread result.
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 20; ++round)
                for (size_t i = 0; i < std::size(kTexts); ++i)
                    if (InfoTextMeasurer::measure(kTexts[i], true, "kTimelineRelaySize", 280) != expected[i])
                        ++mismatches;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}
