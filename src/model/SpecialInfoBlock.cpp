/*
 * Reads the base block fields, then the title, description, picture and entries of the nested
 * "special" object. The entries are built as SpecialItem objects.
 */
#include "model/SpecialInfoBlock.h"

#include "model/SpecialItem.h"

void SpecialInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "special");
    specialTitle_ = JVRead::text(n, "title");
    specialDesc_ = JVRead::text(n, "description");
    imageTitle_ = JVRead::text(n, "imageTitle");
    imageUrl_ = JVRead::text(n, "imageUrl");
    specialItems_ = JVRead::listOrNone<SpecialItem>(n, "itemList");
}
