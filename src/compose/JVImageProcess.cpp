/*
 * Turns a picture file or image into upload JPEG bytes along one path: read it, set scale 1,
 * shrink it to the use type's limit, filter it, then compress it at a quality taken from the
 * network status and the run settings. The other members compute preview sizes and manage two
 * cache folders under the application support path. Each folder is created on first use. The only
 * state kept is the counter that makes each original-image path unique.
 */
#include "compose/JVImageProcess.h"

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVSandbox.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "compose/MCFilter.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/FileManager.h"
#include "pf/runtime/Reachability.h"

using pf::Data;
using pf::Image;
using pf::Ref;
using pf::Size;

JVImageProcess& JVImageProcess::sharedInstance() {
    static JVImageProcess instance;
    return instance;
}

std::optional<Data> JVImageProcess::uploadImageDataWithModel(const ImageModel& picture, int useType) {
    // Only a picture that has a tilt-shift band passes its own band; any other picture falls back
    // to the MCFilter default band.
    if (picture.hasTiltShiftBand())
        return uploadImageDataWithUrl(picture.originalImage(), useType, picture.filtertype(), picture.tiltShiftTop(),
                                      picture.tiltShiftBottom());
    return uploadImageDataWithUrl(picture.originalImage(), useType, picture.filtertype());
}

std::optional<Data> JVImageProcess::uploadImageDataWithUrl(const std::string& path, int useType, int filterType,
                                                           float bandTop, float bandBottom) {
    // A file that cannot be decoded gives nullopt before any scaling or filtering.
    auto image = Image::fromFile(path, 1);
    if (!image) {
        ZVLogError("upload picture unreadable");
        return std::nullopt;
    }
    return uploadImageDataWithUrl(image, useType, filterType, bandTop, bandBottom);
}

std::optional<Data> JVImageProcess::uploadImageDataWithUrl(const Ref<Image>& image, int useType, int filterType,
                                                           float bandTop, float bandBottom) {
    if (!image) return std::nullopt;
    // Decoded pictures are already upright (the decoder applies the EXIF orientation).
    Ref<Image> upright = image->withScale(1);
    // The target size comes from the upright picture's pixel size. The picture is shrunk to it
    // before filtering, so the filter runs on the smaller pixel count.
    const Size target = getImageScaledSize(upright, useType);
    Ref<Image> scaled = imageWithImageSimple(upright, target);
    Ref<Image> filtered = doImageFilter(filterType, scaled, bandTop, bandBottom);
    // shouldShrink is true, so zipBuffer redraws only if the filtered picture's pixel size or
    // scale differs from the rounded target.
    return zipBuffer(filtered, target, true);
}

int JVImageProcess::networkStatus() { return static_cast<int>(pf::Reachability::shared().currentStatus()); }

float JVImageProcess::zipRate(int status, bool highQualityOnWifi, int imageQuality) {
    int q;
    // Wi-Fi with the high-quality setting gives 0.8 whatever the quality setting is. On cellular,
    // quality 1 gives 0.6, and quality 2 or any other value gives 0.4.
    if (status == 1 && highQualityOnWifi) q = 80;
    else if (imageQuality == 0) q = 80;
    else if (imageQuality == 1) q = 60;
    else q = 40;
    return static_cast<float>(q) / 100.0f;
}

float JVImageProcess::getZipRate() {
    const RunInfo& info = ApiServices::currentRunInfo();
    return zipRate(networkStatus(), info.isHighQualityOnWifi(), info.imageQuality());
}

Size JVImageProcess::getImageScaledSize(int w, int h, int useType) {
    ZVLogDebug("orgSize [ width :%ld, height : %ld]", static_cast<long>(w), static_cast<long>(h));
    long width = w, height = h;
    // A message picture has its longer side capped at 1136. A 3000 x 2000 picture becomes 1136 x
    // 757 (2000 * 1136 / 3000 = 757.3, truncated). A square 2000 x 2000 takes the second branch
    // and becomes 1136 x 1136.
    if (useType == UseTypeMessage) {
        const long L = 1136;
        if (width > height && width > L) {
            height = static_cast<long>(static_cast<double>(height) * L / width);
            width = L;
        } else if (width <= height && height > L) {
            width = static_cast<long>(static_cast<double>(width) * L / height);
            height = L;
        }
    } else {
        // Any other use type has its shorter side capped at 800. A 3000 x 2000 picture becomes
        // 1200 x 800. A 4000 x 700 panorama is left whole, because its shorter side is already
        // under 800.
        const long L = 800;
        if (width < height && width > L) {
            height = static_cast<long>(static_cast<double>(height) * L / width);
            width = L;
        } else if (width >= height && height > L) {
            width = static_cast<long>(static_cast<double>(width) * L / height);
            height = L;
        }
    }
    return Size(static_cast<float>(width), static_cast<float>(height));
}

Size JVImageProcess::getImageScaledSize(const Ref<Image>& image, int useType) {
    if (!image) return Size();
    return getImageScaledSize(image->pixelWidth(), image->pixelHeight(), useType);
}

std::optional<Data> JVImageProcess::zipBuffer(const Ref<Image>& image, Size newSize, bool shouldShrink) {
    if (!image) return std::nullopt;
    Ref<Image> source = image;
    if (shouldShrink) {
        // The target is rounded to whole pixels; a side that rounds below 1 refuses the picture
        // instead of drawing nothing.
        const Size pixels(std::round(newSize.width), std::round(newSize.height));
        if (pixels.width < 1 || pixels.height < 1) return std::nullopt;
        // A picture that already has the target pixels is still redrawn when its scale is not 1,
        // so the JPEG's pixel size always matches the target.
        if (image->pixelWidth() != pixels.width || image->pixelHeight() != pixels.height || image->scale() != 1.0f)
            source = image->withScale(1)->scaledToSize(pixels, 1);
        if (!source) return std::nullopt;
    }
    // The quality is read at compression time, so a network change between calls changes the rate
    // of the next picture.
    auto bytes = source->jpegData(getZipRate());
    if (bytes)
        ZVLogInfo("zip end, new image (%ld * %ld, size = %ld)", static_cast<long>(source->pixelWidth()),
                  static_cast<long>(source->pixelHeight()), static_cast<long>(bytes->size()));
    return bytes;
}

