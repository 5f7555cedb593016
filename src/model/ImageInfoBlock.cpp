/*
 * Reads a picture block from the nested "image" object and replaces a zero width or a zero height
 * on its own. For example, a 640-wide picture with no height becomes 640 by 190.
 */
#include "model/ImageInfoBlock.h"

void ImageInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    const pf::Dictionary& n = JVRead::object(d, "image");
    imageTitle_ = JVRead::text(n, "title");
    imageUrl_ = JVRead::text(n, "url");
    imageDesc_ = JVRead::text(n, "desc");
    imageHeight_ = float(JVRead::number(n, "height"));
    if (imageHeight_ == 0) imageHeight_ = 190.0f;
    imageWidth_ = float(JVRead::number(n, "width"));
    if (imageWidth_ == 0) imageWidth_ = 320.0f;
}
