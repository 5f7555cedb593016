/*
 * Drives the rich attributed label through a window driver: labels are filled from post markup by
 * the shared builder or by setText, then tapped, pressed and measured. RecordingDelegate logs
 * every follow request and button click, and answers follow requests with its follow flag. The
 * fixture routes the shared application's URL opener into the opened list, so a test can tell what
 * the label actually opened from what it only asked about. pointOver turns a piece of the text
 * into a window point through the label's own highlight geometry. A layout must run before any tap
 * or measurement so the text frame and attachment buttons exist.
 */
#include <gtest/gtest.h>

#include "pf/foundation/Text.h"
#include "support/ui/UiDriver.h"
#include "pf/ui/Application.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/RichAttributedLabel.h"

using Builder = CreateRichAttributeLabelFrowString;

namespace {

struct RecordingDelegate : RichAttributedLabelDelegate {
    std::vector<RichLink> followed;
    std::vector<std::pair<int, std::string>> buttons;
    bool follow = false;
    // Every request is recorded whether or not it is granted. Returning false keeps the label from
    // passing the URL to the application's opener, as the mention and topic test checks.
    bool attributedLabelShouldFollowLink(RichAttributedLabel&, const RichLink& link) override {
        followed.push_back(link);
        return follow;
    }
    void clickRichButton(RichButton& b) override { buttons.emplace_back(b.type(), b.url()); }
};

struct RichLabel : ::testing::Test {
    pftest::UiDriver ui;
    RecordingDelegate delegate;
    pf::Ref<RichAttributedLabel> label;
    std::vector<std::string> opened;

    // The opener reports success and only records the URL. TearDown clears it, so later tests do
    // not write into this fixture's destroyed vector.
    void SetUp() override {
        pf::Application::sharedApplication().setURLOpener([this](const pf::Url& u) {
            opened.push_back(u.absoluteString());
            return true;
        });
    }
    void TearDown() override { pf::Application::sharedApplication().setURLOpener(nullptr); }

    void fill(const std::string& post, bool autoCheck = true) {
        // The label starts with height 0; applyLabelText is what sizes it, which
        // HeightIsTheMeasuredHeight checks.
        label = pf::make<RichAttributedLabel>(pf::Rect(15, 20, 290, 0));
        label->setDelegate(&delegate);
        ui.window().addSubview(label);
        label->applyLabelText(Builder::sharedInstance().richTextForLabel(post, true, pf::Font::systemFont(15),
                                                                         pf::Color::black(), autoCheck));
        // Layout builds the text frame and the attachment buttons that pointOver, taps and findAll
        // depend on.
        ui.layout();
    }
    // The window point over the middle of the first character of the text's part.
    pf::Point pointOver(const std::string& part) const {
        const std::string& s = label->attributedText().string();
        // find gives a UTF-8 byte offset, but link ranges count UTF-16 units, so it is converted.
        // Example: in "开头文字 @小明", "小" starts at byte 14 (four 3-byte characters, a space and "@"),
        // which is UTF-16 index 6.
        auto at = s.find(part);
        EXPECT_NE(at, std::string::npos) << part;
        int64_t loc = pf::text::utf16Index(s, at);
        // A one-unit range with an empty URL acts as a probe: highlightRectsForLink is used here
        // only for the box of that single character.
        auto rects = label->highlightRectsForLink({pf::Range(loc, 1), ""});
        EXPECT_FALSE(rects.empty());
        pf::Rect r = rects.front();
        pf::Point local{r.origin.x + r.size.width / 2, r.origin.y + r.size.height / 2};
        // Converting to nullptr gives window coordinates, which tapAt and hitTest take.
        return label->convertPoint(local, nullptr);
    }
};

// The post mixes a mention, a topic, a picture attachment, a bare web address, an emoticon and a
// closing mention. It is long enough to wrap at width 290.
const char* kPost =
    "@小明 看 #话题# 的图 [图:http://a.cn/1.jpg] 还有 www.k5.cn 以及表情[微笑]，"
    "这段文字足够长可以折成好几行，最后 @小红";

}  // namespace

