// The write screen's picture: at most one, picked from the album or taken with the camera
// (refused over the size limit), passed through the photo filter screen, filtered again from its
// thumbnail and deleted by its badge. Its files (the original, the preview and the filtered
// picture) lie in the send cache; when a picture replaces another, the old files the new one
// does not use are deleted. The screen shows the thumbnail and is told of every change.
//
//   picture_ = pf::make<JVWritePicture>();
//   picture_->attach(self<pf::ViewController>(), [this] { adjustResourceViewFrame(); });
//   picture_->pick(true);        // "拍照" of the picture sheet
#pragma once

#include <functional>
#include <string>

#include "compose/PhotoFilterHandOver.h"
#include "model/ImageModel.h"
#include "pf/ui/ImagePickerController.h"
#include "pf/ui/ViewController.h"

class JVWritePicture : public pf::Object, public pf::ImagePickerControllerDelegate, public PhotoFilterDelegate {
public:
    // Pictures of this many size units or more are refused (JVWriteRules::pictureUnits).
    static constexpr int kMaxPictureUnits = 51;

    // The screen the pickers and the filter screen show over, and what it does when the picture
    // changes.
    void attach(pf::Weak<pf::ViewController> screen, std::function<void()> changed);

    const pf::Ref<ImageModel>& model() const { return model_; }
    // A stored draft's picture, as it was.
    void restore(const pf::Ref<ImageModel>& model) { model_ = model; }
    bool hasPicture() const { return model_ && !model_->originalImage().empty(); }

    // Opens the camera or the album.
    void pick(bool camera);
    void imagePickerControllerDidFinishPickingMedia(pf::ImagePickerController& picker,
                                                    const pf::Dictionary& info) override;
    void imagePickerControllerDidCancel(pf::ImagePickerController& picker) override;
    // Writes the picked picture and its preview into the send cache and, through the filter
    // screen when it is there, attaches them.
    void handleFilterImage(const pf::Ref<pf::Image>& picked);
    void originPhotoChanged(const pf::Ref<ImageModel>& model) override;
    // The thumbnail's tap: the filter screen again, at the picture's filter.
    void preview();
    // The badge's confirmed delete: the files go, and the picture.
    void discard();
    // The files are not needed any more (the writing was sent or thrown away); failures are logged.
    void removeFiles();

private:
    pf::Weak<pf::ViewController> screen_;
    std::function<void()> changed_;
    pf::Ref<ImageModel> model_;
    pf::Ref<pf::ImagePickerController> picker_;
};
