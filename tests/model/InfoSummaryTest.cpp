/*
 * Checks how list-row info summaries are built from JSON: the factory's choice of kind by
 * "infoType", lenient reading of base fields, and attachment lists that are empty or absent
 * depending on the kind. Row heights are checked against the measurer's recorded calls, and the
 * default measurer must give the same height from many threads. The live-item tests pin
 * millisecond conversion and state changes under a manual clock. The last test turns a discussion
 * summary into a one-item list reply and parses it back.
 */
#include <thread>

#include "ModelTestSupport.h"
#include "pf/foundation/ClassRegistry.h"
#include "model/AudioInfoSummary.h"
#include "model/AudioItem.h"
#include "model/DiscussInfoSummary.h"
#include "model/GalleryInfoSummary.h"
#include "model/ImageItem.h"
#include "model/JVUser.h"
#include "model/LiveInfoSummary.h"
#include "model/LiveItem.h"
#include "model/PKInfoSummary.h"
#include "model/PictureInfoSummary.h"
#include "model/SpecialInfoSummary.h"
#include "model/SpecialItem.h"
#include "model/Vote.h"
#include "model/VoteInfoSummary.h"
#include "model/VoteItem.h"
#include "pf/runtime/Clock.h"
#include "support/base/Installed.h"
#include "support/runtime/ManualClockFixture.h"

namespace {

class InfoSummaryTest : public MeasuredTest {};

// Names the kind the factory builds for a reply, or "none" when it builds nothing.
std::string kindOf(const char* reply) {
    auto s = InfoSummary::infoSummaryWithDictionary(json(reply));
    return s ? s->className() : "none";
}

}  // namespace

