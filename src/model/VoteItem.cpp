/*
 * Reads one option: its id, title, description, vote count and whether the user chose it.
 */
#include "model/VoteItem.h"

void VoteItem::initWithDictionary(const pf::Dictionary& d) {
    itemId_ = JVRead::text(d, "itemId");
    title_ = JVRead::text(d, "title");
    desc_ = JVRead::text(d, "desc");
    count_ = JVRead::int32(d, "count");
    selected_ = JVRead::boolean(d, "selected");
}
