/*
 * Exercises text layout from attributed strings. A layout is made at a width, optionally with a
 * height or line limit, and the tests read its lines and runs, map between points, carets and
 * UTF-16 indices, and draw it at scale 2 to check the ink rows against the measured size. Other
 * tests cover plain-string measuring helpers, font metrics compared with Pango's, paragraph
 * styles, truncation, and line breaks compared with Pango's own. They also cover attributes found
 * from a tapped point, and layouts made on many threads, which must match one made alone while
 * workers share a few text engines.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <mutex>
#include <set>
#include <thread>

#include "pf/graphics/detail/TextEngine.h"

#include "pf/graphics/GraphicsContext.h"
#include "pf/graphics/LinkDetector.h"
#include "pf/graphics/TextLayout.h"

using namespace pf;

namespace {

// This long mixed Chinese and Latin paragraph is shared by several tests, so it wraps over several
// lines at widths from 60 to 320 points.
const char* kPost =
    "今天的比赛太精彩了！主队在最后三分钟连进两球，逆转了比分。"
    "Messi 的任意球简直完美，赛后采访他说这是 his best night。"
    "大家怎么看？欢迎在评论区留言讨论。";

// The lowest pixel row with any ink, or -1.
int lastInkRow(const Image& image) {
    // Rows are scanned from the bottom up, so the first row with any non-transparent pixel is the
    // lowest one; an image with no ink falls through to -1.
    for (int y = image.pixelHeight() - 1; y >= 0; --y)
        for (int x = 0; x < image.pixelWidth(); ++x)
            if (image.pixelAt(x, y).a > 0) return y;
    return -1;
}

// The leading text is fourteen characters of one UTF-16 unit each, so the placeholder lands at
// index 14 and takes one unit, which the drawing test checks as Range(14, 1).
AttributedString postWithPlaceholder(Ref<const Image> emoticon, float ascent) {
    AttributedString s;
    TextAttributes body{.font = Font::systemFont(15), .color = Color::rgb(51, 51, 51)};
    s.append("赛后看台上的球迷久久不愿离去", body);
    // The ascent comes from the caller, so a test can make the placeholder taller than the
    // 15-point font's own ascent and see the line grow to it.
    s.appendPlaceholder({.width = 20, .ascent = ascent, .descent = 4, .image = std::move(emoticon)}, body);
    s.append(kPost, body);
    return s;
}

}  // namespace

// The system font's faces, regular and bold, are found from the font folders alone, ahead of the
// system configuration; text measured afterwards is measured as before.
TEST(TextLayout, SystemFontFilesOpenAhead) {
    // This width is measured before the faces are opened ahead, to be compared exactly afterwards.
    const float before = TextLayout::singleLineWidth("玩家百宝箱 Aa 1", Font::boldSystemFont(21));
    // Both calls return 2, regular and bold, so opening ahead may be repeated.
    EXPECT_EQ(TextLayout::openSystemFontFiles(), 2);
    EXPECT_EQ(TextLayout::openSystemFontFiles(), 2);
    EXPECT_EQ(TextLayout::singleLineWidth("玩家百宝箱 Aa 1", Font::boldSystemFont(21)), before);
}

TEST(TextLayout, ChineseParagraphWithPlaceholderDrawsExactlyWhereMeasured) {
    auto emoticon = Image::filled({20, 20}, 2, 255, 160, 0);
    auto s = postWithPlaceholder(emoticon, 22);
    // Width 290 forces the long post onto at least three lines.
    auto layout = TextLayout::create(s, 290);
    Size size = layout->suggestedSize();
    ASSERT_GE(layout->lines().size(), 3u);
    EXPECT_LE(size.width, 290);
    // The placeholder's line is as tall as the placeholder asks.
    const TextLine& first = layout->lines()[0];
    // 22 is the placeholder's ascent, so the first line's ascent is taken from the placeholder.
    EXPECT_FLOAT_EQ(first.ascent, 22);
    bool found = false;
    for (const auto& run : first.runs)
        if (run.placeholder) {
            found = true;
            EXPECT_EQ(run.range, Range(14, 1));
            EXPECT_FLOAT_EQ(run.width, 20);
        }
    EXPECT_TRUE(found);
    // Lines stack without gaps, and the measured height is the last line's bottom.
    for (size_t i = 1; i < layout->lines().size(); ++i)
        EXPECT_FLOAT_EQ(layout->lines()[i].top(), layout->lines()[i - 1].bottom());
    EXPECT_FLOAT_EQ(size.height, layout->lines().back().bottom());

    // Drawn at scale 2 into a canvas taller than needed: no ink below the measured height, and
    // the last line's glyphs reach down to its baseline.
    auto ctx = GraphicsContext::imageContext({290, size.height + 30}, 2);
    layout->draw(*ctx, {0, 0});
    auto image = ctx->makeImage();
    int last = lastInkRow(*image);
    // The measured height in points, doubled and rounded up, is the lowest pixel row that ink may
    // reach.
    EXPECT_LE(last, int(std::ceil(size.height * 2)));
    // Ink must reach at least two points above the last baseline, which shows the final line was
    // really drawn.
    EXPECT_GE(last, int((layout->lines().back().origin.y - 2) * 2));
    // The emoticon image fills the placeholder box.
    auto box = layout->rectsForRange(Range(14, 1));
    ASSERT_EQ(box.size(), 1u);
    Rect r = box[0];
    EXPECT_FLOAT_EQ(r.width(), 20);
    // Ten points above the baseline lies within the placeholder's 22-point ascent, so the pixel at
    // the box's horizontal middle there should be the emoticon's opaque fill.
    auto p = image->pixelAt(int((r.midX()) * 2), int((first.origin.y - 10) * 2));
    EXPECT_EQ(p, (Image::Pixel{255, 160, 0, 255}));

    // Clipped to the first line, nothing lands below it.
    auto clipped = GraphicsContext::imageContext({290, size.height}, 2);
    // The clip ends at the first line's bottom while the canvas holds all lines, so any lower ink
    // would come from lines the clip should have dropped.
    layout->draw(*clipped, {0, 0}, Rect(0, 0, 290, first.bottom()));
    EXPECT_LE(lastInkRow(*clipped->makeImage()), int(std::ceil(first.bottom() * 2)));
}

TEST(TextLayout, IndexAtPointAndOffsetOfIndexOnAKnownLayout) {
    // CJK ideographs are exactly one em wide, so their carets are known.
    AttributedString s("中文排版\n第二行", {.font = Font::systemFont(20)});
    auto layout = TextLayout::create(s, 300);
    ASSERT_EQ(layout->lines().size(), 2u);
    const TextLine& l0 = layout->lines()[0];
    const TextLine& l1 = layout->lines()[1];
    // The font is 20 points, so each ideograph is 20 wide and four of them make 80.
    EXPECT_EQ(l0.range, Range(0, 5));  // the paragraph break belongs to the first line
    EXPECT_EQ(l1.range, Range(5, 3));
    EXPECT_FLOAT_EQ(l0.width, 80);
    for (int i = 0; i <= 4; ++i) EXPECT_FLOAT_EQ(layout->offsetForIndex(i, 0), 20.f * i) << i;
    // Index 7 is the third character of the second line, which starts at 5, so its caret is two
    // ems in: 40.
    EXPECT_FLOAT_EQ(layout->offsetForIndex(7, 1), 40);
    const struct {
        Point p;
        int64_t index;
    } cases[] = {
        {{-5, l0.origin.y}, 0}, {{9, l0.origin.y}, 0},   {{11, l0.origin.y}, 1}, {{45, l0.origin.y}, 2},
        {{79, l0.origin.y}, 4}, {{200, l0.origin.y}, 4}, {{0, -50}, 0},          {{29, l1.origin.y}, 6},
        {{31, l1.origin.y}, 7}, {{200, l1.origin.y}, 8}, {{5, 1000}, 5},
    };
    for (const auto& c : cases) EXPECT_EQ(layout->indexAtPoint(c.p), c.index) << c.p.x << "," << c.p.y;
    // Index 8, the end of the text, still belongs to the last line.
    EXPECT_EQ(layout->lineIndexForIndex(6), 1u);
    EXPECT_EQ(layout->lineIndexForIndex(8), 1u);
    // A range across the break lights up one rectangle a line.
    auto rects = layout->rectsForRange(Range(3, 4));
    ASSERT_EQ(rects.size(), 2u);
    EXPECT_FLOAT_EQ(rects[0].x(), 60);
    EXPECT_FLOAT_EQ(rects[0].width(), 20);
    EXPECT_FLOAT_EQ(rects[1].x(), 0);
    EXPECT_FLOAT_EQ(rects[1].width(), 40);
    EXPECT_FLOAT_EQ(rects[1].y(), l1.top());
}

TEST(TextLayout, Utf16RangesAcrossCharactersOutsideTheBasicPlane) {
    // "a😀b𠀀c": the emoji and the CJK extension ideograph take two UTF-16 units each.
    AttributedString s("a😀b𠀀c", {.font = Font::systemFont(20)});
    // One unit each for a, b and c and two each for the emoji and the extension ideograph gives 7.
    ASSERT_EQ(s.length(), 7);
    s.setColor(Range(2, 3), Color::rgb(255, 0, 0));  // starts inside the emoji, ends inside 𠀀
    s.setAttribute(Range(3, 1), "link", "x");
    // The attribute set on Range(3, 1) covers b alone and reads back unchanged at index 3.
    EXPECT_EQ(s.attributeAt("link", 3).stringValue(), "x");
    auto layout = TextLayout::create(s, 300);
    ASSERT_EQ(layout->lines().size(), 1u);
    std::vector<Range> ranges;
    int64_t covered = 0;
    for (const auto& run : layout->lines()[0].runs) {
        ranges.push_back(run.range);
        covered += run.range.length;
        // Runs never split a surrogate pair.
        EXPECT_FALSE(run.range.location == 2 || run.range.location == 5 || run.range.end() == 2 || run.range.end() == 5)
            << run.range.location << "+" << run.range.length;
        // A range cutting a pair takes the whole character.
        bool red = run.range.location >= 1 && run.range.end() <= 6;
        // Colouring 2 to 4 is widened to whole characters, covering 1 through 5; runs outside it
        // keep the default black.
        EXPECT_EQ(run.color, red ? Color::rgb(255, 0, 0) : Color::black()) << run.range.location;
    }
    // All seven units appear in some run, with no gap and no overlap.
    EXPECT_EQ(covered, 7);
    // Carets skip the middle of a pair.
    float prev = -1;
    // Only carets between whole characters are checked, and each must lie strictly right of the
    // one before.
    for (int64_t i : {0, 1, 3, 4, 6, 7}) {
        float x = layout->offsetForIndex(i, 0);
        EXPECT_GT(x, prev) << i;
        prev = x;
    }
    // The width of the extension ideograph is taken from its carets at 4 and 6 and is reused for
    // the selection rect.
    float cjkWidth = layout->offsetForIndex(6, 0) - layout->offsetForIndex(4, 0);
    EXPECT_GT(cjkWidth, 10);
    // Every point across the line is swept, and no hit may land on 2 or 5, the second units of the
    // pairs.
    for (float x = 0; x < layout->suggestedSize().width; x += 1) {
        int64_t i = layout->indexAtPoint({x, 10});
        EXPECT_TRUE(i != 2 && i != 5) << x;
    }
    // Range(4, 2) is exactly the extension ideograph, so its single rect has that caret-to-caret
    // width.
    auto rects = layout->rectsForRange(Range(4, 2));
    ASSERT_EQ(rects.size(), 1u);
    EXPECT_FLOAT_EQ(rects[0].width(), cjkWidth);
}

TEST(TextLayout, ParagraphStyleSpacingHeightsAndAlignment) {
    auto lineCount = [](const Ref<TextLayout>& l) { return l->lines().size(); };
    Font font = Font::systemFont(15);
    AttributedString plain("第一段第一段第一段第一段\n第二段", {.font = font});
    auto base = TextLayout::create(plain, 100);
    // Twelve ideographs at 15 points are 180 wide, so at width 100 the first paragraph takes two
    // lines and the second one more: three in all.
    ASSERT_EQ(lineCount(base), 3u);
    float lineHeight = base->lines()[0].ascent + base->lines()[0].descent;
    // Line height here is ascent plus descent, which must match the font's own within 0.01.
    EXPECT_NEAR(lineHeight, font.lineHeight(), 0.01);
    EXPECT_FLOAT_EQ(base->suggestedSize().height, 3 * lineHeight);

    ParagraphStyle spaced;
    spaced.lineSpacing = 4;
    spaced.paragraphSpacing = 10;
    AttributedString s2 = plain;
    s2.setParagraphStyle(Range(0, s2.length()), spaced);
    // Line spacing 4 goes into each of the two gaps between lines, and paragraph spacing 10 goes
    // once between the paragraphs, not after the last: 3h + 8 + 10.
    EXPECT_FLOAT_EQ(TextLayout::create(s2, 100)->suggestedSize().height, 3 * lineHeight + 2 * 4 + 10);

    ParagraphStyle tall;
    tall.minimumLineHeight = 30;
    AttributedString s3 = plain;
    s3.setParagraphStyle(Range(0, s3.length()), tall);
    // Each of the three lines is raised to the 30-point minimum, giving 90.
    EXPECT_FLOAT_EQ(TextLayout::create(s3, 100)->suggestedSize().height, 90);

    ParagraphStyle centered;
    centered.alignment = TextAlignment::Center;
    ParagraphStyle right;
    right.alignment = TextAlignment::Right;
    AttributedString s4("中文\n中文", {.font = Font::systemFont(20)});
    // Range(0, 3) covers the first paragraph with its break, and Range(3, 2) covers the second.
    s4.setParagraphStyle(Range(0, 3), centered);
    s4.setParagraphStyle(Range(3, 2), right);
    auto aligned = TextLayout::create(s4, 100);
    // Two ideographs at 20 points are 40 wide in 100, so centred text starts at (100 − 40) / 2 =
    // 30 and right-aligned text at 100 − 40 = 60.
    EXPECT_FLOAT_EQ(aligned->lines()[0].origin.x, 30);
    EXPECT_FLOAT_EQ(aligned->lines()[1].origin.x, 60);
}

TEST(TextLayout, TruncationAndLineLimits) {
    ParagraphStyle tail;
    tail.lineBreakMode = LineBreakMode::TruncateTail;
    AttributedString s(kPost, {.font = Font::systemFont(15), .paragraphStyle = tail});
    // With tail truncation and no height bound, the paragraph stays on one line cut to fit 200.
    auto one = TextLayout::create(s, 200);
    ASSERT_EQ(one->lines().size(), 1u);
    EXPECT_LE(one->lines()[0].width, 200);
    // With a 50-point height, two lines are kept here and the measured height stays within 50.
    auto inRect = TextLayout::create(s, {200, 50});
    EXPECT_EQ(inRect->lines().size(), 2u);
    EXPECT_LE(inRect->suggestedSize().height, 50);

    AttributedString wrap(kPost, {.font = Font::systemFont(15)});
    // A limit of 2 lines with unbounded height makes visibleRange end before the text does;
    // without a limit it covers the whole text.
    auto limited = TextLayout::create(wrap, 200, TextLayout::kUnbounded, 2);
    EXPECT_EQ(limited->lines().size(), 2u);
    EXPECT_LT(limited->visibleRange().length, wrap.length());
    auto all = TextLayout::create(wrap, 200);
    EXPECT_EQ(all->visibleRange(), Range(0, wrap.length()));
    // A 30-point height leaves room for one 15-point line here, not two.
    auto clipped = TextLayout::create(wrap, {200, 30});
    EXPECT_EQ(clipped->lines().size(), 1u);
}

TEST(TextLayout, PlainStringHelpers) {
    Font f = Font::systemFont(15);
    // Two one-em ideographs at 15 points measure 30.
    EXPECT_FLOAT_EQ(TextLayout::singleLineWidth("中文", f), 30);
    Size s = TextLayout::sizeOfString("中文中文", f, 31);
    EXPECT_EQ(s.width, 30);
    EXPECT_EQ(s.height, std::ceil(2 * f.lineHeight()));
    EXPECT_EQ(TextLayout::sizeOfString("", f, 100), Size(0, 0));
    EXPECT_GT(f.ascender(), 0);
    // The descender is negative, below the baseline.
    EXPECT_LT(f.descender(), 0);
    EXPECT_GT(TextLayout::singleLineWidth("abc", Font::boldSystemFont(15)), TextLayout::singleLineWidth("abc", f));
}

TEST(TextLayout, MeasuringOnManyThreadsMatchesOneThread) {
    std::vector<AttributedString> posts;
    for (int i = 0; i < 12; ++i) {
        // Each post is a byte prefix of 30 + 9i bytes, rounded down to a multiple of three so the
        // cut falls between three-byte UTF-8 characters; for example, i = 1 gives 39 bytes,
        // thirteen characters. Font sizes cycle through 13 to 16.
        AttributedString s(std::string(kPost).substr(0, 30 + i * 9 - (30 + i * 9) % 3),
                           {.font = Font::systemFont(13 + i % 4)});
        // Every third post carries a placeholder with no image.
        if (i % 3 == 0) s.appendPlaceholder({.width = 18, .ascent = 16, .descent = 3, .image = nullptr});
        s.append(" www.example.com 继续", {.underline = UnderlineStyle::Single});
        posts.push_back(s);
    }
    // The outcome is flattened into numbers: the overall size, each line's start and baseline, and
    // each run's x and end. Equal vectors mean the same layout.
    auto signature = [](const TextLayout& l) {
        std::vector<float> v{l.suggestedSize().width, l.suggestedSize().height};
        for (const auto& line : l.lines()) {
            v.push_back(float(line.range.location));
            v.push_back(line.origin.y);
            for (const auto& run : line.runs) v.push_back(run.x), v.push_back(float(run.range.end()));
        }
        return v;
    };
    std::vector<std::vector<float>> expected;
    // The reference layouts are made on this thread alone, before any worker starts.
    for (const auto& p : posts) expected.push_back(signature(*TextLayout::create(p, 290)));

    std::vector<std::thread> threads;
    // One counter per thread means no two threads write the same element.
    std::vector<int> mismatches(6, 0);
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (size_t i = 0; i < posts.size(); ++i) {
                    // Thread t starts at post t, so the six threads begin on different posts, and
                    // each still lays out all twelve every round.
                    size_t k = (i + size_t(t)) % posts.size();
                    if (signature(*TextLayout::create(posts[k], 290)) != expected[k]) ++mismatches[t];
                }
        });
    for (auto& th : threads) th.join();
    for (int t = 0; t < 6; ++t) EXPECT_EQ(mismatches[t], 0) << t;

    // A layout made on one thread draws on another.
    Ref<TextLayout> made;
    // The layout is made on a short-lived thread that is joined before the layout is used here.
    std::thread([&] { made = TextLayout::create(posts[0], 290); }).join();
    auto ctx = GraphicsContext::imageContext({290, made->suggestedSize().height}, 2);
    made->draw(*ctx, {0, 0});
    // Some ink shows that the layout made elsewhere drew on this thread.
    EXPECT_GE(lastInkRow(*ctx->makeImage()), 0);
}

// A font's ascent and descent are worked out without Pango's sample layout where that gives the
// same figures: each must equal what Pango's own metrics give, for the system family (which
// covers the sample text) and for one that needs a fallback face for it.
TEST(TextLayout, FontMetricsAreThoseOfPango) {
    // The engine is held for the whole test, so its context, descriptions and language are the
    // ones its metrics are worked out with.
    detail::TextEngine::Use engine;
    for (const char* family : {Font::kSystemFamily, "DejaVu Sans"})
        for (bool bold : {false, true})
            for (float size : {9.f, 12.5f, 14.f, 17.f, 20.f, 31.f}) {
                SCOPED_TRACE(std::string(family) + (bold ? " bold " : " ") + std::to_string(size));
                const Font font{family, size, bold, false};
                // The engine's own figures must equal exactly what Pango's context metrics give
                // for the same description and language.
                const auto fast = engine->metrics(font);
                PangoFontMetrics* m =
                    pango_context_get_metrics(engine->context(), engine->description(font), engine->language());
                EXPECT_EQ(fast.ascent, float(pango_font_metrics_get_ascent(m)) / PANGO_SCALE);
                EXPECT_EQ(fast.descent, float(pango_font_metrics_get_descent(m)) / PANGO_SCALE);
                pango_font_metrics_unref(m);
                // The first face Pango loads for the description is checked too: the engine's
                // metrics for that font object must equal the font's own.
                PangoFont* first = pango_context_load_font(engine->context(), engine->description(font));
                const auto own = engine->metrics(first);
                m = pango_font_get_metrics(first, engine->language());
                EXPECT_EQ(own.ascent, float(pango_font_metrics_get_ascent(m)) / PANGO_SCALE);
                EXPECT_EQ(own.descent, float(pango_font_metrics_get_descent(m)) / PANGO_SCALE);
                pango_font_metrics_unref(m);
                // The test owns both the metrics and the loaded font and releases them on every
                // pass.
                g_object_unref(first);
            }
}

// Workers take turns on a few shared engines instead of each loading the fonts into a font map of
// its own; a nested use (a font's metrics asked while laying out) keeps the engine it holds.
TEST(TextLayout, WorkersShareAFewEngines) {
    std::mutex lock;
    std::set<detail::TextEngine*> seen;
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            for (int round = 0; round < 10; ++round) {
                detail::TextEngine::Use outer;
                detail::TextEngine::Use inner;
                // Two uses held at once on one thread are the same engine: the inner one keeps
                // what the outer holds.
                EXPECT_EQ(&*outer, &*inner);
                // Creating a layout while a use is held is the nested case, where the engine is
                // asked for again.
                EXPECT_NE(TextLayout::create(AttributedString("共用的排版引擎"), 100), nullptr);
                // The set is shared by the eight threads, so inserts happen under the lock.
                std::lock_guard guard(lock);
                seen.insert(&*outer);
            }
        });
    for (auto& th : threads) th.join();
    // Eight threads over ten rounds each touched no more than two engines.
    EXPECT_LE(seen.size(), 2u);
    detail::TextEngine::Use mainEngine;
    // The main thread's engine is not one of those the workers used.
    EXPECT_EQ(seen.count(&*mainEngine), 0u);
}

TEST(TextLayout, RendersASampleScreenWidthParagraph) {
    // A post as the timeline shows it: mixed Chinese and Latin text, an emoticon, a mention and
    // an underlined link, at the screen's width and scale; written out for a person to look at.
    const float width = 320, inset = 15;
    // The emoticon is rendered at scale 2 to match the canvas.
    auto smile = Image::fromSVG(
        Data::fromString("<svg xmlns='http://www.w3.org/2000/svg' width='20' height='20'>"
                         "<circle cx='10' cy='10' r='9' fill='#FFCC33' stroke='#CC8800'/>"
                         "<circle cx='7' cy='8' r='1.5' fill='#553300'/><circle cx='13' cy='8' r='1.5' fill='#553300'/>"
                         "<path d='M5.5 12 Q10 17 14.5 12' stroke='#553300' stroke-width='1.5' fill='none'/></svg>"),
        2);
    ASSERT_TRUE(smile);
    Font font = Font::systemFont(15);
    Color text = Color::rgb(51, 51, 51), blue = Color::rgb(0, 102, 204);
    AttributedString s;
    // The mention carries a custom attribute alongside its colour.
    s.append("@小明同学", {.font = font, .color = blue, .custom = {{"mention", "10086"}}});
    s.append(" 今晚的 Champions League 半决赛你看了吗？最后 3 分钟的逆转真是太精彩了", {.font = font, .color = text});
    s.appendPlaceholder({.width = 20, .ascent = 16, .descent = 4, .image = smile}, {.font = font});
    s.append("！完整集锦在这里：", {.font = font, .color = text});
    std::string link = "www.example.com/highlights";
    // The link's start in UTF-16 units is read before the link is appended; it is used for the
    // highlight and the attribute check.
    int64_t linkStart = s.length();
    s.append(link, {.font = font, .color = blue, .underline = UnderlineStyle::Single});
    s.append(" 大家一起来讨论吧。", {.font = font, .color = text});
    // Detection runs on the plain string, and each hit's normalised URL becomes the link attribute
    // over its range.
    for (const auto& found : LinkDetector::detect(s.string())) s.setAttribute(found.range, "link", found.url);
    EXPECT_EQ(s.attributeAt("link", linkStart + 3).stringValue(), "http://www.example.com/highlights");

    // The text is laid out between 15-point insets on each side, 290 points wide.
    auto layout = TextLayout::create(s, width - 2 * inset);
    // The height is rounded up to whole points before the insets are added.
    float height = std::ceil(layout->suggestedSize().height) + 2 * inset;
    auto ctx = GraphicsContext::imageContext({width, height}, 2, true);
    ctx->setFillColor(Color::white());
    ctx->fillRect({0, 0, width, height});
    // The link as if just tapped.
    ctx->setFillColor(Color::rgb(0, 102, 204).withAlpha(0.15f));
    // Each rect of the link is moved by the inset into canvas coordinates and widened by a point
    // on each side; it is filled before the text so the text draws on top.
    for (Rect r : layout->rectsForRange(Range(linkStart, int64_t(link.size()))))
        ctx->fillRect(r.offsetBy(inset, inset).insetBy(-1, 0));
    layout->draw(*ctx, {inset, inset});
    auto image = ctx->makeImage();
    ASSERT_TRUE(image);

    // The PNG is written to the artifacts folder, which is created first. The only automated check
    // is the pixel width.
    std::filesystem::create_directories(PF_GRAPHICS_ARTIFACTS_DIR);
    std::string path = std::string(PF_GRAPHICS_ARTIFACTS_DIR) + "/text_sample_paragraph.png";
    auto png = image->pngData();
    ASSERT_TRUE(png);
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(png->bytes(), 1, png->size(), f);
    std::fclose(f);
    // 320 points at scale 2 make 640 pixels.
    EXPECT_EQ(image->pixelWidth(), 640);
}

TEST(TextLayout, WrappedLinesFitTheWidthAndBreakLikePango) {
    const char* texts[] = {
        kPost,
        "短\n\n两段文字，第二段有“引号”和（括号）以及——破折号……省略号。",
        "Supercalifragilisticexpialidocious words break between letters when nothing else fits",
    };
    for (const char* text : texts)
        for (float w = 60; w <= 320; w += 13) {
            AttributedString s(text, {.font = Font::systemFont(15)});
            auto layout = TextLayout::create(s, w);
            int64_t covered = 0;
            for (const auto& line : layout->lines()) {
                // A small tolerance absorbs floating-point sums.
                EXPECT_LE(line.width, w + 0.01f) << text << " @" << w;
                // Each line starts where the previous one ended, beginning at 0, and together they
                // end at the text's length: nothing is dropped or repeated.
                EXPECT_EQ(line.range.location, covered) << text << " @" << w;
                covered = line.range.end();
            }
            EXPECT_EQ(covered, s.length()) << text << " @" << w;
        }
    // Justified text is broken by pango itself; for Chinese the breaks must be the same.
    for (const char* text : {texts[0], texts[1]})
        for (float w = 60; w <= 320; w += 13) {
            // Justified alignment hands line breaking to Pango. Only the two Chinese texts are
            // compared, not the one with the long Latin word.
            ParagraphStyle justified;
            justified.alignment = TextAlignment::Justified;
            auto ours = TextLayout::create(AttributedString(text, {.font = Font::systemFont(15)}), w);
            auto pango = TextLayout::create(
                AttributedString(text, {.font = Font::systemFont(15), .paragraphStyle = justified}), w);
            // The fatal assert keeps the indexing below within both layouts.
            ASSERT_EQ(ours->lines().size(), pango->lines().size()) << text << " @" << w;
            for (size_t i = 0; i < ours->lines().size(); ++i)
                EXPECT_EQ(ours->lines()[i].range, pango->lines()[i].range) << text << " @" << w;
            EXPECT_FLOAT_EQ(ours->suggestedSize().height, pango->suggestedSize().height);
        }
}

TEST(TextLayout, TappingALinkFindsItsAttributes) {
    AttributedString s("回复 ", {.font = Font::systemFont(15)});
    // The mention starts after the three units before it and is 3 long. The link starts at 11,
    // after the five units that follow the mention, and is 20 long.
    int64_t mention = s.length();
    s.append("@小明", {.color = Color::rgb(0, 102, 204), .custom = {{"user", 42}}});
    s.append("：详情见 ");
    int64_t link = s.length();
    s.append("http://example.com/a",
             {.underline = UnderlineStyle::Single, .custom = {{"link", "http://example.com/a"}}});
    s.append(" 谢谢");
    auto layout = TextLayout::create(s, 200);
    // Each case binds its start, attribute name and length.
    for (auto [start, name, length] : {std::tuple{mention, "user", 3}, std::tuple{link, "link", 20}}) {
        auto rects = layout->rectsForRange(Range(start, length));
        ASSERT_FALSE(rects.empty()) << name;
        // The tap lands 3 points into the first rect at its vertical middle, inside the first
        // character.
        int64_t tapped = layout->indexAtPoint({rects[0].x() + 3, rects[0].midY()});
        Range where;
        // attributeAt also fills where with the range the attribute covers around that index,
        // which must be exactly the span it was appended with.
        Value v = s.attributeAt(name, tapped, &where);
        EXPECT_FALSE(v.isNull()) << name;
        EXPECT_EQ(where, Range(start, length)) << name;
    }
    // Runs carry the custom attributes and the underline.
    bool sawLink = false;
    // Every run that carries link must be underlined and start at or after the link; no other run
    // is underlined.
    for (const auto& line : layout->lines())
        for (const auto& run : line.runs)
            if (run.attributes.has("link")) {
                sawLink = true;
                EXPECT_EQ(run.underline, UnderlineStyle::Single);
                EXPECT_GE(run.range.location, link);
            } else {
                EXPECT_EQ(run.underline, UnderlineStyle::None);
            }
    EXPECT_TRUE(sawLink);
    // A -Bold suffix on a name becomes the family name plus the bold flag.
    EXPECT_EQ(Font::named("Helvetica-Bold", 14), (Font{"Helvetica", 14, true, false}));
    // That family name gives the system font at the same size.
    EXPECT_EQ(Font::named("Noto Sans CJK SC", 14), Font::systemFont(14));
}
