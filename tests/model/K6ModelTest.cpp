/*
 * Builds the K6 lottery, calendar-action, tool-column and home models from inline JSON through
 * their static dictionary constructors, then checks what the accessors read back. The tests fix
 * how loose server types are coerced: numeric strings, 1 and "true" become numbers and bools, and
 * list entries that are not objects are dropped. List accessors return an empty, non-null list
 * when their key is missing.
 */
#include "ModelTestSupport.h"
#include "model/InfoBanner.h"
#include "model/InfoSummary.h"
#include "model/JVTool.h"
#include "model/K6Action.h"
#include "model/K6ActionTime.h"
#include "model/K6HomeInfo.h"
#include "model/K6LotteryAddress.h"
#include "model/K6LotteryMeed.h"
#include "model/K6LotteryRecord.h"
#include "model/K6LotteryResult.h"
#include "model/K6LotteryToolHomeInfo.h"
#include "model/K6ToolColumnItem.h"

namespace {
// Inherits MeasuredTest, which installs a fresh RecordingMeasurer before each test and removes it
// afterwards, so height checks and measurer->calls() see only this test's measuring.
class K6ModelTest : public MeasuredTest {};
}  // namespace

TEST_F(K6ModelTest, LotteryResultWithAndWithoutPrize) {
    // A miss with no meed gives a null meed but a non-null, empty address list; the index arrives
    // as the string "3" and reads as the number 3.
    auto none = K6LotteryResult::resultWithDictionary(json(R"({"hit":false,"index":"3"})"));
    EXPECT_EQ(none->meed(), nullptr);
    ASSERT_TRUE(none->addresses());
    EXPECT_TRUE(none->addresses()->empty());
    EXPECT_EQ(none->index(), 3);

    // The second addressList entry is a bare string and is skipped, leaving one address whose
    // minLength is parsed from the string "11".
    auto hit = K6LotteryResult::resultWithDictionary(json(R"({"hit":1,"meed":{"lotteryId":"m","lotteryName":"Mouse",
        "description":"A mouse","contentTitle":["a","b"],"content":["x"],"awarded":true,"time":1400000000},
        "addressList":[{"addressId":"p","type":1,"addressName":"Phone","minLength":"11","maxLength":11},"bad"],
        "isShare":true,"nextTime":3600,"count":2,"remainCount":1})"));
    EXPECT_TRUE(hit->isHit());
    EXPECT_EQ(hit->meed()->name(), "Mouse");
    EXPECT_EQ(hit->meed()->description(), "A mouse");
    EXPECT_EQ(hit->meed()->contentTitle(), (pf::Array{"a", "b"}));
    EXPECT_EQ(hit->meed()->lotteryTime(), 1400000000);
    ASSERT_EQ(hit->addresses()->size(), 1u);
    EXPECT_EQ(hit->addresses()->front()->minLength(), 11);
    EXPECT_EQ(hit->nextTime(), 3600);

    auto record = K6LotteryRecord::recordWithDictionary(json(R"({})"));
    ASSERT_TRUE(record->meeds());
    EXPECT_TRUE(record->meeds()->empty());
    // isShare given as 1 and hasAward given as the string "true" both read as true.
    auto home = K6LotteryToolHomeInfo::homeInfoWithDictionary(
        json(R"({"imageList":["u1","u2"],"isShare":1,"hasAward":"true"})"));
    EXPECT_EQ(home->imageUrls().size(), 2u);
    EXPECT_TRUE(home->isShared());
    EXPECT_TRUE(home->hasAward());
}

TEST_F(K6ModelTest, CalendarSpansKeepServerMilliseconds) {
    auto empty = K6Action::actionWithDictionary(json(R"({"actionId":"a"})"));
    ASSERT_TRUE(empty->timeList());
    EXPECT_TRUE(empty->timeList()->empty());
    empty->timeList()->push_back(pf::make<K6ActionTime>());  // growable

    auto action = K6Action::actionWithDictionary(json(R"({"actionId":"a","actionType":"2","title":"T",
        "description":"D","detail":"X","hasRemind":true,"setRemind":1,"finished":false,
        "timeList":[{"startTime":1400000000,"endTime":"1400003600"},{"startTime":1400000000123}]})"));
    EXPECT_EQ(action->actionDescription(), "D");
    EXPECT_TRUE(action->hasSetRemind());
    ASSERT_EQ(action->timeList()->size(), 2u);
    // Times are kept exactly as sent, with no milliseconds-to-seconds conversion: 1400000000123
    // stays 1400000000123, and the string endTime is parsed as a number.
    EXPECT_DOUBLE_EQ(action->timeList()->at(0)->startTime(), 1400000000.0);
    EXPECT_DOUBLE_EQ(action->timeList()->at(0)->endTime(), 1400003600.0);
    EXPECT_DOUBLE_EQ(action->timeList()->at(1)->startTime(), 1400000000123.0);
}

TEST_F(K6ModelTest, ToolColumnAndHome) {
    auto column = K6ToolColumnItem::itemWithDictionary(json(R"({"id":"c1","name":"全部","imageUrl":"i","isAll":1})"));
    EXPECT_EQ(column->tableHeadColumnId(), "c1");
    EXPECT_EQ(column->tableHeadColumnName(), "全部");
    EXPECT_TRUE(column->isAllColumn());

    auto home = K6HomeInfo::homeInfoWithDictionary(json(R"({"banner":[{"infoId":"b","infoType":21}],
        "news":[{"infoType":21,"digest":"d"},{"infoType":99}],"tools":[{"toolId":"t"}]})"));
    EXPECT_EQ(home->bannerItems()->front()->infoType(), 21);
    ASSERT_EQ(home->news()->size(), 2u);  // base summaries: any type, no heights
    EXPECT_EQ(home->news()->front()->className(), "InfoSummary");
    EXPECT_EQ(home->news()->front()->height(), 0);
    // Building the home info never calls the measurer, which is why every news summary keeps a
    // height of 0.
    EXPECT_TRUE(measurer->calls().empty());
    EXPECT_EQ(home->tools()->front()->toolId(), "t");
    // With no lists in the reply, all three list accessors still return non-null lists.
    auto bare = K6HomeInfo::homeInfoWithDictionary(json("{}"));
    EXPECT_TRUE(bare->bannerItems() && bare->news() && bare->tools());
}
