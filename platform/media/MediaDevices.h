// Where sound and pictures go: the machine's own devices (the desktop's default audio output and
// input, chosen by GStreamer) or none. With none, which is the default, output is "played" on
// pf::Clock, each buffer for exactly its duration, and nothing needs a sound card: tests run that
// way under a manual clock. The interactive host turns the system's devices on at start-up.
//
// Loading the media framework reads every plugin (seconds on a machine whose plugin cache is
// still empty, tens of milliseconds after), so the interactive host has it loaded on a background
// queue at start-up: the first sound or video a person starts then does not freeze the screen.
#pragma once

#include <functional>

namespace pf {

class MediaDevices {
public:
    static void setUseSystemDevices(bool use);
    static bool usesSystemDevices();

    // Loads the framework on a background queue; `ready` runs there once it is loaded.
    static void prepareInBackground(std::function<void()> ready = {});
    static bool isPrepared();
};

}  // namespace pf
