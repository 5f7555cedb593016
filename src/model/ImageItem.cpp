/*
 * Copies one image dictionary field by field. Width and height are narrowed to float, and, unlike
 * ImageInfoBlock, a zero size is kept as it is.
 */
#include "model/ImageItem.h"

void ImageItem::initWithDictionary(const pf::Dictionary& d) {
    resId_ = JVRead::text(d, "resId");
    title_ = JVRead::text(d, "title");
    url_ = JVRead::text(d, "url");
    bImageUrl_ = JVRead::text(d, "bImageUrl");
    desc_ = JVRead::text(d, "desc");
    width_ = float(JVRead::number(d, "width"));
    height_ = float(JVRead::number(d, "height"));
    isCover_ = JVRead::boolean(d, "isCover");
}
