/*
 * Each accessor reads its value from pf::Configuration on every call, trying the environment name
 * and then the settings key, and falls back to the ImageServiceConfiguration default.
 */
#include "ui/ImageServiceConfiguration.h"

#include "pf/foundation/Configuration.h"

std::string ObjectStorageImageHost() {
    return pf::Configuration::value("K5_OBJECT_STORAGE_IMAGE_HOST", "ObjectStorageImageHost",
                                    ImageServiceConfiguration::kDefaultObjectStorageImageHost);
}
std::string ImageHost() {
    return pf::Configuration::value("K5_IMAGE_HOST", "ImageHost", ImageServiceConfiguration::kDefaultImageHost);
}
std::string ResizingCdnPrefix() {
    return pf::Configuration::value("K5_RESIZING_CDN_PREFIX", "ResizingCdnPrefix",
                                    ImageServiceConfiguration::kDefaultResizingCdnPrefix);
}
