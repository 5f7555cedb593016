// Drives the main pf::RunLoop from the GLib main loop of the interactive host: one GLib source
// that waits on the run loop's own descriptors (its wake-up descriptor and every descriptor
// source) and on its next timer's fire date, and turns the loop once when any is due. Nothing
// spins: with no work the process sleeps in GLib's poll, and a timer wakes it to the millisecond.
#pragma once

namespace pf {

class GLibRunLoopSource {
public:
    // Attaches the source to GLib's default context (once; later calls do nothing).
    static void install();
    static bool isInstalled();
    // Called after every turn of the run loop from GLib (the host redraws, places web views).
    static void setAfterTurn(void (*hook)());

    // While one of these lives, GLib runs without the run loop: a synchronous wait on the web
    // engine (JavaScript, a snapshot) runs GTK and WebKit only, never the application's own
    // timers and performs, whether it was called from a run loop callback or a GTK event.
    class [[nodiscard]] Pause {
    public:
        [[nodiscard]] Pause();
        ~Pause();
        Pause(const Pause&) = delete;
        Pause& operator=(const Pause&) = delete;
    };
};

}  // namespace pf
