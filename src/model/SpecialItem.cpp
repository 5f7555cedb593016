/*
 * Reads one entry of a special; infoId comes from the reply key "refInfoId".
 */
#include "model/SpecialItem.h"

void SpecialItem::initWithDictionary(const pf::Dictionary& d) {
    infoId_ = JVRead::text(d, "refInfoId");
    title_ = JVRead::text(d, "title");
    desc_ = JVRead::text(d, "desc");
    imageUrl_ = JVRead::text(d, "imageUrl");
}
