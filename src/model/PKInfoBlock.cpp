/*
 * Fills an article's PK block: base fields first, then the id, count, end time, finish flag and
 * vote items from the object under "pk".
 */
#include "model/PKInfoBlock.h"

#include "model/VoteItem.h"

void PKInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "pk");
    setResId(JVRead::text(n, "resId"));
    count_ = JVRead::int32(n, "count");
    endTime_ = int64_t(JVRead::int32(n, "endTime"));
    finished_ = JVRead::boolean(n, "finished");
    voteItems_ = JVRead::listOrNone<VoteItem>(n, "itemList");
}
