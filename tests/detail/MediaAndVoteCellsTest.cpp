// The media, vote and PK block cells: their heights and the duration texts, the live header
// that always counts, the vote's buttons turning into bars, the PK's status line, and two audio
// rows following the one player.
#include <gtest/gtest.h>

#include "DetailTestSupport.h"
#include "detail/blocks/JVGalleryInfoBlockCells.h"
#include "detail/blocks/JVGameAndToolInfoBlockCells.h"
#include "model/GameInfoBlock.h"
#include "model/JVTool.h"
#include "model/ToolInfoBlock.h"
#include "detail/blocks/JVMediaInfoBlockCells.h"
#include "model/ImageItem.h"
#include "detail/blocks/JVVoteInfoBlockCells.h"
#include "model/VoteInfoBlock.h"
#include "model/VoteItem.h"
#include "pf/runtime/NotificationCenter.h"
#include "ui/JVSoundPlayer.h"
#include "ui/ScreenServices.h"

using namespace detailtest;

namespace {

// The one player, as far as the cells ask it.
struct StubPlayer : JVSoundPlayer {
    // Starts Stopped, so no row animates until a start call moves it to Playing.
    int32_t state = Stopped;
    // The identifier last passed to startPlaySoundWithIdentifier; a stop leaves it set, so the
    // playing URL stays the same after stopPlay.
    pf::Ref<SoundIdentifier> current;
    int32_t getPlayerState() const override { return state; }
    int32_t getPlayType() const override { return Audio; }
    // With nothing started yet, the URL is the empty string.
    std::string getPlayingUrl() const override { return current && current->url() ? *current->url() : ""; }
    std::string playerTitle() const override { return {}; }
    void setPlayerSource(const std::string&) override {}
    // Records the identifier before set() posts, so the posted URL is the new one.
    void startPlaySoundWithIdentifier(const pf::Ref<SoundIdentifier>& id, int32_t) override {
        current = id;
        set(Playing);
    }
    void resumePlay() override { set(Playing); }
    void pausePlay() override { set(Paused); }
    void stopPlay() override { set(Stopped); }
    // Matches on both URL and infoId, so the same URL under another info does not count as this
    // sound.
    bool isEqualWithSoundIdentifer(const pf::Ref<SoundIdentifier>& o) const override {
        return o && current && o->url() == current->url() && o->infoId() == current->infoId();
    }
    // Each state change posts the play-state notification carrying the current URL; the audio rows
    // update their animation from it, with no direct call from the test.
    void set(int32_t s) {
        state = s;
        pf::NotificationCenter::defaultCenter().post(kKeyOfPlayStateChangeNotification, pf::Value(getPlayingUrl()));
    }
};

// An open vote: no item has selected, so the cell shows the voting buttons and hides the results.
const std::string kOpenVote =
    R"({"resType":28,"resId":"v1","vote":{"resId":"v1","count":12,"itemList":[{"itemId":"a","title":"甲","count":6},{"itemId":"b","title":"乙","count":4},{"itemId":"c","title":"丙","count":2}]}})";
// Same vote once voted: item a is selected, and the total is negative to check that it is shown
// clamped to 0.
const std::string kVotedVote =
    R"({"resType":28,"resId":"v1","vote":{"resId":"v1","count":-3,"itemList":[{"itemId":"a","title":"甲","count":6,"selected":true},{"itemId":"b","title":"乙","count":4},{"itemId":"c","title":"丙","count":2}]}})";

}  // namespace

// Durations come in milliseconds. The expected texts show whole seconds cut down below 100 s
// (99999 gives 99") and minutes plus unpadded seconds from there on (125000 gives 2'5").
TEST(MediaCells, DurationTexts) {
    const struct {
        float ms;
        const char* text;
    } cases[] = {{4500, "4\""}, {99999, "99\""}, {100000, "1'40\""}, {125000, "2'5\""}};
    for (const auto& c : cases) EXPECT_EQ(JVAudioInfoBlockCell::formateAudioDuration(c.ms), c.text) << c.ms;
}

