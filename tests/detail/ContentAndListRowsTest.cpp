// The detail screen's content rows and list rows on their own: the head and discussion row
// heights by what they hold, the author row's marks, the voice clip's length, the comment row's
// height in the built-in and in another theme, its bubble around the lines it draws, the tab
// header's selection and taps, and the failed row's retry.
#include <gtest/gtest.h>

#include <utility>

#include "detail/rows/JVInfoCFPCells.h"
#include "detail/rows/JVInfoCommentOrRepostCell.h"
#include "detail/rows/JVInfoDiscussCell.h"
#include "detail/rows/JVInfoHeadCell.h"
#include "detail/rows/JVInfoSectionCell.h"
#include "detail/rows/JVInfoUserCell.h"
#include "model/Comment.h"
#include "model/Info.h"
#include "model/InfoHead.h"
#include "model/InfoSummary.h"
#include "model/JVResponseObject.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/PropertyList.h"
#include "pf/graphics/Image.h"
#include "pf/graphics/TextLayout.h"
#include "support/base/TempDir.h"
#include "support/tools/ZipBuilder.h"
#include "support/ui/UiDriver.h"
#include "timeline/InfoSummaryOriginalInfoView.h"
#include "timeline/TimelineTheme.h"
#include "ui/CreateRichAttributeLabelFrowString.h"
#include "ui/ScreenServices.h"
#include "ui/ThemeManager.h"

namespace {

// A parse failure is recorded together with the text, and an empty value is returned so the test
// can go on and fail at its own checks.
pf::Value json(const std::string& text) {
    auto v = pf::Json::parse(std::string_view(text));
    EXPECT_TRUE(v.has_value()) << text;
    return v.value_or(pf::Value());
}

// The height a title takes in the built-in text layout at the title font, wrapped at 290.
float titleHeight(const std::string& title) {
    return pf::TextLayout::sizeOfString(title, TimelineTheme::font("kTimelineTitleSize"), 290).height;
}

// The height the rich-label helper gives for the text at the given point size and width; the rows'
// expected heights are built from it.
float richHeight(const std::string& text, int32_t size, float width) {
    return CreateRichAttributeLabelFrowString::sharedInstance().calculationOHALabelHeight(text, true, size, width);
}

// The content font size, cut down to whole points.
int32_t contentSize() { return int32_t(TimelineTheme::fontSize("kTimelineContentSize")); }

}  // namespace

// The heights show how the parts add up: 15 with nothing, a picture adds 95, a title adds its
// height plus 6, and both together add 10 more, so 15 + 95 + (title + 6) + 10 = title + 126.
TEST(DetailContentRows, HeadRowHeights) {
    const std::string title = "新版本「星海远征」今日上线，全服开放新地图与两张传说卡牌";
    const struct {
        const char* what;
        bool title, picture;
        float height;
    } cases[] = {
        {"nothing", false, false, 15},
        {"a picture only", false, true, 110},
        {"a title only", true, false, titleHeight(title) + 21},
        {"a picture and a title", true, true, titleHeight(title) + 126},
    };
    for (const auto& c : cases) {
        pf::Dictionary d;
        if (c.title) d.set("title", title);
        if (c.picture) d.set("imageUrl", "http://img.example/head.jpg");
        EXPECT_FLOAT_EQ(JVInfoHeadCell::heightWithHead(InfoHead::headWithDictionary(pf::Value(d))), c.height) << c.what;
    }
    // A null head measures 0.
    EXPECT_EQ(JVInfoHeadCell::heightWithHead(nullptr), 0);
}

