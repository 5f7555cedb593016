// Where sound and pictures go: the machine's own devices (the desktop's default audio output and
// input, chosen by GStreamer) or none. With none, which is the default, output is "played" on
// pf::Clock, each buffer for exactly its duration, and nothing needs a sound card: tests run that
// way under a manual clock. The interactive host turns the system's devices on at start-up.
#pragma once

namespace pf {

class MediaDevices {
public:
    static void setUseSystemDevices(bool use);
    static bool usesSystemDevices();
};

}  // namespace pf
