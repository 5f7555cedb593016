#include <gtest/gtest.h>

#include "pf/graphics/AttributedString.h"

using namespace pf;

TEST(AttributedString, EditsKeepAttributesInPlace) {
    // The emoticon flow: "[微笑]" becomes one placeholder character.
    AttributedString s("你好[微笑]世界😀!", {.font = Font::systemFont(15)});
    s.setColor(Range(6, 2), Color::rgb(255, 0, 0));
    s.setAttribute(Range(8, 2), "emoji", true);
    s.replaceCharacters(Range(2, 4), "\xEF\xBF\xBC");
    s.setPlaceholder(Range(2, 1), {.width = 18, .ascent = 15, .descent = 3, .image = nullptr});
    EXPECT_EQ(s.string(), "你好\xEF\xBF\xBC世界😀!");
    ASSERT_EQ(s.length(), 8);
    Range where;
    EXPECT_EQ(s.colorAt(3, &where), Color::rgb(255, 0, 0));
    EXPECT_EQ(where, Range(3, 2));
    EXPECT_TRUE(s.attributeAt("emoji", 5, &where).boolValue());
    EXPECT_EQ(where, Range(5, 2));
    EXPECT_EQ(s.fontAt(7, &where), Font::systemFont(15));
    EXPECT_EQ(where, Range(0, 8));  // touching runs of one font are one run
    EXPECT_TRUE(s.placeholderAt(2).has_value());

    // Typing inside the coloured word takes its colour; deleting shifts what follows.
    s.replaceCharacters(Range(4, 0), "的");
    EXPECT_EQ(s.colorAt(4), Color::rgb(255, 0, 0));
    s.deleteCharacters(Range(0, 2));
    EXPECT_EQ(s.string(), "\xEF\xBF\xBC世的界😀!");
    EXPECT_TRUE(s.placeholderAt(0).has_value());
    EXPECT_FALSE(s.placeholderAt(1).has_value());
    EXPECT_EQ(s.colorAt(1, &where), Color::rgb(255, 0, 0));
    EXPECT_EQ(where, Range(1, 3));

    auto part = s.substring(Range(2, 3));  // "的界" + the first half of 😀 widens to all of it
    EXPECT_EQ(part.string(), "的界😀");
    EXPECT_EQ(part.colorAt(0, &where), Color::rgb(255, 0, 0));
    EXPECT_EQ(where, Range(0, 2));
    EXPECT_TRUE(part.attributeAt("emoji", 2).boolValue());
}
