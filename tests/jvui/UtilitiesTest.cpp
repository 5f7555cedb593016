// The shared class operations: message times on a set clock and zone, nickname lengths, query
// fields, zodiac limits, voice-clip texts and bar widths, headers and the placeholder picture.
#include <gtest/gtest.h>

#include "ScreenDoubles.h"
#include "pf/foundation/DateFormat.h"
#include "pf/graphics/TextLayout.h"
#include "pf/ui/Label.h"
#include "support/runtime/ManualClockFixture.h"
#include "support/ui/UiDriver.h"
#include "ui/JVUI.h"

namespace {

// The default zone for one test, and the system's afterwards.
struct Zone {
    explicit Zone(const char* id) { pf::DateFormat::setDefaultTimeZone(id); }
    ~Zone() { pf::DateFormat::setDefaultTimeZone(""); }
};

// The components are read in the default zone at call time with seconds set to zero, so a Zone
// must be in place before any at() call.
pf::Date at(int y, int mo, int d, int h, int mi) { return pf::DateFormat::dateFromComponents({y, mo, d, h, mi, 0}); }

}  // namespace

TEST(JVUI, MessageTimesRelativeToNow) {
    Zone zone("Asia/Shanghai");
    // The clock is built after the zone so that "now" is read in the same zone as the cases.
    pftest::ManualClockFixture clock(at(2024, 1, 10, 9, 30));
    const struct {
        pf::Date date;
        const char* text;
    } cases[] = {
        {at(2024, 1, 10, 9, 20), "09:20"},      // ten minutes ago
        {at(2024, 1, 10, 0, 0), "00:00"},       // midnight today
        {at(2024, 1, 10, 11, 0), "11:00"},      // in the future
        {at(2024, 1, 9, 22, 0), "昨天 22:00"},  // two hours before last midnight
        {at(2024, 1, 9, 0, 0), "昨天 00:00"},
        {at(2024, 1, 7, 9, 30), "01-07 09:30"},         // three days ago
        {at(2023, 12, 31, 23, 0), "2023-12-31 23:00"},  // last December, seen in January
    };
    for (const auto& c : cases) EXPECT_EQ(JVUI::msgTimeDisplayString(c.date), c.text) << c.text;
}

TEST(JVUI, NicknameLengthCountsIdeographsTwice) {
    const struct {
        const char* text;
        int length;
    } cases[] = {{"", 0}, {"ab中文", 6}, {"云中漫步", 8}, {"a1_", 3}, {"ｱ", 1}, {"😀", 2}, {"龥", 2}, {"〇", 1}};
    for (const auto& c : cases) EXPECT_EQ(JVUI::lengOfNickname(c.text), c.length) << c.text;
}

TEST(JVUI, FieldValuesMatchWholeNames) {
    const struct {
        std::optional<std::string> text;
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        {"a=1&b=2", "b", "2"},
        {"a=1&b=2", "c", std::nullopt},
        {"xa=1", "a", std::nullopt},
        {"error_code=5&code=7", "code", "7"},
        {"access_token=T&expires_in=60", "access_token", "T"},
        {"?uid=9", "uid", "9"},
        {"a=", "a", ""},
        {std::nullopt, "a", std::nullopt},
    };
    for (const auto& c : cases) {
        // ok starts true, so a failed lookup has to clear it. Its final value must equal whether a
        // value came back.
        bool ok = true;
        EXPECT_EQ(JVUI::getFieldValue(c.text, c.name, &ok), c.value) << c.text.value_or("(none)") << " " << c.name;
        EXPECT_EQ(ok, c.value.has_value());
    }
}

