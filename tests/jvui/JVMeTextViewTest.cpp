// The message text view: where emoticon placeholders and names end up in the built text (after
// mentions, behind a prefix, side by side, beside unknown tokens), touch boxes and their
// highlight, sizes, and that the text is built once.
#include <gtest/gtest.h>

#include "pf/foundation/Text.h"
#include "support/ui/UiDriver.h"
#include "ui/JVMeTextView.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace {

struct Recorder : JVMeTextRichTouchDelegate {
    std::vector<std::string> events;
    void textViewRichTouchBegin(JVMeTextView&, JVMeRichObject& o) override { events.push_back("begin " + o.text); }
    void textViewRichTouchEnd(JVMeTextView&, JVMeRichObject& o) override { events.push_back("end " + o.text); }
};

// Builds a view 200 points high at (10, 100), with the given width, a 15-point system font and
// black text. Every case in this file starts from the same font and colour, so widths and colours
// can be compared between views.
pf::Ref<JVMeTextView> makeView(const std::string& text, bool touchable, float width = 300) {
    auto v = pf::make<JVMeTextView>(pf::Rect(10, 100, width, 200));
    v->setTheText(text);
    v->setIsTouchable(touchable);
    v->setTheFont(pf::Font::systemFont(15));
    v->setTheColor(pf::Color::black());
    return v;
}

// Each case gives the source text, whether mentions become touchable names, an optional prefix,
// the expected built string and a map from character index to emoticon token. In the built string,
// W marks each placeholder. For example, "@a [微笑]" behind the prefix "头：" builds "头：a W": 头 0, ：
// 1, a 2, space 3, so the placeholder sits at index 4.
TEST(JVMeTextView, PlaceholdersAndNamesStandWhereTheFinishedTextHasThem) {
    struct Case {
        std::string text;
        bool touchable;
        std::string prefix;
        std::string built;
        std::map<int64_t, std::string> emoticons;
    };
    // An unknown token such as "[哈哈]" stays as four plain characters, so the next placeholder
    // moves to index 4. Without touch, "@" stays in the text, so "@ab[微笑]" puts its placeholder at
    // 3 rather than 2.
    const Case cases[] = {
        {"[微笑]@abc[大笑]", true, "", "WabcW", {{0, "[微笑]"}, {4, "[大笑]"}}},
        {"@ab[微笑]", true, "", "abW", {{2, "[微笑]"}}},
        {"@甲 说[微笑] @乙[大笑]", true, "", "甲 说W 乙W", {{3, "[微笑]"}, {6, "[大笑]"}}},
        {"@a [微笑]", true, "头：", "头：a W", {{4, "[微笑]"}}},
        {"[微笑][大笑]", false, "", "WW", {{0, "[微笑]"}, {1, "[大笑]"}}},
        {"[哈哈][微笑]", false, "", "[哈哈]W", {{4, "[微笑]"}}},
        {"@ab[微笑]", false, "", "@abW", {{3, "[微笑]"}}},
        {"[a b] 没有表情", false, "", "[a b] 没有表情", {}},
    };
    for (const auto& c : cases) {
        auto v = makeView(c.text, c.touchable);
        // A prefix is set only when the case has one. It is placed in front of the built text and
        // shifts every placeholder index by its length.
        if (!c.prefix.empty()) v->setSpecificText(pf::AttributedString(c.prefix));
        auto built = v->getTheParsedAttributedText();
        EXPECT_EQ(built.string(), c.built) << c.text;
        EXPECT_EQ(v->emoticonPositions(), c.emoticons) << c.text;
        // Each recorded index must hold a placeholder 18 points wide drawn in the clear colour.
        // Only the emoticon picture placed over it is visible.
        for (const auto& [at, token] : c.emoticons) {
            ASSERT_TRUE(built.placeholderAt(at)) << c.text << " at " << at;
            EXPECT_EQ(built.placeholderAt(at)->width, 18);
            EXPECT_EQ(built.colorAt(at), pf::Color::clear());
        }
    }
}

// In "你好 @小明", index 3 is "@" when the text is not touchable. It is 小 when the text is touchable,
// because the "@" is dropped and the name takes the touch colour.
TEST(JVMeTextView, MentionsAreNamesOnlyWhenTouchable) {
    auto plain = makeView("你好 @小明", false);
    auto s = plain->getTheParsedAttributedText();
    EXPECT_EQ(s.string(), "你好 @小明");
    EXPECT_EQ(s.colorAt(3), pf::Color::black());
    EXPECT_TRUE(plain->touchAreas().empty());

    auto touchable = makeView("你好 @小明", true);
    s = touchable->getTheParsedAttributedText();
    EXPECT_EQ(s.string(), "你好 小明");
    EXPECT_EQ(s.colorAt(3), touchable->theColorTouch());
    EXPECT_EQ(touchable->theColorTouch(),
              ScreenServices::currentThemeManager().getColorDicWithKey("kMeFriendStateLinkColor"));
    // The touchable attribute carries the JVMeRichObject for the name. That object holds the name
    // text without "@" and is marked to respond to touch.
    auto object = s.attributeAt(JVMeTextView::kTouchableAttribute, 3).as<JVMeRichObject>();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->text, "小明");
    EXPECT_TRUE(object->isRespTouch);
}

