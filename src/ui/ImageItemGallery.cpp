/*
 * Serves an ImageItem list to the gallery screen by index, turning each item's address into an
 * escaped URL. Each saved picture's URL is passed on to the Saved callback.
 */
#include "ui/ImageItemGallery.h"

#include "ui/Escaped.h"

ImageItemGallery::ImageItemGallery(std::vector<pf::Ref<ImageItem>> items, Saved saved)
    : items_(std::move(items)), saved_(std::move(saved)) {}

// Non-array data gives an empty list. Elements that are not ImageItem objects are skipped, so
// indexes count only the kept items.
std::vector<pf::Ref<ImageItem>> ImageItemGallery::itemsOfReply(const pf::Value& data) {
    std::vector<pf::Ref<ImageItem>> items;
    if (const pf::Array* list = data.asArray())
        for (const auto& v : *list)
            if (auto item = pf::cast<ImageItem>(v.asObject())) items.push_back(item);
    return items;
}

int32_t ImageItemGallery::indexOfUrl(const std::vector<pf::Ref<ImageItem>>& items, const std::string& url) {
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i]->url() == url) return int32_t(i);
    // An address that no item has also gives 0, so the gallery then opens at the first picture.
    return 0;
}

pf::Dictionary ImageItemGallery::routeParameters(int64_t index) {
    // The same value, holding this object, is used as both the data source and the delegate.
    const pf::Value me{pf::Ref<pf::Object>(self())};
    return {{"dataSource", me}, {"delegate", me}, {"currentIndex", index}};
}

uint32_t ImageItemGallery::numberOfPhotosInGallery(pf::ViewController&) { return uint32_t(items_.size()); }

std::string ImageItemGallery::galleryUrlForPhotoAtIndex(pf::ViewController&, uint32_t index) {
    // An index past the end gives an empty string. So does an address that is empty after trimming
    // or does not make a valid URL.
    if (index >= items_.size()) return {};
    auto url = Escaped::URLWithUnescapedString(items_[index]->url());
    return url ? url->absoluteString() : std::string();
}

std::string ImageItemGallery::galleryUrlForThumbnailAtIndex(pf::ViewController& gallery, uint32_t index) {
    // The thumbnail uses the full picture's URL.
    return galleryUrlForPhotoAtIndex(gallery, index);
}

std::optional<std::string> ImageItemGallery::galleryTitleForPhotoAtIndex(pf::ViewController&, uint32_t index) {
    if (index >= items_.size()) return std::nullopt;
    return items_[index]->title();
}

std::optional<std::string> ImageItemGallery::galleryCaptionForPhotoAtIndex(pf::ViewController&, uint32_t index) {
    if (index >= items_.size()) return std::nullopt;
    return items_[index]->desc();
}

void ImageItemGallery::galleryUrlDidDownload(pf::ViewController&, const std::string& url) {
    // With no callback set, a save is ignored.
    if (saved_) saved_(url);
}
