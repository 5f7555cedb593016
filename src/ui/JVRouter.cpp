/*
 * The base router's three request methods only log, so screens may call them before the
 * application installs its own router. show puts an already made screen on screen by push, plain
 * full-screen presentation or a decorated stack of its own. openOverlay makes an object from its
 * registered class name and shows it over a screen. One router lives in a function-local static
 * behind a mutex: shared hands out the current one, and setShared swaps it without ever leaving it
 * null.
 */
#include "ui/JVRouter.h"

#include <mutex>
#include <utility>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/TabBarController.h"
#include "ui/ZVNavigationBarDecorator.h"

namespace {

std::mutex routerLock;
// The static is made on first use, and every reader and writer holds routerLock around it.
std::shared_ptr<JVRouter>& currentRouter() {
    static std::shared_ptr<JVRouter> router = std::make_shared<JVRouter>();
    return router;
}

}  // namespace

void JVRouter::openScreen(const std::string& className, const pf::Dictionary&, const pf::Ref<pf::ViewController>&,
                          Presentation presentation) {
    ZVLogInfo("router: %s %s (no router installed)", presentation == Presentation::Push ? "push" : "present",
              className.c_str());
}

void JVRouter::switchToVCWithUserInfo(const pf::Dictionary& userInfo, const pf::Ref<pf::NavigationController>&) {
    ZVLogInfo("router: push payload of type %lld (no router installed)",
              static_cast<long long>(pf::Value(userInfo)["atype"].longLongValue()));
}

void JVRouter::switchToPlayerWithURL(const pf::Url& url, const std::string&, int32_t videoType, const pf::Ref<JVUser>&,
                                     const pf::Ref<pf::ViewController>&) {
    // Only the scheme is logged, not the whole address.
    ZVLogInfo("router: video of type %d, %s (no router installed)", videoType, url.scheme().c_str());
}

bool JVRouter::show(const pf::Ref<pf::ViewController>& screen, const pf::Ref<pf::ViewController>& from,
                    Presentation presentation) {
    if (!screen || !from) return false;
    if (presentation == Presentation::Push) {
        // `from` may itself be a navigation controller; otherwise its own stack is used, and with
        // neither nothing is pushed and the answer is false.
        auto nav = std::dynamic_pointer_cast<pf::NavigationController>(from);
        if (!nav) nav = from->navigationController();
        if (!nav) return false;
        screen->setHidesBottomBarWhenPushed(true);
        nav->pushViewController(screen, true);
        return true;
    }
    // FullScreen answers whatever presentViewController answers; Modal, and any other value, falls
    // through to the wrapped stack below.
    if (presentation == Presentation::FullScreen) return from->presentViewController(screen, true);
    return ZVNavigationBarDecorator::presentInOwnStack(screen, *from);
}

pf::Ref<pf::Object> JVRouter::openOverlay(const std::string& className, const pf::Dictionary& parameters,
                                          const pf::Ref<pf::ViewController>& from) {
    auto object = pf::ClassRegistry::create(className);
    auto overlay = std::dynamic_pointer_cast<JVRoutableOverlay>(object);
    // A null from the registry and an object that is no overlay both end here, logged, with null
    // returned.
    if (!overlay) {
        ZVLogInfo("router: no overlay %s", className.c_str());
        return nullptr;
    }
    // Parameters go in before showOver, so the overlay is filled when it appears.
    overlay->applyRouteParameters(parameters);
    overlay->showOver(from);
    return object;
}

std::shared_ptr<JVRouter> JVRouter::shared() {
    std::lock_guard lock(routerLock);
    return currentRouter();
}

std::shared_ptr<JVRouter> JVRouter::setShared(std::shared_ptr<JVRouter> router) {
    std::lock_guard lock(routerLock);
    // exchange answers the previous router; a null argument installs a fresh logging router, so
    // shared() never answers null.
    return std::exchange(currentRouter(), router ? std::move(router) : std::make_shared<JVRouter>());
}
