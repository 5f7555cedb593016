/*
 * Plays a 16-bit PCM WAV file held entirely in memory through an AudioOutputQueue on the current
 * run loop. playerWithContentsOfFile reads and parses the file, and prepareToPlay builds the queue
 * with three buffers of a tenth of a second each. play fills and enqueues all three and starts the
 * queue; after that, the queue's callback refills each buffer it returns, looping loops_ extra
 * passes (or forever if negative). When fill has nothing left, it stops the queue so queued sound
 * plays out, and the running listener ends playback. stop disposes the queue, so the next play
 * builds a fresh one.
 */
#include "pf/media/AudioPlayer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "pf/media/AudioQueue.h"
#include "pf/runtime/RunLoop.h"

namespace pf {

namespace {

// A buffer holds rate * bytesPerFrame * 10 / 100 bytes: 44100 Hz stereo gives 17640.
constexpr uint32_t kBufferSeconds100 = 10;  // a tenth of a second a buffer
constexpr int kBufferCount = 3;

uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

// The format and samples of a RIFF WAV file of 16-bit PCM.
bool readWav(const std::vector<uint8_t>& file, AudioStreamDescription& format, std::vector<uint8_t>& pcm) {
    // Walks the chunks after the 12-byte RIFF header; a chunk that reaches past the end of the
    // file ends the walk with failure.
    if (file.size() < 12 || std::memcmp(file.data(), "RIFF", 4) != 0 || std::memcmp(file.data() + 8, "WAVE", 4) != 0)
        return false;
    bool haveFormat = false;
    size_t at = 12;
    while (at + 8 <= file.size()) {
        const uint8_t* chunk = file.data() + at;
        const uint64_t size = le32(chunk + 4);
        if (at + 8 + size > file.size()) break;
        if (std::memcmp(chunk, "fmt ", 4) == 0 && size >= 16) {
            const uint16_t tag = le16(chunk + 8), channels = le16(chunk + 10), bits = le16(chunk + 22);
            const uint32_t rate = le32(chunk + 12);
            // Only format tag 1 with 16 bits per sample, at least one channel and a nonzero rate
            // is accepted.
            if (tag != 1 || bits != 16 || channels == 0 || rate == 0) return false;
            format = AudioStreamDescription::linearPCM(rate, channels, 16);
            haveFormat = true;
        } else if (std::memcmp(chunk, "data", 4) == 0 && haveFormat) {
            pcm.assign(chunk + 8, chunk + 8 + size);
            // Trimmed to whole frames; data too short for a single frame fails.
            pcm.resize(pcm.size() / format.bytesPerFrame * format.bytesPerFrame);
            return !pcm.empty();
        }
        // Chunks of odd size are followed by one pad byte.
        at += 8 + size + (size & 1);
    }
    return false;
}

}  // namespace

Ref<AudioPlayer> AudioPlayer::playerWithContentsOfFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // Returns null when the file cannot be opened or is not an accepted WAV.
    if (!in) return nullptr;
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Ref<AudioPlayer> player(new AudioPlayer());
    if (!readWav(file, player->format_, player->pcm_)) return nullptr;
    return player;
}

AudioPlayer::~AudioPlayer() {
    if (queue_) queue_->dispose(true);
}

double AudioPlayer::duration() const {
    // Counts whole frames only: 44100 frames at 44100 Hz last 1.0 s.
    return format_.bytesPerFrame ? double(pcm_.size() / format_.bytesPerFrame) / format_.sampleRate : 0;
}

void AudioPlayer::setVolume(float volume) {
    volume_ = std::clamp(volume, 0.0f, 1.0f);
    if (queue_) queue_->setVolume(volume_);
}

