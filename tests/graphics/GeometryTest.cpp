/*
 * Tests plain geometry values: Rect set operations, insets and containment; AffineTransform
 * composition, inversion and rotation; and Color parsing from and printing to hex strings.
 */
#include <gtest/gtest.h>

#include "pf/graphics/AffineTransform.h"
#include "pf/graphics/Color.h"
#include "pf/graphics/Geometry.h"

using namespace pf;

TEST(Geometry, RectUnionIntersectionAndInset) {
    Rect a(0, 0, 10, 10), b(5, 5, 10, 10);
    EXPECT_EQ(a.intersection(b), Rect(5, 5, 5, 5));
    EXPECT_EQ(a.unionWith(b), Rect(0, 0, 15, 15));
    EXPECT_TRUE(a.intersection(Rect(20, 20, 1, 1)).isNull());
    EXPECT_EQ(Rect::null().unionWith(b), b);
    // insetBy(2, 3) removes 2 from each side and 3 from top and bottom: 10 - 4 = 6 wide and 10 - 6
    // = 4 high. insetBy(6, 0) would leave width -2, which yields the null rect.
    EXPECT_EQ(a.insetBy(2, 3), Rect(2, 3, 6, 4));
    EXPECT_TRUE(a.insetBy(6, 0).isNull());
    // Edge insets here apply as top 1, left 2, bottom 3, right 4: the origin becomes (2, 1), the
    // width 10 - 2 - 4 = 4 and the height 10 - 1 - 3 = 6.
    EXPECT_EQ(a.inset({1, 2, 3, 4}), Rect(2, 1, 4, 6));
    // Negative sizes flip: an x of 10 with width -4 spans 6..10.
    EXPECT_EQ(Rect(10, 10, -4, -6).standardized(), Rect(6, 4, 4, 6));
}

TEST(Geometry, ContainsIsHalfOpenAndIntegralGrows) {
    Rect r(0, 0, 10, 10);
    EXPECT_TRUE(r.contains(Point(0, 0)));
    // The far edges are excluded, so x = 10 lies outside, and a rect from 2 with width 9 reaching
    // 11 is not contained.
    EXPECT_FALSE(r.contains(Point(10, 5)));
    EXPECT_TRUE(r.contains(Rect(2, 2, 8, 8)));
    EXPECT_FALSE(r.contains(Rect(2, 2, 9, 8)));
    // Edges round outward: x 0.5 to 2.6 becomes 0 to 3 and y 1.2 to 5.1 becomes 1 to 6, giving (0,
    // 1, 3, 5).
    EXPECT_EQ(Rect(0.5f, 1.2f, 2.1f, 3.9f).integral(), Rect(0, 1, 3, 5));
}

TEST(Geometry, TransformsComposeInThePhonesOrder) {
    // The last call applies first, so (1, 1) scales to (2, 2) and then moves to (12, 2).
    auto t = AffineTransform::identity().translated(10, 0).scaled(2, 2);  // scale first, then move
    EXPECT_EQ(t.apply(Point(1, 1)), Point(12, 2));
    auto c = AffineTransform::scale(2, 2).concat(AffineTransform::translation(10, 0));
    EXPECT_EQ(c, t);
    auto inv = t.inverted();
    Point p = inv.apply(Point(12, 2));
    EXPECT_NEAR(p.x, 1, 1e-5);
    EXPECT_NEAR(p.y, 1, 1e-5);
    // A quarter turn swaps the bounding box's sides, so 10 x 5 becomes 5 x 10 within float error.
    Rect r = AffineTransform::rotation(float(M_PI / 2)).apply(Rect(0, 0, 10, 5));
    EXPECT_NEAR(r.width(), 5, 1e-4);
    EXPECT_NEAR(r.height(), 10, 1e-4);
}

TEST(Color, FromHexStrings) {
    const struct {
        const char* text;
        bool ok;
        int r, g, b, a;
    } cases[] = {
        {"#FF6600", true, 255, 102, 0, 255},
        {"ff6600", true, 255, 102, 0, 255},
        {"#00000080", true, 0, 0, 0, 128},
        {"12345678", true, 0x12, 0x34, 0x56, 0x78},
        {"#FFF", false, 0, 0, 0, 0},
        {"#GG0000", false, 0, 0, 0, 0},
        {"", false, 0, 0, 0, 0},
        {"#FF66001", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        auto color = Color::fromHex(c.text);
        ASSERT_EQ(color.has_value(), c.ok) << c.text;
        if (!c.ok) continue;
        EXPECT_EQ(color->red8(), c.r) << c.text;
        EXPECT_EQ(color->green8(), c.g) << c.text;
        EXPECT_EQ(color->blue8(), c.b) << c.text;
        EXPECT_EQ(color->alpha8(), c.a) << c.text;
    }
    // The overload with a default returns the default when parsing fails.
    EXPECT_EQ(Color::fromHex("nope", Color::white()), Color::white());
    EXPECT_EQ(Color::rgb(255, 102, 0).hexString(), "#FF6600");
    EXPECT_TRUE(Color::clear().isClear());
}
