/*
 * Parses praise, comment, topic and resource models and checks how they embed an info summary
 * built from a nested "info" or "discuss" object. Heights come from the installed
 * RecordingMeasurer, whose result of fontSize * 1000 + width shows the font size and width each
 * summary was measured with.
 */
#include "ModelTestSupport.h"
#include "model/Comment.h"
#include "model/InfoSummary.h"
#include "model/JVUser.h"
#include "model/Praise.h"
#include "model/Resource.h"
#include "model/Topic.h"
#include "model/VoteItem.h"

namespace {
class TopicCommentPraiseTest : public MeasuredTest {};
}  // namespace

TEST_F(TopicCommentPraiseTest, PraiseCarriesItsTimeIntoTheItem) {
    auto praise = Praise::praiseWithDictionary(json(R"({"praiseId":"p","time":5000,"user":{"userId":"u"},
        "info":{"infoType":20,"digest":"x"}})"));
    ASSERT_TRUE(praise->info());
    EXPECT_EQ(praise->info()->praiseTime(), 5000);
    EXPECT_EQ(praise->createTime(), 5000);
    // 14290 = 14 * 1000 + 290, that is font size 14 from the 14.7 timeline content size and a
    // width of 290.
    EXPECT_FLOAT_EQ(praise->info()->height(), 14290);  // a timeline item
    EXPECT_EQ(praise->user()->userId(), "u");
    // 8589934592000 is 2^33 * 1000, sent as a string, and must be read whole rather than cut to 32
    // bits.
    auto bare = Praise::praiseWithDictionary(json(R"({"time":"8589934592000"})"));
    EXPECT_EQ(bare->info(), nullptr);
    EXPECT_EQ(bare->createTime(), 8589934592000);
}

TEST_F(TopicCommentPraiseTest, CommentAndTopicQuoteTheirItems) {
    auto comment = Comment::commentWithDictionary(json(R"({"commentId":"c","digest":"nice","time":1700000000123,
        "user":{"nickname":"N"},"info":{"infoType":10,"digest":"orig","user":{"nickname":"O"}}})"));
    EXPECT_EQ(comment->text(), "nice");
    EXPECT_EQ(comment->createTime(), 1700000000123);  // milliseconds, unconverted
    ASSERT_TRUE(comment->info());
    EXPECT_FLOAT_EQ(comment->info()->height(), 13280);  // quoted: relay size, 280 wide
    // The quoted text is the inner user's nickname after an @, joined to the digest by " : ".
    EXPECT_EQ(measurer->calls().back().text, "@O : orig");
    // An info of type 15 yields no summary here, unlike home news, which keeps any type.
    EXPECT_EQ(Comment::commentWithDictionary(json(R"({"info":{"infoType":15}})"))->info(), nullptr);

    auto topic = Topic::topicWithDictionary(json(R"({"topicId":"t","topicName":"#LOL#","num":"12","type":1,
        "discuss":{"infoType":10,"digest":"lead"}})"));
    EXPECT_EQ(topic->name(), "#LOL#");
    EXPECT_EQ(topic->num(), 12);
    // A discuss of infoType 10 becomes the DiscussInfoSummary subclass, and num arrives as the
    // string "12" yet reads as 12.
    EXPECT_EQ(topic->discuss()->className(), "DiscussInfoSummary");
    EXPECT_EQ(Topic::topicWithDictionary(json("{}"))->discuss(), nullptr);
}

TEST(Resource, OptionsNoneWhenEmpty) {
    EXPECT_EQ(Resource::resourceWithDictionary(json(R"({"itemList":[]})"))->resourceItems(), nullptr);
    EXPECT_EQ(Resource::resourceWithDictionary(json(R"({"itemList":[{"itemId":"a"}]})"))->resourceItems()->size(), 1u);
    EXPECT_EQ(Resource::resourceWithDictionary(pf::Value()), nullptr);
}
