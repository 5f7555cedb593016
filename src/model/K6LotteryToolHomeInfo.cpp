/*
 * Fills the lottery tool's home from a dictionary; the image addresses stay as the raw "imageList"
 * array, and the share flag comes from "isShare".
 */
#include "model/K6LotteryToolHomeInfo.h"

void K6LotteryToolHomeInfo::initWithDictionary(const pf::Dictionary& d) {
    imageUrls_ = JVRead::array(d, "imageList");
    ruleUrl_ = JVRead::text(d, "ruleUrl");
    count_ = JVRead::int32(d, "count");
    remainCount_ = JVRead::int32(d, "remainCount");
    isShared_ = JVRead::boolean(d, "isShare");
    nextTime_ = JVRead::int32(d, "nextTime");
    hasAward_ = JVRead::boolean(d, "hasAward");
}
