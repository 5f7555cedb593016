#include "model/VoteInfoBlock.h"

#include "model/VoteItem.h"

PF_REGISTER_CLASS(VoteInfoBlock, InfoBlock);

void VoteInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "vote");
    setResId(JVRead::text(n, "resId"));
    count_ = JVRead::int32(n, "count");
    endTime_ = int64_t(JVRead::int32(n, "endTime"));
    finished_ = JVRead::boolean(n, "finished");
    voteItems_ = JVRead::listOrNone<VoteItem>(n, "itemList");
}
