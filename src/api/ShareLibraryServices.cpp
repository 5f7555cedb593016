/*
 * Holds the one process-wide ShareLibraryServices behind a mutex. It starts with QuietServices,
 * which knows no platform and stores nothing, until setShared installs another.
 */
#include "api/ShareLibraryServices.h"

#include <mutex>
#include <utility>

namespace {

class QuietServices : public ShareLibraryServices {
public:
    void loadWithOpenPlatformParams(const std::vector<OpenPlatformParams>&) override {}
    void setUid(const std::optional<std::string>&) override {}
    pf::Ref<pf::Object> getOpenPlatformInstance(int32_t) override { return nullptr; }
};

std::mutex servicesLock;
std::shared_ptr<ShareLibraryServices>& currentServices() {
    // Allocated and never destroyed, so shared() still answers while other statics are torn down
    // at exit.
    static auto& installed = *new std::shared_ptr<ShareLibraryServices>(std::make_shared<QuietServices>());
    return installed;
}

}  // namespace

std::shared_ptr<ShareLibraryServices> ShareLibraryServices::shared() {
    std::lock_guard lock(servicesLock);
    // Answers a copy of the pointer, so the caller keeps its object alive even if setShared
    // replaces it.
    return currentServices();
}

std::shared_ptr<ShareLibraryServices> ShareLibraryServices::setShared(std::shared_ptr<ShareLibraryServices> services) {
    std::lock_guard lock(servicesLock);
    // A null argument installs a fresh QuietServices; the object that was replaced goes back to
    // the caller.
    return std::exchange(currentServices(), services ? std::move(services) : std::make_shared<QuietServices>());
}
