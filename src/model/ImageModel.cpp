#include "model/ImageModel.h"

void ImageModel::initWithDictionary(const pf::Dictionary& d) {
    editeImage_ = JVRead::text(d, "editeImage");
    editeFilterImage_ = JVRead::text(d, "editeFilterImage");
    originalImage_ = JVRead::text(d, "originalImage");
    filtertype_ = JVRead::boolean(d, "filtertype") ? 1 : 0;
    tiltShiftTop_ = float(pf::Value(d)["tiltShiftTop"].doubleValue());
    tiltShiftBottom_ = float(pf::Value(d)["tiltShiftBottom"].doubleValue());
}
