/*
 * Manages the write screen's single picture. pick presents an image picker, and a chosen picture
 * is size-checked, then handed to the filter screen. originPhotoChanged receives the result,
 * either from the filter screen as its delegate or directly when filtering could not start. It
 * replaces model_, deletes the old picture's files that the new one does not share, and calls the
 * changed callback. preview reopens the filter screen on the current picture; discard and
 * removeFiles delete its files. The screen is held weakly, so each action stops once it is gone.
 */
#include "compose/screens/JVWritePicture.h"

#include <algorithm>
#include <vector>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "compose/JVImageProcess.h"
#include "compose/screens/JVPhotoFilterController.h"
#include "compose/screens/JVWriteRules.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/FileManager.h"
#include "ui/JVRouter.h"
#include "ui/ZVSimpleHUD.h"

// Until attach runs, screen_ is empty, so pick, the filter step and preview do nothing.
void JVWritePicture::attach(pf::Weak<pf::ViewController> screen, std::function<void()> changed) {
    screen_ = std::move(screen);
    changed_ = std::move(changed);
}

void JVWritePicture::pick(bool camera) {
    auto screen = screen_.lock();
    if (!screen) return;
    // A new picker is made each time. picker_ holds it until the pick is cancelled or finished.
    picker_ = pf::make<pf::ImagePickerController>();
    if (camera) picker_->setSourceType(pf::ImagePickerController::SourceType::Camera);
    picker_->setDelegate(std::static_pointer_cast<pf::ImagePickerControllerDelegate>(self<JVWritePicture>()));
    screen->presentViewController(picker_, true);
}

void JVWritePicture::imagePickerControllerDidCancel(pf::ImagePickerController& picker) {
    picker.dismissViewController(false);
    picker_ = nullptr;
}

void JVWritePicture::imagePickerControllerDidFinishPickingMedia(pf::ImagePickerController& picker,
                                                                const pf::Dictionary& info) {
    auto image = pf::Value(info)[pf::ImagePickerControllerOriginalImage].as<pf::Image>();
    // A result with no original image is treated as a cancel.
    if (!image) return imagePickerControllerDidCancel(picker);
    // A picture whose units, computed from its pixel size, reach kMaxPictureUnits is refused with
    // a message, and the picker closes.
    if (JVWriteRules::pictureUnits(image->pixelWidth(), image->pixelHeight()) >= kMaxPictureUnits) {
        ZVSimpleHUD::showWithTitle("请换张较小的图片再上传", "");
        return imagePickerControllerDidCancel(picker);
    }
    // Cached filter results belong to the previous picture, so they are cleared before the new one
    // is filtered.
    JVImageProcess::sharedInstance().clearCachedFilterImage();
    picker.dismissViewController(false);
    picker_ = nullptr;
    handleFilterImage(image);
}

void JVWritePicture::handleFilterImage(const pf::Ref<pf::Image>& picked) {
    auto screen = screen_.lock();
    if (!screen) return;
    auto photo = JVPhotoFilterController::presentForPickedImage(*screen, self(), picked);
    // While the filter screen is showing, the result arrives later through originPhotoChanged.
    if (photo.filtering) return;
    // Without the filter screen the picture goes as it is: unfiltered, the preview as its look.
    photo.model->setEditeFilterImage(photo.model->editeImage());
    photo.model->setFiltertype(0);
    originPhotoChanged(photo.model);
}

void JVWritePicture::originPhotoChanged(const pf::Ref<ImageModel>& model) {
    // The files of the picture replaced that the new one does not use are not needed any more.
    if (model_ && model_ != model) {
        std::vector<std::string> keep;
        // A null new model leaves keep empty, so every existing old file is deleted.
        if (model) keep = {model->originalImage(), model->editeImage(), model->editeFilterImage()};
        for (const auto& path : {model_->originalImage(), model_->editeImage(), model_->editeFilterImage()})
            if (!path.empty() && std::find(keep.begin(), keep.end(), path) == keep.end() &&
                pf::FileManager::exists(path))
                pf::FileManager::remove(path);
    }
    model_ = model;
    // The callback runs after model_ is set, so it sees the new picture.
    if (changed_) changed_();
}

void JVWritePicture::preview() {
    auto screen = screen_.lock();
    if (!model_ || !screen) return;
    auto filter = pf::ClassRegistry::create("JVPhotoFilterController");
    auto routable = std::dynamic_pointer_cast<JVRoutable>(filter);
    auto filterScreen = std::dynamic_pointer_cast<pf::ViewController>(filter);
    if (!routable || !filterScreen) return;
    // The preview file is read again and encoded as full-quality JPEG. If reading or encoding
    // fails, nothing opens.
    auto image = pf::Image::fromFile(model_->editeImage());
    auto data = image ? image->jpegData(1.0f) : std::nullopt;
    if (!data) return;
    // curIndex is the picture's stored filter type, so the filter screen starts on the current
    // filter. Its result comes back to originPhotoChanged through this delegate.
    routable->applyRouteParameters({{"delegate", pf::Value(pf::Ref<pf::Object>(self()))},
                                    {"isMoreFilter", true},
                                    {"originImagePath", model_->editeImage()},
                                    {"previewImage", pf::Value(*data)},
                                    {"aImageModel", pf::Value(pf::Ref<pf::Object>(model_))},
                                    {"curIndex", model_->filtertype()}});
    screen->presentViewController(ZVPortraitNavigationController::withRootViewController(filterScreen), true);
}

void JVWritePicture::discard() {
    if (!model_) return;
    // The files are removed without an existence check. model_ is then dropped without calling the
    // changed callback.
    for (const auto& path : {model_->originalImage(), model_->editeFilterImage(), model_->editeImage()})
        if (!path.empty()) pf::FileManager::remove(path);
    model_ = nullptr;
}

// model_ is kept. Missing files are skipped quietly, and each failed removal logs its own message.
void JVWritePicture::removeFiles() {
    if (!model_) return;
    const struct {
        std::string path;
        const char* failureLog;
    } files[] = {
        {model_->originalImage(), "发讨论清理原始图片临时文件失败"},
        {model_->editeFilterImage(), "发讨论清理滤镜图片临时文件失败"},
        {model_->editeImage(), "发讨论清理原始小图临时文件失败"},
    };
    for (const auto& f : files) {
        if (f.path.empty() || !pf::FileManager::exists(f.path)) continue;
        if (!pf::FileManager::remove(f.path)) ZVLogInfo("%s", f.failureLog);
    }
}
