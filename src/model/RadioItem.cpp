/*
 * Copies a stream's title and URL from its reply dictionary.
 */
#include "model/RadioItem.h"

void RadioItem::initWithDictionary(const pf::Dictionary& d) {
    title_ = JVRead::text(d, "title");
    url_ = JVRead::text(d, "url");
}