TEST(DetailContentRows, DiscussionRowHeights) {
    const std::string text = "今晚八点开黑，有人一起吗？带上你的控制卡组 #周末约战#";
    const std::string picture = R"("images":[{"url":"http://img.example/a.jpg"}])";
    const std::string clip = R"("audios":[{"url":"http://media.example/a.amr","duration":4600}])";
    const std::string quoted = R"("info":{"infoId":"7","infoType":20,"title":"原文标题","digest":"原文内容"})";
    // Each discussion is an info of type 10 whose parts are joined by commas into one JSON object,
    // so the parts must already be valid JSON members.
    auto discussion = [&](std::vector<std::string> parts) {
        std::string body = R"({"infoId":"1","infoType":10)";
        for (const auto& p : parts) body += "," + p;
        return Info::infoWithDictionary(json(body + "}"));
    };
    // Both measures below come from the same helpers the row uses: the text at the content size
    // over 290, the quoted box at 300 wide.
    const float textHeight = richHeight(text, contentSize(), 290);
    const std::string textPart = R"("discuss":")" + text + "\"";
    auto withQuote = discussion({quoted});
    // The quoted info must be parsed as a summary, or its height could not be measured.
    ASSERT_TRUE(withQuote->originInfoSummary());
    const float quoteHeight = InfoSummaryOriginalInfoView::getOriginalInfoHeight(withQuote->originInfoSummary(), 300);
    const struct {
        const char* what;
        std::vector<std::string> parts;
        float height;
    } cases[] = {
        {"empty", {}, 20},
        {"a picture only", {picture}, 116},
        {"a voice clip only", {clip}, 48},
        {"a text only", {textPart}, 10 + textHeight + 10},
        {"text, picture and clip", {textPart, picture, clip}, textHeight + 164},
        {"a picture and a clip", {picture, clip}, 10 + 106 + 38 + 10},
        {"a quoted info only: its gap of 5 counts", {quoted}, 10 + quoteHeight + 5 + 10},
        // The quoted info is no part: a picture beside it is still "one part alone".
        {"a picture and a quoted info", {picture, quoted}, 10 + 106 + quoteHeight + 5 + 10 - 10},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(JVInfoDiscussCell::heightWithInfo(discussion(c.parts)), c.height) << c.what;
}

// A clip followed by a quoted info: the text is hidden, the clip stands at y 10, and the quoted
// box follows it with a gap of 5.
TEST(DetailContentRows, DiscussionRowPlacesItsPartsAndLabelsTheClip) {
    pftest::UiDriver ui;
    auto table = pf::make<pf::TableView>(pf::Rect(0, 64, 320, 400));
    ui.window().addSubview(table);
    auto info = Info::infoWithDictionary(
        json(R"({"infoId":"1","infoType":10,"audios":[{"url":"http://media.example/a.amr","duration":4600}],)"
             R"("info":{"infoId":"7","infoType":20,"title":"原文标题","digest":"原文内容"}})"));
    auto cell = JVInfoDiscussCell::cellWithInfo(info, *table);
    EXPECT_TRUE(cell->contentLabel()->isHidden());
    EXPECT_FALSE(cell->audioButton()->isHidden());
    EXPECT_EQ(cell->audioButton()->frame().origin.y, 10);
    // A duration of 4600 shows as 5 seconds, so it is not cut down to 4.
    EXPECT_EQ(cell->audioDurationLabel()->text(), "5\"");
    EXPECT_TRUE(cell->borderImageView()->isHidden());
    // The quoted box follows the clip with a gap of 5.
    EXPECT_FALSE(cell->originalInfoView()->isHidden());
    EXPECT_EQ(cell->originalInfoView()->frame().origin.y, cell->audioButton()->frame().maxY() + 5);

    // A quoted info with nothing above it stands at y 10.
    auto alone = Info::infoWithDictionary(json(
        R"({"infoId":"2","infoType":10,"info":{"infoId":"7","infoType":20,"title":"原文标题","digest":"原文内容"}})"));
    cell = JVInfoDiscussCell::cellWithInfo(alone, *table);
    // With nothing above it the quoted box starts at the row's top margin of 10.
    EXPECT_EQ(cell->originalInfoView()->frame().origin.y, 10);
}

