// Pictures of the application's screens: the whole screen (every visible window, alerts and the
// start windows included) written to build/artifacts/screens/<name>.png.
#pragma once

#include <string>

namespace pftest {

std::string writeAppScreenshot(const std::string& name);

}  // namespace pftest
