// The endpoints of the image service, which are deployment values: the object-storage origin
// and the image host (images there are sized with a "resize" parameter) and the resizing CDN
// (every other image is fetched through it with the size in the path). Each is read from the
// environment, then the standard settings store, then its built-in default:
//
//   value                     environment                 settings key
//   object-storage host       K5_OBJECT_STORAGE_IMAGE_HOST "ObjectStorageImageHost"
//   image host                K5_IMAGE_HOST               "ImageHost"
//   resizing CDN prefix       K5_RESIZING_CDN_PREFIX      "ResizingCdnPrefix"
#pragma once

#include <string>

// Origins followed by "/" (https by default; an address under either scheme counts as the host).
std::string ObjectStorageImageHost();
std::string ImageHost();
// The CDN's origin followed by "/i/".
std::string ResizingCdnPrefix();

class ImageServiceConfiguration {
public:
    static constexpr const char* kDefaultObjectStorageImageHost = "https://vlt.k5community.example/";
    static constexpr const char* kDefaultImageHost = "https://img.k5community.example/";
    static constexpr const char* kDefaultResizingCdnPrefix = "https://cdn.k5community.example/i/";
};
