#include "model/K6ActionTime.h"

PF_REGISTER_CLASS(K6ActionTime, pf::Object);

void K6ActionTime::initWithDictionary(const pf::Dictionary& d) {
    startTime_ = double(JVRead::int32(d, "startTime"));
    endTime_ = double(JVRead::int32(d, "endTime"));
}