// Attribute 6 shows only the verified mark, 1 and 2 show only their type picture, and 0 and 3 show
// neither.
TEST(DetailContentRows, AuthorMarksByUserAttribute) {
    pftest::UiDriver ui;
    const struct {
        int32_t attr;
        bool verified;
        const char* typeMark;  // nullptr: none
    } cases[] = {
        {6, true, nullptr},  {1, false, "home_tips_game"}, {2, false, "home_tips_synthesize"},
        {0, false, nullptr}, {3, false, nullptr},
    };
    // One cell serves every case, so each prepare must also clear the marks the case before left
    // behind.
    auto cell = pf::make<JVInfoUserCell>();
    for (const auto& c : cases) {
        auto info = Info::infoWithDictionary(json(R"({"infoId":"1","infoType":20,"time":1700000000000,"user":)"
                                                  R"({"userId":"u1","nickname":"小鱼","userAttr":)" +
                                                  std::to_string(c.attr) + "}}"));
        cell->prepareWithInfo(info);
        const auto& view = cell->userView();
        EXPECT_EQ(view->nickName()->text(), "小鱼");
        EXPECT_EQ(!view->vImage()->isHidden(), c.verified) << c.attr;
        EXPECT_EQ(!view->userTypeView()->isHidden(), c.typeMark != nullptr) << c.attr;
        if (c.typeMark) {
            EXPECT_EQ(view->userTypeView()->image(), TimelineTheme::image(c.typeMark)) << c.attr;
        }
        // Never both marks.
        EXPECT_FALSE(!view->vImage()->isHidden() && !view->userTypeView()->isHidden()) << c.attr;
    }
}

namespace {

// The text goes into the JSON unescaped, so it must not hold quotes or backslashes.
pf::Ref<Comment> comment(const std::string& text) {
    return pf::cast<Comment>(JVResponseObject::objectOfClass(
        "Comment", json(R"({"commentId":"c1","digest":")" + text + R"(","user":{"userId":"u1","nickname":"小鱼"}})")));
}

// An engine over the application's resources with one more theme installed, whose comment text
// is set at 18 points.
struct OtherTheme {
    // A temporary directory serves as the theme library, so the installed theme never reaches the
    // application's own.
    pftest::TempDir library{"detailtheme"};
    std::unique_ptr<ThemeManager> manager;
    // Members are destroyed in reverse order, so the replacement, declared last, goes first,
    // before the manager it points at and the directory the theme lives in.
    std::unique_ptr<ScreenServices::Replacement> replacement;
    OtherTheme() {
        manager = std::make_unique<ThemeManager>(ScreenServices::currentThemeManager().resourcePath(), library.path());
        // The only entry in the theme's config is its comment content size, 18.
        pf::Dictionary table{{"FontSizeTable", pf::Dictionary{{"kTimelineCommentContentSize", 18}}}};
        auto data = pf::PropertyList::write(pf::Value(table), pf::PropertyList::Format::Xml);
        const std::string plist(reinterpret_cast<const char*>(data->bytes()), data->size());
        // The zip is written into the manager's theme directory under the theme id, holding its
        // config in a folder of that id, before the theme is selected.
        pftest::writeZip(manager->getThemeDir() + "/green.zip", {{"green/ThemeConfig.plist", plist}});
        auto theme = pf::make<Theme>();
        theme->setThemeId("green");
        theme->setThemeVersion("1");
        manager->changeThemeWithTheme(theme);
        // From here on every lookup through the screen services uses this manager, for as long as
        // the struct lives.
        replacement = std::make_unique<ScreenServices::Replacement>(ScreenServices::Set{.themeManager = manager.get()});
    }
};

}  // namespace

