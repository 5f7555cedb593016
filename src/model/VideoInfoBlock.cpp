/*
 * Reads the base fields, then the video's title, URL, poster and MIME type from "video".
 */
#include "model/VideoInfoBlock.h"

void VideoInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "video");
    videoTitle_ = JVRead::text(n, "mediaTitle");
    videoUrl_ = JVRead::text(n, "mediaUrl");
    imageTitle_ = JVRead::text(n, "imageTitle");
    imageUrl_ = JVRead::text(n, "imageUrl");
    // The duration is read as 64 bits and narrowed to the field's unsigned 32-bit type.
    videoDuration_ = uint32_t(JVRead::int64(n, "duration"));
    videoMIME_ = JVRead::text(n, "mime");
}
