#include "model/K6ActionTime.h"

void K6ActionTime::initWithDictionary(const pf::Dictionary& d) {
    // Server milliseconds since 1970 do not fit 32 bits; read them whole.
    startTime_ = double(JVRead::int64(d, "startTime"));
    endTime_ = double(JVRead::int64(d, "endTime"));
}
