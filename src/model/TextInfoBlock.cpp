#include "model/TextInfoBlock.h"

PF_REGISTER_CLASS(TextInfoBlock, InfoBlock);

void TextInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    isTitle_ = JVRead::int32(d, "hierarchy") > 0;
}