TEST(JVUI, ZodiacSignsChangeAfterTheirLastDay) {
    const struct {
        int month, day;
        const char* sign;
    } cases[] = {
        {1, 5, "摩羯座  ♑"},   {1, 19, "摩羯座  ♑"},  {1, 20, "水瓶座  ♒"},  {2, 18, "水瓶座  ♒"},
        {2, 19, "双鱼座  ♓"},  {3, 21, "白羊座  ♈"},  {4, 20, "金牛座  ♉"},  {5, 21, "双子座  ♊"},
        {6, 21, "巨蟹座  ♋"},  {7, 22, "巨蟹座  ♋"},  {7, 23, "狮子座  ♌"},  {8, 23, "处女座  ♍"},
        {9, 23, "天秤座  ♎"},  {10, 23, "天蝎座  ♏"}, {11, 22, "射手座  ♐"}, {12, 21, "射手座  ♐"},
        {12, 22, "摩羯座  ♑"}, {13, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JVUI::constellationOfMonth(c.month, c.day), c.sign) << c.month << "-" << c.day;
    // Set before at(), since that call reads the components in the default zone.
    Zone zone("Asia/Shanghai");
    EXPECT_EQ(JVUI::constellationOfDate(at(1990, 1, 20, 1, 0)), "水瓶座  ♒");
}

TEST(JVUI, VoiceClipTextsAndBarWidths) {
    // Durations are in milliseconds and seconds are truncated: 99999 gives 99. 125000 gives 2
    // minutes and 5 seconds with no zero padding. 1500 gives 1.
    EXPECT_EQ(JVUI::formateAudioDuration(99999), "99\"");
    EXPECT_EQ(JVUI::formateAudioDuration(125000), "2'5\"");
    EXPECT_EQ(JVUI::formateAudioDuration(1500), "1\"");
    // A zero duration with a maximum of 200 gives a bar of 25.
    EXPECT_FLOAT_EQ(JVUI::audioBarLengthWithDuration(0, 200), 25);
    EXPECT_NEAR(JVUI::audioBarLengthWithDuration(34.999f, 200), JVUI::audioBarLengthWithDuration(35, 200), 0.01f)
        << "continuous at 35 s";
    // At an x equal to its third argument, the parabola reaches its maximum, 100.
    EXPECT_FLOAT_EQ(JVUI::parabolicFuncMaxRet(100, 90, 90), 100);
    // Beyond 35 s the bar grows at half the parabola's pace.
    float slope = JVUI::audioBarLengthWithDuration(41, 200) - JVUI::audioBarLengthWithDuration(40, 200);
    // The parabola's step from 40 to 41 s with a maximum of 175 is taken as the reference. The
    // bar's step over the same second must be half of it, within 0.05.
    float parabola = JVUI::parabolicFuncMaxRet(175, 90, 41) - JVUI::parabolicFuncMaxRet(175, 90, 40);
    EXPECT_NEAR(slope, parabola / 2, 0.05f);
}

TEST(JVUI, HeadersAndPlaceholderPicture) {
    pftest::UiDriver ui;
    auto header = JVUI::tableHeaderWithTitle("热门资讯");
    // The plain header is a fixed 320 × 30 frame; the source-info header is 25 high.
    EXPECT_EQ(header->frame(), pf::Rect(0, 0, 320, 30));
    auto source = JVUI::tableHeaderOfSourceInfoWithTitle("订阅的栏目");
    EXPECT_EQ(source->frame().size.height, 25);

    // A long key is cut first, so the kind stays whole within the width.
    auto result = JVUI::resultViewHeader(12, "一个非常非常长的搜索关键词啊", "资讯", 211);
    auto labels = ui.findAll<pf::Label>(result);
    ASSERT_EQ(labels.size(), 3u);
    EXPECT_EQ(labels[0]->text(), "搜索到 12 个包含");
    pf::Rect kind = labels[2]->frame();
    EXPECT_LE(kind.origin.x + kind.size.width, 211 - 5 + 0.01f);
    EXPECT_EQ(labels[1]->frame().origin.x + labels[1]->frame().size.width, kind.origin.x);

    int helps = 0;
    // This overload takes an action, and the header shows a help button that calls it, as the tap
    // on 559 checks.
    auto withHelp = JVUI::resultViewHeader(0, "卡", "用户", pf::Action::withoutTarget([&helps] { ++helps; }));
    // The views are stacked under a 64-high top area so the screenshot shows them without overlap.
    header->setFrame({0, 64, 320, 30});
    withHelp->setFrame({0, 94, 320, 40});
    source->setFrame({0, 134, 320, 25});
    ui.window().addSubview(header);
    ui.window().addSubview(withHelp);
    ui.window().addSubview(source);
    auto picture = pf::make<pf::ImageView>(pf::Rect(15, 170, 290, 160));
    picture->setImage(JVUI::defaultImageOfSize({290, 160}));
    ui.window().addSubview(picture);
    ui.layout();
    ASSERT_TRUE(ui.tapText("求助"));
    EXPECT_EQ(helps, 1);
    ui.writePNG(jvuitest::screenPNG("JVUI", "headers"));

    auto placeholder = JVUI::defaultImageOfSize({290, 20});
    // The placeholder image takes exactly the size asked for.
    EXPECT_EQ(placeholder->size(), pf::Size(290, 20));
    // fitLengOfString must equal the single-line text width for the same font.
    EXPECT_FLOAT_EQ(JVUI::fitLengOfString("卡牌", pf::Font::systemFont(14)),
                    pf::TextLayout::singleLineWidth("卡牌", pf::Font::systemFont(14)));
    EXPECT_GT(JVUI::fitHeightOfText("一行\n两行\n三行", 200, pf::Font::systemFont(14)),
              JVUI::fitHeightOfText("一行", 200, pf::Font::systemFont(14)));
    EXPECT_TRUE(JVUI::buttonHighlightImage());
    EXPECT_TRUE(JVUI::userAvatarButtonHighlightImage());
}
