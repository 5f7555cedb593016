// The recorder's input from the machine's microphone: the platform's capture source (16-bit mono
// PCM at 8000 Hz in 0.5 s buffers, on the capture's own thread) behind the recorder's input
// interface. install() makes it the input of every AQRecorder made without one.
//
//   CaptureSampleSource::install();      // at start-up
//   AQRecorder recorder;                 // records from the microphone
#pragma once

#include "media/AudioSampleSource.h"
#include "pf/media/AudioCaptureSource.h"

class CaptureSampleSource : public AudioSampleSource {
public:
    CaptureSampleSource();
    explicit CaptureSampleSource(pf::AudioCaptureSource::Input input);

    static void install();

    bool start(Handler handler) override { return capture_.start(std::move(handler)); }
    void stop() override { capture_.stop(); }
    pf::AudioCaptureSource& capture() { return capture_; }

private:
    pf::AudioCaptureSource capture_;
};
