// The phone's saved-photos album, standing in as the "Pictures" folder of the application home:
// saving an image writes it there as a JPEG (IMG_0001.JPG, IMG_0002.JPG, ...), and the image
// picker's library lists the images found there.
//
//   pf::PhotoAlbum::saveImage(*photo, [](std::optional<pf::Error> error) { ... });
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Error.h"
#include "pf/graphics/Image.h"

namespace pf {

class PhotoAlbum {
public:
    static constexpr const char* kErrorDomain = "pf.PhotoAlbum";
    // The phone's code for an album the user has not let the application reach.
    static constexpr int64_t kErrorDataUnavailable = -3310;

    // Whether the user lets the application write to the album (yes unless refused; tests and
    // PF_PHOTO_ALBUM_REFUSED=1 refuse). Refused, every save fails with kErrorDataUnavailable.
    static bool isAccessAllowed();
    static void setAccessAllowed(bool allowed);

    // <home>/Pictures, created on first use.
    static std::string picturesPath();
    // The images of the album (png, jpg, jpeg, gif, bmp), by name.
    static std::vector<std::string> imagePaths();
    // Saves as a new picture; the completion runs later on the main run loop with the error, if
    // any (kErrorDataUnavailable, and nothing written, while access is refused). Returns the path that will be written
    // (empty when the image cannot be encoded).
    static std::string saveImage(const Image& image, std::function<void(std::optional<Error>)> completion = {});
};

}  // namespace pf
