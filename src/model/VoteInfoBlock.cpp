/*
 * Reads the base block fields, then the same fields Vote reads, but from the nested "vote" object.
 */
#include "model/VoteInfoBlock.h"

#include "model/VoteItem.h"

void VoteInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "vote");
    // resId is set through setResId, while the other fields are assigned directly.
    setResId(JVRead::text(n, "resId"));
    count_ = JVRead::int32(n, "count");
    endTime_ = int64_t(JVRead::int32(n, "endTime"));
    finished_ = JVRead::boolean(n, "finished");
    voteItems_ = JVRead::listOrNone<VoteItem>(n, "itemList");
}
