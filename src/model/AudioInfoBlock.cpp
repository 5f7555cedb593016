/*
 * Reads an article's audio clip: the block's common fields first, then title, address, duration
 * and MIME type from its nested "audio" object.
 */
#include "model/AudioInfoBlock.h"

void AudioInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "audio");
    audioTitle_ = JVRead::text(n, "title");
    audioUrl_ = JVRead::text(n, "url");
    audioDuration_ = uint32_t(JVRead::int32(n, "duration"));
    audioMIME_ = JVRead::text(n, "mime");
}