Ref<Image> JVImageProcess::doImageFilter(int filterType, const Ref<Image>& image, float bandTop, float bandBottom) {
    const auto start = std::chrono::steady_clock::now();
    // Indices 1 to 9 run an MCFilter chain. Index 0 and any other value pass the input object
    // through unchanged.
    Ref<Image> out = (filterType >= 1 && filterType <= 9)
                         ? MCFilter::filterWithIndex(image, filterType, bandTop, bandBottom)
                         : image;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    ZVLogDebug("%f", took.count());
    return out;
}

Size JVImageProcess::getImageScaledSize(Size size, int ratioKind, Size screen) {
    const bool landscape = size.width > size.height;
    Size box;
    // Kind 40 with a 1600 x 1200 landscape picture uses an 800 x 600 box, so rw = rh = 2 and the
    // result is 800 x 600. A 1000 x 500 picture gives rw = 1.25 and rh = 0.83, so it stays as it
    // is.
    if (ratioKind == 40) box = landscape ? Size(800, 600) : Size(600, 800);
    else box = landscape ? Size(screen.width, 320) : Size(320, screen.height);
    const float rw = size.width / box.width, rh = size.height / box.height;
    if (rw > 1 && rh > 1) {
        // Dividing by the larger ratio brings both sides within the box. With the default 320 x
        // 568 screen, a 1200 x 2000 portrait picture gives r = 3.75 and the result is 320 x 533.3.
        const float r = std::max(rw, rh);
        return Size(size.width / r, size.height / r);
    }
    return size;
}

Ref<Image> JVImageProcess::getPreviewImageWithOldImage(const Ref<Image>& image, int ratioKind) {
    if (!image) return nullptr;
    return imageWithImageSimple(image, getImageScaledSize(image->size(), ratioKind));
}

Ref<Image> JVImageProcess::scaledImage(const Ref<Image>& image, float ratio) {
    if (!image) return nullptr;
    return imageWithImageSimple(image, Size(image->size().width * ratio, image->size().height * ratio));
}

Ref<Image> JVImageProcess::imageWithImageSimple(const Ref<Image>& image, Size size) {
    if (!image) return nullptr;
    const Size pixels(std::round(size.width), std::round(size.height));
    if (pixels.width < 1 || pixels.height < 1) return nullptr;
    // At the same pixel size there is no redraw; only the scale is set to 1.
    if (image->pixelWidth() == pixels.width && image->pixelHeight() == pixels.height) return image->withScale(1);
    return image->withScale(1)->scaledToSize(pixels, 1);
}

Ref<Image> JVImageProcess::fixOrientation(const Ref<Image>& image, ImageScale::Orientation orientation) {
    return ImageScale::scaleAndRotateImage(image, orientation);
}

std::string JVImageProcess::getImageDir() {
    std::string dir = pf::joinPath(ZVSandbox::appSupportPath(), "SendMessageFileCach");
    if (!pf::FileManager::isDirectory(dir)) pf::FileManager::createDirectory(dir);
    return dir;
}

std::string JVImageProcess::getCacheImageDic() {
    std::string dir = pf::joinPath(ZVSandbox::appSupportPath(), "Caches/camera_image");
    if (!pf::FileManager::isDirectory(dir)) pf::FileManager::createDirectory(dir);
    return dir;
}

std::string JVImageProcess::getOriginalImagePath() {
    // Unique across threads of this process and across processes: pid, clock and a counter.
    static std::atomic<uint64_t> counter{0};
    // The process id keeps processes apart, clock ticks keep runs apart, and the atomic counter
    // keeps two calls in the same tick apart.
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    const std::string unique =
        std::to_string(getpid()) + "-" + std::to_string(now) + "-" + std::to_string(counter.fetch_add(1));
    // The MD5 hex digest turns that string into a fixed 32-character file name.
    return pf::joinPath(getImageDir(), pf::Crypto::md5Hex(unique) + ".jpg");
}

std::string JVImageProcess::getFilterImagePath(int filterIndex) {
    // Filter cache paths are fixed per index, so saving the same index again overwrites the
    // earlier file.
    return pf::joinPath(getCacheImageDic(), std::to_string(filterIndex) + ".jpg");
}

std::string JVImageProcess::saveImageWithIndex(int /*index*/, int /*filterType*/, const Data& imageData) {
    const std::string path = getOriginalImagePath();
    pf::Error error;
    // Mode 0600 leaves the file readable and writable by its owner only.
    if (!pf::FileManager::writeFile(path, imageData, 0600, &error)) {
        ZVLogError("could not save picture for sending");
        return "";
    }
    return path;
}

void JVImageProcess::clearCachedFilterImage() {
    // Indices 0 to 9 match the range that getFilterImagePath is used with.
    for (int i = 0; i <= 9; ++i) removeImageWithImagePath(getFilterImagePath(i));
}

void JVImageProcess::removeImageWithImagePath(const std::string& path) {
    // An empty path is ignored, and a missing file is never passed to remove.
    if (!path.empty() && pf::FileManager::exists(path)) pf::FileManager::remove(path);
}
