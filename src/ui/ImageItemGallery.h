// The pictures of an info shown in the full-screen gallery (ZVGalleryViewController), as its data
// source and delegate: each ImageItem's address, made a URL, for the picture and its thumbnail,
// its title and its description. The gallery holds it weakly, so whoever opens the gallery keeps
// it while the gallery is open; it hears each picture saved from the gallery.
//
//   gallery_ = pf::make<ImageItemGallery>(ImageItemGallery::itemsOfReply(result->data()),
//                                         [](const std::string& url) { /* the save statistic */ });
//   JVRouter::shared()->openScreen("ZVGalleryViewController", gallery_->routeParameters(index), from,
//                                  JVRouter::Presentation::FullScreen);
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "model/ImageItem.h"
#include "ui/ZVGalleryViewControllerDelegate.h"

class ImageItemGallery : public pf::Object,
                         public ZVGalleryViewControllerDataSource,
                         public ZVGalleryViewControllerDelegate {
public:
    using Saved = std::function<void(const std::string& url)>;

    ImageItemGallery(std::vector<pf::Ref<ImageItem>> items, Saved saved);
    // The pictures of a gallery reply (an array of ImageItem; anything else is left out).
    static std::vector<pf::Ref<ImageItem>> itemsOfReply(const pf::Value& data);

    // The first of the pictures with exactly this address, 0 when none has it.
    static int32_t indexOfUrl(const std::vector<pf::Ref<ImageItem>>& items, const std::string& url);

    const std::vector<pf::Ref<ImageItem>>& items() const { return items_; }
    // What the gallery screen is opened with: this gallery as its data source and delegate, and
    // the picture it starts at.
    pf::Dictionary routeParameters(int64_t index);

    uint32_t numberOfPhotosInGallery(pf::ViewController& gallery) override;
    std::string galleryUrlForPhotoAtIndex(pf::ViewController& gallery, uint32_t index) override;
    std::string galleryUrlForThumbnailAtIndex(pf::ViewController& gallery, uint32_t index) override;
    std::optional<std::string> galleryTitleForPhotoAtIndex(pf::ViewController& gallery, uint32_t index) override;
    std::optional<std::string> galleryCaptionForPhotoAtIndex(pf::ViewController& gallery, uint32_t index) override;
    void galleryUrlDidDownload(pf::ViewController& gallery, const std::string& url) override;

private:
    std::vector<pf::Ref<ImageItem>> items_;
    Saved saved_;
};
