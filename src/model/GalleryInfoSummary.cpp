/*
 * Chosen for infoType 26 by the summary factory; the base fields are read before the picture list.
 */
#include "model/GalleryInfoSummary.h"

#include "model/ImageItem.h"

void GalleryInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    InfoSummary::initWithDictionary(d);
    imageItems_ = JVRead::listOrNone<ImageItem>(d, "gallery");
}
