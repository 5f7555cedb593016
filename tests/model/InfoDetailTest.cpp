/*
 * Builds detail-page content blocks and whole Info objects from JSON replies and checks their
 * fields. It covers the block factory's choice of kind, text measuring through the installed
 * measurer, and the parsing of nested objects. It also covers live-state changes under a manual
 * clock and the scheme query used by game blocks. MeasuredTest supplies the `measurer` whose
 * recorded calls show what text was measured and how.
 */
#include "ModelTestSupport.h"
#include "model/BetsInfoBlock.h"
#include "model/DiscussInfoBlock.h"
#include "model/GameInfoBlock.h"
#include "model/ImageInfoBlock.h"
#include "model/Info.h"
#include "model/InfoBetMatch.h"
#include "model/InfoHead.h"
#include "model/InfoSummary.h"
#include "model/JVTool.h"
#include "model/JVUser.h"
#include "model/LiveInfoBlock.h"
#include "model/Resource.h"
#include "model/TextInfoBlock.h"
#include "model/ToolInfoBlock.h"
#include "model/VideoInfoBlock.h"
#include "model/VoteInfoBlock.h"
#include "model/VoteItem.h"
#include "pf/runtime/Clock.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

// Fixture with no members of its own; every test here uses MeasuredTest's recording measurer.
class InfoDetailTest : public MeasuredTest {};

// Parses a reply through the block factory and casts it to the expected kind; a wrong kind gives a
// null pointer, so a failing factory choice shows up as a crash or failed check at the caller.
template <class T>
pf::Ref<T> block(const char* reply) {
    return std::dynamic_pointer_cast<T>(InfoBlock::infoBlockWithDictinary(json(reply)));
}

}  // namespace

TEST_F(InfoDetailTest, BlockFactoryChoosesTheKindByResType) {
    const struct {
        int type;
        const char* kind;
    } cases[] = {
        {10, "DiscussInfoBlock"},
        {20, "TextInfoBlock"},
        {21, "ImageInfoBlock"},
        {22, "AudioInfoBlock"},
        {23, "RadioInfoBlock"},
        {24, "VideoInfoBlock"},
        {25, "LiveInfoBlock"},
        {26, "GalleryInfoBlock"},
        {27, "SpecialInfoBlock"},
        {28, "VoteInfoBlock"},
        {29, "PKInfoBlock"},
        {41, "BetsInfoBlock"},
        {100, "ToolInfoBlock"},
        {101, "GameInfoBlock"},
        {0, "none"},
        {30, "none"},
        {40, "none"},
        {99, "none"},
    };
    // A bare dictionary holding only "resType" is enough for the factory to pick a kind.
    for (const auto& c : cases) {
        pf::Dictionary d;
        d.set("resType", c.type);
        auto b = InfoBlock::infoBlockWithDictinary(pf::Value(d));
        // The streamed type number names the failing case; values missing from the table, such as
        // 0, 30, 40 and 99, must give no block.
        EXPECT_EQ(b ? b->className() : "none", c.kind) << c.type;
        if (b) {
            // The built block reports back the type it was chosen by.
            EXPECT_EQ(b->blockType(), c.type);
        }
    }
    EXPECT_EQ(InfoBlock::infoBlockWithDictinary(pf::Value()), nullptr);
}

TEST_F(InfoDetailTest, EveryBlockMeasuresItsTextAtTheContentSize) {
    auto text = block<TextInfoBlock>(R"({"resType":20,"text":"para","isRich":1,"resId":"r"})");
    // The expected height pairs the recorded call's font size and width: 14 and 290 give 14290.
    EXPECT_FLOAT_EQ(text->textHeight(), 14290);
    auto calls = measurer->calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "para");
    // "isRich":1 reaches the measurer as a rich-text call.
    EXPECT_TRUE(calls[0].rich);
    // A discussion block shows (and so measures) its "discuss" text.
    auto discuss =
        block<DiscussInfoBlock>(R"({"resType":10,"text":"ignored","discuss":"shown","images":[{"url":"u"}]})");
    EXPECT_EQ(discuss->text(), "shown");
    EXPECT_EQ(measurer->calls().back().text, "shown");
    EXPECT_EQ(discuss->imageItems()->size(), 1u);
    // A discussion with no "audios" key has no audio list at all, not an empty one.
    EXPECT_EQ(discuss->audioItems(), nullptr);
}

