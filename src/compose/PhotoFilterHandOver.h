// A picked picture handed to the photo filter screen and back, for any screen that lets the user
// pick one (the write screen, a conversation). The picker's screen saves the picture, opens the
// filter screen by its class name through the router with the hand-over's parameters, and hears
// the filtered picture through PhotoFilterDelegate. Without a preview the filter screen cannot
// show the picture: the caller then uses it as it is.
//
//   auto photo = PhotoFilterHandOver::savePickedImage(picked);
//   if (photo.preview) JVRouter::shared()->openScreen(PhotoFilterHandOver::kScreenClassName,
//                          PhotoFilterHandOver::routeParameters(photo, me), me, JVRouter::Presentation::Modal);
#pragma once

#include <optional>

#include "model/ImageModel.h"
#include "pf/foundation/Data.h"
#include "pf/foundation/Value.h"
#include "pf/graphics/Image.h"

// The photo filter screen's "完成": the picture record with its filtered file.
class PhotoFilterDelegate {
public:
    virtual ~PhotoFilterDelegate() = default;
    virtual void originPhotoChanged(const pf::Ref<ImageModel>& model) {}
};

namespace PhotoFilterHandOver {

constexpr const char* kScreenClassName = "JVPhotoFilterController";

struct PickedPhoto {
    pf::Ref<ImageModel> model;        // the original and the preview saved in the send cache
    std::optional<pf::Data> preview;  // the preview's JPEG bytes; none when it could not be made
};

// Saves the picture as the original (JPEG 0.8) and its preview (JPEG 1.0) in the send cache.
PickedPhoto savePickedImage(const pf::Ref<pf::Image>& picked);
// What the filter screen takes: the delegate, the preview and its path, the record, the filter.
pf::Dictionary routeParameters(const PickedPhoto& photo, const pf::Ref<pf::Object>& delegate, int filter = 0);

}  // namespace PhotoFilterHandOver
