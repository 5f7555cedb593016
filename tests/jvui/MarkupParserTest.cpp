/*
 * Checks that MarkupParser turns bracketed tokens in post text into placeholder characters and
 * image records, then checks the RichCommodity sizing and style helpers and the regex match
 * enumerator. Each parse returns an attributed string with "&" at each token's place, while the
 * parser appends a matching RichImageInfo record per token and keeps them across parses. For every
 * record the test also checks the placeholder box and the run-delegate attribute at its location.
 * Further cases run first use from several threads and compare the widths of adjacent attachments.
 */
#include <gtest/gtest.h>

#include <thread>

#include "pf/foundation/Text.h"
#include "ui/MarkupParser.h"
#include "ui/RichCommodity.h"

namespace {
// One parse case: name labels a failure, text is the expected output string and records lists the
// expected image records in parse order.
struct Expected {
    const char* name;
    std::string markup;
    std::string text;  // "&" marks placeholders
    std::vector<RichImageInfo> records;
};

// Expected record for a picture, video or audio token: a 42 by 18 box, with the URL written to the
// field that field picks; anything other than "pic" or "video" goes to audioUrl.
RichImageInfo media(const char* field, const char* url, const char* file, int64_t location) {
    RichImageInfo r;
    r.width = 42;
    r.height = 18;
    r.fileName = file;
    r.location = location;
    std::string f(field);
    (f == "pic" ? r.picUrl : f == "video" ? r.videoUrl : r.audioUrl) = url;
    return r;
}
// Expected record for an href token: a 62 by 18 box, a fixed file name and the URL in link.
RichImageInfo link(const char* url, int64_t location) {
    RichImageInfo r;
    r.width = 62;
    r.height = 18;
    r.fileName = "button_link.png";
    r.link = url;
    r.location = location;
    return r;
}
// Expected record for an emoticon or subject icon; width and height stay at their defaults, and
// the placeholder checks below compare the box against those same values.
RichImageInfo small(const char* file, int64_t location, const char* iconUrl = "") {
    RichImageInfo r;
    r.fileName = file;
    r.iconUrl = iconUrl;
    r.location = location;
    return r;
}
}  // namespace

