#include "model/RadioInfoBlock.h"

PF_REGISTER_CLASS(RadioInfoBlock, InfoBlock);

void RadioInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "radio");
    radioTitle_ = JVRead::text(n, "title");
    radioUrl_ = JVRead::text(n, "url");
    radioMIME_ = JVRead::text(n, "mime");
}
