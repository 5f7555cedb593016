/*
 * Reads the base block fields, then isTitle: a hierarchy of 2 gives true, 0 gives false.
 */
#include "model/TextInfoBlock.h"

void TextInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    isTitle_ = JVRead::int32(d, "hierarchy") > 0;
}
