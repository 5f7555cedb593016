// Where the recorder's sound comes from: 16-bit mono PCM at 8000 Hz, handed over in buffers on
// the source's own thread. The phone's input audio queue has no counterpart on this machine;
// ManualSampleSource stands in for it, and a microphone backend can take its place later.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class AudioSampleSource {
public:
    using Handler = std::function<void(const std::vector<int16_t>& samples)>;

    virtual ~AudioSampleSource() = default;
    // False when the input cannot be opened; the handler is then never called.
    virtual bool start(Handler handler) = 0;
    // Stops at once; no handler call begins after it returns.
    virtual void stop() = 0;
};
