/*
 * Copies one video's id, titles, URLs and duration. Unlike VideoInfoBlock, the duration is read as
 * a signed 32-bit value.
 */
#include "model/VideoItem.h"

void VideoItem::initWithDictionary(const pf::Dictionary& d) {
    resId_ = JVRead::text(d, "resId");
    mediaTitle_ = JVRead::text(d, "mediaTitle");
    mediaUrl_ = JVRead::text(d, "mediaUrl");
    imageTitle_ = JVRead::text(d, "imageTitle");
    imageUrl_ = JVRead::text(d, "imageUrl");
    duration_ = JVRead::int32(d, "duration");
}
