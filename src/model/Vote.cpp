/*
 * Reads the count, end time, finished flag and options; the options are built as VoteItem objects.
 */
#include "model/Vote.h"

#include "model/VoteItem.h"

void Vote::initWithDictionary(const pf::Dictionary& d) {
    resId_ = JVRead::text(d, "resId");
    count_ = JVRead::int32(d, "count");
    endTime_ = int64_t(JVRead::int32(d, "endTime"));
    finished_ = JVRead::boolean(d, "finished");
    voteItems_ = JVRead::listOrNone<VoteItem>(d, "itemList");
}
