#include "api/ShareLibraryBridge.h"

#include <mutex>


namespace {

class QuietBridge : public ShareLibraryBridge {
public:
    void loadWithOpenPlatformParams(const std::vector<OpenPlatformParams>&) override {}
    void setUid(const std::optional<std::string>&) override {}
    pf::Ref<pf::Object> getOpenPlatformInstance(int32_t) override { return nullptr; }
};

std::mutex bridgeLock;
std::shared_ptr<ShareLibraryBridge>& current() {
    static auto& bridge = *new std::shared_ptr<ShareLibraryBridge>(std::make_shared<QuietBridge>());
    return bridge;
}

}  // namespace

std::shared_ptr<ShareLibraryBridge> ShareLibraryBridge::shared() {
    std::lock_guard lock(bridgeLock);
    return current();
}

void ShareLibraryBridge::setShared(std::shared_ptr<ShareLibraryBridge> bridge) {
    std::lock_guard lock(bridgeLock);
    current() = bridge ? std::move(bridge) : std::make_shared<QuietBridge>();
}
