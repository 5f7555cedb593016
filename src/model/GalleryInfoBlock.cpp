/*
 * Reads the common block fields, then the pictures under "gallery".
 */
#include "model/GalleryInfoBlock.h"

#include "model/ImageItem.h"

void GalleryInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    imageItems_ = JVRead::listOrNone<ImageItem>(d, "gallery");
}
