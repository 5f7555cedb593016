/*
 * Checks how taps on rich text reach a JVInfoRichTextDelegate. Post text built by the shared
 * builder yields custom links, picture buttons and subject icons on a RichAttributedLabel, and
 * JVRichView, JVRichTableViewCell or the static JVRichTextHandler route them into the recording
 * TapScreen. Typed RichButtons map to link, image, audio and video calls. Two tests depend on the
 * ZVUserDefaults singleton: it must be prepared and given the subject name-to-URL map before the
 * text is built. The last test checks that taps on text without a link pass through to the view
 * behind the label.
 */
#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/ZVUserDefaults.h"
#include "pf/foundation/Text.h"
#include "support/ui/UiDriver.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/JVRichTableViewCell.h"
#include "ui/JVRichView.h"
#include "pf/ui/Button.h"
#include "pf/ui/ImageView.h"

using Builder = CreateRichAttributeLabelFrowString;

namespace {

// Records each delegate callback as "kind:value" in arrival order, so a test can compare the whole
// sequence at once, including duplicates and ordering.
struct TapScreen : JVInfoRichTextDelegate {
    std::vector<std::string> calls;
    void mentionDidSelectWithName(const std::string& n) override { calls.push_back("mention:" + n); }
    void topicDidSelectWithName(const std::string& n) override { calls.push_back("topic:" + n); }
    void subjectDidSelectWithName(const std::string& n) override { calls.push_back("subject:" + n); }
    void videoDidSelectWithURL(const pf::Url& u) override { calls.push_back("video:" + u.absoluteString()); }
    void audioDidSelectWithURL(const pf::Url& u) override { calls.push_back("audio:" + u.absoluteString()); }
    void imageDidSelectWithURL(const pf::Url& u) override { calls.push_back("image:" + u.absoluteString()); }
    void linkDidSelectWithURL(const pf::Url& u) override { calls.push_back("link:" + u.absoluteString()); }
};

// Routes every custom link of a filled label, as a tap on it would.
std::vector<std::string> routeLinks(const std::string& post) {
    TapScreen screen;
    // The view is the label's delegate, and the TapScreen is the view's delegate. A link therefore
    // goes from the label to the view and then to the screen.
    auto view = pf::make<JVRichView>(pf::Rect(0, 0, 320, 200));
    view->setRichTextDelegate(&screen);
    auto label = pf::make<RichAttributedLabel>(pf::Rect(0, 0, 300, 0));
    label->setDelegate(view.get());
    label->applyLabelText(
        Builder::sharedInstance().richTextForLabel(post, true, pf::Font::systemFont(15), pf::Color::black(), true));
    // Each link is offered as a tap would offer it. Every answer must be false, so the label never
    // follows a link itself and only the delegate sees it.
    for (const auto& l : label->customLinks()) EXPECT_FALSE(view->attributedLabelShouldFollowLink(*label, l));
    return screen.calls;
}

}  // namespace

TEST(RichTapRouting, LinksBecomeScreenCalls) {
    auto& store = ZVUserDefaults::sharedInstance();
    // The store must be prepared with no user before the dictionary can be written. If this fails,
    // the rest of the test is meaningless.
    ASSERT_TRUE(store.prepareWithUser(std::nullopt));
    // Only 魔兽 is in the map; 其他 is not. The expected calls still include subject:其他, so routing a
    // subject does not depend on this map.
    store.setDictionary(pf::Dictionary{{"魔兽", "http://i.cn/w.png"}}, Builder::kKeyOfSubjectNameToUrl);
    // The expected calls are grouped by kind, not by position: both mentions come before the
    // topic, even though @小红 ends the post. The name 小明 stops at the full-width colon.
    EXPECT_EQ(routeLinks("@小明：你好 #话题# *魔兽* *其他* 结尾@小红"),
              (std::vector<std::string>{"mention:小明", "mention:小红", "topic:话题", "subject:魔兽", "subject:其他"}));
}

TEST(RichTapRouting, MalformedStretchesAndWebLinksAreIgnored) {
    TapScreen screen;
    auto label = pf::make<RichAttributedLabel>(pf::Rect(0, 0, 300, 60));
    label->setText("小明 ## *a http://a.cn");
    const struct {
        pf::Range range;
        const char* url;
    } cases[] = {{{0, 2}, MentionLinkURL}, {{3, 2}, TopicLinkURL}, {{6, 2}, SubjectLinkURL}, {{9, 11}, "http://a.cn"}};
    for (const auto& c : cases)
        EXPECT_FALSE(JVRichTextHandler::attributedLabelShouldFollowLink(*label, {c.range, c.url}, &screen, 0, ""));
    EXPECT_TRUE(screen.calls.empty());
}

