#include "ui/ImageServiceConfiguration.h"

#include <cstdlib>

#include "pf/foundation/UserDefaults.h"

namespace {
std::string configured(const char* env, const char* key, const char* fallback) {
    if (const char* v = std::getenv(env); v && *v) return v;
    if (auto v = pf::UserDefaults::standard().stringForKey(key); v && !v->empty()) return *v;
    return fallback;
}
}  // namespace

std::string ObjectStorageImageHost() {
    return configured("K5_OBJECT_STORAGE_IMAGE_HOST", "ObjectStorageImageHost",
                      ImageServiceConfiguration::kDefaultObjectStorageImageHost);
}
std::string ImageHost() { return configured("K5_IMAGE_HOST", "ImageHost", ImageServiceConfiguration::kDefaultImageHost); }
std::string ResizingCdnPrefix() {
    return configured("K5_RESIZING_CDN_PREFIX", "ResizingCdnPrefix", ImageServiceConfiguration::kDefaultResizingCdnPrefix);
}