TEST_F(RichLabel, HeightIsTheMeasuredHeight) {
    fill(kPost);
    // The height set by applyLabelText must equal the builder's separate measurement for the same
    // post, width 290 and size 15. Being over 40 shows the text wrapped onto several lines.
    EXPECT_EQ(label->frame().size.height, Builder::sharedInstance().calculationOHALabelHeight(kPost, true, 15, 290));
    EXPECT_EQ(label->frame().origin, pf::Point(15, 20));
    EXPECT_GT(label->frame().size.height, 40.0f);
}

TEST_F(RichLabel, TapsOnMentionsAndTopicsReachTheDelegate) {
    fill("@小明 看 #话题# 和 http://a.cn/x 吧 结尾@小红");
    const struct {
        const char* part;
        std::string url;
    } cases[] = {{"小明", MentionLinkURL}, {"话题", TopicLinkURL}, {"小红", MentionLinkURL}};
    for (const auto& c : cases) {
        delegate.followed.clear();
        ui.tapAt(pointOver(c.part));
        ASSERT_EQ(delegate.followed.size(), 1u) << c.part;
        EXPECT_EQ(delegate.followed[0].url, c.url) << c.part;
        // Once the tap completes, no link is left active, so nothing stays highlighted.
        EXPECT_FALSE(label->activeLink());
    }
    EXPECT_TRUE(opened.empty()) << "the delegate said no";
}

TEST_F(RichLabel, PlainTextTapsPassToTheViewBehind) {
    // The cell is added before the label, so it sits behind it in the window.
    auto cell = pf::make<pf::View>(pf::Rect(0, 0, 320, 400));
    ui.window().addSubview(cell);
    fill("@小明 看这个普通的文字");
    pf::Point plain = pointOver("普通");
    // hitTest passes plain-text points through to the cell. The label only claims touches that
    // fall over a link.
    EXPECT_EQ(ui.window().hitTest(plain, nullptr), cell);
    EXPECT_EQ(ui.window().hitTest(pointOver("小明"), nullptr), label);
    ui.tapAt(plain);
    EXPECT_TRUE(delegate.followed.empty());
}

TEST_F(RichLabel, PressedLinkIsHighlightedUntilTheFingerLifts) {
    fill("开头文字 @小明 后面");
    pf::Point p = pointOver("小明");
    ui.touchDown(p);
    ASSERT_TRUE(label->activeLink());
    // pointOver aimed at "小", yet the active range starts at "@", so the whole mention is one
    // link.
    EXPECT_EQ(pf::text::substring(label->attributedText().string(), label->activeLink()->range), "@小明");
    auto rects = label->highlightRectsForLink(*label->activeLink());
    ASSERT_EQ(rects.size(), 1u);
    pf::Point local = label->convertPointFromWindow(p);
    EXPECT_TRUE(rects[0].contains(local));
    // The 80-point cap shows the rect bounds the mention alone, not the rest of its line.
    EXPECT_LT(rects[0].size.width, 80.0f) << "only the mention, not the line";
    ui.writePNG("rich_label_pressed.png");
    // Sliding far off to plain text opens nothing and leaves nothing lit.
    ui.touchUp({p.x + 150, p.y + 30});
    EXPECT_FALSE(label->activeLink());
    EXPECT_TRUE(delegate.followed.empty());
}

