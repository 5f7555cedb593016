#include "model/RadioItem.h"

PF_REGISTER_CLASS(RadioItem, pf::Object);

void RadioItem::initWithDictionary(const pf::Dictionary& d) {
    title_ = JVRead::text(d, "title");
    url_ = JVRead::text(d, "url");
}
