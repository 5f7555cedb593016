/*
 * Fills a live info: the base summary fields, then the live broadcasts under "lives".
 */
#include "model/LiveInfoSummary.h"

#include "model/LiveItem.h"

void LiveInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    InfoSummary::initWithDictionary(d);
    liveItems_ = JVRead::listOrNone<LiveItem>(d, "lives");
}
