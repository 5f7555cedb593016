/*
 * Keeps one process-wide opener in a function-local static. open forwards to it and reports
 * whether it ran.
 */
#include "ui/JVToolOpening.h"

namespace {
JVToolOpening::Opener& currentOpener() {
    static JVToolOpening::Opener opener;
    return opener;
}
}  // namespace

void JVToolOpening::setOpener(Opener opener) { currentOpener() = std::move(opener); }

bool JVToolOpening::open(const pf::Ref<JVTool>& tool, const std::string& page, const pf::Dictionary& params,
                         const pf::Ref<pf::NavigationController>& nav) {
    // Refuses to call without an installed opener or a navigation controller.
    if (!currentOpener() || !nav) return false;
    currentOpener()(tool, page, params, nav);
    return true;
}
