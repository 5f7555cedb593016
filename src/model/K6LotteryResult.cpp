/*
 * Fills a draw result from a dictionary: the prize is built from the single object under "meed",
 * the form fields from "addressList", and the counts and next time as integers.
 */
#include "model/K6LotteryResult.h"

#include "model/K6LotteryAddress.h"
#include "model/K6LotteryMeed.h"

void K6LotteryResult::initWithDictionary(const pf::Dictionary& d) {
    isHit_ = JVRead::boolean(d, "hit");
    index_ = JVRead::int32(d, "index");
    meed_ = build<K6LotteryMeed>(JVRead::value(d, "meed"));
    addresses_ = JVRead::listOrEmpty<K6LotteryAddress>(d, "addressList");
    isShared_ = JVRead::boolean(d, "isShare");
    nextTime_ = JVRead::int32(d, "nextTime");
    count_ = JVRead::int32(d, "count");
    remainCount_ = JVRead::int32(d, "remainCount");
}
