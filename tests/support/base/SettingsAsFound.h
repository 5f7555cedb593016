// The settings store (pf::UserDefaults::standard()) as a scope found it: when the scope ends,
// every key the scope's code added goes and every value it changed or removed comes back. The
// test main keeps one around each test when a program runs its tests in one process, as the
// forking runner's fresh process does by itself, so no test reads what an earlier one stored
// (the session's device key, the launch counts of the rating prompt, the newest version seen).
// A test that moved the application home meanwhile (the store is then another file) answers for
// what it did there.
#pragma once

#include <string>

#include "pf/foundation/Value.h"

namespace pftest {

class SettingsAsFound {
public:
    SettingsAsFound();
    ~SettingsAsFound();
    SettingsAsFound(const SettingsAsFound&) = delete;
    SettingsAsFound& operator=(const SettingsAsFound&) = delete;

private:
    std::string file_;
    pf::Dictionary values_;
};

}  // namespace pftest