TEST_F(RichLabel, AttachmentsGetOneButtonEachThatReachesTheDelegate) {
    fill(kPost);
    auto buttons = ui.findAll<RichButton>(label);
    ASSERT_EQ(buttons.size(), 2u);  // the picture and the web link
    std::vector<std::pair<int, std::string>> kinds;
    for (auto& b : buttons) kinds.emplace_back(b->type(), b->url());
    EXPECT_EQ(kinds, (std::vector<std::pair<int, std::string>>{{1, "http://a.cn/1.jpg"}, {0, "http://www.k5.cn"}}));
    // Each button stands one point below its placeholder's box.
    const auto& places = label->placements();
    // The emoticon takes a placement but gets no button, so there are three placements for two
    // buttons. The first placement and the first button are both the picture.
    ASSERT_EQ(places.size(), 3u);  // and the emoticon
    EXPECT_EQ(buttons[0]->frame().origin.y, places[0].box.origin.y + 1);
    EXPECT_EQ(buttons[0]->frame().size, pf::Size(42, 18));

    ui.tap(buttons[0]);
    EXPECT_EQ(delegate.buttons, (std::vector<std::pair<int, std::string>>{{1, "http://a.cn/1.jpg"}}));

    // Presses redraw and relayout; one view per attachment remains.
    for (int i = 0; i < 5; ++i) {
        ui.tapAt(pointOver("小明"));
        label->resetTextFrame();
        ui.layout();
    }
    EXPECT_EQ(ui.findAll<RichButton>(label).size(), 2u);
    ui.writePNG("rich_label.png");

    // The refill makes a fresh label; text without attachments must leave it with no subviews.
    fill("没有附件的文字");
    EXPECT_TRUE(label->subviews().empty());
}

TEST_F(RichLabel, DetectedLinksSkipMailAndPhone) {
    label = pf::make<RichAttributedLabel>(pf::Rect(0, 0, 300, 100));
    ui.window().addSubview(label);
    label->setDelegate(&delegate);
    label->setFont(pf::Font::systemFont(15));
    label->setText("\r\n 看 http://a.cn/x 信 me@b.cn 电 tel:123 \r\n");
    // setText trims the leading and trailing spaces and CR LF pairs before storing the text.
    EXPECT_EQ(label->attributedText().string(), "看 http://a.cn/x 信 me@b.cn 电 tel:123");
    auto links = label->detectedLinks();
    ASSERT_EQ(links.size(), 1u);
    EXPECT_EQ(links[0].url, "http://a.cn/x");
    auto colored = label->attributedTextWithLinks();
    // Index 3 falls inside "http", because "看 " takes UTF-16 units 0 and 1.
    EXPECT_EQ(colored.colorAt(3), label->linkColor());
    const std::string& s = colored.string();
    // The mail address is not detected, so its characters keep the plain colour.
    EXPECT_NE(colored.colorAt(pf::text::utf16Index(s, s.find("b.cn"))), label->linkColor());

    ui.layout();
    auto rects = label->highlightRectsForLink(links[0]);
    ASSERT_EQ(rects.size(), 1u);
    // The tap lands 10 points into the link's first rect, at half its height, so it hits the URL
    // and not the gap before it.
    ui.tapAt(label->convertPoint({rects[0].origin.x + 10, rects[0].origin.y + rects[0].size.height / 2}, nullptr));
    ASSERT_EQ(delegate.followed.size(), 1u);
    EXPECT_EQ(delegate.followed[0].url, "http://a.cn/x");
    delegate.followed.clear();
    int64_t mail = pf::text::utf16Index(s, s.find("b.cn"));
    // The probe box is the "b" of the mail domain; tapping it must reach no delegate call.
    rects = label->highlightRectsForLink({pf::Range(mail, 1), ""});
    ui.tapAt(label->convertPoint({rects[0].origin.x + 3, rects[0].origin.y + rects[0].size.height / 2}, nullptr));
    EXPECT_TRUE(delegate.followed.empty()) << "part of a mail address is no link";
}

