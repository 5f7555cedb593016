#include "model/DiscussInfoBlock.h"

#include "model/AudioItem.h"
#include "model/ImageItem.h"

void DiscussInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    // The text shown is the discussion's, so it is the one measured.
    setText(JVRead::text(d, "discuss"));
    measureText();
    imageItems_ = JVRead::listOrNone<ImageItem>(d, "images");
    audioItems_ = JVRead::listOrNone<AudioItem>(d, "audios");
}
