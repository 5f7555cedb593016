// Preparation of pictures for upload: upright, size-limited, filtered, JPEG-compressed at the
// quality that the user's picture setting and the network allow; preview sizes; and the files
// of the send cache ("SendMessageFileCach") and the filter cache ("Caches/camera_image") in the
// application support folder. Stateless: safe on the main thread and on the send task's thread.
#pragma once

#include <optional>
#include <string>

#include "compose/ImageScale.h"
#include "compose/MCFilter.h"
#include "model/ImageModel.h"
#include "pf/foundation/Data.h"
#include "pf/foundation/Object.h"
#include "pf/graphics/Geometry.h"
#include "pf/graphics/Image.h"

class JVImageProcess {
public:
    // Use types: a discussion, comment or repost picture; a private-message picture.
    enum UseType : int { UseTypePost = 0, UseTypeMessage = 1 };

    static JVImageProcess& sharedInstance();

    // The JPEG bytes to upload from a picture file (nullopt when unreadable) or a picture.
    // The tilt-shift filter (9) uses the band given, or the filter screen's initial band.
    std::optional<pf::Data> uploadImageDataWithUrl(const std::string& path, int useType, int filterType,
                                                   float bandTop = MCFilter::kDefaultBandTop,
                                                   float bandBottom = MCFilter::kDefaultBandBottom);
    std::optional<pf::Data> uploadImageDataWithUrl(const pf::Ref<pf::Image>& image, int useType, int filterType,
                                                   float bandTop = MCFilter::kDefaultBandTop,
                                                   float bandBottom = MCFilter::kDefaultBandBottom);
    // The bytes to upload for a picture record: its original, its filter and its own band.
    std::optional<pf::Data> uploadImageDataWithModel(const ImageModel& picture, int useType);

    // 0.8, 0.6 or 0.4 from the current network and the user's picture settings.
    float getZipRate();
    // The rule itself: Wi-Fi (1) with the high-quality setting is 80; else quality setting
    // 0 -> 80, 1 -> 60, other -> 40; divided by 100.
    static float zipRate(int networkStatus, bool highQualityOnWifi, int imageQuality);
    // 0 none, 1 Wi-Fi, 2 cellular.
    int networkStatus();

    // Target pixel size of an upload: use type 1 limits the longer side to 1136, any other the
    // shorter side to 800; never enlarges.
    static pf::Size getImageScaledSize(int pixelWidth, int pixelHeight, int useType);
    pf::Size getImageScaledSize(const pf::Ref<pf::Image>& image, int useType);
    // JPEG bytes at the current quality, redrawn to the size when shrinking; nullopt for no image.
    std::optional<pf::Data> zipBuffer(const pf::Ref<pf::Image>& image, pf::Size newSize, bool shouldShrink);
    pf::Ref<pf::Image> doImageFilter(int filterType, const pf::Ref<pf::Image>& image,
                                     float bandTop = MCFilter::kDefaultBandTop,
                                     float bandBottom = MCFilter::kDefaultBandBottom);

    // Preview sizes: kind 40 fits a 600 x 800 box (800 x 600 landscape); any other kind a box of
    // 320 x screen height (screen width x 320 landscape). Only shrinks, and only when both sides
    // exceed the box.
    static pf::Size getImageScaledSize(pf::Size size, int ratioKind, pf::Size screen = {320, 568});
    pf::Ref<pf::Image> getPreviewImageWithOldImage(const pf::Ref<pf::Image>& image, int ratioKind = 20);
    pf::Ref<pf::Image> scaledImage(const pf::Ref<pf::Image>& image, float ratio);
    pf::Ref<pf::Image> imageWithImageSimple(const pf::Ref<pf::Image>& image, pf::Size size);
    // The picture with its pixels turned upright (see ImageScale::scaleAndRotateImage).
    static pf::Ref<pf::Image> fixOrientation(const pf::Ref<pf::Image>& image, ImageScale::Orientation orientation);

    // Folders are created when missing.
    std::string getImageDir();
    std::string getCacheImageDic();
    // A new unique picture path in the send cache: the MD5 of a process-wide unique string.
    std::string getOriginalImagePath();
    std::string getFilterImagePath(int filterIndex);
    // Writes the bytes atomically to a new picture file; the path, or "" when the write failed
    // (a caller must not keep a path to a file that is not there).
    std::string saveImageWithIndex(int index, int filterType, const pf::Data& imageData);
    void clearCachedFilterImage();
    void removeImageWithImagePath(const std::string& path);
};
