// The voice recorder: takes 16-bit PCM at 8000 Hz mono from an audio input, doubles its level,
// encodes every 20 ms in AMR-NB mode MR475 and appends the frames to an AMR clip file while it
// records. The compose board starts and stops it and reads recordedSeconds() and currentPower()
// every 0.1 s; setMeterHandler() runs that reading on a clock timer of the calling thread's loop.
// Made without an input it records from the default input (the microphone once the application
// has installed CaptureSampleSource; nothing before).
//
//   AQRecorder recorder;                                  // or AQRecorder(std::make_shared<ManualSampleSource>())
//   recorder.startRecording(path);    // path ends in ".amr"
//   ...
//   recorder.stopRecording();         // recorder.recordedSeconds() is the clip's length
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pf/foundation/Object.h"
#include "media/AmrEncoder.h"
#include "media/AudioSampleSource.h"

namespace pf {
class Timer;
}

class AQRecorder {
public:
    static constexpr double kMeterInterval = 0.1;
    static constexpr int kSampleRate = 8000;
    // Posted on the input's thread for every encoded 20 ms block; object: the average power in dB.
    static constexpr const char* kMicVolumeNotification = "micVolumn";

    // The input a recorder made without one uses; the application installs the microphone.
    using InputFactory = std::function<std::shared_ptr<AudioSampleSource>()>;
    static void setDefaultInputFactory(InputFactory factory);
    static InputFactory defaultInputFactory();
    static bool hasDefaultInputFactory();

    AQRecorder();
    explicit AQRecorder(std::shared_ptr<AudioSampleSource> input);
    ~AQRecorder();
    AQRecorder(const AQRecorder&) = delete;
    AQRecorder& operator=(const AQRecorder&) = delete;

    // Starts a new clip at the path; while recording only resets the recorded seconds.
    // An empty path records without a file. False, and nothing recording, when the input or
    // the clip file cannot be opened.
    bool startRecording(const std::string& path);
    void stopRecording();

    float recordedSeconds() const;
    bool isRunning() const;
    // The average power of the last 20 ms in dB below full scale (-160 for silence); 0 before any input.
    float currentPower() const;
    int64_t packetCount() const;

    // Called with (recordedSeconds, currentPower) every kMeterInterval while recording.
    void setMeterHandler(std::function<void(float seconds, float power)> handler);

    // The input's buffer callback; public so an input can be driven directly.
    void handleInput(const std::vector<int16_t>& samples);

private:
    void encodeBlock(int16_t* block);

    mutable std::mutex mutex_;
    float recordedSeconds_ = 0;
    std::FILE* amrFile_ = nullptr;
    AmrEncoder encoder_;
    bool hasLevel_ = false;
    float averagePower_ = 0;
    float peakPower_ = 0;
    std::string fileName_;
    std::shared_ptr<AudioSampleSource> input_;
    bool inputStarted_ = false;
    int64_t packetCount_ = 0;
    bool running_ = false;
    std::vector<int16_t> pending_;  // samples short of a full 20 ms block, kept for the next buffer
    std::function<void(float, float)> meterHandler_;
    pf::Ref<pf::Timer> meterTimer_;
    uint64_t routeListener_ = 0;  // audio session listeners of the play-and-record set-up
    uint64_t inputListener_ = 0;
};