bool AudioPlayer::prepareToPlay() {
    if (queue_) return true;
    // The queue's callbacks hold only a weak reference, so they do not keep the player alive and
    // do nothing once it is gone.
    std::weak_ptr<AudioPlayer> weak = std::static_pointer_cast<AudioPlayer>(shared_from_this());
    queue_ = AudioOutputQueue::create(
        format_,
        [weak](AudioOutputQueue&, AudioQueueBuffer* buffer) {
            if (auto p = weak.lock()) p->fill(buffer);
        },
        nullptr, RunLoop::currentShared());
    if (!queue_) return false;
    const uint32_t bytes = uint32_t(format_.sampleRate) * format_.bytesPerFrame * kBufferSeconds100 / 100;
    buffers_.assign(kBufferCount, nullptr);
    // Each buffer holds at least one frame, even when the computed size rounds down below that.
    for (auto& b : buffers_) queue_->allocateBuffer(std::max<uint32_t>(bytes, format_.bytesPerFrame), &b);
    queue_->setVolume(volume_);
    queue_->setIsRunningListener([weak](AudioOutputQueue&, bool running) {
        // A queue that stops ends playback only after fill has drained; any other stop leaves
        // playing_ set.
        if (auto p = weak.lock(); p && !running) p->finished();
    });
    return true;
}

bool AudioPlayer::play() {
    // A call while already playing returns true without restarting; otherwise play always begins
    // at the first byte.
    if (playing_) return true;
    if (!prepareToPlay()) return false;
    nextByte_ = 0;
    drained_ = false;
    playing_ = true;
    for (auto* b : buffers_) fill(b);
    if (queue_->start() != AudioError::None) {
        playing_ = false;
        return false;
    }
    return true;
}

void AudioPlayer::stop() {
    playing_ = false;
    // A fresh queue for the next play: buffers handed back late by this one cannot be queued twice.
    if (queue_) queue_->dispose(true);
    queue_ = nullptr;
    buffers_.clear();
}

void AudioPlayer::fill(AudioQueueBuffer* buffer) {
    if (!playing_ || drained_ || !buffer) return;
    const uint64_t total = pcm_.size();
    // With loops_ = 1 and 1000 bytes, end is 2000. A buffer of 1500 bytes at nextByte_ 800 takes
    // 200 bytes to finish the pass, then 1000 more, stopping at 2000.
    const uint64_t end = loops_ < 0 ? UINT64_MAX : total * uint64_t(loops_ + 1);
    uint32_t written = 0;
    // A buffer may run across the end of one pass into the next.
    while (written < buffer->audioDataBytesCapacity() && nextByte_ < end) {
        const uint64_t offset = nextByte_ % total;
        const uint32_t n =
            uint32_t(std::min<uint64_t>({total - offset, buffer->audioDataBytesCapacity() - written, end - nextByte_}));
        std::memcpy(buffer->audioData() + written, pcm_.data() + offset, n);
        written += n;
        nextByte_ += n;
    }
    // An empty buffer is not enqueued. It marks the data as drained, so later refills do nothing.
    if (written == 0) {
        drained_ = true;
        queue_->stop(false);  // what is queued plays out
        return;
    }
    buffer->audioDataByteSize = written;
    queue_->enqueueBuffer(buffer);
}

void AudioPlayer::finished() {
    if (drained_) playing_ = false;
}

int64_t AudioPlayer::passesPlayed() const {
    double frames = 0;
    // The queue's time in frames divided by the frames in one pass. It is 0 when not playing or
    // when the queue cannot report its time.
    if (!playing_ || !queue_ || queue_->currentTime(&frames) != AudioError::None) return 0;
    const double framesPerPass = double(pcm_.size() / format_.bytesPerFrame);
    return framesPerPass > 0 ? int64_t(frames / framesPerPass) : 0;
}

double AudioPlayer::currentTime() const {
    double frames = 0;
    if (!playing_ || !queue_ || queue_->currentTime(&frames) != AudioError::None) return 0;
    const double framesPerPass = double(pcm_.size() / format_.bytesPerFrame);
    // The position within the current pass: 1.5 passes of a 2 s file gives 1.0 s.
    return framesPerPass > 0 ? std::fmod(frames, framesPerPass) / format_.sampleRate : 0;
}

}  // namespace pf
