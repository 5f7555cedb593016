/*
 * Records PCM from an AudioSampleSource into an AMR clip. startRecording() sets up the audio
 * session, creates the file with its magic, resets the shared state and starts the input with
 * handleInput() as its callback. handleInput() runs on the input's thread, gathers samples into
 * whole encoder blocks and hands each to encodeBlock(), which amplifies, measures and writes it.
 * mutex_ guards the fields both threads touch, and stopRecording() clears running_ before stopping
 * the input so late buffers are dropped.
 */
#include "media/AQRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "media/ManualSampleSource.h"
#include "pf/foundation/Data.h"
#include "pf/media/AudioSession.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Timer.h"

namespace {

// Doubles the input level. Samples beyond half of full scale saturate instead of being left as
// they are, which would make a louder input come out quieter than a slightly softer one.
int16_t amplify(int16_t s) {
    // 20000 doubles to 40000 and saturates at 32767; -20000 gives -32768.
    int v = int(s) * 2;
    return int16_t(std::clamp(v, -32768, 32767));
}

constexpr float kSilenceDb = -160.0f;

// Full scale (1.0) is 0 dB and 0.5 is about -6 dB. Zero, or anything below 1e-8 (-160 dB), reads
// -160.
float decibels(double amplitude) {
    if (amplitude <= 0) return kSilenceDb;
    return std::max(kSilenceDb, float(20.0 * std::log10(amplitude)));
}

// One lock guards the process-wide factory. The setter, the getters and the constructor all take
// it.
std::mutex& factoryMutex() {
    static std::mutex m;
    return m;
}

AQRecorder::InputFactory& defaultFactory() {
    static AQRecorder::InputFactory factory;
    return factory;
}

}  // namespace

void AQRecorder::setDefaultInputFactory(InputFactory factory) {
    std::lock_guard lock(factoryMutex());
    defaultFactory() = std::move(factory);
}

AQRecorder::InputFactory AQRecorder::defaultInputFactory() {
    std::lock_guard lock(factoryMutex());
    return defaultFactory();
}

bool AQRecorder::hasDefaultInputFactory() {
    std::lock_guard lock(factoryMutex());
    return bool(defaultFactory());
}

// The lock is held while the factory runs, so a factory that itself sets or reads the default
// factory would deadlock on this non-recursive mutex.
AQRecorder::AQRecorder() {
    std::lock_guard lock(factoryMutex());
    // Without an installed input nothing is heard, and a recording stays empty.
    input_ = defaultFactory() ? defaultFactory()() : std::make_shared<ManualSampleSource>();
}

AQRecorder::AQRecorder(std::shared_ptr<AudioSampleSource> input) : input_(std::move(input)) {}

AQRecorder::~AQRecorder() {
    stopRecording();
    auto& session = pf::AudioSession::shared();
    if (routeListener_) session.removeListener(routeListener_);
    if (inputListener_) session.removeListener(inputListener_);
}

bool AQRecorder::startRecording(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        recordedSeconds_ = 0;
        // If already recording, the seconds go back to 0 but the open clip and the input carry on,
        // and the new path is ignored.
        if (inputStarted_) return true;
    }
    // The session plays and records; its route and input events need nothing from us.
    auto& session = pf::AudioSession::shared();
    // Session failures are only logged, and recording goes on.
    if (session.setCategory(pf::AudioSession::PlayAndRecord)) std::fprintf(stderr, "couldn't set audio category!\n");
    if (!routeListener_) routeListener_ = session.addRouteChangeListener([](const pf::Dictionary&) {});
    if (!inputListener_) inputListener_ = session.addInputAvailabilityListener([](bool) {});
    (void)session.isInputAvailable();
    if (session.setActive(true)) std::fprintf(stderr, "AudioSessionSetActive (true) failed\n");

    // The clip first: without it there is nothing to record into, and the input stays off.
    std::FILE* f = nullptr;
    if (!path.empty()) {
        // A voice clip is the user's own data: private to the user.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        f = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
        // When fdopen fails, the descriptor is closed here, since no FILE owns it.
        if (!f && fd >= 0) ::close(fd);
        if (!f || std::fwrite("#!AMR\n", 1, 6, f) != 6) {
            std::fprintf(stderr, "Error: Amr file create failed ('1')\n");
            if (f) std::fclose(f);
            return false;
        }
    }
    {
        // The state is reset before the input starts, so its first buffer finds running_ set and
        // the new file in place.
        std::lock_guard lock(mutex_);
        hasLevel_ = false;
        averagePower_ = peakPower_ = 0;
        pending_.clear();
        fileName_ = path;
        packetCount_ = 0;
        running_ = true;
        amrFile_ = f;
    }
    // The callback holds a raw this. stopRecording(), which the destructor also runs, stops the
    // input before the recorder goes.
    bool started = input_ && input_->start([this](const std::vector<int16_t>& s) { handleInput(s); });
    if (!started) {
        std::fprintf(stderr, "Error: audio input failed to start\n");
        std::lock_guard lock(mutex_);
        running_ = false;
        if (amrFile_) std::fclose(amrFile_);
        amrFile_ = nullptr;
        return false;
    }
    {
        std::lock_guard lock(mutex_);
        inputStarted_ = true;
    }
    // The meter timer is made only when a handler is set before the start. A handler set later is
    // picked up by a running timer on its next tick.
    if (meterHandler_) {
        meterTimer_ = pf::Timer::scheduled(kMeterInterval, true, [this](pf::Timer&) {
            if (meterHandler_) meterHandler_(recordedSeconds(), currentPower());
        });
    }
    return true;
}

