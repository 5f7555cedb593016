// Sound from an input: 16-bit signed mono PCM at 8000 Hz, handed over in buffers of 0.5 s
// (4000 samples) on the capture's own thread, as the voice recorder's input queue delivered it.
// The input is the desktop's default source when pf::MediaDevices uses the system's devices;
// otherwise silence paced in real time. A test tone of a given length makes a finite, exact input
// that runs as fast as it is read, for tests.
//
//   pf::AudioCaptureSource capture;                     // or AudioCaptureSource(Input::testTone(440, 1.0))
//   capture.start([](const std::vector<int16_t>& samples) { ... });   // on the capture thread
//   ...
//   capture.stop();                                     // no handler call begins after this
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace pf {

class AudioCaptureSource {
public:
    static constexpr int kSampleRate = 8000;
    static constexpr int kBufferSamples = 4000;  // 0.5 s

    struct Input {
        enum class Kind { Default, Silence, TestTone };
        Kind kind = Kind::Default;
        double frequency = 440;
        double seconds = 0;
        double volume = 0.5;
        static Input testTone(double frequency, double seconds, double volume = 0.5) {
            return {Kind::TestTone, frequency, seconds, volume};
        }
    };
    using Handler = std::function<void(const std::vector<int16_t>& samples)>;

    AudioCaptureSource();
    explicit AudioCaptureSource(Input input);
    ~AudioCaptureSource();
    AudioCaptureSource(const AudioCaptureSource&) = delete;
    AudioCaptureSource& operator=(const AudioCaptureSource&) = delete;

    // False when the input cannot be opened; the handler is then never called.
    bool start(Handler handler);
    // Stops at once and waits out a buffer being handed over; no handler call begins after it.
    void stop();
    bool isRunning() const;
    // A finite input (a test tone) has delivered all of its samples.
    bool isFinished() const;
    // Waits (real time) until a finite input has delivered everything; true when it has.
    bool waitUntilFinished(double timeoutSeconds = 10) const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
