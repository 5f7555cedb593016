// The way screens open other screens by class name, so a screen never needs the class of a
// neighbour subsystem: it names the class and hands the screen's parameters as a dictionary.
// A pushed screen hides the bottom bar; a modal one is wrapped in its own portrait navigation
// controller (bar decorated) and presented, animated, with the screen's own transition style. Push payloads go through
// switchToVCWithUserInfo.
//
//   JVRouter::shared()->openScreen("JVInfoViewController", pf::Dictionary{{"infoId", "12"}},
//                                  self<pf::ViewController>(), JVRouter::Presentation::Push);
//
// Until the application installs its router (setShared), requests are only logged. A router
// makes the screen, gives it the parameters (screens take them through JVRoutable) and calls
// show() to put it on screen. Main thread.
#pragma once

#include <memory>
#include <string>

#include "model/JVUser.h"
#include "pf/foundation/Url.h"
#include "pf/foundation/Value.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/ViewController.h"

// A screen that takes its parameters from the router.
class JVRoutable {
public:
    virtual ~JVRoutable() = default;
    virtual void applyRouteParameters(const pf::Dictionary& parameters) = 0;
};

// An object opened by class name that is not a screen but shows itself over one (the share
// board). The caller may keep it and show it again with new parameters.
class JVRoutableOverlay : public JVRoutable {
public:
    virtual void showOver(const pf::Ref<pf::ViewController>& from) = 0;
};

class JVRouter {
public:
    // FullScreen: presented as it is, without a navigation controller (the player, the gallery:
    // full-screen viewers that turn with the device).
    enum class Presentation { Push, Modal, FullScreen };

    virtual ~JVRouter() = default;

    // Opens the screen of the class. Push: on `from`'s navigation controller (or `from` itself
    // when it is one). Modal: presented from `from`.
    virtual void openScreen(const std::string& className, const pf::Dictionary& parameters,
                            const pf::Ref<pf::ViewController>& from, Presentation presentation);
    // A push payload ("atype", "apid", "apname") opened on the navigation controller.
    virtual void switchToVCWithUserInfo(const pf::Dictionary& userInfo,
                                        const pf::Ref<pf::NavigationController>& context);
    // Plays a video full screen from `context`, as every video of the application plays: on a
    // mobile network only after the prompt, or not at all when the settings refuse it. Types 0
    // video, 1 live broadcast, 2 recording are recorded as plays; any other type (a tool page's
    // -1) is not. Only web addresses play.
    virtual void switchToPlayerWithURL(const pf::Url& url, const std::string& videoId, int32_t videoType,
                                       const pf::Ref<JVUser>& source, const pf::Ref<pf::ViewController>& context);

    // Puts a made screen on screen the way openScreen promises; false when `from` cannot show it
    // (no navigation controller to push on, or nothing to present from).
    static bool show(const pf::Ref<pf::ViewController>& screen, const pf::Ref<pf::ViewController>& from,
                     Presentation presentation);

    // Makes the overlay of the class, gives it the parameters and shows it over `from`; null when
    // the class is not registered or is no overlay. Keep the answer to show it again:
    //   board_ = JVRouter::openOverlay("JVShareListView", params, self<pf::ViewController>());
    //   std::dynamic_pointer_cast<JVRoutableOverlay>(board_)->applyRouteParameters(newParams); ...->showOver(me);
    static pf::Ref<pf::Object> openOverlay(const std::string& className, const pf::Dictionary& parameters,
                                           const pf::Ref<pf::ViewController>& from);

    static std::shared_ptr<JVRouter> shared();
    // Puts a router in place (null: the logging stand-in); answers the one it replaced. The
    // composition root installs the application's; tests replace it through
    // ScreenServices::Replacement.
    static std::shared_ptr<JVRouter> setShared(std::shared_ptr<JVRouter> router);
};
