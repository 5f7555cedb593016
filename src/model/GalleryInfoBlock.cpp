#include "model/GalleryInfoBlock.h"

#include "model/ImageItem.h"

PF_REGISTER_CLASS(GalleryInfoBlock, InfoBlock);

void GalleryInfoBlock::initWithDictionary(const pf::Dictionary& d) {
    InfoBlock::initWithDictionary(d);
    imageItems_ = JVRead::listOrNone<ImageItem>(d, "gallery");
}
