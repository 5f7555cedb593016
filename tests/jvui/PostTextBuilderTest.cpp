/*
 * Exercises CreateRichAttributeLabelFrowString, which prepares post text for a label: bare web
 * links become href tokens, subject names with a stored icon get an icon token, and mentions,
 * topics, subjects and URLs are found as UTF-16 ranges. richTextForLabel combines these into the
 * attributed text, image records and custom links a label shows, and calculationOHALabelHeight
 * measures that same result. The subject icon test first writes to the shared user settings store,
 * because the icon lookup reads from it.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/TextLayout.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/RichCommodity.h"

using Builder = CreateRichAttributeLabelFrowString;

namespace {
// Cuts s at each range, so range results can be compared as readable strings.
std::vector<std::string> texts(const std::string& s, const std::vector<pf::Range>& rs) {
    std::vector<std::string> out;
    for (auto r : rs) out.push_back(pf::text::substring(s, r));
    return out;
}
}  // namespace

TEST(PostTextBuilder, WebLinksBecomeLinkTokens) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"看 http://a.cn/x?y=1 好", "看 [href:http://a.cn/x?y=1] 好"},
        {"www.k5.cn", "[href:http://www.k5.cn]"},
        {"图[图:http://a.cn/1.jpg]", "图[图:http://a.cn/1.jpg]"},  // after ":" it already sits in a token
        {"call tel:12345678", "call tel:12345678"},
        {"no links here", "no links here"},
        {"😀www.k5.cn", "😀[href:http://www.k5.cn]"},
    };
    // A URL right after ":" is taken as already inside a token and is left alone, "tel:" is not a
    // web link, and the leading emoji checks that positions count in UTF-16.
    for (const auto& c : cases) EXPECT_EQ(Builder::transformLinkString(c.in), c.out) << c.in;
}

TEST(PostTextBuilder, MentionTopicAndSubjectMatches) {
    // The string packs edge cases: a mention ended by a full-width colon, "@x@y" giving only "@y",
    // a topic containing a space, and a 25-letter mention, which is not matched.
    std::string s = "@小明 说 #话题# 和 *游戏* @abc：好 @x@y #有 空格# @" + std::string(25, 'a') + " ";
    EXPECT_EQ(texts(s, Builder::addAtArr(s)), (std::vector<std::string>{"@小明", "@abc", "@y"}));
    EXPECT_EQ(texts(s, Builder::addTopicArr(s)), (std::vector<std::string>{"#话题#"}));
    EXPECT_EQ(texts(s, Builder::addSubjectArr(s)), (std::vector<std::string>{"*游戏*"}));
    // Nine characters between the asterisks is too long for a subject.
    std::string longSubject = "*一二三四五六七八九*";
    EXPECT_TRUE(Builder::addSubjectArr(longSubject).empty());
    // The last character may be anything but "]", a space included; inside a token none occurs.
    EXPECT_EQ(Builder::addHttpArr("[图:http://a/1] x ftp://b/2"),
              (std::vector<std::string>{"http://a/1] ", "ftp://b/2"}));
}

TEST(PostTextBuilder, SubjectIconsFromTheUserSettings) {
    auto& store = ZVUserDefaults::sharedInstance();
    // The store is prepared with no user before the subject map is written under
    // kKeyOfSubjectNameToUrl.
    ASSERT_TRUE(store.prepareWithUser(std::nullopt));
    store.setDictionary(pf::Dictionary{{"魔兽", "http://i.cn/w.png"}}, Builder::kKeyOfSubjectNameToUrl);
    // Only the stored name gets an icon token, set off by spaces inside its asterisks; the unknown
    // subject stays plain text.
    EXPECT_EQ(Builder::transformSubjectIconString("玩*魔兽*和*其他*"), "玩* [icon:http://i.cn/w.png] 魔兽* 和*其他*");

    auto fill = Builder::sharedInstance().richTextForLabel("玩*魔兽*吧", true, pf::Font::systemFont(15),
                                                           pf::Color::black(), true);
    EXPECT_EQ(fill.text.string(), "玩* & 魔兽* 吧  ");
    ASSERT_EQ(fill.images.size(), 1u);
    EXPECT_EQ(fill.images[0].iconUrl, "http://i.cn/w.png");
    ASSERT_EQ(fill.customLinks.size(), 1u);
    EXPECT_EQ(fill.customLinks[0].url, SubjectLinkURL);
    // The subject link runs from the opening asterisk to the closing one, covering the icon
    // placeholder.
    EXPECT_EQ(pf::text::substring(fill.text.string(), fill.customLinks[0].range), "* & 魔兽*");
}

TEST(PostTextBuilder, RichFillMarksLinksAndPlainFillDoesNot) {
    auto& b = Builder::sharedInstance();
    auto fill = b.richTextForLabel("@小明 看 #话题# www.k5.cn 最后@小红", true, pf::Font::systemFont(14),
                                   pf::Color::rgb(1, 2, 3), true);
    // With rich text on and the last argument true, link detection is on and only touches on links
    // are caught.
    EXPECT_TRUE(fill.detectsLinks);
    EXPECT_TRUE(fill.onlyCatchTouchesOnLinks);
    std::vector<std::string> linked;
    for (const auto& l : fill.customLinks)
        linked.push_back(pf::text::substring(fill.text.string(), l.range) + "|" + l.url);
    // A mention at the very end is a link: the parsed text always ends with two spaces.
    EXPECT_EQ(linked,
              (std::vector<std::string>{std::string("@小明|") + MentionLinkURL, std::string("@小红|") + MentionLinkURL,
                                        std::string("#话题#|") + TopicLinkURL}));
    ASSERT_EQ(fill.images.size(), 1u);
    EXPECT_EQ(fill.images[0].link, "http://www.k5.cn");
    EXPECT_EQ(fill.text.fontAt(0), pf::Font::systemFont(14));
    EXPECT_EQ(fill.text.paragraphStyleAt(3).lineSpacing, 5.0f);
    EXPECT_EQ(fill.text.colorAt(3), pf::Color::rgb(1, 2, 3));

    // A range and URL passed in give exactly that one custom link; with the fifth argument false,
    // detectsLinks is off and the mention is not linked.
    auto custom = b.richTextForLabel("@小明 看", true, pf::Font::systemFont(14), pf::Color::black(), false,
                                     pf::Range(0, 3), std::string("http://k5.cn/u/1"));
    ASSERT_EQ(custom.customLinks.size(), 1u);
    EXPECT_EQ(custom.customLinks[0], (Builder::CustomLink{pf::Range(0, 3), "http://k5.cn/u/1"}));
    EXPECT_FALSE(custom.detectsLinks);

    auto plain =
        b.richTextForLabel("[图:http://a/1] @小明 ", false, pf::Font::systemFont(14), pf::Color::black(), true);
    EXPECT_EQ(plain.text.string(), "[图:http://a/1] @小明 ");
    EXPECT_TRUE(plain.images.empty());
    EXPECT_TRUE(plain.customLinks.empty());
    EXPECT_FALSE(plain.detectsLinks);

    EXPECT_TRUE(b.richTextForLabel("", true, pf::Font::systemFont(14), pf::Color::black(), true).text.empty());
}

TEST(PostTextBuilder, MeasuredHeightMatchesTheFilledText) {
    auto& b = Builder::sharedInstance();
    const std::string post =
        "今天 @小明 发了一张图 [图:http://a.cn/1.jpg] 还有链接 www.k5.cn "
        "和表情[微笑]，一起来看看吧，这段文字足够长可以折成好几行。";
    // The measured height must equal the filled text laid out at the same width with unbounded
    // height, so both paths must build identical text.
    float measured = b.calculationOHALabelHeight(post, true, 15, 290);
    auto fill = b.richTextForLabel(post, true, pf::Font::systemFont(15), pf::Color::black(), true);
    float filled =
        RichCommodityConstructors::sizeConstrainedToSize(&fill.text, {290, pf::TextLayout::kUnbounded}).height;
    EXPECT_EQ(measured, filled);
    EXPECT_GT(measured, 40.0f) << "several lines";
    // Empty input measures 0.
    EXPECT_EQ(b.calculationOHALabelHeight("", true, 15, 290), 0.0f);
    EXPECT_LT(b.calculationOHALabelHeight("短", false, 15, 290), measured);

    // Measuring runs on reply-parsing queues while others measure too.
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    // Four threads measure the same post ten times each; every result must equal the value
    // measured on one thread.
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&] {
            for (int k = 0; k < 10; ++k)
                if (b.calculationOHALabelHeight(post, true, 15, 290) != measured) ++wrong;
        });
    for (auto& t : threads) t.join();
    EXPECT_EQ(wrong.load(), 0);
}
