// How content screens open a tool at a page (rich-text tool links) without knowing the tools
// subsystem: the tools subsystem installs its opener when it loads. Without one, open answers
// false and the caller falls back to the router. Main thread.
//
//   if (!JVToolOpening::open(tool, "cards/list", params, nav)) ...;
#pragma once

#include <functional>
#include <string>

#include "model/JVTool.h"
#include "pf/foundation/Value.h"
#include "pf/ui/NavigationController.h"

class JVToolOpening {
public:
    using Opener = std::function<void(const pf::Ref<JVTool>& tool, const std::string& page,
                                      const pf::Dictionary& params, const pf::Ref<pf::NavigationController>& nav)>;
    static void setOpener(Opener opener);
    static bool open(const pf::Ref<JVTool>& tool, const std::string& page, const pf::Dictionary& params,
                     const pf::Ref<pf::NavigationController>& nav);
};
