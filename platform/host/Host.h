// The program's host: what an application's main() hands itself to. It reads the host's options,
// sets the application home, and runs the main run loop, either inside a GTK window that shows
// the phone screen (mouse as finger, keyboard and input method as the phone's keyboard, web
// views as real WebKit pages) or headless, with no display, the run loop running itself.
//
//   int main(int argc, char** argv) {
//       return pf::Host::run(argc, argv, [] { AppDelegate::start(); });
//   }
//
// Options: --screenshot FILE  render the screen to a PNG once start-up has settled (see settle),
//                             then exit
//          --home DIR         the application home (pf::Sandbox)
//          --headless         no window even when a display is there
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace pf {

class Host {
public:
    struct Options {
        std::string screenshotPath;
        std::string home;
        bool headless = false;
        std::vector<std::string> arguments;  // what the host did not take, program name first
    };
    // Unknown options are left to the application; a malformed one is reported in `error`.
    static Options parseOptions(int argc, char** argv, std::string* error = nullptr);

    // Runs the application until quit() (or the window closes); returns the exit status.
    static int run(int argc, char** argv, std::function<void()> startApplication);
    static void quit(int status = 0);
    static const Options& options();
    // True while a GTK window shows the screen.
    static bool isInteractive();

    // GTK with WebKit web views and the main run loop driven from GLib, without a window:
    // for tests of the WebKit backend. False when there is no display.
    static bool initializeGtk();
    // Turns the GLib main loop (and with it the main run loop) until `done` or `timeoutSeconds`
    // of real time (times RunLoop::timeoutFactor(), as RunLoop::runUntil); true when done.
    static bool runUntil(const std::function<bool()>& done, double timeoutSeconds);
    // Runs the main loop until start-up has settled, as the tests' idle waits: no function queued,
    // dispatch block, HTTP transfer or task of the system in hand, no one-shot timer due within a
    // quarter second, no web page loading, and so for a moment in a row. `limitSeconds` (real time) only
    // guards against a program that never rests.
    static void settle(double limitSeconds = 60);
    // Whether the program has nothing in hand at this instant (as settle means it).
    static bool isSettled();
    // Writes the current screen (every visible window, and the pages of web views shown) as a PNG.
    static bool writeScreenshot(const std::string& path);

    // A program driven by a tool instead of a person (the at-rest benchmark) reads commands, one
    // a line, from the socket whose descriptor number is in $PF_HOST_CONTROL_FD, and answers each
    // with one line. Without that variable none of this exists. The host answers itself "idle"
    // (once nothing is loading, queued or due and it has stayed so for a moment), "busy" (what is
    // in hand now), "tap X Y" and "drag X1 Y1 X2 Y2 SECONDS" (a finger on the screen, in points),
    // "windows" (how many are shown), "screenshot PATH" and "quit"; other lines go to the program's handler, whose
    // return is the answer.
    static void setCommandHandler(std::function<std::string(const std::string& line)> handler);
};

}  // namespace pf
