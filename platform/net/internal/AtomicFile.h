// File helpers of pf_net: the application home, and whole-file writes that never leave a half
// written file (temporary file in the same folder, then rename), readable by the user only.
#pragma once

#include <string>
#include <string_view>

namespace pf::net {

std::string applicationHome();
// `durable` also flushes to the disk before the rename (user data; caches can skip it).
bool writeFileAtomically(const std::string& path, std::string_view contents, bool durable = true);
bool makeDirectories(const std::string& path);

}  // namespace pf::net
