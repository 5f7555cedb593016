/*
 * Builds the photo-library picker: loading the view reads the album's image paths, makes a library
 * screen as the navigation root and lays out one thumbnail button per path in that screen's view.
 * A tap reaches the library screen, which finds the button's index and calls pickImageAtIndex;
 * that builds the info dictionary and hands it to the delegate, while the cancel button calls
 * cancel. paths_ and thumbnails_ share indexes, so thumbnails exist only after loadView. Appearing
 * saves the current status bar style and sets the default one; disappearing puts the saved style
 * back.
 */
#include "pf/ui/ImagePickerController.h"

#include <algorithm>
#include <cstdio>

#include "pf/foundation/Url.h"
#include "pf/ui/Application.h"
#include "pf/ui/PhotoAlbum.h"
#include "pf/ui/Screen.h"

namespace pf {

namespace {

constexpr float kSpacing = 4;

// The grid of thumbnails.
class LibraryScreen : public ViewController {
public:
    // Holds the picker weakly; each handler locks it first and does nothing once the picker is
    // gone.
    explicit LibraryScreen(Weak<ImagePickerController> picker) : picker_(std::move(picker)) { setTitle("照片"); }

    void loadView() override {
        auto v = make<View>(Screen::main().bounds());
        v->setBackgroundColor(Color::white());
        v->setAutoresizingMask(View::FlexibleWidth | View::FlexibleHeight);
        v->setClipsToBounds(true);
        setView(v);
    }

    void onCancel() {
        if (auto p = picker_.lock()) p->cancel();
    }
    // Finds the tapped button by comparing it with each thumbnail in turn; a sender that is not a
    // thumbnail picks nothing.
    void onThumbnail(const Ref<Object>& sender) {
        auto p = picker_.lock();
        if (!p) return;
        for (size_t i = 0; i < p->imagePaths().size(); ++i)
            if (p->thumbnailAtIndex(i) == sender) {
                p->pickImageAtIndex(i);
                return;
            }
    }

private:
    Weak<ImagePickerController> picker_;
};

}  // namespace

ImagePickerController::ImagePickerController() = default;

ImagePickerController::~ImagePickerController() = default;

// Only the camera is refused; the photo library and the saved photos album both report themselves
// available.
bool ImagePickerController::isSourceTypeAvailable(SourceType type) { return type != SourceType::Camera; }

bool ImagePickerController::setSourceType(SourceType type) {
    if (!isSourceTypeAvailable(type)) {
        std::fprintf(stderr, "pf::ImagePickerController: source type %d is not available\n", int(type));
        return false;
    }
    sourceType_ = type;
    return true;
}

void ImagePickerController::loadView() {
    // The paths are read on every view load, before the grid is built from them.
    paths_ = PhotoAlbum::imagePaths();
    auto library = make<LibraryScreen>(weakSelf<ImagePickerController>());
    library->navigationItem()->setRightBarButtonItem(
        BarButtonItem::withSystemItem(BarButtonItem::SystemItem::Cancel, Action(library, &LibraryScreen::onCancel)));
    setViewControllers({library});
    NavigationController::loadView();
    // Four thumbnails a row under the bar.
    auto grid = library->view();
    // Cleared so a second load does not keep the buttons of the first, which would break the index
    // match with paths_.
    thumbnails_.clear();
    float w = grid->bounds().size.width;
    // With a 320-point width: (320 − 4) / (75 + 4) = 4 thumbnails a row; max keeps at least one
    // column on a very narrow screen.
    int perRow = std::max(1, int((w - kSpacing) / (kThumbnailSize + kSpacing)));
    for (size_t i = 0; i < paths_.size(); ++i) {
        auto b = Button::buttonWithType(Button::Type::Custom);
        // With 4 a row, picture 5 is column 1 of row 1: x = y = 4 + 79 = 83.
        float x = kSpacing + float(i % size_t(perRow)) * (kThumbnailSize + kSpacing);
        float y = kSpacing + float(i / size_t(perRow)) * (kThumbnailSize + kSpacing);
        b->setFrame({x, y, kThumbnailSize, kThumbnailSize});
        // A file that fails to load still gets a blank button, so button i always stands for
        // paths_[i].
        if (auto image = Image::fromFile(paths_[i]))
            b->setImage(image->aspectFill({kThumbnailSize, kThumbnailSize}), Control::StateNormal);
        b->setClipsToBounds(true);
        b->addTarget(Action(library, &LibraryScreen::onThumbnail), Control::TouchUpInside);
        grid->addSubview(b);
        thumbnails_.push_back(b);
    }
}

void ImagePickerController::viewWillAppear(bool animated) {
    NavigationController::viewWillAppear(animated);
    auto& app = Application::sharedApplication();
    // Only the first appearance after a disappearance records the style, so a second call does not
    // save the default style set here.
    if (!styleBefore_) styleBefore_ = app.statusBarStyle();
    app.setStatusBarStyle(StatusBar::Style::Default, animated);
}

void ImagePickerController::viewWillDisappear(bool animated) {
    NavigationController::viewWillDisappear(animated);
    if (styleBefore_) Application::sharedApplication().setStatusBarStyle(*styleBefore_, animated);
    // Cleared so the next appearance records the style afresh.
    styleBefore_.reset();
}

Ref<Button> ImagePickerController::thumbnailAtIndex(size_t index) const {
    // Null for an index past the buttons, which includes every index before the view has loaded.
    return index < thumbnails_.size() ? thumbnails_[index] : nullptr;
}

// Returns false, without telling the delegate, when the index is out of range or the file cannot
// be loaded.
bool ImagePickerController::pickImageAtIndex(size_t index) {
    if (index >= paths_.size()) return false;
    auto image = Image::fromFile(paths_[index]);
    if (!image) return false;
    Dictionary info;
    info.set(ImagePickerControllerMediaType, "public.image");
    info.set(ImagePickerControllerOriginalImage, Value(Ref<Object>(image)));
    if (allowsEditing_) {
        // The phone's editor crops a square; untouched, that is the middle of the picture.
        Size s = image->size();
        // A 400 × 300 picture gives side 300 and a crop at (50, 0).
        float side = std::min(s.width, s.height);
        auto square = image->cropped({(s.width - side) / 2, (s.height - side) / 2, side, side});
        // Falls back to the uncropped image when cropping yields nothing.
        info.set(ImagePickerControllerEditedImage, Value(Ref<Object>(square ? square : image)));
    }
    info.set(ImagePickerControllerReferenceURL, Url::fileUrl(paths_[index]).absoluteString());
    // Holds the picker for the length of the callback, since the delegate is expected to dismiss
    // it.
    auto keep = self<ImagePickerController>();
    if (auto d = delegate()) d->imagePickerControllerDidFinishPickingMedia(*this, info);
    return true;
}

void ImagePickerController::cancel() {
    auto keep = self<ImagePickerController>();
    if (auto d = delegate()) d->imagePickerControllerDidCancel(*this);
}

}  // namespace pf
