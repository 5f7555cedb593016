// The timeline cells of text, picture, gallery, special, video, live, vote, PK and tool rows: a
// full summary and a bare one through the same cell, the positions the rows give their parts,
// parts hidden again after reuse, the owner hearing of taps, and a picture of each main look.
#include "TimelineTestSupport.h"

#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "model/PKInfoSummary.h"
#include "model/VoteInfoSummary.h"
#include "model/VoteItem.h"
#include "pf/foundation/Text.h"
#include "timeline/TimelineTheme.h"
#include "timeline/cells/InfoSummaryGalleryCell.h"
#include "timeline/cells/InfoSummaryLiveCell.h"
#include "timeline/cells/InfoSummaryPKCell.h"
#include "timeline/cells/InfoSummarySpecialCell.h"
#include "timeline/cells/InfoSummaryTextOrPictureCell.h"
#include "timeline/cells/InfoSummaryToolNoneCell.h"
#include "timeline/cells/InfoSummaryVideoOrLiveCell.h"
#include "timeline/cells/InfoSummaryVoteCell.h"

using namespace tltest;

namespace {

// The author fragment, and the two below it, are JSON members without braces, so the tests join
// them with commas inside one object literal. The same fragment fills the header of every row that
// is meant to show one.
const std::string kEditorUser = R"("user":{"userId":"u1","nickname":"电竞小编","userAttr":6},"time":1699999000000)";
// A post written with mentions and a topic carries the rich flag, as the server sends it.
const std::string kText = R"("isRich":true,"digest":"今晚的比赛你看了吗？@小明 #世界赛# 精彩得很")";
const std::string kCounters = R"("commentCount":23,"forwardCount":5,"praiseCount":12800)";

// Every test uses the fixture's `table`, `ui` and `owner`. Because a test shows each new reply at
// the same row with the same cell type, the table hands back the same cell, so later checks see
// parts left over from the earlier summary.
struct CellTest : TimelineTableTest {
    // Shows `reply` as row `row`, after `row` filler rows. It lays the table out and returns that
    // row's cell, cast to `Cell`.
    template <class Cell>
    pf::Ref<Cell> show(const std::string& reply, int32_t row = 0) {
        std::vector<pf::Ref<InfoSummary>> rows;
        // The fillers are titled text rows (infoType 20), so the row under test lands at index
        // `row` after whatever they take up.
        for (int32_t i = 0; i < row; ++i) rows.push_back(summary(R"({"infoType":20,"title":"上一行"})"));
        rows.push_back(summary(reply));
        table->show(rows);
        // Laying out here means the frames the tests read are the ones the table gave the cell,
        // not values left from before.
        ui.layout();
        auto cell = table->cell<Cell>(row);
        // `EXPECT` rather than `ASSERT`, because gtest's fatal assertions only return from void
        // functions. The reply is streamed so that a failure names the JSON that produced no cell.
        EXPECT_TRUE(cell) << reply;
        return cell;
    }
    // Parts of a row stay inside it.
    void expectInside(const pf::Ref<InfoSummaryBaseCell>& cell, const pf::Ref<pf::View>& part, const char* what) {
        // Hidden parts are not checked, since a row may leave an unused part at any frame.
        if (!ui.isVisible(part)) return;
        // The part's bounds are converted into the cell's coordinates, so a part nested in a strip
        // or box is measured from the top of the row.
        const pf::Rect r = part->convertRect(part->bounds(), cell.get());
        // The bottom 35 points belong to the counters, with half a point of slack for rounding.
        // For example, in a row 300 high, a part may end at y 265.5 at most.
        EXPECT_LE(r.maxY(), cell->bounds().size.height - 35 + 0.5f) << what << " runs into the counters";
    }
};

}  // namespace