TEST(RichTapRouting, ButtonsByType) {
    TapScreen screen;
    auto view = pf::make<JVRichView>(pf::Rect(0, 0, 320, 200));
    view->setRichTextDelegate(&screen);
    // A comment id gives idType 2, and contentId returns that id. Setting an info id afterwards
    // switches idType to 1, so the later setter wins.
    view->setCurrentCommentId("c9");
    EXPECT_EQ(view->idType(), 2);
    EXPECT_EQ(view->contentId(), "c9");
    view->setCurrentInfoId("i1");
    EXPECT_EQ(view->idType(), 1);
    // Types 0 to 3 map, in order, to link, image, audio and video, each carrying the button's URL.
    for (int type : {0, 1, 2, 3})
        view->clickRichButton(*RichButton::getRichButonWithType(type, "http://a.cn/" + std::to_string(type)));
    view->clickRichButton(*RichButton::getRichButonWithType(1, ""));  // no URL: nothing
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"link:http://a.cn/0", "image:http://a.cn/1",
                                                      "audio:http://a.cn/2", "video:http://a.cn/3"}));
}

TEST(RichTapRouting, TappingAPictureInTheWindowReachesTheScreen) {
    pftest::UiDriver ui;
    TapScreen screen;
    auto view = pf::make<JVRichView>(pf::Rect(0, 0, 320, 200));
    view->setRichTextDelegate(&screen);
    ui.window().addSubview(view);
    auto label = pf::make<RichAttributedLabel>(pf::Rect(10, 10, 300, 0));
    label->setDelegate(view.get());
    view->addSubview(label);
    label->applyLabelText(Builder::sharedInstance().richTextForLabel(
        "看图 [图:http://a.cn/p.jpg] 吧", true, pf::Font::systemFont(15), pf::Color::black(), true));
    ui.layout();
    // The tap goes through the window's hit testing, so the picture markup must have become a
    // RichButton inside the label.
    ASSERT_TRUE(ui.tap(ui.find<RichButton>(label)));
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"image:http://a.cn/p.jpg"}));
}

TEST(RichTapRouting, CellsRouteAsViewsDo) {
    TapScreen screen;
    auto cell = pf::make<JVRichTableViewCell>();
    cell->setRichTextDelegate(&screen);
    cell->setCurrentCommentId("c1");
    EXPECT_EQ(cell->idType(), 2);
    auto label = pf::make<RichAttributedLabel>(pf::Rect(0, 0, 300, 60));
    label->setText("#话题# 好");
    // Range (0, 4) covers "#话题#" with its hashes, yet the cell reports the bare name 话题, just as
    // the view does.
    EXPECT_FALSE(cell->attributedLabelShouldFollowLink(*label, {pf::Range(0, 4), TopicLinkURL}));
    cell->clickRichButton(*RichButton::getRichButonWithType(3, "http://a.cn/v"));
    EXPECT_EQ(screen.calls, (std::vector<std::string>{"topic:话题", "video:http://a.cn/v"}));
}

TEST(RichTapRouting, SubjectIconCoversAnInvisiblePlaceholder) {
    auto& store = ZVUserDefaults::sharedInstance();
    ASSERT_TRUE(store.prepareWithUser(std::nullopt));
    store.setDictionary(pf::Dictionary{{"魔兽", "http://i.cn/w.png"}}, Builder::kKeyOfSubjectNameToUrl);
    pftest::UiDriver ui;
    auto label = pf::make<RichAttributedLabel>(pf::Rect(10, 10, 300, 0));
    ui.window().addSubview(label);
    label->applyLabelText(Builder::sharedInstance().richTextForLabel("玩*魔兽*吧", true, pf::Font::systemFont(15),
                                                                     pf::Color::black(), true));
    ui.layout();
    auto coloured = label->attributedTextWithLinks();
    // find returns a byte offset into the UTF-8 string, while colorAt takes a UTF-16 index.
    // utf16Index converts between the two because the text before '&' is multi-byte.
    int64_t amp = pf::text::utf16Index(coloured.string(), coloured.string().find('&'));
    EXPECT_EQ(coloured.colorAt(amp), pf::Color::clear());
    // The known subject is drawn as exactly one ImageView over the placeholder's first placement
    // box, and no RichButton is added. The icon is therefore not a tap target of its own.
    ASSERT_EQ(label->subviews().size(), 1u);
    EXPECT_TRUE(std::dynamic_pointer_cast<pf::ImageView>(label->subviews()[0]));
    EXPECT_EQ(label->subviews()[0]->frame(), label->placements().at(0).box);
    EXPECT_TRUE(ui.find<RichButton>(label) == nullptr);
}

TEST(RichTapRouting, ATapOnPlainOrRichTextWithoutALinkReachesTheViewBehind) {
    pftest::UiDriver ui;
    int rowTaps = 0;
    auto row = pf::make<pf::Button>(pf::Rect(0, 0, 320, 100));
    row->addTarget(pf::Action(row, [&rowTaps] { ++rowTaps; }), pf::Control::TouchUpInside);
    ui.window().addSubview(row);
    auto label = pf::make<RichAttributedLabel>(pf::Rect(10, 10, 300, 0));
    row->addSubview(label);
    // rowTaps is never reset, so the expected count rises to 1 after the plain pass and to 2 after
    // the rich one.
    for (bool rich : {false, true}) {
        label->applyLabelText(Builder::sharedInstance().richTextForLabel(
            "综合：新版本平衡性调整一览", rich, pf::Font::systemFont(15), pf::Color::black(), true));
        ui.tap(label);
        EXPECT_EQ(rowTaps, rich ? 2 : 1) << (rich ? "rich" : "plain");
    }
}
