// The image picker stand-in. The photo library is the album folder of the application home
// (PhotoAlbum): the picker shows its images as a grid of thumbnails under a navigation bar
// with a cancel button, and a tap picks one. There is no camera: the camera source reports
// itself unavailable. The delegate hears the picked image in an info dictionary with the
// phone's keys, or the cancel; it is expected to dismiss the picker.
//
//   if (pf::ImagePickerController::isSourceTypeAvailable(pf::ImagePickerController::SourceType::PhotoLibrary)) {
//       auto picker = pf::make<pf::ImagePickerController>();
//       picker->setDelegate(self<ComposeScreen>());
//       presentViewController(picker, true);
//   }
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "pf/ui/NavigationController.h"
#include "pf/ui/StatusBar.h"

namespace pf {

class ImagePickerController;

inline constexpr char ImagePickerControllerOriginalImage[] = "UIImagePickerControllerOriginalImage";
inline constexpr char ImagePickerControllerEditedImage[] = "UIImagePickerControllerEditedImage";
inline constexpr char ImagePickerControllerMediaType[] = "UIImagePickerControllerMediaType";
inline constexpr char ImagePickerControllerReferenceURL[] = "UIImagePickerControllerReferenceURL";

class ImagePickerControllerDelegate {
public:
    virtual ~ImagePickerControllerDelegate() = default;
    // info: the original image (an Image object), the edited one when editing is allowed, the
    // media type "public.image" and the picture's file URL.
    virtual void imagePickerControllerDidFinishPickingMedia(ImagePickerController& picker, const Dictionary& info) {}
    virtual void imagePickerControllerDidCancel(ImagePickerController& picker) {}
};

class ImagePickerController : public NavigationController {
public:
    enum class SourceType { PhotoLibrary, Camera, SavedPhotosAlbum };
    static constexpr float kThumbnailSize = 75;

    ImagePickerController();
    ~ImagePickerController() override;

    static bool isSourceTypeAvailable(SourceType type);
    SourceType sourceType() const { return sourceType_; }
    // An unavailable source is refused (false) and the picker keeps its library.
    bool setSourceType(SourceType type);
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool on) { allowsEditing_ = on; }
    void setDelegate(const Weak<ImagePickerControllerDelegate>& delegate) { pickerDelegate_ = delegate; }
    Ref<ImagePickerControllerDelegate> delegate() const { return pickerDelegate_.lock(); }

    // The library's pictures, in the order shown.
    const std::vector<std::string>& imagePaths() const { return paths_; }
    // What a tap on a thumbnail or on the cancel button does.
    bool pickImageAtIndex(size_t index);
    void cancel();
    // The thumbnail button for a picture (once the view is loaded).
    Ref<Button> thumbnailAtIndex(size_t index) const;

    void loadView() override;
    // The library's light bar wants dark status bar text while it shows; the style before it
    // comes back when it goes.
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

private:
    SourceType sourceType_ = SourceType::PhotoLibrary;
    bool allowsEditing_ = false;
    Weak<ImagePickerControllerDelegate> pickerDelegate_;
    std::vector<std::string> paths_;
    std::vector<Ref<Button>> thumbnails_;
    std::optional<StatusBar::Style> styleBefore_;
};

}  // namespace pf