TEST_F(CellTest, TextAndPictureRows) {
    auto cell = show<InfoSummaryTextOrPictureCell>(
        R"({"infoType":21,"infoId":"p1","title":"总决赛","slug":"总决赛前瞻",)" + kEditorUser + "," + kText + "," +
        kCounters + R"(,"images":[{"url":"http://img.example/p.jpg","bImageUrl":""}]})");
    EXPECT_TRUE(ui.isVisible(cell->pictureView()));
    // With a picture the parts stack down from the picture. It ends at 50 + 95 = 145, the title
    // starts 15 below at 160, and the text starts 12 below the title's 25-point height, at 197.
    EXPECT_EQ(cell->pictureView()->frame(), pf::Rect(10, 50, 300, 95));
    // The title label shows `slug`, not `title`, when the reply has one.
    EXPECT_EQ(cell->titleLabel()->text(), "总决赛前瞻");
    EXPECT_EQ(cell->titleLabel()->frame(), pf::Rect(15, 160, 290, 25));
    EXPECT_FLOAT_EQ(cell->contentLabel()->frame().origin.y, 197);
    // The content label is exactly as tall as the text height stored in the summary.
    EXPECT_FLOAT_EQ(cell->contentLabel()->frame().size.height, cell->infoSummary()->height());
    EXPECT_EQ(cell->contentLabel()->tag(), 0);
    expectInside(cell, cell->contentLabel(), "text");
    picture("InfoSummaryTextOrPictureCell-picture");
    // The cover button lies over the picture and hands its URL to the owner.
    ASSERT_TRUE(ui.tap(cell->coverButton()));
    EXPECT_EQ(owner->last(), "previewHeadImageWithUrl http://img.example/p.jpg")
        << "an empty large URL previews the small";

    // The same cell for a text article: no picture, the title right under the header.
    auto text =
        show<InfoSummaryTextOrPictureCell>(R"({"infoType":20,"title":"公告",)" + kEditorUser + "," + kText + "}");
    // The second `show` reuses the very cell of the first row, which is what the reuse checks
    // below rely on.
    EXPECT_EQ(text, cell);
    EXPECT_FALSE(ui.isVisible(cell->pictureView()));
    EXPECT_FALSE(ui.isVisible(cell->coverButton()));
    // Without a picture the title moves up to 60. The text follows at 60 + 25 + 12 = 97.
    EXPECT_EQ(cell->titleLabel()->frame(), pf::Rect(15, 60, 290, 25));
    EXPECT_FLOAT_EQ(cell->contentLabel()->frame().origin.y, 97);
    picture("InfoSummaryTextOrPictureCell-text");

    // Bare: no title, no text, a picture without URL.
    show<InfoSummaryTextOrPictureCell>(R"({"infoType":21,"images":[{"url":""}]})");
    EXPECT_FALSE(ui.isVisible(cell->pictureView()));
    EXPECT_FALSE(ui.isVisible(cell->titleLabel()));
    EXPECT_FALSE(ui.isVisible(cell->contentLabel()));
    // With every part hidden, the row keeps 90 points.
    EXPECT_FLOAT_EQ(cell->bounds().size.height, 90);
}

TEST_F(CellTest, MentionsAndTopicsAreLinksOnlyInARichPost) {
    const std::string post = "今晚的比赛你看了吗？@小明 #世界赛# 精彩得很";
    // `find` gives a byte offset into UTF-8 text, where each Chinese character takes several
    // bytes. `utf16Index` turns it into the position the label's link ranges use.
    const int64_t mention = pf::text::utf16Index(post, post.find("@小明"));
    const int64_t topic = pf::text::utf16Index(post, post.find("#世界赛#"));
    const pf::Color link = TimelineTheme::color("kPublicLinkColor");
    for (bool rich : {true, false}) {
        auto cell = show<InfoSummaryTextOrPictureCell>(R"({"infoType":20,)" + kEditorUser + R"(,"isRich":)" +
                                                       (rich ? "true" : "false") + R"(,"digest":")" + post + R"("})");
        const auto& label = *cell->contentLabel();
        const auto drawn = label.attributedTextWithLinks();
        if (rich) {
            ASSERT_EQ(label.customLinks().size(), 2u);
            EXPECT_EQ(label.customLinks()[0].range.location, mention);
            EXPECT_EQ(label.customLinks()[1].range.location, topic);
            // Sampling one character past the start checks a letter inside the link, past the
            // leading `@` or `#`.
            EXPECT_EQ(drawn.colorAt(mention + 1), link) << "the mention is drawn as a link";
            EXPECT_EQ(drawn.colorAt(topic + 1), link) << "the topic is drawn as a link";
        } else {
            EXPECT_TRUE(label.customLinks().empty()) << "a plain post shows its text as written";
            // In a plain post the same character is drawn in the label's ordinary text colour.
            EXPECT_EQ(drawn.colorAt(mention + 1), label.textColor());
        }
    }
}

TEST_F(CellTest, TextOnlyModeRowKeepsItsLayout) {
    // Text-only mode is switched on only for the `show` and off again before the checks, so it
    // cannot leak into later tests; the cell has already been filled while it was on.
    ApiServices::currentRunInfo().setInTextOnlyMode(true);
    auto cell = show<InfoSummaryTextOrPictureCell>(R"({"infoType":21,"title":"图片",)" + kEditorUser + "," + kText +
                                                   R"(,"images":[{"url":"http://img.example/p.jpg"}]})");
    ApiServices::currentRunInfo().setInTextOnlyMode(false);
    EXPECT_TRUE(ui.isVisible(cell->pictureView()));
    // In text-only mode the picture slot keeps its place but shows the theme's placeholder instead
    // of the remote image.
    EXPECT_EQ(cell->pictureView()->image(), TimelineTheme::image("photoHead_default"));
    picture("InfoSummaryTextOrPictureCell-textOnly");
}

TEST_F(CellTest, GalleryRowShowsUpToThreeThumbnails) {
    auto cell =
        show<InfoSummaryGalleryCell>(R"({"infoType":26,"infoId":"g1","title":"赛场图集",)" + kEditorUser + "," + kText +
                                     R"(,"gallery":[{"url":"a"},{"url":"b"},{"url":"c"},{"url":"d"},{"url":"e"}]})");
    EXPECT_EQ(cell->titleLabel()->frame(), pf::Rect(15, 60, 290, 25));
    EXPECT_FLOAT_EQ(cell->contentLabel()->frame().origin.y, 97);
    // The thumbnail strip starts 15 points under the text.
    EXPECT_FLOAT_EQ(cell->imageViews()->frame().origin.y, 97 + cell->contentLabel()->frame().size.height + 15);
    // Of the five gallery entries, only the first three get a thumbnail.
    for (size_t i = 0; i < 3; ++i) EXPECT_TRUE(ui.isVisible(cell->imageAt(i))) << i;
    expectInside(cell, cell->imageViews(), "strip");
    picture("InfoSummaryGalleryCell-three");
    ASSERT_TRUE(ui.tap(cell->imageButtonAt(1)));
    // A thumbnail tap reports the info id and the tapped index.
    EXPECT_EQ(owner->last(), "galleryPressed g1 1");

    show<InfoSummaryGalleryCell>(R"({"infoType":26,"infoId":"g2",)" + kText + R"(,"gallery":[{"url":"a"}]})");
    EXPECT_FALSE(ui.isVisible(cell->titleLabel()));
    // Without a title, the text moves up into the title's place at 60.
    EXPECT_FLOAT_EQ(cell->contentLabel()->frame().origin.y, 60);
    EXPECT_TRUE(ui.isVisible(cell->imageAt(0)));
    // One entry leaves the reused cell's other thumbnails and buttons hidden, even after the
    // five-entry row.
    EXPECT_FALSE(ui.isVisible(cell->imageAt(1)));
    EXPECT_FALSE(ui.isVisible(cell->imageButtonAt(2)));

    show<InfoSummaryGalleryCell>(R"({"infoType":26})");
    // With no gallery at all, the whole strip is hidden.
    EXPECT_FALSE(ui.isVisible(cell->imageViews()));
}

TEST_F(CellTest, SpecialRowWithEntriesAndMore) {
    const std::string items = R"([{"title":"小组赛回顾","imageUrl":"http://img.example/1.jpg","refInfoId":"41"},
        {"title":"八强预测"},{"title":"选手专访","imageUrl":"http://img.example/3.jpg"},{"title":"赛程"},{"title":"门票"}])";
    auto cell = show<InfoSummarySpecialCell>(
        R"({"infoType":27,"infoId":"s1","title":"世界赛专题",)" + kEditorUser + "," + kText +
        R"(,"special":{"resId":"r9","imageUrl":"http://img.example/h.jpg","itemList":)" + items + "}}");
    // The head picture spans 50 to 144, the title sits 15 below it at 159, and the text 15 below
    // the title at 199.
    EXPECT_EQ(cell->headImage()->frame(), pf::Rect(15, 50, 290, 94));
    EXPECT_EQ(cell->titleLabel()->frame(), pf::Rect(15, 159, 290, 25));
    EXPECT_FLOAT_EQ(cell->contentLabel()->frame().origin.y, 199);
    // Three entry rows of 45 make 135. The "more" row adds 35, giving 170 when the list has more
    // than three entries.
    EXPECT_FLOAT_EQ(cell->specialView()->frame().size.height, 170);
    EXPECT_TRUE(ui.isVisible(cell->moreBtn()));
    // With five entries the third shown entry is marked last; with exactly three it is not.
    EXPECT_TRUE(cell->itemBtn(2)->isLast());
    EXPECT_FALSE(ui.isVisible(cell->itemBtn(1)->itemImage())) << "an entry without picture";
    expectInside(cell, cell->specialView(), "entries");
    picture("InfoSummarySpecialCell-more");

    ASSERT_TRUE(ui.tap(cell->itemBtn(0)));
    EXPECT_EQ(owner->last(), "specialPressed 小组赛回顾");
    ASSERT_TRUE(ui.tap(cell->moreBtn()));
    // "More" reports only the generic button call, with no entry.
    EXPECT_EQ(owner->last(), "cellButtonPressed");
    ASSERT_TRUE(ui.tap(cell->coverBtn()));
    EXPECT_EQ(owner->last(), "previewHeadImageWithUrl http://img.example/h.jpg");
    // A row whose tag lies below the first entry's sends nothing.
    auto stray = pf::make<pf::Button>();
    stray->setTag(99);
    // Calls are cleared first, so any call the stray tag caused would show up.
    owner->calls.clear();
    cell->specialItemPressed(stray);
    EXPECT_TRUE(owner->calls.empty());

    // Three entries, no head picture: no "more", three rows of 45, the title just under y 50.
    show<InfoSummarySpecialCell>(
        R"({"infoType":27,"title":"小专题","special":{"itemList":[{"title":"一"},{"title":"二"},{"title":"三"}]}})");
    EXPECT_FALSE(ui.isVisible(cell->moreBtn()));
    EXPECT_FALSE(cell->itemBtn(2)->isLast());
    EXPECT_FLOAT_EQ(cell->specialView()->frame().size.height, 135);
    // Without a head picture, the title sits 15 under the header's y of 50.
    EXPECT_FLOAT_EQ(cell->titleLabel()->frame().origin.y, 65);
    EXPECT_FALSE(ui.isVisible(cell->coverBtn()));
    picture("InfoSummarySpecialCell-three");

    // An empty head picture keeps the head area, and so does the row height.
    show<InfoSummarySpecialCell>(R"({"infoType":27,"special":{"imageUrl":""}})");
    EXPECT_FLOAT_EQ(cell->headImage()->frame().size.height, 94);
    // An empty head URL still counts the head area: the bare 90 plus 98.
    EXPECT_FLOAT_EQ(cell->bounds().size.height, 90 + 98);
    EXPECT_FALSE(ui.isVisible(cell->specialView()));
}

TEST_F(CellTest, VoteRowOpenVotedAndFinished) {
    // Three options with one vote each; the vote itself carries the total `count`.
    const std::string options =
        R"("itemList":[{"itemId":"a","title":"红队","count":1},{"itemId":"b","title":"蓝队","count":1},{"itemId":"c","title":"平局","count":1}])";
    auto cell = show<InfoSummaryVoteCell>(R"({"infoType":28,"infoId":"v1","title":"谁会夺冠？",)" + kEditorUser + "," +
                                          kText + R"(,"vote":{"count":3,)" + options + "}}");
    // Before voting, the count is replaced by a prompt and only the option buttons show.
    EXPECT_EQ(cell->voteCount()->text(), "投票后即可查看结果");
    EXPECT_TRUE(ui.isVisible(cell->votingView()));
    EXPECT_FALSE(ui.isVisible(cell->resultView()));
    EXPECT_FALSE(ui.isVisible(cell->votedTag()));
    // `y` is the bottom of the text plus 10. The count sits 10 under it, and the 110-point option
    // block starts 31 under it.
    const float y = 87 + 10 + cell->contentLabel()->frame().size.height;
    EXPECT_FLOAT_EQ(cell->voteCount()->frame().origin.y, y + 10);
    EXPECT_EQ(cell->votingView()->frame(), pf::Rect(15, y + 31, 290, 110));
    expectInside(cell, cell->votingView(), "options");
    picture("InfoSummaryVoteCell-open");
    // The option view tagged 13 is reported to the owner as item index 2.
    ASSERT_TRUE(ui.tap(cell->votingView()->viewWithTag(13)));
    EXPECT_EQ(owner->last(), "votedInfoItem 2");

    // The owner marks the choice and reloads: the same cell shows the results.
    auto voted = pf::cast<VoteInfoSummary>(cell->infoSummary());
    (*voted->voteItems())[2]->setSelected(true);
    // The same summary object is shown again, so the reused cell refills from the now-selected
    // item. Its total of 3 becomes the count text.
    table->show({voted});
    EXPECT_EQ(cell->voteCount()->text(), "已投 3 票");
    EXPECT_EQ(cell->votedTag()->text(), "你已投票");
    EXPECT_TRUE(ui.isVisible(cell->resultView()));
    EXPECT_FALSE(ui.isVisible(cell->votingView()));
    expectInside(cell, cell->resultView(), "results");
    picture("InfoSummaryVoteCell-voted");

    // A negative total is shown as 0, and a finished vote shows the end tag instead of the voted
    // tag.
    show<InfoSummaryVoteCell>(R"({"infoType":28,"vote":{"finished":true,"count":-2,)" + options + "}}");
    EXPECT_EQ(cell->voteCount()->text(), "已投 0 票");
    EXPECT_EQ(cell->votedTag()->text(), "投票已结束");
    EXPECT_FALSE(ui.isVisible(cell->titleLabel()));
    // Without a title, the count moves up to 55.
    EXPECT_FLOAT_EQ(cell->voteCount()->frame().origin.y, 55);
    picture("InfoSummaryVoteCell-finished");

    // A vote with no options shows the prompt and neither block; the title hidden by the previous
    // row must come back.
    show<InfoSummaryVoteCell>(R"({"infoType":28,"title":"无选项"})");
    EXPECT_EQ(cell->voteCount()->text(), "投票后即可查看结果");
    EXPECT_TRUE(ui.isVisible(cell->titleLabel())) << "a titled vote after an untitled one";
    EXPECT_FALSE(ui.isVisible(cell->votingView()));
    EXPECT_FALSE(ui.isVisible(cell->resultView()));
}

TEST_F(CellTest, PkRowLendsItsButtonsWhileOpen) {
    const std::string sides =
        R"("itemList":[{"title":"甲队","desc":"老牌强队","count":10},{"title":"乙队","desc":"黑马","count":12}])";
    auto cell = show<InfoSummaryPKCell>(R"({"infoType":29,"infoId":"k1","title":"甲乙之争",)" + kEditorUser + "," +
                                        kText + R"(,"pk":{)" + sides + "}}");
    EXPECT_FALSE(ui.isVisible(cell->endTip()));
    // While the PK is open, its buttons are moved onto the cell's content view and the PK view
    // stops taking touches. Taps therefore reach the buttons directly.
    auto a = cell->aPkView()->buttonA();
    EXPECT_EQ(a->superview(), cell->contentView());
    EXPECT_FALSE(cell->aPkView()->isUserInteractionEnabled());
    const pf::Rect pk = cell->aPkView()->frame();
    EXPECT_FLOAT_EQ(pk.origin.x, 15);
    EXPECT_FLOAT_EQ(a->frame().origin.x, 15);
    // The moved button keeps the PK view's left edge and bottom line, so it looks as if it were
    // still inside.
    EXPECT_FLOAT_EQ(a->frame().maxY(), pk.maxY());
    expectInside(cell, cell->aPkView(), "PK");
    picture("InfoSummaryPKCell-open");
    // Button B reports item index 1.
    ASSERT_TRUE(ui.tap(cell->aPkView()->buttonB()));
    EXPECT_EQ(owner->last(), "votedInfoItem 1");

    auto voted = pf::cast<PKInfoSummary>(cell->infoSummary());
    (*voted->pkItems())[0]->setSelected(true);
    table->show({voted});
    // Once an item is selected, the buttons go back into the PK view.
    EXPECT_EQ(a->superview(), cell->aPkView());
    const auto& parts = cell->aPkView()->subviews();
    // They are inserted at index 0 or 1, beneath the PK view's other parts.
    EXPECT_TRUE(parts[0] == a || parts[1] == a) << "behind the PK view's other parts";
    EXPECT_EQ(cell->endTip()->text(), "你已投票");
    EXPECT_EQ(a->supportLabel()->text(), "已支持蓝方");
    picture("InfoSummaryPKCell-voted");

    show<InfoSummaryPKCell>(R"({"infoType":29,"pk":{"finished":true,)" + sides + "}}");
    EXPECT_EQ(cell->endTip()->text(), "PK已结束");
    // A finished PK shows the win image.
    EXPECT_FALSE(cell->aPkView()->winImage()->isHidden());
    picture("InfoSummaryPKCell-finished");

    // Open again in a reused cell: the buttons go back to the cell, not stacked twice.
    show<InfoSummaryPKCell>(R"({"infoType":29,"pk":{)" + sides + "}}");
    // Reopening must move the button back once; a second copy on the content view would draw it
    // twice.
    EXPECT_EQ(a->superview(), cell->contentView());
    EXPECT_EQ(std::count(cell->contentView()->subviews().begin(), cell->contentView()->subviews().end(),
                         std::static_pointer_cast<pf::View>(a)),
              1);
}

TEST_F(CellTest, VideoRowPlaysItsSummary) {
    auto cell = show<InfoSummaryVideoOrLiveCell>(
        R"({"infoType":24,"infoId":"vd","title":"精彩集锦",)" + kEditorUser + "," + kText +
        R"(,"videos":[{"imageUrl":"http://img.example/v.jpg","mediaUrl":"m"}]})");
    EXPECT_TRUE(ui.isVisible(cell->headImageView()));
    // Below the video cover the title sits at 158, and the text at 158 + 25 + 12 = 195.
    EXPECT_FLOAT_EQ(cell->titleLabel()->frame().origin.y, 158);
    EXPECT_FLOAT_EQ(cell->contentLabel()->frame().origin.y, 195);
    expectInside(cell, cell->contentLabel(), "text");
    picture("InfoSummaryVideoOrLiveCell-cover");
    ASSERT_TRUE(ui.tap(cell->playButton()));
    EXPECT_EQ(owner->last(), "videoPlay vd");

    show<InfoSummaryVideoOrLiveCell>(R"({"infoType":24,)" + kText + "}");
    EXPECT_FALSE(ui.isVisible(cell->headImageView()));
    EXPECT_FALSE(ui.isVisible(cell->playButton()));
    EXPECT_FALSE(ui.isVisible(cell->titleLabel()));
    // A row without a video or title keeps the text at 97, as if the title were there.
    EXPECT_FLOAT_EQ(cell->contentLabel()->frame().origin.y, 97) << "the text stays below the title's slot";
}

TEST_F(CellTest, LiveRowInEachState) {
    // Each reply pairs a live item with the state the head view must report. The first three
    // differ only in start time; `finished` and `recordUrl` separate states 3 and 4.
    const struct {
        std::string item;
        int state;
    } states[] = {
        {R"("startTime":1700003600000)", 0},
        {R"("startTime":1700000100000)", 1},
        {R"("startTime":1699999900000)", 2},
        {R"("startTime":1699990000000,"finished":true)", 3},
        {R"("startTime":1699990000000,"finished":true,"recordUrl":"http://v.example/r.mp4")", 4},
    };
    for (const auto& s : states) {
        auto cell =
            show<InfoSummaryLiveCell>(R"({"infoType":25,"infoId":"lv","title":"总决赛直播",)" + kEditorUser + "," +
                                      kText + R"(,"lives":[{"timeLabel":"11月18日 20:00",)" + s.item + "}]}");
        EXPECT_EQ(cell->headImageView()->liveState(), s.state);
        // The title sits at 210 in every state, so the head area's height does not depend on the
        // state.
        EXPECT_FLOAT_EQ(cell->titleLabel()->frame().origin.y, 210);
        expectInside(cell, cell->contentLabel(), "text");
        picture("InfoSummaryLiveCell-state" + std::to_string(s.state));
    }
    // After the loop, row 0 holds the cell of the last state. The three calls below are made on it
    // directly, and each is forwarded to the owner.
    auto cell = table->cell<InfoSummaryLiveCell>(0);
    owner->calls.clear();
    cell->liveHVRealResponse();
    EXPECT_EQ(owner->last(), "videoPlay lv");
    cell->setAlarm(true);
    // The alarm is reported with the info id and 1 for on.
    EXPECT_EQ(owner->last(), "subscribeLive lv 1");
    cell->requestNewData();
    EXPECT_EQ(owner->last(), "requestCurrentCellData");

    show<InfoSummaryLiveCell>(R"({"infoType":25,"title":"无直播"})");
    EXPECT_FALSE(ui.isVisible(cell->headImageView()));
    // With no live item, the head is hidden and the title returns to 60.
    EXPECT_FLOAT_EQ(cell->titleLabel()->frame().origin.y, 60);
}

TEST_F(CellTest, ToolRowsShowTitleAndHeat) {
    // This flag makes the table hand out tool cells for the rows.
    table->toolCells = true;
    auto cell = show<InfoSummaryToolNoneCell>(R"({"infoType":20,"title":"新版本更新内容一览",)" + kCounters + "}");
    EXPECT_EQ(cell->titleLabel()->text(), "新版本更新内容一览");
    // The heat is the sum of the three counters: 23 + 5 + 12800 = 12828.
    EXPECT_EQ(cell->hotLabel()->text(), "12828热度");
    // The tool row has a fixed height of 89 points.
    EXPECT_FLOAT_EQ(cell->bounds().size.height, 89);
    picture("InfoSummaryToolNoneCell-row");
}

TEST_F(CellTest, CellsNeedNoOptionalOperationOfTheirOwner) {
    // The silent owner stands in for an owner that answers none of the optional calls. The test
    // passes as long as the taps land and nothing fails.
    auto silent = pf::make<SilentOwner>();
    table->owner = silent;
    auto cell =
        show<InfoSummarySpecialCell>(R"({"infoType":27,"special":{"imageUrl":"x","itemList":[{"title":"一"}]}})");
    ASSERT_TRUE(ui.tap(cell->itemBtn(0)));
    ASSERT_TRUE(ui.tap(cell->coverBtn()));
}
