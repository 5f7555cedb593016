/*
 * Fills the user's prize record from the list under "meedList".
 */
#include "model/K6LotteryRecord.h"

#include "model/K6LotteryMeed.h"

void K6LotteryRecord::initWithDictionary(const pf::Dictionary& d) {
    meeds_ = JVRead::listOrEmpty<K6LotteryMeed>(d, "meedList");
}
