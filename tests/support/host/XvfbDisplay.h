// A private X display for tests of the GTK host and the WebKit backend: Xvfb started on a free
// display number, DISPLAY pointed at it for this process, and the server stopped when the process
// ends (or killed with it if the test crashes). Also sets, for this test process only, what
// WebKitGTK needs under Xvfb in a CI container: no compositing mode, and no web process sandbox
// when running as root (bubblewrap cannot set up its namespaces there).
//
//   auto display = pftest::XvfbDisplay::shared();
//   ASSERT_TRUE(display->ok()) << display->failure();
//   ASSERT_TRUE(pf::Host::initializeGtk());
#pragma once

#include <memory>
#include <string>
#include <sys/types.h>

namespace pftest {

class XvfbDisplay {
public:
    // One display per test process, started on first use.
    static std::shared_ptr<XvfbDisplay> shared();

    XvfbDisplay();
    ~XvfbDisplay();
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;

    bool ok() const { return pid_ > 0; }
    const std::string& failure() const { return failure_; }
    const std::string& name() const { return name_; }  // ":N"

private:
    pid_t pid_ = -1;
    std::string name_;
    std::string failure_;
};

}  // namespace pftest
