// An AMR-NB speech encoder: 160 samples of 16-bit PCM at 8000 Hz (20 ms) in, one storage-format
// frame (header byte and payload) out. Mode MR475 with discontinuous transmission off, so every
// frame is 13 bytes. Not thread-safe; one per recorder.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace pf {
class Data;
}

class AmrEncoder {
public:
    static constexpr int kSamplesPerFrame = 160;

    AmrEncoder();
    ~AmrEncoder();
    AmrEncoder(const AmrEncoder&) = delete;
    AmrEncoder& operator=(const AmrEncoder&) = delete;

    // Appends the frame of exactly kSamplesPerFrame samples to `out`; returns the bytes written.
    int encodeFrame(const int16_t* samples, pf::Data& out);

private:
    void* state_;
};