TEST_F(InfoDetailTest, TitlesAndImageDefaults) {
    const struct {
        const char* hierarchy;
        bool title;
    } titles[] = {{"1", true}, {"3", true}, {"0", false}, {"-1", false}, {"null", false}, {"\"2\"", true}};
    for (const auto& c : titles) {
        std::string reply = std::string(R"({"resType":20,"hierarchy":)") + c.hierarchy + "}";
        EXPECT_EQ(block<TextInfoBlock>(reply.c_str())->isTitle(), c.title) << c.hierarchy;
    }
    const struct {
        const char* image;
        float width, height;
    } images[] = {
        {"{}", 320, 190},
        {R"({"width":0,"height":100})", 320, 100},
        {R"({"width":"640","height":0})", 640, 190},
        {R"({"width":12.5,"height":7})", 12.5f, 7},
    };
    for (const auto& c : images) {
        std::string reply = std::string(R"({"resType":21,"image":)") + c.image + "}";
        auto b = block<ImageInfoBlock>(reply.c_str());
        EXPECT_FLOAT_EQ(b->imageWidth(), c.width) << c.image;
        EXPECT_FLOAT_EQ(b->imageHeight(), c.height) << c.image;
    }
    // With no "image" object at all, the width default still applies and the URL is empty.
    auto noImage = block<ImageInfoBlock>(R"({"resType":21})");
    EXPECT_FLOAT_EQ(noImage->imageWidth(), 320);
    EXPECT_EQ(noImage->imageUrl(), "");
}

TEST_F(InfoDetailTest, NestedObjectsAndReplacedIds) {
    auto vote = block<VoteInfoBlock>(R"({"resType":28,"resId":"outer","vote":{"resId":"inner","count":4,
        "endTime":"77","finished":true,"itemList":[{"itemId":"a"}]}})");
    // The nested vote's "resId" replaces the block's outer one.
    EXPECT_EQ(vote->resId(), "inner");
    EXPECT_EQ(vote->count(), 4);
    // "77" is sent as text and read as a number.
    EXPECT_EQ(vote->endTime(), 77);
    EXPECT_EQ(vote->voteItems()->size(), 1u);
    // Without a nested vote the outer "resId" is not kept either; the id reads empty.
    EXPECT_EQ(block<VoteInfoBlock>(R"({"resType":28,"resId":"outer"})")->resId(), "");

    auto video =
        block<VideoInfoBlock>(R"({"resType":24,"video":{"mediaTitle":"t","mediaUrl":"m","duration":4294967295}})");
    EXPECT_EQ(video->videoTitle(), "t");
    // The largest 32-bit unsigned value is kept whole.
    EXPECT_EQ(video->videoDuration(), 4294967295u);

    auto live = block<LiveInfoBlock>(R"({"resType":25,"resId":"outer","live":{"resId":"L","mediaUrl":"s",
        "startTime":1999,"endTime":-2500,"finished":false,"recordUrl":""}})");
    EXPECT_EQ(live->resId(), "L");
    // Live times arrive in milliseconds and become whole seconds toward zero: 1999 gives 1 and
    // -2500 gives -2.
    EXPECT_EQ(live->startTime(), 1);
    EXPECT_EQ(live->endTime(), -2);
    {
        // The clock fixture sets "now" for the block's state checks and is undone when this scope
        // ends.
        pftest::ManualClockFixture clock(pf::Date(0.5));
        // At 0.5 s the start (1 s) has not come yet, giving state 1; at 2.0 s it has passed,
        // giving state 2.
        EXPECT_EQ(live->getCurrentLiveState(), 1);
        clock->set(pf::Date(2.0));
        EXPECT_EQ(live->getCurrentLiveState(), 2);
        // Setting the end flag gives state 3, and a recording URL then gives state 4 over it.
        live->setIsEnd(true);
        EXPECT_EQ(live->getCurrentLiveState(), 3);
        live->setRecordUrl("rec");
        EXPECT_EQ(live->getCurrentLiveState(), 4);
    }

    auto bets = block<BetsInfoBlock>(R"({"resType":41})");
    ASSERT_TRUE(bets->betMatches());
    // A bets block without "guessSet" still has a list, just an empty one.
    EXPECT_TRUE(bets->betMatches()->empty());
    auto withBets = block<BetsInfoBlock>(
        R"({"resType":41,"guessSet":[{"guessingId":"g","teamA":"A","teamB":"B","gameName":"N"}]})");
    // "guessingId" is read as the match id.
    EXPECT_EQ(withBets->betMatches()->front()->matchId(), "g");
    EXPECT_EQ(block<ToolInfoBlock>(R"({"resType":100,"tool":{"toolId":"t"}})")->tool()->toolId(), "t");
}

TEST_F(InfoDetailTest, GameIsInstalledOnlyWithASchemeTheSystemOpens) {
    // Builds a game block whose "scheme" is the given text; the size is above 32 bits to check it
    // is kept whole.
    auto game = [](const char* scheme) {
        std::string reply = std::string(R"({"resType":101,"mobileGame":{"name":"G","size":5000000000,"rating":"4",
            "updateTime":12,"id":"g1","scheme":")") +
                            scheme + "\"}}";
        return block<GameInfoBlock>(reply.c_str());
    };
    // No scheme query has been set yet, so nothing can report the game as installed.
    EXPECT_FALSE(game("mygame")->isInstalled());  // no scheme query on this platform
    std::vector<std::string> asked;
    // The query records each URL it is asked about and answers yes to all of them.
    GameInfoBlock::setSchemeQuery([&](const std::string& url) {
        asked.push_back(url);
        return true;
    });
    auto g = game("mygame");
    EXPECT_TRUE(g->isInstalled());
    EXPECT_EQ(g->size(), 5000000000);
    EXPECT_EQ(g->gradeTotal(), 4);
    EXPECT_EQ(g->gameID(), "g1");
    // An empty scheme is never asked about, so it reads as not installed even though the query
    // would say yes.
    EXPECT_FALSE(game("")->isInstalled());
    // Only one query was made, for the scheme with "://" appended.
    EXPECT_EQ(asked, std::vector<std::string>{"mygame://"});
    // The query captures `asked` by reference, so it is cleared before that vector goes out of
    // scope and before other tests run.
    GameInfoBlock::setSchemeQuery(nullptr);
}

