// Routers for screen tests, put in place of the shared router for one test:
// a recording router that opens nothing and keeps what it was asked to open (class, parameters,
// the screen it was opened from, how) and the push payloads it was handed; and a registry router
// that also makes the screen of the class by name and shows it, as the application's router does.
//
//   pftest::InstalledRouter<> routing;
//   ui().tap(...);
//   EXPECT_EQ(routing.router->classes(), std::vector<std::string>{"JVInfoViewController"});
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pf/foundation/ClassRegistry.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/ViewController.h"
#include "ui/JVRouter.h"
#include "ui/ScreenServices.h"

namespace pftest {

class RecordingRouter : public JVRouter {
public:
    struct Opened {
        std::string className;
        pf::Dictionary parameters;
        pf::Weak<pf::ViewController> from;
        Presentation presentation;
    };
    std::vector<Opened> opened;
    std::vector<pf::Dictionary> payloads;

    void openScreen(const std::string& className, const pf::Dictionary& parameters,
                    const pf::Ref<pf::ViewController>& from, Presentation presentation) override {
        opened.push_back({className, parameters, from, presentation});
    }
    void switchToVCWithUserInfo(const pf::Dictionary& userInfo, const pf::Ref<pf::NavigationController>&) override {
        payloads.push_back(userInfo);
    }
    // Videos asked to play: "address type".
    std::vector<std::string> videos;
    void switchToPlayerWithURL(const pf::Url& url, const std::string&, int32_t videoType, const pf::Ref<JVUser>&,
                               const pf::Ref<pf::ViewController>&) override {
        videos.push_back(url.absoluteString() + " " + std::to_string(videoType));
    }

    std::vector<std::string> classes() const {
        std::vector<std::string> out;
        for (const auto& o : opened) out.push_back(o.className);
        return out;
    }
    const Opened* last() const { return opened.empty() ? nullptr : &opened.back(); }
};

// Records like the recording router, then makes the screen of the class and shows it; a class it
// cannot make or show is also kept in notShown.
class RegistryRouter : public RecordingRouter {
public:
    std::vector<std::string> notShown;

    void openScreen(const std::string& className, const pf::Dictionary& parameters,
                    const pf::Ref<pf::ViewController>& from, Presentation presentation) override {
        RecordingRouter::openScreen(className, parameters, from, presentation);
        auto screen = std::dynamic_pointer_cast<pf::ViewController>(pf::ClassRegistry::create(className));
        if (auto routable = std::dynamic_pointer_cast<JVRoutable>(screen)) routable->applyRouteParameters(parameters);
        if (!screen || !show(screen, from, presentation)) notShown.push_back(className);
    }
};

// The router of a test: shared while this lives (a services replacement), the one before it
// again afterwards.
template <class Router = RecordingRouter>
struct InstalledRouter {
    std::shared_ptr<Router> router = std::make_shared<Router>();
    ScreenServices::Replacement services{{.router = router}};
};

}  // namespace pftest
