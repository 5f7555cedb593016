#include "app/delegate/K5Program.h"

#include <cstdlib>
#include <string>

#include "app/delegate/AppDelegate.h"
#include "app/delegate/AppRegistration.h"
#include "app/delegate/RemoteCommands.h"
#include "pf/foundation/Sandbox.h"
#include "pf/foundation/UserDefaults.h"
#include "pf/host/Host.h"
#include "pf/net/HttpConfiguration.h"
#include "pf/ui/LibraryWarmup.h"
#include "pf/ui/Application.h"

namespace K5Program {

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

int run(int argc, char** argv) {
    // The classes are registered, and the libraries of the first screens set up, while the host
    // starts up; the delegate waits for the registration and finds the libraries ready.
    registerApplicationClassesInBackground();
    pf::prepareLibrariesInBackground();
    const int status = pf::Host::run(argc, argv, start);
    registerApplicationClasses();  // a host that ended before its start leaves no registration running
    return status;
}

}  // namespace K5Program
