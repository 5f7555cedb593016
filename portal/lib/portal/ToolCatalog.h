// The tools the portal knows, as their detail call answers them: one open only to signed-in
// users, one shipped as a package, one that asks for a newer client than any built, and one of
// the home's tools withdrawn since the home's list was made; then the tools of the home seed.
//
//     pf::Value tool = portal::ToolCatalog::detail("9002", origin);   // null when unknown
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "pf/foundation/Value.h"

namespace portal {

class Database;

struct ToolCatalog {
    static pf::Value detail(const std::string& toolId, const std::string& origin);
    // The detail of any tool: the catalog's above, else the home seed's ("tools" table); a
    // package tool's with the size of the package at its link.
    static pf::Value detail(Database& db, const std::string& toolId, const std::string& origin);
    // A tool of the home seed as the wire carries it: its picture and link paths made absolute,
    // and a package's size that of the package served at its link.
    static pf::Value fromSeed(Database& db, const std::string& json, const std::string& origin);
    // The length of the package at a link path ("/tools/packages/<tool>-<version>.tkset").
    static std::optional<size_t> packageSize(Database& db, const std::string& linkPath);
};

}  // namespace portal
