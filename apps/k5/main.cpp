// k5: the community application. It runs through the host: a window showing the phone screen
// with a display, or headless (--headless, --screenshot FILE). Without --home the phone's
// folders lie in the desktop's data, cache and temporary folders. The service origins come from
// the environment (scripts/run points them at the local portal) or from the settings store in
// the data folder; so does the extra CA the portal's certificate is verified against
// ("ExtraCAFile").
//
//   k5 [--headless] [--screenshot FILE] [--home DIR] [--open-url URL]
//
// --open-url hands a URL over at launch, as the desktop's URL handler does for a deep link.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "RemoteCommands.h"
#include "app/delegate/AppDelegate.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/host/Host.h"
#include "pf/net/HttpConfiguration.h"
#include "pf/ui/Application.h"

namespace {

pf::Ref<AppDelegate> delegate;

std::string openUrlArgument() {
    const auto& args = pf::Host::options().arguments;
    for (size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--open-url" && i + 1 < args.size()) return args[i + 1];
        if (args[i].rfind("--open-url=", 0) == 0) return args[i].substr(11);
    }
    return {};
}

void start() {
    if (pf::Host::options().home.empty()) pf::Sandbox::useDesktopFolders("k5");
    if (pf::HttpConfiguration::extraCaFile().empty())
        if (auto ca = pf::UserDefaults::standard().stringForKey("ExtraCAFile"); ca && !ca->empty())
            pf::HttpConfiguration::setExtraCaFile(*ca);

    delegate = pf::make<AppDelegate>([](int status) { pf::Host::quit(status); });
    if (std::getenv("PF_HOST_CONTROL_FD")) RemoteCommands::install(delegate);
    auto& app = pf::Application::sharedApplication();
    app.setDelegate(delegate);
    std::string url = openUrlArgument();
    if (url.empty()) app.launch();
    else app.handleOpenURL(pf::Url(url));
}

}  // namespace

int main(int argc, char** argv) {
    const int status = pf::Host::run(argc, argv, start);
    return status;
}
