#include "media/AQRecorder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pf/foundation/Data.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Timer.h"

namespace {

// Doubles the input level. Samples beyond half of full scale saturate instead of being left as
// they are, which would make a louder input come out quieter than a slightly softer one.
int16_t amplify(int16_t s) {
    int v = int(s) * 2;
    return int16_t(std::clamp(v, -32768, 32767));
}

constexpr float kSilenceDb = -160.0f;

float decibels(double amplitude) {
    if (amplitude <= 0) return kSilenceDb;
    return std::max(kSilenceDb, float(20.0 * std::log10(amplitude)));
}

}  // namespace

AQRecorder::AQRecorder(std::shared_ptr<AudioSampleSource> input) : input_(std::move(input)) {}

AQRecorder::~AQRecorder() {
    stopRecording();
}

bool AQRecorder::startRecording(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        recordedSeconds_ = 0;
        if (inputStarted_) return true;
        hasLevel_ = false;
        averagePower_ = peakPower_ = 0;
        pending_.clear();
        fileName_ = path;
        packetCount_ = 0;
        running_ = true;
    }
    bool ok = true;
    if (!path.empty()) {
        // A voice clip is the user's own data: private to the user.
        int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        std::FILE* f = fd >= 0 ? ::fdopen(fd, "w+b") : nullptr;
        if (!f && fd >= 0) ::close(fd);
        if (!f || std::fwrite("#!AMR\n", 1, 6, f) != 6) {
            std::fprintf(stderr, "Amr file create failed\n");
            if (f) std::fclose(f);
            f = nullptr;
            ok = false;
        }
        std::lock_guard lock(mutex_);
        amrFile_ = f;
    }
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
    if (meterHandler_) {
        meterTimer_ = pf::Timer::scheduled(kMeterInterval, true, [this](pf::Timer&) {
            if (meterHandler_) meterHandler_(recordedSeconds(), currentPower());
        });
    }
    return ok;
}

void AQRecorder::stopRecording() {
    {
        std::lock_guard lock(mutex_);
        running_ = false;
    }
    if (meterTimer_) {
        meterTimer_->invalidate();
        meterTimer_ = nullptr;
    }
    // The input's stop waits out a buffer in flight, so it runs without our lock.
    if (input_) input_->stop();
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
        size_t whole = pending_.size() / AmrEncoder::kSamplesPerFrame * AmrEncoder::kSamplesPerFrame;
        for (size_t i = 0; i < whole; i += AmrEncoder::kSamplesPerFrame) {
            encodeBlock(pending_.data() + i);
            levels.push_back(averagePower_);
        }
        pending_.erase(pending_.begin(), pending_.begin() + long(whole));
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
    averagePower_ = decibels(std::sqrt(sum / AmrEncoder::kSamplesPerFrame) / 32768.0);
    peakPower_ = decibels(peak / 32768.0);
    hasLevel_ = true;
    pf::Data frame;
    encoder_.encodeFrame(block, frame);
    if (amrFile_) {
        std::fwrite(frame.bytes(), 1, frame.length(), amrFile_);
    } else if (!fileName_.empty()) {
        std::fprintf(stderr, "file is nil ????\n");
    }
}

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

void AQRecorder::setMeterHandler(std::function<void(float, float)> handler) {
    meterHandler_ = std::move(handler);
}