void AQRecorder::stopRecording() {
    {
        std::lock_guard lock(mutex_);
        // running_ is cleared first, so a buffer that arrives while the input stops returns
        // without touching the file.
        running_ = false;
    }
    if (meterTimer_) {
        meterTimer_->invalidate();
        meterTimer_ = nullptr;
    }
    // The input's stop waits out a buffer in flight, so it runs without our lock.
    if (input_) input_->stop();
    // The file is closed and the leftover samples are dropped here, so a part block short of 20 ms
    // is never encoded.
    std::lock_guard lock(mutex_);
    inputStarted_ = false;
    fileName_.clear();
    pending_.clear();
    if (amrFile_) {
        std::fclose(amrFile_);
        amrFile_ = nullptr;
    }
}

void AQRecorder::handleInput(const std::vector<int16_t>& samples) {
    std::vector<float> levels;
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        pending_.insert(pending_.end(), samples.begin(), samples.end());
        // Say 100 samples are pending and a 1024-sample buffer arrives. The 1124 samples give 7
        // blocks of 160 (1120), and 4 stay for the next buffer.
        size_t whole = pending_.size() / AmrEncoder::kSamplesPerFrame * AmrEncoder::kSamplesPerFrame;
        for (size_t i = 0; i < whole; i += AmrEncoder::kSamplesPerFrame) {
            encodeBlock(pending_.data() + i);
            levels.push_back(averagePower_);
        }
        pending_.erase(pending_.begin(), pending_.begin() + long(whole));
        // Every sample received is counted, encoded or not: 16000 samples give 2.0 seconds.
        packetCount_ += int64_t(samples.size());
        recordedSeconds_ = float(double(packetCount_) / kSampleRate);
    }
    // Posted after the lock is let go, so an observer may read the recorder.
    for (float level : levels) pf::NotificationCenter::defaultCenter().post(kMicVolumeNotification, pf::Value(level));
}

void AQRecorder::encodeBlock(int16_t* block) {
    double sum = 0;
    int peak = 0;
    for (int i = 0; i < AmrEncoder::kSamplesPerFrame; ++i) {
        block[i] = amplify(block[i]);
        sum += double(block[i]) * double(block[i]);
        peak = std::max(peak, std::abs(int(block[i])));
    }
    // The RMS of the amplified block, scaled against full scale 32768, is expressed in dB.
    averagePower_ = decibels(std::sqrt(sum / AmrEncoder::kSamplesPerFrame) / 32768.0);
    peakPower_ = decibels(peak / 32768.0);
    hasLevel_ = true;
    pf::Data frame;
    encoder_.encodeFrame(block, frame);
    // An empty fileName_ means a recording without a file, which is not reported.
    if (amrFile_) {
        std::fwrite(frame.bytes(), 1, frame.length(), amrFile_);
    } else if (!fileName_.empty()) {
        std::fprintf(stderr, "file is nil ????\n");
    }
}

// These getters read under the lock because handleInput() writes the same fields on the input's
// thread.
float AQRecorder::recordedSeconds() const {
    std::lock_guard lock(mutex_);
    return recordedSeconds_;
}

bool AQRecorder::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

float AQRecorder::currentPower() const {
    std::lock_guard lock(mutex_);
    return hasLevel_ ? averagePower_ : 0.0f;
}

int64_t AQRecorder::packetCount() const {
    std::lock_guard lock(mutex_);
    return packetCount_;
}

void AQRecorder::setMeterHandler(std::function<void(float, float)> handler) { meterHandler_ = std::move(handler); }
