// What the GTK host still owes a test once its windows and pages are let go: a page's web
// process ends a moment later and WebKit hears of that end on the main loop; a window gone leaves
// the display's answers and GTK's idle work. A test that showed windows or pages waits for all of
// it, so that work does not run in (and wake the loops of) a later test of the process.
//
//   void TearDown() override {
//       web.reset();
//       EXPECT_TRUE(pftest::hostAtRest());
//   }
#pragma once

namespace pftest {

// How many web processes of this process are running now.
int runningWebProcesses();
// Turns the main loop (GTK's and the run loop) until no web process is left, for at most
// `seconds` of real time, then takes the display's answers and runs what GLib has ready; false
// when a web process still runs.
bool hostAtRest(double seconds = 20);

}  // namespace pftest
