// An audio input fed by hand: feed() hands PCM to the recorder on the calling thread, as if the
// input queue had filled a buffer. Used by tests and by hosts without a microphone.
#pragma once

#include <mutex>

#include "media/AudioSampleSource.h"

class ManualSampleSource : public AudioSampleSource {
public:
    bool start(Handler handler) override {
        std::lock_guard lock(mutex_);
        if (failStart_) return false;
        handler_ = std::move(handler);
        return true;
    }
    void stop() override {
        std::lock_guard lock(mutex_);
        handler_ = nullptr;
    }
    // Delivers the samples when started; returns whether anyone was listening.
    bool feed(const std::vector<int16_t>& samples) {
        std::lock_guard lock(mutex_);
        if (!handler_) return false;
        handler_(samples);
        return true;
    }
    bool isStarted() const {
        std::lock_guard lock(mutex_);
        return bool(handler_);
    }
    void setFailStart(bool fail) { failStart_ = fail; }

private:
    mutable std::mutex mutex_;
    Handler handler_;
    bool failStart_ = false;
};
