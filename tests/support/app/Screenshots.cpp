/*
 * Lays out all windows, then writes the screen as a PNG under the artifacts screens folder.
 */
#include "support/app/Screenshots.h"

#include "support/ui/UiDriver.h"
#include "support/ui/UiDriverAlerts.h"

namespace pftest {

std::string writeAppScreenshot(const std::string& name) {
    layoutAllWindows();
    return writeScreenPNG(UiDriver::artifactsDir() + "/screens/" + name + ".png");
}

}  // namespace pftest