// The row measures at 14 points in the built-in theme, at the theme's comment size in another,
// where the text is drawn at that size too.
TEST(DetailListRows, CommentRowHeightByTheme) {
    const std::string text = "说得好，支持一下！这套卡组我也在用，控制节奏很舒服 @云中漫步";
    // The built-in theme must be the one in use, or 14 would not be its comment size.
    ASSERT_EQ(ScreenServices::currentThemeManager().theme(), "black");
    const struct {
        const char* what;
        pf::Ref<pf::Object> content;
        float height;
    } cases[] = {
        {"an empty comment", comment(""), 50},
        {"a comment", comment(text), richHeight(text, 14, 235) + 50},
        {"something else", pf::make<pf::Object>(), 50},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(JVInfoCommentOrRepostCell::heightOfContent(c.content), c.height) << c.what;

    // Another theme measures at its own size.
    OtherTheme other;
    ASSERT_EQ(ScreenServices::currentThemeManager().theme(), "green");
    ASSERT_EQ(int32_t(TimelineTheme::fontSize("kTimelineCommentContentSize")), 18);
    EXPECT_FLOAT_EQ(JVInfoCommentOrRepostCell::heightOfContent(comment(text)), richHeight(text, 18, 235) + 50);
    // The two sizes must measure differently, or the check above could pass at the built-in size.
    EXPECT_NE(richHeight(text, 18, 235), richHeight(text, 14, 235));
    auto row = pf::make<JVInfoCommentOrRepostCell>();
    row->prepareWithContent(comment(text));
    EXPECT_EQ(row->contentLabel()->font().pointSize, 18.f);
}

namespace {

// The box of the ink a view draws (alpha at least a half), in its superview's coordinates; only the
// pixel rows from `fromY` to `toY` (superview coordinates) are looked at when given.
pf::Rect inkBox(pf::View& view, float fromY = -1e9f, float toY = 1e9f) {
    // The view is drawn at twice its size, so each pixel is half a point; e.g. ink in pixel rows
    // 10 to 29 of a view at y 100 gives a box from y 105, 10 high.
    const float scale = 2;
    auto picture = view.snapshot(scale);
    const pf::Rect f = view.frame();
    // Left starts at the width and top at -1, so the first inked pixel sets them; top still -1 at
    // the end means no ink was found.
    int top = -1, bottom = -1, left = picture->pixelWidth(), right = -1;
    for (int y = 0; y < picture->pixelHeight(); ++y) {
        const float viewY = f.origin.y + float(y) / scale;
        // Rows are compared in superview coordinates, the same ones the bounds use.
        if (viewY < fromY || viewY > toY) continue;
        for (int x = 0; x < picture->pixelWidth(); ++x)
            if (picture->pixelAt(x, y).a >= 128) {
                if (top < 0) top = y;
                // Bottom and right are one past the last inked pixel, so they give the box's size
                // directly.
                bottom = y + 1;
                left = std::min(left, x);
                right = std::max(right, x + 1);
            }
    }
    // No ink gives an empty rectangle.
    if (top < 0) return {};
    return pf::Rect(f.origin.x + float(left) / scale, f.origin.y + float(top) / scale, float(right - left) / scale,
                    float(bottom - top) / scale);
}

}  // namespace

// In the built-in theme a comment's bubble holds the lines its text draws: as much room under the
// text as over it, never an empty line under a short comment, and the text clear of the bubble's sides.
TEST(DetailListRows, CommentBubbleHoldsTheLinesItsTextDraws) {
    ASSERT_EQ(ScreenServices::currentThemeManager().theme(), "black");
    const char* texts[] = {
        "新秀必胜",
        "期待今晚的比赛！@云中漫步 一起看吗",
        "说得好，支持一下！这套卡组我也在用，控制节奏很舒服，对面的快攻完全打不动，推荐大家试试 @云中漫步",
    };
    for (const char* text : texts) {
        auto row = pf::make<JVInfoCommentOrRepostCell>();
        row->prepareWithContent(comment(text));
        const pf::Rect ink = inkBox(*row->contentLabel());
        ASSERT_GT(ink.size.height, 0) << text;
        const pf::Rect bubble = row->textBGImageView()->frame();
        // The space between the bubble's top and the ink must match the space below the ink to
        // within 5 points.
        const float above = ink.origin.y - bubble.origin.y, below = bubble.maxY() - ink.maxY();
        EXPECT_NEAR(below, above, 5) << text;
        // The bubble's drawn body beside the text, below its pointer (the picture's top 20 points).
        const pf::Rect body = inkBox(*row->textBGImageView(), std::max(ink.origin.y, bubble.origin.y + 20), ink.maxY());
        // The text must keep at least 3 points from the bubble's drawn body on either side.
        EXPECT_GE(ink.origin.x - body.origin.x, 3) << text;
        EXPECT_GE(body.maxX() - ink.maxX(), 3) << text;
    }
}

namespace {

// Records each delegate call in the order it comes, for both the tab header and the failed row.
struct TabsHeard : pf::Object, JVInfoSectionCellDelegate, JVInfoListRowDelegate {
    std::vector<std::string> heard;
    void commentListButtonPressed() override { heard.push_back("comments"); }
    void repostListButtonPressed() override { heard.push_back("reposts"); }
    void praiseListButtonPressed() override { heard.push_back("praises"); }
    void retryLoadingCFP() override { heard.push_back("retry"); }
};

}  // namespace

TEST(DetailListRows, TabHeaderSelectsAndTellsOnlyOfANewTab) {
    pftest::UiDriver ui;
    auto heard = pf::make<TabsHeard>();
    auto header = pf::make<JVInfoSectionCell>();
    header->wire();
    header->setDelegate(heard);
    header->setFrame(pf::Rect(0, 100, 320, JVInfoSectionCell::kHeight));
    ui.window().addSubview(header);
    ui.layout();
    // For each of the three tabs, whether its normal background is its own selected picture.
    auto selected = [&] {
        std::vector<bool> on;
        for (const auto& b : {header->commentButton(), header->repostButton(), header->praiseButton()})
            on.push_back(b->backgroundImageForState(pf::Control::StateNormal) ==
                         TimelineTheme::image(b == header->commentButton()  ? "home_tabLeft_selected"
                                              : b == header->repostButton() ? "home_tabMiddle_selected"
                                                                            : "home_tabRight_selected"));
        return on;
    };
    const struct {
        int32_t index;
        std::vector<bool> on;
    } selections[] = {
        {0, {true, false, false}}, {1, {false, true, false}},  {2, {false, false, true}},
        {5, {false, false, true}}, {-1, {false, false, true}},
    };
    // The index is kept as given, even 5 and -1, while any index outside 0 to 2 selects the praise
    // tab.
    for (const auto& s : selections) {
        header->setSectionSelected(s.index);
        EXPECT_EQ(selected(), s.on) << s.index;
        EXPECT_EQ(header->index(), s.index);
    }
    // With 5 the praise tab is selected: tapping it says nothing, tapping another tab says so.
    header->setSectionSelected(5);
    // Tapping the tab already selected tells the delegate nothing.
    ASSERT_TRUE(ui.tap(header->praiseButton()));
    EXPECT_TRUE(heard->heard.empty());
    ASSERT_TRUE(ui.tap(header->repostButton()));
    // The second tap on the now selected repost tab is silent, so only one "reposts" is heard.
    ASSERT_TRUE(ui.tap(header->repostButton()));
    ASSERT_TRUE(ui.tap(header->commentButton()));
    EXPECT_EQ(heard->heard, (std::vector<std::string>{"reposts", "comments"}));
    EXPECT_EQ(selected(), (std::vector<bool>{true, false, false}));
    // The comment count is shown in the comment tab's title.
    header->setCommentCount(12);
    EXPECT_EQ(header->commentButton()->titleForState(pf::Control::StateNormal).value_or(""), "评论(12)");
}

TEST(DetailListRows, FailedRowRetriesThroughItsDelegate) {
    pftest::UiDriver ui;
    const struct {
        bool delegate;
        std::vector<std::string> heard;
    } cases[] = {{true, {"retry"}}, {false, {}}};
    for (const auto& c : cases) {
        auto heard = pf::make<TabsHeard>();
        auto row = pf::make<JVInfoCFPRequestFailedCell>();
        // Without a delegate the retry still switches the look but has no one to tell.
        if (c.delegate) row->setDelegate(heard);
        EXPECT_TRUE(row->loadingView()->isHidden());
        EXPECT_FALSE(row->loadFailedView()->isHidden());
        // The row starts in its failed look; the retry switches to loading at once.
        row->retryButtonPressed();
        // The loading look shows at once, before the screen replaces the row.
        EXPECT_FALSE(row->loadingView()->isHidden());
        EXPECT_TRUE(row->loadFailedView()->isHidden());
        EXPECT_EQ(heard->heard, c.heard) << c.delegate;
    }
}
