// k5demo: the platform's demonstration screen. With a display it opens the phone window; with
// --screenshot FILE it writes the settled screen to a PNG and exits (headless when there is no
// display). --detail opens the second screen at start.
#include <cstring>

#include "DemoListController.h"
#include "pf/host/Host.h"
#include "pf/host/WebKitWebViewBackend.h"
#include "pf/ui/NavigationBar.h"
#include "pf/ui/NavigationController.h"
#include "pf/ui/Screen.h"
#include "pf/ui/Window.h"

namespace {

pf::Ref<pf::Window> window;

void start() {
    if (pf::Host::isInteractive()) pf::WebKitWebViewBackend::registerScheme("k5bridge");
    window = pf::make<pf::Window>(pf::Screen::main().bounds());
    window->setBackgroundColor(pf::Color::white());
    auto list = pf::make<DemoListController>();
    auto nav = pf::make<pf::NavigationController>(list);
    nav->navigationBar()->setBarTintColor(pf::Color::rgb(255, 102, 0));
    nav->navigationBar()->setTintColor(pf::Color::white());
    window->setRootViewController(nav);
    window->makeKeyAndVisible();
    for (const auto& arg : pf::Host::options().arguments)
        if (arg == "--detail") list->openRow(0, false);
}

}  // namespace

int main(int argc, char** argv) {
    const int status = pf::Host::run(argc, argv, start);
    window.reset();
    return status;
}
