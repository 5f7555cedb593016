#include "model/K6LotteryRecord.h"

#include "model/K6LotteryMeed.h"

PF_REGISTER_CLASS(K6LotteryRecord, pf::Object);

void K6LotteryRecord::initWithDictionary(const pf::Dictionary& d) {
    meeds_ = JVRead::listOrEmpty<K6LotteryMeed>(d, "meedList");
}
