#include "ui/JVToolOpening.h"

namespace {
JVToolOpening::Opener& current() {
    static JVToolOpening::Opener opener;
    return opener;
}
}  // namespace

void JVToolOpening::setOpener(Opener opener) { current() = std::move(opener); }

bool JVToolOpening::open(const pf::Ref<JVTool>& tool, const std::string& page, const pf::Dictionary& params,
                         const pf::Ref<pf::NavigationController>& nav) {
    if (!current() || !nav) return false;
    current()(tool, page, params, nav);
    return true;
}