TEST(MarkupParser, TokensOfEveryKind) {
    // Locations count UTF-16 units of the output text: in "x[视:...]y" a space goes in on each side
    // of the token, giving "x & y", so the "&" and its record sit at 2.
    const Expected cases[] = {
        {"no tokens", "hello", "hello  ", {}},
        {"empty", "", "  ", {}},
        {"picture first", "[图:http://a.cn/1.jpg]", "&   ", {media("pic", "http://a.cn/1.jpg", "icon_image.png", 0)}},
        {"video between letters",
         "x[视:http://v.cn/a.mp4]y",
         "x & y  ",
         {media("video", "http://v.cn/a.mp4", "video.png", 2)}},
        {"audio", "听[音:https://s.cn/a.amr]", "听 &   ", {media("audio", "https://s.cn/a.amr", "icon_audio.png", 2)}},
        {"picture without url stays text", "a[图:nothing]b", "a[图:nothing]b  ", {}},
        {"link", "see[href:http://x.cn/p?q=1]!", "see& !  ", {link("http://x.cn/p?q=1", 3)}},
        {"empty link, no space after", "a[href:]b", "a&b  ", {link("", 1)}},
        {"subject icon", "a[icon:http://i.cn/g.png]b", "a&b  ", {small("icon_game.png", 1, "http://i.cn/g.png")}},
        {"icon without url", "a[icon:none]b", "a[icon:none]b  ", {}},
        {"emoticon after letter", "a[微笑]", "a &  ", {small("emo_smile_t", 2)}},
        {"emoticon at start and after space",
         "[微笑] [大笑]b",
         "& &b  ",
         {small("emo_smile_t", 0), small("emo_laugh_t", 2)}},
        {"unknown chinese word keeps the space", "a[未知词]", "a [未知词]  ", {}},
        {"latin word, spaced pair, capital icon",
         "[abc] [a b] [ICON:http://i.cn/x]",
         "[abc] [a b] [ICON:http://i.cn/x]  ",
         {}},
        {"two pictures back to back",
         "[图:http://a/1][图:http://a/2]",
         "&  &   ",
         {media("pic", "http://a/1", "icon_image.png", 0), media("pic", "http://a/2", "icon_image.png", 3)}},
        // The token runs from the first "[": the whole "[[微笑]" becomes the emoticon.
        {"nested brackets", "[[微笑]]", "&]  ", {small("emoticon", 0)}},
        {"unclosed token", "[图:http://a/1 and [微笑", "[图:http://a/1 and [微笑  ", {}},
        // Characters outside the basic plane count two UTF-16 units before a token.
        {"emoji before tokens",
         "😀[图:http://a/1]😀[微笑]",
         "😀 & 😀 &  ",
         {media("pic", "http://a/1", "icon_image.png", 3), small("emo_smile_t", 8)}},
        {"newline inside text", "a\n[视:http://v/1]", "a\n &   ", {media("video", "http://v/1", "video.png", 3)}},
    };
    for (const auto& c : cases) {
        MarkupParser parser;
        pf::AttributedString out = parser.getAttributeStringFromMarkup(c.markup);
        EXPECT_EQ(out.string(), c.text) << c.name;
        // A case may write "emoticon" as its file name; it is swapped for emo_smile_t here before
        // the comparison.
        auto expected = c.records;
        for (auto& r : expected)
            if (r.fileName == "emoticon") r.fileName = "emo_smile_t";
        EXPECT_EQ(parser.images(), expected) << c.name;
        // For each record, the character at its location must be "&" and carry a box whose width
        // and ascent equal the record's size with zero descent, plus a run-delegate value equal to
        // the record's own dictionary.
        for (const auto& r : parser.images()) {
            EXPECT_EQ(pf::text::substring(out.string(), pf::Range(r.location, 1)), "&") << c.name;
            auto box = out.placeholderAt(r.location);
            ASSERT_TRUE(box) << c.name;
            EXPECT_EQ(box->width, float(r.width)) << c.name;
            EXPECT_EQ(box->ascent, float(r.height)) << c.name;
            EXPECT_EQ(box->descent, 0.f) << c.name;
            EXPECT_EQ(out.attributeAt(MarkupParser::kRunDelegateAttribute, r.location),
                      pf::Value(r.runDelegateDictionary()))
                << c.name;
        }
    }
}

TEST(MarkupParser, RecordsAccumulateAcrossParses) {
    MarkupParser parser;
    parser.getAttributeStringFromMarkup("[图:http://a/1]");
    // The second parse's link sits at 1, its place in its own output, not shifted by the first
    // parse; records only append.
    parser.getAttributeStringFromMarkup("x[href:http://b]");
    ASSERT_EQ(parser.images().size(), 2u);
    EXPECT_EQ(parser.images()[1].location, 1);
    // A picture record's dictionary holds every key, including the URL fields it leaves empty.
    auto d = parser.images()[0].toDictionary();
    for (const char* key :
         {"width", "height", "fileName", "audioUrl", "videoUrl", "iconUrl", "picUrl", "link", "location"})
        EXPECT_TRUE(d.has(key)) << key;
}

// Six threads each build 50 parsers and parse a string with an emoticon and a picture, so first
// use of the shared emoticon table happens at once on several threads; any wrong output is
// counted.
TEST(MarkupParser, SharedStateUnderConcurrentFirstUse) {
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int i = 0; i < 6; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 50; ++k) {
                MarkupParser p;
                if (p.getAttributeStringFromMarkup("a[微笑][图:http://x/1]").string() != "a & &   ") ++wrong;
            }
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
    // The table maps the bracketed word to a base name without the "_t" that the records' file
    // names carry.
    EXPECT_EQ(MarkupParser::emoticonTable()["[微笑]"].stringValue(), "emo_smile");
}

