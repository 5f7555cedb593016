#include "model/ImageModel.h"

void ImageModel::initWithDictionary(const pf::Dictionary& d) {
    editeImage_ = JVRead::text(d, "editeImage");
    editeFilterImage_ = JVRead::text(d, "editeFilterImage");
    originalImage_ = JVRead::text(d, "originalImage");
    // The number of the photo filter applied: the upload prepares the picture with that filter,
    // so a truth flag would turn every filter into the first one.
    filtertype_ = int32_t(pf::Value(d)["filtertype"].intValue());
    tiltShiftTop_ = float(pf::Value(d)["tiltShiftTop"].doubleValue());
    tiltShiftBottom_ = float(pf::Value(d)["tiltShiftBottom"].doubleValue());
}
