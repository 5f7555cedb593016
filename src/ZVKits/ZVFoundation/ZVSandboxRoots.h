// Where the sandbox's standard folders are on this machine (the application home of pf).
#pragma once

#include <string>

namespace ZVSandboxRoots {
std::string applications();
std::string documents();
std::string library();
std::string caches();
std::string temporary();
std::string applicationSupport();
}  // namespace ZVSandboxRoots