TEST_F(InfoSummaryTest, FactoryChoosesTheKindByInfoType) {
    const struct {
        const char* reply;
        const char* kind;
    } cases[] = {
        {R"({"infoType":10})", "DiscussInfoSummary"},
        {R"({"infoType":20})", "TextInfoSummary"},
        {R"({"infoType":21})", "PictureInfoSummary"},
        {R"({"infoType":"22"})", "AudioInfoSummary"},
        {R"({"infoType":23})", "RadioInfoSummary"},
        {R"({"infoType":24})", "VideoInfoSummary"},
        {R"({"infoType":25})", "LiveInfoSummary"},
        {R"({"infoType":26})", "GalleryInfoSummary"},
        {R"({"infoType":27})", "SpecialInfoSummary"},
        {R"({"infoType":28.9})", "VoteInfoSummary"},
        {R"({"infoType":29})", "PKInfoSummary"},
        {R"({"infoType":0})", "none"},
        {R"({"infoType":11})", "none"},
        {R"({"infoType":19})", "none"},
        {R"({"infoType":30})", "none"},
        {R"({})", "none"},
        {R"({"infoType":null})", "none"},
        {R"([{"infoType":10}])", "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(kindOf(c.reply), c.kind) << c.reply;
    EXPECT_EQ(InfoSummary::infoSummaryWithDictionary(pf::Value()), nullptr);

    // Info lists name "InfoSummary"; the generic list parser goes through this factory.
    auto factory = JVResponseObject::typeFactory("InfoSummary");
    ASSERT_TRUE(factory);
    EXPECT_EQ(factory(json(R"({"infoType":21})"))->className(), "PictureInfoSummary");
    EXPECT_EQ(factory(json(R"({"infoType":12})")), nullptr);
}

TEST_F(InfoSummaryTest, ReadsTheBaseFields) {
    auto s = InfoSummary::infoSummaryWithDictionary(json(R"({
        "user":{"userId":"u1","nickname":"Nick"},"infoId":"9007199254740993","infoType":"20","isDeleted":"yes",
        "title":"T","slug":"S","digest":"D","time":1700000000123,"commentCount":"7","forwardCount":8.9,
        "praiseCount":9,"praiseFlag":1,"reservedLive":true,"praiseUserList":[{"userId":"p"},5,{"userId":"q"}],
        "pageTime":8589934592000,"flag":3,"isRich":"true"})"));
    ASSERT_TRUE(s);
    EXPECT_EQ(s->user()->nickname(), "Nick");
    // The id stays the exact digit string; a 64-bit id beyond double precision is not rounded.
    EXPECT_EQ(s->infoId(), "9007199254740993");
    EXPECT_EQ(s->infoType(), 20);
    // "isDeleted":"yes" reads as true, and "isRich":"true" as well.
    EXPECT_TRUE(s->isDeleted());
    EXPECT_EQ(s->subtitle(), "S");
    EXPECT_EQ(s->text(), "D");
    EXPECT_EQ(s->time(), 1700000000123);  // milliseconds, unconverted
    EXPECT_EQ(s->commentCount(), 7);
    // 8.9 is truncated to 8, not rounded.
    EXPECT_EQ(s->forwardCount(), 8);
    EXPECT_TRUE(s->praised());
    EXPECT_TRUE(s->isSubscribed());
    ASSERT_EQ(s->praiseUsers()->size(), 2u);
    // The 5 in "praiseUserList" is skipped, so "q" moves to index 1.
    EXPECT_EQ(s->praiseUsers()->at(1)->userId(), "q");
    // The page time is above 32 bits and kept whole.
    EXPECT_EQ(s->pageTime(), 8589934592000);
    EXPECT_EQ(s->recommendFlag(), 3);
    EXPECT_TRUE(s->isRich());
}

TEST_F(InfoSummaryTest, MissingAndNullKeysReadAsAbsent) {
    auto s = InfoSummary::infoSummaryWithDictionary(
        json(R"({"infoType":20,"user":null,"title":"T","slug":null,"digest":null,"praiseUserList":null})"));
    ASSERT_TRUE(s);
    // A null "user" gives no user object rather than an empty one.
    EXPECT_EQ(s->user(), nullptr);
    EXPECT_EQ(s->subtitle(), "T");  // no slug: the title
    // A null "digest" reads as empty text.
    EXPECT_EQ(s->text(), "");
    ASSERT_TRUE(s->praiseUsers());  // an empty list, never none
    EXPECT_TRUE(s->praiseUsers()->empty());
    // An empty "slug" falls back to the title just as a missing one does.
    EXPECT_EQ(InfoSummary::infoSummaryWithDictionary(json(R"({"infoType":20,"title":"T","slug":""})"))->subtitle(),
              "T");
}

TEST_F(InfoSummaryTest, AttachmentListsEmptyOrNoneByKind) {
    auto picture = std::dynamic_pointer_cast<PictureInfoSummary>(
        InfoSummary::infoSummaryWithDictionary(json(R"({"infoType":21})")));
    ASSERT_TRUE(picture && picture->imageItems());
    // A picture summary always has an image list, empty when "images" is missing.
    EXPECT_TRUE(picture->imageItems()->empty());
    auto gallery = std::dynamic_pointer_cast<GalleryInfoSummary>(
        InfoSummary::infoSummaryWithDictionary(json(R"({"infoType":26,"images":[{"url":"x"}]})")));
    // A gallery summary ignores "images" and has no list.
    EXPECT_EQ(gallery->imageItems(), nullptr);
    auto audio = std::dynamic_pointer_cast<AudioInfoSummary>(
        InfoSummary::infoSummaryWithDictionary(json(R"({"infoType":22,"audios":[1,"x",null]})")));
    // The audio list is left as none when no entry is a dictionary.
    EXPECT_EQ(audio->audioItems(), nullptr);  // nothing built: none

    auto discuss = std::dynamic_pointer_cast<DiscussInfoSummary>(InfoSummary::infoSummaryWithDictionary(json(R"({
        "infoType":10,"images":[{"url":"a","width":"640","height":480.5,"isCover":1},7],"audios":"not a list",
        "info":{"infoType":21,"title":"orig"}})")));
    ASSERT_TRUE(discuss);
    // The 7 in "images" is skipped.
    ASSERT_EQ(discuss->imageItems()->size(), 1u);
    // Width "640" is parsed from text, height 480.5 keeps its fraction, and "isCover":1 reads as
    // true.
    EXPECT_FLOAT_EQ(discuss->imageItems()->front()->width(), 640.0f);
    EXPECT_FLOAT_EQ(discuss->imageItems()->front()->height(), 480.5f);
    EXPECT_TRUE(discuss->imageItems()->front()->isCover());
    ASSERT_TRUE(discuss->audioItems());
    // A discussion keeps an empty audio list when "audios" is not a list.
    EXPECT_TRUE(discuss->audioItems()->empty());
    ASSERT_TRUE(discuss->originInfo());
    // The quoted "info" goes through the same factory and gets its own kind.
    EXPECT_EQ(discuss->originInfo()->className(), "PictureInfoSummary");
}

TEST_F(InfoSummaryTest, NestedSpecialVoteAndPkObjects) {
    auto special = std::dynamic_pointer_cast<SpecialInfoSummary>(InfoSummary::infoSummaryWithDictionary(json(R"({
        "infoType":27,"resId":"outer","special":{"resId":"r","imageUrl":"i","itemList":[{"refInfoId":"42","title":"t"}]}})")));
    // As with vote blocks, the nested "resId" replaces the outer one and items come from the
    // nested "itemList".
    EXPECT_EQ(special->resId(), "r");
    // An item's "refInfoId" becomes its infoId.
    EXPECT_EQ(special->specialItems()->front()->infoId(), "42");
    auto bare = std::dynamic_pointer_cast<SpecialInfoSummary>(
        InfoSummary::infoSummaryWithDictionary(json(R"({"infoType":27})")));
    EXPECT_EQ(bare->resId(), "");
    EXPECT_EQ(bare->specialItems(), nullptr);
    // A head picture named but empty is kept apart from none: the row reserves its area.
    EXPECT_EQ(special->imageUrl(), std::optional<std::string>("i"));
    EXPECT_EQ(bare->imageUrl(), std::nullopt);
    for (const char* reply :
         {R"({"infoType":27,"special":{"imageUrl":""}})", R"({"infoType":27,"special":{"imageUrl":null}})"}) {
        auto s = std::dynamic_pointer_cast<SpecialInfoSummary>(InfoSummary::infoSummaryWithDictionary(json(reply)));
        // An empty "imageUrl" still counts as present; only null reads as none.
        EXPECT_EQ(s->imageUrl().has_value(), std::string(reply).find("null") == std::string::npos) << reply;
    }

    auto vote = std::dynamic_pointer_cast<VoteInfoSummary>(InfoSummary::infoSummaryWithDictionary(json(R"({
        "infoType":28,"vote":{"resId":"v","count":"12","endTime":1700000000,"finished":true,
        "itemList":[{"itemId":"a","count":5,"selected":true},{"itemId":"b"}]}})")));
    EXPECT_EQ(vote->resId(), "v");
    // The count "12" is read from text.
    EXPECT_EQ(vote->count(), 12);
    EXPECT_EQ(vote->endTime(), 1700000000);
    EXPECT_TRUE(vote->finished());
    ASSERT_EQ(vote->voteItems()->size(), 2u);
    EXPECT_TRUE(vote->voteItems()->front()->selected());

    // The end time is read in 32 bits: a larger value does not survive.
    auto pk = std::dynamic_pointer_cast<PKInfoSummary>(InfoSummary::infoSummaryWithDictionary(
        json(R"({"infoType":29,"pk":{"endTime":1700000000123,"itemList":[]}})")));
    EXPECT_NE(pk->endTime(), 1700000000123);
    // An empty "itemList" gives no PK item list.
    EXPECT_EQ(pk->pkItems(), nullptr);

    // Vote can be built directly as well, and "finished":0 reads as false.
    auto state = Vote::voteWithDictionary(
        json(R"({"resId":"v","count":3,"endTime":"99","finished":0,"itemList":[{"itemId":"x"}]})"));
    EXPECT_EQ(state->endTime(), 99);
    EXPECT_FALSE(state->finished());
    EXPECT_EQ(state->voteItems()->size(), 1u);
    EXPECT_EQ(Vote::voteWithDictionary(pf::Value()), nullptr);
}

TEST_F(InfoSummaryTest, HeightsByPlaceOfTheItem) {
    const char* discuss = R"({"infoType":10,"user":{"nickname":"Nick"},"digest":"hello","slug":"sub","isRich":true})";
    const char* picture = R"({"infoType":21,"user":{"nickname":"Nick"},"digest":"","title":"Title","isRich":true})";
    const char* pictureWithText =
        R"({"infoType":21,"user":{"nickname":"Nick"},"digest":"words","slug":"S","isRich":true})";
    const struct {
        const char* reply;
        bool isOrigin;
        // Each expected measurer call is text, rich flag, font size and width, in the order the
        // summary makes them.
        std::vector<RecordingMeasurer::Call> calls;
        // The heights pair the font size and width of the call that produced them, so 13 and 280
        // give 13280.
        float height, originTitleHeight;
    } cases[] = {
        // In a timeline: the text alone, content size 14.7 truncated to 14, 290 wide.
        {discuss, false, {{"hello", true, 14, 290}}, 14290, 0},
        {picture, false, {{"", true, 14, 290}}, 14290, 0},
        // Quoted discussion: author and text with a blank after the colon, relay size, 280 wide.
        {discuss, true, {{"@Nick : hello", true, 13, 280}}, 13280, 0},
        // Quoted other kind: an empty text is not measured; the title line always, as rich text.
        {picture, true, {{"@Nick :Title", true, 13, 280}}, 0, 13280},
        {pictureWithText, true, {{"words", false, 13, 280}, {"@Nick :S", true, 13, 280}}, 13280, 13280},
    };
    for (const auto& c : cases) {
        auto m = std::make_shared<RecordingMeasurer>();
        // Installs a fresh recording measurer for each case only, so calls from one case never mix
        // with another's.
        const pftest::Installed measurer(&InfoTextMeasurer::install, &InfoTextMeasurer::current, m);
        // The second argument says whether the summary is built as a quoted original, which
        // changes what is measured and at what size.
        auto s = InfoSummary::infoSummaryWithDictionary(json(c.reply), c.isOrigin);
        ASSERT_TRUE(s);
        EXPECT_FLOAT_EQ(s->height(), c.height) << c.reply << c.isOrigin;
        EXPECT_FLOAT_EQ(s->originTitleHeight(), c.originTitleHeight) << c.reply << c.isOrigin;
        auto calls = m->calls();
        ASSERT_EQ(calls.size(), c.calls.size()) << c.reply;
        for (size_t i = 0; i < calls.size(); ++i) {
            EXPECT_EQ(calls[i].text, c.calls[i].text);
            EXPECT_EQ(calls[i].rich, c.calls[i].rich) << calls[i].text;
            EXPECT_EQ(calls[i].fontSize, c.calls[i].fontSize) << calls[i].text;
            EXPECT_FLOAT_EQ(calls[i].width, c.calls[i].width) << calls[i].text;
        }
    }
    // Built without the factory, nothing is measured.
    auto plain = JVResponseObject::build<DiscussInfoSummary>(json(discuss));
    EXPECT_EQ(plain->height(), 0);
    EXPECT_EQ(plain->originTitleHeight(), 0);
}

TEST(InfoSummaryMeasuring, DefaultMeasuresPlainTextFromManyThreadsAlike) {
    // Installing null puts back the default measurer, which reads plain text.
    const pftest::Installed plain(&InfoTextMeasurer::install, &InfoTextMeasurer::current, nullptr);
    EXPECT_FLOAT_EQ(InfoTextMeasurer::current()->fontSizeWithIdentifier("kTimelineContentSize"), 15.0f);
    const pf::Value item =
        json(R"({"infoType":20,"digest":"一段足够长的文字，用来在二百九十点宽的列里折成好几行。 A line of text."})");
    // The long mixed-script digest must wrap in a 290-wide column, so the height exceeds one
    // 15-point line.
    const float expected = InfoSummary::infoSummaryWithDictionary(item)->height();
    EXPECT_GT(expected, 15.0f);
    std::vector<std::thread> threads;
    std::atomic<int> mismatches{0};
    // Four threads build the same summary ten times each and count any height that differs from
    // the single-threaded one.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i)
                if (InfoSummary::infoSummaryWithDictionary(item)->height() != expected) ++mismatches;
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(mismatches.load(), 0);
}

TEST(LiveItem, MillisecondsBecomeWholeSecondsTowardZero) {
    const struct {
        const char* start;
        int64_t seconds;
    } cases[] = {
        {"999", 0}, {"1000", 1}, {"-1500", -1}, {"1700000000999", 1700000000}, {"\"2000\"", 2},
    };
    for (const auto& c : cases) {
        std::string reply = std::string(R"({"startTime":)") + c.start + "}";
        EXPECT_EQ(LiveItem::itemWithDictionary(json(reply.c_str()))->startTime(), c.seconds) << c.start;
    }
}

TEST(LiveItem, CurrentStateAroundItsTimeBoundaries) {
    // The item starts at 1000000 s; each case moves "now" by an offset around that start.
    pftest::ManualClockFixture clock(pf::Date(1000000.0));
    const struct {
        double nowOffset;
        bool ended;
        const char* record;
        int32_t state;
    } cases[] = {
        {-10000, true, "r.mp4", 4},                                                  // a recording wins over everything
        {-10000, true, "", 3},      {+10000, true, "", 3},  {-300.9, false, "", 1},  // 300.9 s ahead truncates to 300
        {-300, false, "", 1},       {-301, false, "", 0},   {-0.5, false, "", 1},
        {0, false, "", 0},                                   // exactly at the start
        {+0.5, false, "", 2},       {+99999, false, "", 2},  // the end time plays no part
    };
    for (const auto& c : cases) {
        auto item = pf::make<LiveItem>();
        item->setStartTime(1000000);
        item->setEndTime(1000100);
        item->setIsEnd(c.ended);
        item->setRecordUrl(c.record);
        clock->set(pf::Date(1000000.0 + c.nowOffset));
        EXPECT_EQ(item->getCurrentLiveState(), c.state) << c.nowOffset << " " << c.ended << " " << c.record;
    }
}

TEST_F(InfoSummaryTest, DiscussionDataIsAOneItemListReply) {
    auto s = std::dynamic_pointer_cast<DiscussInfoSummary>(InfoSummary::infoSummaryWithDictionary(json(R"({
        "infoType":10,"infoId":"i1","isDeleted":false,"digest":"text","time":1700000000123,"title":"T","commentCount":4,
        "user":{"userId":"u","nickname":"N","avatar":"","userType":3,"userAttr":6},
        "images":[{"resId":"a","url":"u1","title":"","desc":"d","width":3},{"resId":"b","url":"u2"}],
        "info":{"infoType":20}})")));
    ASSERT_TRUE(s);
    // data() gives a JSON reply text with resCode 0, resReason "ok" and the summary as the only
    // entry of data.list.
    auto reply = pf::Json::parse(s->data());
    ASSERT_TRUE(reply);
    EXPECT_EQ((*reply)["resCode"], pf::Value(0));
    EXPECT_EQ((*reply)["resReason"], pf::Value("ok"));
    ASSERT_EQ((*reply)["data"]["list"].count(), 1u);
    const pf::Value& item = (*reply)["data"]["list"][0];
    // Only the first image is written, without its empty title or its width.
    EXPECT_EQ(item["images"], json(R"([{"resId":"a","url":"u1","desc":"d"}])"));
    EXPECT_FALSE(item.has("audios"));
    EXPECT_FALSE(item["user"].has("avatar"));
    // Empty or unset fields such as audios, the avatar and title, and the quoted info, are left
    // out of the written item.
    EXPECT_FALSE(item.has("title"));
    EXPECT_FALSE(item.has("info"));

    // Parsing the written item back through the factory gives a discussion again.
    auto back = std::dynamic_pointer_cast<DiscussInfoSummary>(InfoSummary::infoSummaryWithDictionary(item));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->infoId(), "i1");
    EXPECT_EQ(back->text(), "text");
    EXPECT_EQ(back->time(), 1700000000123);
    EXPECT_EQ(back->user()->userId(), "u");
    EXPECT_EQ(back->user()->userAttr(), 6);
    // The comment count was not written, so it comes back as zero, and there is no quoted
    // original.
    EXPECT_EQ(back->commentCount(), 0);
    EXPECT_EQ(back->originInfo(), nullptr);
    EXPECT_EQ(back->imageItems()->size(), 1u);

    auto bare = pf::make<DiscussInfoSummary>();
    bare->setInfoType(10);
    const pf::Value bareItem = (*pf::Json::parse(bare->data()))["data"]["list"][0];
    // A bare summary writes just its type, the deleted flag and a zero time.
    EXPECT_EQ(bareItem, json(R"({"infoType":10,"isDeleted":false,"time":0})"));
}
