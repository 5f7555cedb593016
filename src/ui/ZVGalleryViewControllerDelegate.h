// What the photo gallery (a screen of the media subsystem, opened by class name as
// "ZVGalleryViewController") asks of its opener: a data source for the pictures of a gallery,
// and a delegate told when "保存" has downloaded the full-size picture.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "pf/ui/ViewController.h"

class ZVGalleryViewControllerDataSource {
public:
    virtual ~ZVGalleryViewControllerDataSource() = default;
    virtual uint32_t numberOfPhotosInGallery(pf::ViewController& gallery) = 0;
    // The full-size picture, saved by "保存".
    virtual std::string galleryUrlForPhotoAtIndex(pf::ViewController& gallery, uint32_t index) = 0;
    // The picture shown on the page.
    virtual std::string galleryUrlForThumbnailAtIndex(pf::ViewController& gallery, uint32_t index) = 0;
    virtual std::optional<std::string> galleryTitleForPhotoAtIndex(pf::ViewController& gallery, uint32_t index) {
        return std::nullopt;
    }
    virtual std::optional<std::string> galleryCaptionForPhotoAtIndex(pf::ViewController& gallery, uint32_t index) {
        return std::nullopt;
    }
};

class ZVGalleryViewControllerDelegate {
public:
    virtual ~ZVGalleryViewControllerDelegate() = default;
    // The saved picture's address (a local file URL), before it is written to the album.
    virtual void galleryUrlDidDownload(pf::ViewController& gallery, const std::string& url) = 0;
};
