/*
 * Fills a picture info: the base summary fields, then the images from "images".
 */
#include "model/PictureInfoSummary.h"

#include "model/ImageItem.h"

void PictureInfoSummary::initWithDictionary(const pf::Dictionary& d) {
    InfoSummary::initWithDictionary(d);
    imageItems_ = JVRead::listOrEmpty<ImageItem>(d, "images");
}