// Heights are asked of the factory without a table. A block with no playable source (audio without
// url, video without cover) is expected to shrink to 10.
TEST_F(BlockTableTest, MediaAndVoteHeights) {
    const struct {
        const char* json;
        float height;
    } cases[] = {
        {R"({"resType":22,"audio":{"url":"http://m.example/a.amr","duration":4500}})", 5 + 28 + 5},
        {R"({"resType":22,"audio":{}})", 10},
        {R"({"resType":23,"radio":{"url":"http://m.example/r.m4a"}})", 5 + 30 + 5},
        {R"({"resType":24,"video":{"mediaUrl":"http://m.example/v.mp4","imageUrl":"http://img.example/c.png"}})",
         5 + 190 + 5},
        {R"({"resType":24,"video":{"mediaUrl":"http://m.example/v.mp4"}})", 10},
        // The live header is placed and counted with or without a cover.
        {R"({"resType":25,"live":{"resId":"l1","mediaUrl":"http://m.example/l.m3u8"}})", 5 + 145 + 5},
        {kOpenVote.c_str(), 16 + 110 + 10},
        {kVotedVote.c_str(), 16 + 135 + 10},
    };
    // SCOPED_TRACE names the failing JSON, since every case runs through the same assertion.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        EXPECT_FLOAT_EQ(JVInfoBlockCellFactory::cellHeightWithBlock(block(c.json)), c.height);
    }
}

// Three rows in one table: the open vote, the voted vote and a PK block whose item x is already
// selected.
TEST_F(BlockTableTest, VoteButtonsTurnIntoBarsAndTapsReachTheDelegate) {
    table->show(
        {block(kOpenVote), block(kVotedVote),
         block(
             R"({"resType":29,"resId":"p1","text":"站哪边？","pk":{"resId":"p1","count":3,"itemList":[{"itemId":"x","title":"老将","count":1,"selected":true},{"itemId":"y","title":"新秀","count":2}]}})")});
    auto open = cell<JVVoteInfoBlockCell>(0);
    auto voted = cell<JVVoteInfoBlockCell>(1);
    auto pk = cell<JVPKInfoBlockCell>(2);
    ASSERT_TRUE(open && voted && pk);
    EXPECT_FALSE(open->votingView()->isHidden());
    EXPECT_TRUE(open->votedView()->isHidden());
    // Before voting only a prompt is shown in place of the count.
    EXPECT_EQ(open->votedCountLabel()->text(), "投票后即可查看结果");
    EXPECT_TRUE(voted->votingView()->isHidden());
    EXPECT_FALSE(voted->votedLabel()->isHidden());
    // kVotedVote carries count -3; the label is expected to read 0 votes rather than a negative
    // number.
    EXPECT_EQ(voted->votedCountLabel()->text(), "已投0票");  // a negative count shows 0
    EXPECT_FALSE(pk->finishedLabel()->isHidden());
    EXPECT_EQ(pk->finishedLabel()->text(), "你已投票");
    // Calls the cell's vote action directly with item index 2, then checks that the delegate saw
    // that index.
    open->joinInVote(2);
    EXPECT_EQ(owner->last(), "vote 2");
    // PK selection is forwarded with the item index, here 1.
    pk->selectItem(1);
    EXPECT_EQ(owner->last(), "pk 1");
    picture("JVVoteInfoBlockCell-rows");
}

// Both audio rows listen to one shared player, so starting one must leave the other still.
TEST_F(BlockTableTest, TwoAudioRowsFollowThePlayer) {
    auto player = std::make_shared<StubPlayer>();
    // Puts the stub in as the soundPlayer that the cells reach, so the test drives the play state
    // itself.
    ScreenServices::Replacement playing({.soundPlayer = player});
    table->show(
        {block(R"({"resType":22,"text":"第一段","audio":{"url":"http://m.example/1.amr","duration":4600}})"),
         block(R"({"resType":22,"text":"第二段","audio":{"url":"http://m.example/2.amr","duration":125000}})")});
    auto first = cell<JVAudioInfoBlockCell>(0);
    auto second = cell<JVAudioInfoBlockCell>(1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(second->timeLabel()->text(), "2'5\"");
    // Tapping the button only asks the delegate to play this URL; playback starts with the start
    // call below.
    ASSERT_TRUE(ui.tap(second->recordButton()));
    EXPECT_EQ(owner->last(), "audio http://m.example/2.amr");
    // Builds the identifier from the table's infoId and the second URL, so
    // isEqualWithSoundIdentifer matches only the second row.
    player->startPlaySoundWithIdentifier(SoundIdentifier::identifierWithInfoId(table->infoId, "http://m.example/2.amr"),
                                         0);
    EXPECT_FALSE(first->recordButton()->isAnimating());
    EXPECT_TRUE(second->recordButton()->isAnimating());
    // A reload keeps the state; a stop ends both.
    table->show(table->rows);
    EXPECT_TRUE(cell<JVAudioInfoBlockCell>(1)->recordButton()->isAnimating());
    // Stop posts Playing's URL with state Stopped, which both rows take as the end of animation.
    player->stopPlay();
    EXPECT_FALSE(cell<JVAudioInfoBlockCell>(0)->recordButton()->isAnimating());
    EXPECT_FALSE(cell<JVAudioInfoBlockCell>(1)->recordButton()->isAnimating());
}

// b and d carry isCover, so they lead the covers; a fills the third and last place.
TEST_F(BlockTableTest, GalleryCoversComeFirstAndTapsGiveTheirPlaceInTheGallery) {
    auto gallery = block(
        R"({"resType":26,"resId":"g1","text":"图集","gallery":[{"url":"http://img.example/a.png"},{"url":"http://img.example/b.png","isCover":true},)"
        R"({"url":"http://img.example/c.png"},{"url":"http://img.example/d.png","isCover":true},{"url":"http://img.example/e.png"}]})");
    auto pair = block(
        R"({"resType":26,"resId":"g2","gallery":[{"url":"http://img.example/a.png"},{"url":"http://img.example/b.png"}]})");
    table->show({gallery, pair});
    auto first = cell<JVGalleryInfoBlockCell>(0);
    auto second = cell<JVGalleryInfoBlockCell>(1);
    ASSERT_TRUE(first && second);
    std::vector<std::string> urls;
    // Collects the cover URLs in display order to check how they are arranged.
    for (const auto& c : first->covers()) urls.push_back(c->url());
    EXPECT_EQ(urls, (std::vector<std::string>{"http://img.example/b.png", "http://img.example/d.png",
                                              "http://img.example/a.png"}));
    // Button 2 shows a, which is item 0 of the five images; the delegate gets its gallery
    // position, not the button index.
    ASSERT_TRUE(ui.tap(first->imageButton(2)));
    EXPECT_EQ(owner->last(), "gallery 0/5");
    ASSERT_TRUE(ui.tap(first->imageButton(0)));
    EXPECT_EQ(owner->last(), "gallery 1/5");
    // With only two images there are two covers, and the third button stays hidden.
    EXPECT_EQ(second->covers().size(), 2u);
    EXPECT_TRUE(second->imageButton(2)->isHidden());
    // A gallery with no text is expected to be just the image row with its 5 above and 5 below.
    EXPECT_FLOAT_EQ(JVInfoBlockCellFactory::cellHeightWithBlock(pair), 5 + 70 + 5);
}

// A cell first laid out with five items and reused for two must drop the three extra buttons, not
// just hide them.
TEST_F(BlockTableTest, ASpecialCellReusedForFewerItemsKeepsOnlyItsOwnRows) {
    // Builds n items whose refInfoId starts at 100 and whose titles count from 1.
    auto items = [](int n) {
        std::string list;
        for (int i = 0; i < n; ++i)
            list += std::string(i ? "," : "") + R"({"refInfoId":")" + std::to_string(100 + i) + R"(","title":"第)" +
                    std::to_string(i + 1) + R"(篇"})";
        return list;
    };
    auto five =
        block(R"({"resType":27,"special":{"title":"专题","description":"五篇","itemList":[)" + items(5) + "]}}");
    auto two =
        block(R"({"resType":27,"special":{"imageUrl":"http://img.example/c.png","itemList":[)" + items(2) + "]}}");
    // 110 for the header image, then 5, two rows of 45 (90), then 5.
    EXPECT_FLOAT_EQ(JVInfoBlockCellFactory::cellHeightWithBlock(two), 110 + 5 + 90 + 5);
    table->show({five});
    auto c = cell<JVSpecialInfoBlockCell>(0);
    ASSERT_TRUE(c);
    EXPECT_EQ(c->itemButtons().size(), 5u);
    table->show({two});
    auto reused = cell<JVSpecialInfoBlockCell>(0);
    ASSERT_TRUE(reused);
    EXPECT_EQ(reused->itemButtons().size(), 2u);
    // Counts SpecialButton views in the cell's hierarchy, so buttons left over from the five-item
    // layout would fail here.
    EXPECT_EQ(ui.findAll<SpecialButton>(reused).size(), 2u);
    // First row sits under the 110 header plus 5; the second row is 45 lower, at 160.
    EXPECT_FLOAT_EQ(reused->itemButtons()[0]->frame().origin.y, 115);
    EXPECT_FLOAT_EQ(reused->itemButtons()[1]->frame().origin.y, 160);
    ASSERT_TRUE(ui.tap(reused->itemButtons()[1]));
    EXPECT_EQ(owner->last(), "special 第2篇");
    picture("JVSpecialInfoBlockCell-rows");
}

TEST(GameCells, FiveGrade) {
    const struct {
        float grade, stars;
    } cases[] = {{0, 0}, {3, 0}, {14, 0.5f}, {47, 2.5f}, {55, 2.5f}, {96, 5}, {130, 5}};
    // Grades read out of 100, with results in half stars and 130 held at 5.
    for (const auto& c : cases) EXPECT_FLOAT_EQ(JVGameInfoBlockCell::fiveGrade(c.grade), c.stars) << c.grade;
}

// Each case reuses the same row with another payType and installed flag.
TEST_F(BlockTableTest, GamePriceStatesAndAReusedToolRow) {
    auto game = [](int payType, bool installed) {
        auto g = pf::make<GameInfoBlock>();
        g->setBlockType(101);
        g->setGameTitle("星港卡牌");
        g->setGameType("卡牌");
        // 52428800 bytes is 50 MiB, shown as "50.0M".
        g->setSize(52428800);
        // 85 is shown divided by ten, as 8.5.
        g->setGradeTotal(85);
        // Prices in hundredths: 600 shows as 6.00 and the original 1200 as 12.00.
        g->setPrice(600);
        g->setOriginalPrice(1200);
        g->setPayType(payType);
        g->setIsInstalled(installed);
        return pf::Ref<InfoBlock>(g);
    };
    const struct {
        int payType;
        bool installed;
        const char* title;
        bool fullPrice;
    } cases[] = {{3, true, "打开", false}, {0, false, "免费", false},   {1, false, "¥12.00元", false},
                 {2, false, "限免", true}, {3, false, "¥6.00元", true}, {9, false, "打开", true}};
    // An installed game shows the open title whatever its payType; the original price label shows
    // only for payTypes 2, 3 and 9 here.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.payType);
        table->show({game(c.payType, c.installed)});
        auto cell = table->cell<JVGameInfoBlockCell>(0);
        ASSERT_TRUE(cell);
        EXPECT_EQ(cell->gameButton()->titleForState(pf::Control::StateNormal).value_or(""), c.title);
        EXPECT_EQ(!cell->gameOriginalPriceLabel()->isHidden(), c.fullPrice);
        EXPECT_EQ(cell->gameDescLabel()->text(), "卡牌|大小:50.0M");
        EXPECT_EQ(cell->gameScoreLabel()->text(), "综合评分: 8.5分");
    }
    // The game tap reports index 0, the position of the row's game.
    ASSERT_TRUE(ui.tap(table->cell<JVGameInfoBlockCell>(0)->gameButton()));
    EXPECT_EQ(owner->last(), "game 0");

    auto tool = [](const std::string& text) {
        auto t = pf::make<ToolInfoBlock>();
        t->setBlockType(100);
        t->setText(text);
        // Empty text is given a text height of 0, which drops the text area from the row.
        t->setTextHeight(text.empty() ? 0 : 40);
        auto jt = pf::make<JVTool>();
        jt->setName("战绩查询");
        t->setTool(jt);
        return pf::Ref<InfoBlock>(t);
    };
    // 121 with 40 of text against 71 without: the text adds 50 to the row.
    EXPECT_FLOAT_EQ(JVInfoBlockCellFactory::cellHeightWithBlock(tool("查一查")), 121);
    EXPECT_FLOAT_EQ(JVInfoBlockCellFactory::cellHeightWithBlock(tool("")), 71);
    table->show({tool("查一查")});
    // The row laid out with text is reused for the one without, so leftovers from the first layout
    // would show as extra subviews.
    table->show({tool("")});
    auto cell = table->cell<JVToolInfoBlockCell>(0);
    ASSERT_TRUE(cell);
    size_t rowsOfTools = 0;
    // Counts subviews 60 high, one for each tool row; a reused cell must still hold exactly one.
    for (const auto& v : cell->contentView()->subviews()) rowsOfTools += v->frame().size.height == 60;
    EXPECT_EQ(rowsOfTools, 1u);
    // Tapping the tool row reports the tool at index 0.
    ASSERT_TRUE(ui.tap(cell->rowView()));
    EXPECT_EQ(owner->last(), "tool 0");
}