TEST(RichCommodity, SizeAndStyles) {
    // A null string measures as zero width.
    EXPECT_EQ(RichCommodityConstructors::sizeConstrainedToSize(nullptr, {100, 100}).width, 0);
    MarkupParser parser;
    auto text = parser.getAttributeStringFromMarkup("[图:http://a/1]");
    RichCommodityStyleModifiers::setFont(text, pf::Font::systemFont(15));
    RichCommodityStyleModifiers::setLinespaceWithFontSize(text, 15);
    pf::Range fit;
    // fit receives the range that fits; a 300 by 1000 box takes the whole text.
    pf::Size size = RichCommodityConstructors::sizeConstrainedToSize(&text, {300, 1000}, &fit);
    // Widths come back as whole numbers.
    EXPECT_EQ(size.width, std::floor(size.width));
    EXPECT_GE(size.width, 42);  // the 42-point box stands in the line
    EXPECT_GE(size.height, 18);
    EXPECT_EQ(fit, pf::Range(0, text.length()));
    // A font size of 15 gives a line spacing of 5.
    EXPECT_EQ(text.paragraphStyleAt(0).lineSpacing, 5.0f);

    RichCommodityStyleModifiers::setTextAlignment(text, pf::TextAlignment::Center, pf::LineBreakMode::CharWrap);
    EXPECT_EQ(text.paragraphStyleAt(1).lineSpacing, 0.0f) << "alignment replaces the paragraph style";
    // Bold and underline apply only inside their range: Range(0, 2) covers indices 0 and 1, so
    // index 3 stays regular.
    RichCommodityStyleModifiers::setTextBold(text, true, pf::Range(0, 2));
    EXPECT_TRUE(text.fontAt(1).bold);
    EXPECT_FALSE(text.fontAt(3).bold);
    RichCommodityStyleModifiers::setTextIsUnderlined(text, true, pf::Range(1, 1));
    EXPECT_EQ(text.underlineAt(1), pf::UnderlineStyle::Single);
}

#include "ui/RegexMatchEnumerator.h"

TEST(RegexMatchEnumerator, WalksMatchesInUtf16Ranges) {
    // The emoji takes two UTF-16 units, so "1" is found at 4 rather than 3, and "22" at 7.
    auto e = RegexMatchEnumeratorAdditions::matchEnumeratorWithRegex("😀ab1cd22", "[0-9]+");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->nextObject(), "1");
    EXPECT_EQ(e->matchedRange(), pf::Range(4, 1));
    EXPECT_EQ(e->nextObject(), "22");
    EXPECT_EQ(e->matchedRange(), pf::Range(7, 2));
    EXPECT_FALSE(e->nextObject());

    auto empty = RegexMatchEnumeratorAdditions::matchEnumeratorWithRegex("ab", "x*");
    int count = 0;
    while (empty->nextObject() && count < 10) ++count;
    EXPECT_EQ(count, 3) << "an empty match at each of the three positions, then the end";
    // An invalid pattern yields no enumerator.
    EXPECT_FALSE(RegexMatchEnumeratorAdditions::matchEnumeratorWithRegex("a", "("));
}

// Two icons in a row must add about 16 points over one icon, so each placeholder keeps its own
// width even when two stand side by side.
TEST(RichCommodity, AdjacentAttachmentsEachTakeTheirWidth) {
    MarkupParser p1, p2;
    auto one = p1.getAttributeStringFromMarkup("[icon:http://x/1]");
    auto two = p2.getAttributeStringFromMarkup("[icon:http://x/1][icon:http://x/2]");
    ASSERT_EQ(two.string(), "&&  ");
    float w1 = RichCommodityConstructors::sizeConstrainedToSize(&one, {300, 100}).width;
    float w2 = RichCommodityConstructors::sizeConstrainedToSize(&two, {300, 100}).width;
    EXPECT_NEAR(w2 - w1, 16, 1);
}
