#include "model/Resource.h"

#include "model/VoteItem.h"

PF_REGISTER_CLASS(Resource, pf::Object);

void Resource::initWithDictionary(const pf::Dictionary& d) {
    resId_ = JVRead::text(d, "resId");
    title_ = JVRead::text(d, "title");
    desc_ = JVRead::text(d, "desc");
    resourceItems_ = JVRead::listOrNone<VoteItem>(d, "itemList");
}
