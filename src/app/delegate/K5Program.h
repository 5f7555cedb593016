// The program k5 apart from its main(): it hands itself to the host (a window showing the phone
// screen with a display, or headless with --headless or --screenshot FILE), puts the phone's
// folders in the desktop's data, cache and temporary folders unless --home names one, and
// launches the application delegate, or hands it the URL of --open-url as the desktop's URL
// handler does for a deep link. The service origins come from the environment (scripts/run
// points them at the local portal) or from the settings store in the data folder; so does the
// extra CA the portal's certificate is verified against ("ExtraCAFile").
//
//   k5 [--headless] [--screenshot FILE] [--home DIR] [--open-url URL]
#pragma once

namespace K5Program {

// Runs the program until it quits; answers its exit status.
int run(int argc, char** argv);

}  // namespace K5Program
