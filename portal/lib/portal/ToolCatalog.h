// The tools the portal knows, as their detail call answers them: one open only to signed-in
// users, one shipped as a package, and one that asks for a newer client than any built.
//
//     pf::Value tool = portal::ToolCatalog::detail("9002", origin);   // null when unknown
#pragma once

#include <string>

#include "pf/foundation/Value.h"

namespace portal {

struct ToolCatalog {
    static pf::Value detail(const std::string& toolId, const std::string& origin);
};

}  // namespace portal
