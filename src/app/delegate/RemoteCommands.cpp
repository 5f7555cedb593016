/*
 * Lets a tool driving the program send text commands through the host's command socket. Each line
 * splits at its first space into a verb and the rest. "open-url" hands the rest to the
 * application's URL handling. "open" pushes a screen, named by class, through the router from the
 * top screen of the root navigation controller. Any other verb answers "unknown". The delegate is
 * held weakly, so the handler does not keep it alive.
 */
#include "app/delegate/RemoteCommands.h"

#include "ZVKits/ZVViewController/ZVPortraitNavigationController.h"
#include "app/delegate/AppDelegate.h"
#include "pf/foundation/Json.h"
#include "pf/foundation/Url.h"
#include "pf/host/Host.h"
#include "pf/ui/Application.h"
#include "ui/JVRouter.h"

namespace RemoteCommands {

void install(const pf::Ref<AppDelegate>& delegate) {
    pf::Weak<AppDelegate> weak = delegate;
    pf::Host::setCommandHandler([weak](const std::string& line) -> std::string {
        const size_t space = line.find(' ');
        const std::string verb = line.substr(0, space);
        const std::string rest = space == std::string::npos ? std::string() : line.substr(space + 1);
        if (verb == "open-url") {
            pf::Application::sharedApplication().handleOpenURL(pf::Url(rest));
            return "ok";
        }
        if (verb == "open") {
            const size_t gap = rest.find(' ');
            const std::string className = rest.substr(0, gap);
            pf::Dictionary parameters;
            if (gap != std::string::npos) {
                // The parameters must parse as a JSON object; malformed text or any other JSON
                // value answers "bad parameters" and opens nothing.
                auto value = pf::Json::parse(rest.substr(gap + 1));
                const pf::Dictionary* given = value ? value->asDictionary() : nullptr;
                if (!given) return "bad parameters";
                parameters = *given;
            }
            auto me = weak.lock();
            auto nav = me ? me->rootNavigationController() : nullptr;
            // This is the case while the home screen is not yet in the navigation controller, or
            // once the delegate is gone.
            if (!nav || !nav->topViewController()) return "no screen yet";
            JVRouter::shared()->openScreen(className, parameters, nav->topViewController(),
                                           JVRouter::Presentation::Push);
            return "ok";
        }
        return "unknown";
    });
}

}  // namespace RemoteCommands
