// What the screen shows, written as plain lines for a test that starts the real program and
// cannot look inside it: each visible window, topmost first, with the class of the screen on top
// of it (through presented screens and navigation stacks) and the texts a person can read there.
//
//   window 0
//   screen K6HomeViewController
//   text 玩家百宝箱
//
// The host writes it when the program ends if PF_HOST_SCREEN_REPORT names a file; nothing
// otherwise.
#pragma once

#include <string>

namespace pf::ScreenReport {

std::string describe();
// Writes describe() to the file PF_HOST_SCREEN_REPORT names, if any.
void writeIfAsked();

}  // namespace pf::ScreenReport
