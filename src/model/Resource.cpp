/*
 * Reads id, title and description, then the "itemList" options, each built as a VoteItem.
 */
#include "model/Resource.h"

#include "model/VoteItem.h"

void Resource::initWithDictionary(const pf::Dictionary& d) {
    resId_ = JVRead::text(d, "resId");
    title_ = JVRead::text(d, "title");
    desc_ = JVRead::text(d, "desc");
    resourceItems_ = JVRead::listOrNone<VoteItem>(d, "itemList");
}
