/*
 * Reads the base block fields, then the title, stream URL and MIME type from the nested "radio"
 * object.
 */
#include "model/RadioInfoBlock.h"

void RadioInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "radio");
    radioTitle_ = JVRead::text(n, "title");
    radioUrl_ = JVRead::text(n, "url");
    radioMIME_ = JVRead::text(n, "mime");
}
