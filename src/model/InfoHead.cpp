/*
 * The full-size picture address comes from "bImageUrl"; the other fields come from keys of their
 * own names.
 */
#include "model/InfoHead.h"

void InfoHead::initWithDictionary(const pf::Dictionary& d) {
    title_ = JVRead::text(d, "title");
    imageTitle_ = JVRead::text(d, "imageTitle");
    imageUrl_ = JVRead::text(d, "imageUrl");
    fullImageUrl_ = JVRead::text(d, "bImageUrl");
}