TEST(JVMeTextView, TouchingANameHighlightsItAndTellsTheDelegate) {
    pftest::UiDriver ui;
    Recorder recorder;
    auto v = makeView("欢迎 @卡牌大师 加入，请 @小明 看看", true);
    v->setDelegate(&recorder);
    ui.window().addSubview(v);
    ui.layout();
    // The touch boxes exist only after layout. There is one per name per line, in text order.
    const auto& areas = v->touchAreas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].object->text, "卡牌大师");
    // Each box reaches 2 points around the name's glyphs.
    EXPECT_GT(areas[0].rect.size.height, v->theFont().lineHeight());

    // The box centre is converted from the view's own coordinates before the driver touches there.
    pf::Point inName = v->convertPoint(areas[1].rect.center(), nullptr);
    ui.touchDown(inName);
    // While the finger is down, the touched object is kept as tempTouchedOne and drawn
    // highlighted. Lifting the finger clears it.
    EXPECT_EQ(v->tempTouchedOne(), areas[1].object);
    ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/JVMeTextView-touched.png");
    ui.touchUp(inName);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"begin 小明", "end 小明"}));
    EXPECT_FALSE(v->tempTouchedOne());

    // Lifting the finger elsewhere reports no end.
    recorder.events.clear();
    ui.touchDown(v->convertPoint(areas[0].rect.center(), nullptr));
    // The finger goes down inside a name but comes up far outside the view. The delegate hears
    // only the begin.
    ui.touchUp({300, 500});
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"begin 卡牌大师"}));

    // Outside any name nothing begins.
    recorder.events.clear();
    // Point (2, 5) in the view's coordinates lies in no name's box.
    ui.tapAt(v->convertPoint({2, 5}, nullptr));
    EXPECT_TRUE(recorder.events.empty());
}

// At 200 points wide the long name wraps. It gets two boxes that share one object, and that
// object's responseRectDict holds both rectangles, with the second line lower.
TEST(JVMeTextView, ANameThatWrapsAnswersOnBothLines) {
    auto v = makeView("一二三四五六七八九十一二三四 @abcdefghijklmnopqrstuvwxyz", true, 200);
    const auto& areas = v->touchAreas();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].object, areas[1].object);
    EXPECT_EQ(areas[0].object->responseRectDict.size(), 2u);
    EXPECT_LT(areas[0].rect.maxY(), areas[1].rect.maxY());
    // A second layout of the same text replaces the boxes.
    v->setFrame({10, 100, 200, 150});
    EXPECT_EQ(v->touchAreas().size(), 2u);
    EXPECT_EQ(areas.size(), 2u);
}

// The two emoticons add 36 points, 18 each, to the width of "好" alone. An empty text fits in a
// zero size.
TEST(JVMeTextView, SizeCountsEachEmoticonEighteenPointsWide) {
    auto with = makeView("好[微笑][微笑]", false);
    auto without = makeView("好", false);
    float w = with->sizeThatFits({300, 1000}).width;
    float bare = without->sizeThatFits({300, 1000}).width;
    EXPECT_NEAR(w - bare, 36, 1);
    EXPECT_EQ(makeView("", false)->sizeThatFits({300, 1000}), pf::Size(0, 0));
}

TEST(JVMeTextView, EmoticonPicturesSitOnTheirPlaceholders) {
    auto v = makeView("@甲 [大笑] 前缀之后", true);
    v->setSpecificText(pf::AttributedString("回复："));
    auto boxes = v->emoticonBoxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].imageName, "emoticon2");
    EXPECT_EQ(boxes[0].rect.size, pf::Size(18, 18));
    // The placeholder's caret position is the picture's left edge.
    auto layout = pf::TextLayout::create(v->getTheParsedAttributedText(), v->maxWidth());
    int64_t at = v->emoticonPositions().begin()->first;
    EXPECT_FLOAT_EQ(boxes[0].rect.origin.x, layout->lines()[0].origin.x + layout->offsetForIndex(at, 0));
}

// Once the text has been laid out, setTheText does not rebuild it. The parsed text stays "第一次 W
// 小明".
TEST(JVMeTextView, TheTextIsBuiltOnce) {
    pftest::UiDriver ui;
    auto v = makeView("第一次 [微笑] @小明", true);
    ui.window().addSubview(v);
    v->setFrame({10, 100, 300, v->sizeThatFits({300, 1000}).height});
    ui.layout();
    v->setTheText("第二次");
    EXPECT_EQ(v->getTheParsedAttributedText().string(), "第一次 W 小明");
    ui.writePNG(pftest::UiDriver::artifactsDir() + "/screens/JVMeTextView-emoticons.png");
}

}  // namespace