TEST_F(InfoDetailTest, DiscussionInfoHasBodyAndQuotedOriginal) {
    auto info = Info::infoWithDictionary(json(R"({"infoType":10,"infoId":"i","discuss":"body","images":[{"url":"u"}],
        "user":{"nickname":"N"},"info":{"infoType":21,"digest":"","user":{"nickname":"O"},"title":"T"},
        "bList":[{"resType":20}],"time":1700000000123,"praiseFlag":true,"reservedLive":1,"commentCount":"3"})"));
    ASSERT_TRUE(info);
    // For a discussion (infoType 10) the body comes from "discuss", with its images kept.
    EXPECT_EQ(info->discuss()->text(), "body");
    EXPECT_EQ(info->discuss()->imageItems()->size(), 1u);
    ASSERT_TRUE(info->originInfoSummary());
    // The quoted original is measured at the quoted size and width, 13 and 280.
    EXPECT_FLOAT_EQ(info->originInfoSummary()->originTitleHeight(), 13280);  // measured as quoted
    EXPECT_EQ(info->head(), nullptr);
    // A discussion has no head and no block list, even though "bList" is present.
    EXPECT_EQ(info->blocks(), nullptr);
    EXPECT_EQ(info->createTime(), 1700000000123);
    EXPECT_TRUE(info->praised());
    // "reservedLive":1 reads as subscribed, and the text "3" as the comment count 3.
    EXPECT_TRUE(info->isSubscribed());
    EXPECT_EQ(info->commentCount(), 3);
    EXPECT_EQ(info->user()->nickname(), "N");
    // Without an "info" object there is no quoted original.
    EXPECT_EQ(Info::infoWithDictionary(json(R"({"infoType":10})"))->originInfoSummary(), nullptr);
}

TEST_F(InfoDetailTest, ArticleKeepsItsBlocksButNoToolOrGame) {
    auto info = Info::infoWithDictionary(json(R"({"infoType":20,"title":"T","bImageUrl":"big","info":{"infoType":20},
        "bList":[{"resType":20,"text":"a"},{"resType":100,"tool":{}},{"resType":101},{"resType":21},{"resType":99},7]})"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->head()->title(), "T");
    EXPECT_EQ(info->head()->fullImageUrl(), "big");
    // Of six entries only the text and image blocks stay: the tool and game kinds are dropped, 99
    // has no kind, and 7 is not a dictionary.
    ASSERT_EQ(info->blocks()->size(), 2u);
    EXPECT_EQ(info->blocks()->at(0)->className(), "TextInfoBlock");
    EXPECT_EQ(info->blocks()->at(1)->className(), "ImageInfoBlock");
    EXPECT_EQ(info->discuss(), nullptr);
    // An article ignores its "info" key, so there is no quoted original.
    EXPECT_EQ(info->originInfoSummary(), nullptr);
    EXPECT_EQ(info->resource(), nullptr);

    auto empty = Info::infoWithDictionary(json(R"({"infoType":24})"));
    // An article with no "bList" still gets an empty block list.
    ASSERT_TRUE(empty->blocks());
    EXPECT_TRUE(empty->blocks()->empty());
    EXPECT_EQ(Info::infoWithDictionary(pf::Value()), nullptr);
}

TEST_F(InfoDetailTest, AnArticleCarriesItsResourceWithItsChoices) {
    auto info = Info::infoWithDictionary(json(R"({"infoType":20,"bList":[],
        "resource":{"resId":"r1","title":"卡组","desc":"选一套","itemList":[{"itemId":"a","title":"快攻","selected":true},{"itemId":"b","title":"控制"}]}})"));
    ASSERT_TRUE(info && info->resource());
    EXPECT_EQ(info->resource()->resId(), "r1");
    // Non-ASCII titles and descriptions come through unchanged.
    EXPECT_EQ(info->resource()->title(), "卡组");
    EXPECT_EQ(info->resource()->desc(), "选一套");
    ASSERT_EQ(info->resource()->resourceItems()->size(), 2u);
    EXPECT_TRUE(info->resource()->resourceItems()->at(0)->selected());
    EXPECT_EQ(info->resource()->resourceItems()->at(1)->itemId(), "b");
    // A discussion has no resource of its own, and a malformed one is none.
    EXPECT_EQ(Info::infoWithDictionary(json(R"({"infoType":10,"resource":{"resId":"r1"}})"))->resource(), nullptr);
    EXPECT_EQ(Info::infoWithDictionary(json(R"({"infoType":20,"resource":"r1"})"))->resource(), nullptr);
}
