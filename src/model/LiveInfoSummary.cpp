#include "model/LiveInfoSummary.h"

#include "model/LiveItem.h"

PF_REGISTER_CLASS(LiveInfoSummary, InfoSummary);

void LiveInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    InfoSummary::initWithDictionary(d);
    liveItems_ = JVRead::listOrNone<LiveItem>(d, "lives");
}
