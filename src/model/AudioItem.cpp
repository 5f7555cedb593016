/*
 * Fills one audio item from the keys of the same names: id, title, address, MIME type and
 * duration.
 */
#include "model/AudioItem.h"

void AudioItem::initWithDictionary(const pf::Dictionary& d) {
    resId_ = JVRead::text(d, "resId");
    title_ = JVRead::text(d, "title");
    url_ = JVRead::text(d, "url");
    mime_ = JVRead::text(d, "mime");
    duration_ = JVRead::int32(d, "duration");
}