TEST_F(RichLabel, OnlyContentUrlsOfAllowedSchemesOpen) {
    delegate.follow = true;
    // The delegate grants every request, so all three taps reach it. The test then expects only
    // the http URL to reach the application's opener.
    for (const char* url : {"javascript:alert(1)", "file:///etc/passwd", "http://k5.cn/u/1"}) {
        label = pf::make<RichAttributedLabel>(pf::Rect(0, 0, 300, 60));
        ui.window().addSubview(label);
        label->setDelegate(&delegate);
        label->setText("看 这个人 吧");
        // Range(2, 3) covers "这个人", since "看 " takes units 0 and 1. The probe at unit 3 is "个",
        // inside the link.
        label->addCustomLink(url, pf::Range(2, 3));
        ui.layout();
        pf::Point p = label->convertPoint(label->highlightRectsForLink({pf::Range(3, 1), ""}).front().origin, nullptr);
        ui.tapAt({p.x + 3, p.y + 5});
        // Removing each label keeps the next iteration's tap from hitting a stale one underneath.
        label->removeFromSuperview();
    }
    EXPECT_EQ(delegate.followed.size(), 3u);
    EXPECT_EQ(opened, (std::vector<std::string>{"http://k5.cn/u/1"}));
}

TEST_F(RichLabel, CustomLinkBeyondTheTextIsColouredNotUnderlined) {
    label = pf::make<RichAttributedLabel>(pf::Rect(0, 0, 300, 60));
    label->setText("ab");
    label->setUnderlineLinks(true);
    // The custom link gets the link colour, but its underline stays None even with
    // setUnderlineLinks(true).
    label->addCustomLink("http://k5.cn", pf::Range(1, 1));
    auto s = label->attributedTextWithLinks();
    EXPECT_EQ(s.colorAt(1), label->linkColor());
    EXPECT_EQ(s.underlineAt(1), pf::UnderlineStyle::None);
}

// A new plain text keeps what the label was set to: the alignment and line-break mode, in the
// paragraph style of the whole new text and in where its lines are drawn.
TEST_F(RichLabel, NewTextKeepsAlignmentAndLineBreakMode) {
    const struct {
        pf::TextAlignment alignment;
        pf::LineBreakMode mode;
    } cases[] = {
        {pf::TextAlignment::Center, pf::LineBreakMode::CharWrap},
        {pf::TextAlignment::Right, pf::LineBreakMode::WordWrap},
        {pf::TextAlignment::Left, pf::LineBreakMode::Clip},
    };
    for (const auto& c : cases) {
        label = pf::make<RichAttributedLabel>(pf::Rect(15, 20, 290, 60));
        ui.window().addSubview(label);
        label->setTextAlignment(c.alignment);
        label->setLineBreakMode(c.mode);
        // Leading and trailing spaces are trimmed and CR LF becomes LF, giving "第一行\n短".
        label->setText("  第一行\r\n短  ");
        const auto& text = label->attributedText();
        EXPECT_EQ(text.string(), "第一行\n短");
        // Checking the first and the last index covers both paragraphs of the new text.
        for (int64_t i : {int64_t(0), text.length() - 1}) {
            const auto style = text.paragraphStyleAt(i);
            EXPECT_EQ(style.alignment, c.alignment) << int(c.alignment) << " at " << i;
            EXPECT_EQ(style.lineBreakMode, c.mode) << int(c.mode) << " at " << i;
        }
        EXPECT_EQ(label->textAlignment(), c.alignment);
        label->removeFromSuperview();
    }
    // Drawn centred: the short line's glyphs lie around the middle of the label.
    label = pf::make<RichAttributedLabel>(pf::Rect(15, 20, 290, 60));
    ui.window().addSubview(label);
    label->setTextAlignment(pf::TextAlignment::Center);
    label->setText("短");
    ui.layout();
    auto rects = label->highlightRectsForLink({pf::Range(0, 1), ""});
    ASSERT_FALSE(rects.empty());
    // The label is 290 wide, so its local centre is x = 145. The 10-point tolerance allows for the
    // glyph's own width.
    EXPECT_NEAR(rects.front().origin.x + rects.front().size.width / 2, 145, 10);
}
