/*
 * Fills a prize from a dictionary; the name comes from "lotteryName", the award flag from
 * "awarded" and the time from "time".
 */
#include "model/K6LotteryMeed.h"

void K6LotteryMeed::initWithDictionary(const pf::Dictionary& d) {
    lotteryId_ = JVRead::text(d, "lotteryId");
    name_ = JVRead::text(d, "lotteryName");
    description_ = JVRead::text(d, "description");
    contentTitle_ = JVRead::array(d, "contentTitle");
    content_ = JVRead::array(d, "content");
    isAward_ = JVRead::boolean(d, "awarded");
    lotteryTime_ = JVRead::int32(d, "time");
}
