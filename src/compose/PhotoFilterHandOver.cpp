/*
 * Saves a picked picture into the send cache as an original and a preview, and turns the resulting
 * record and preview bytes into the parameters the filter screen is opened with.
 */
#include "compose/PhotoFilterHandOver.h"

#include "compose/JVImageProcess.h"

PhotoFilterHandOver::PickedPhoto PhotoFilterHandOver::savePickedImage(const pf::Ref<pf::Image>& picked) {
    auto& process = JVImageProcess::sharedInstance();
    PickedPhoto out{pf::make<ImageModel>(), std::nullopt};
    // A null picture gives a fresh record with no paths set and no preview.
    if (!picked) return out;
    if (auto original = picked->jpegData(0.8f))
        out.model->setOriginalImage(process.saveImageWithIndex(0, 0, *original));
    auto preview = process.getPreviewImageWithOldImage(picked);
    out.preview = preview ? preview->jpegData(1.0f) : std::nullopt;
    // The record's edit path is set only when the preview's JPEG bytes exist; otherwise no edit
    // path is set here.
    if (out.preview) out.model->setEditeImage(process.saveImageWithIndex(1, 0, *out.preview));
    return out;
}

pf::Dictionary PhotoFilterHandOver::routeParameters(const PickedPhoto& photo, const pf::Ref<pf::Object>& delegate,
                                                    int filter) {
    // originImagePath is the saved preview's path, not the original's; a record without a model
    // sends an empty path.
    pf::Dictionary p{{"delegate", pf::Value(delegate)},
                     {"originImagePath", photo.model ? photo.model->editeImage() : std::string()},
                     {"aImageModel", pf::Value(pf::Ref<pf::Object>(photo.model))},
                     {"curIndex", filter}};
    // previewImage is added only when there are preview bytes.
    if (photo.preview) p.set("previewImage", pf::Value(*photo.preview));
    return p;
}
