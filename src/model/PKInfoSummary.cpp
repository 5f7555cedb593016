/*
 * Fills a PK summary: the base summary fields, then everything else, including resId and the vote
 * items, from the object under "pk".
 */
#include "model/PKInfoSummary.h"

#include "model/VoteItem.h"

void PKInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    InfoSummary::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "pk");
    resId_ = JVRead::text(n, "resId");
    count_ = JVRead::int32(n, "count");
    endTime_ = int64_t(JVRead::int32(n, "endTime"));
    finished_ = JVRead::boolean(n, "finished");
    pkItems_ = JVRead::listOrNone<VoteItem>(n, "itemList");
}
