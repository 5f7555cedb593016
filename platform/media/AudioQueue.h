// An output audio queue: the owner allocates a few buffers, fills them with linear PCM or with
// compressed packets (MP3, AAC; decoded inside the queue) and enqueues them; the queue plays them
// in order and hands each back through the output callback once it has been played, so the
// owner can fill it again. start, pause, stop (at once, or after what is queued has played) and
// flush work as the phone's audio queues did, as do the volume, the sample time of what has been
// played and the is-running listener.
//
//   auto queue = pf::AudioOutputQueue::create(format, [](pf::AudioOutputQueue& q, pf::AudioQueueBuffer* b) {
//       refill(b);   // on the queue's own thread
//   });
//   queue->allocateBuffer(4096, &buffer); ... queue->enqueueBuffer(buffer, n, descriptions);
//   queue->start();
//
// Callbacks run on the queue's own thread, or on the run loop given at creation, never with a
// lock of the queue held, so a callback may enqueue again. Where the sound goes is decided by
// pf::MediaDevices: the desktop's default output, or no device, where every buffer "plays" for
// exactly its duration on pf::Clock (tests advance a manual clock and see exact sample times).
// stop() hands every queued buffer back; dispose() ends the queue (no callback runs after it
// returns) and frees its buffers.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "pf/foundation/Data.h"
#include "pf/foundation/Object.h"
#include "pf/media/AudioTypes.h"
#include "pf/runtime/RunLoop.h"

namespace pf {

class AudioOutputQueue;

class AudioQueueBuffer {
public:
    uint8_t* audioData() { return bytes_.data(); }
    const uint8_t* audioData() const { return bytes_.data(); }
    uint32_t audioDataBytesCapacity() const { return uint32_t(bytes_.size()); }
    uint32_t audioDataByteSize = 0;  // set by the owner before enqueueing
    void* userData = nullptr;

private:
    friend class AudioOutputQueue;
    explicit AudioQueueBuffer(uint32_t capacity) : bytes_(capacity) {}
    std::vector<uint8_t> bytes_;
};

class AudioOutputQueue : public Object {
public:
    using OutputCallback = std::function<void(AudioOutputQueue& queue, AudioQueueBuffer* buffer)>;
    using RunningListener = std::function<void(AudioOutputQueue& queue, bool running)>;

    // Null (and the status) when the format cannot be played: no decoder, no channels, no rate.
    // Without a loop the queue runs a thread of its own for its callbacks.
    static Ref<AudioOutputQueue> create(const AudioStreamDescription& format, OutputCallback output,
                                        AudioStatus* status = nullptr, std::shared_ptr<RunLoop> callbackLoop = nullptr);

    // The decoder's configuration for compressed formats (an AAC AudioSpecificConfig or an "esds").
    AudioStatus setMagicCookie(const Data& cookie);
    // Called on the callback thread whenever the queue starts or stops running.
    AudioStatus setIsRunningListener(RunningListener listener);

    AudioStatus allocateBuffer(uint32_t capacity, AudioQueueBuffer** out);
    AudioStatus freeBuffer(AudioQueueBuffer* buffer);
    // Packet descriptions are needed for compressed formats with packets of varying size; PCM
    // and constant-size packets go without.
    AudioStatus enqueueBuffer(AudioQueueBuffer* buffer, uint32_t numberPackets = 0,
                              const AudioStreamPacketDescription* descriptions = nullptr);

    AudioStatus start();  // also resumes after pause()
    AudioStatus pause();
    // At once: playing stops and every queued buffer comes back. Otherwise: what is queued plays
    // out first, then the queue stops.
    AudioStatus stop(bool immediate);
    // Decodes what the decoder still holds, so the last packets play too.
    AudioStatus flush();
    AudioStatus dispose(bool immediate = true);

    AudioStatus setVolume(float volume);  // 0 ... 1
    float volume() const;
    bool isRunning() const;
    // Frames played since the queue started, in the format's sample rate; QueueStopped when
    // the queue does not run.
    AudioStatus currentTime(double* sampleTime) const;
    const AudioStreamDescription& format() const;

    // ---- What happened, for tests and benchmarks -------------------------------------------
    struct Statistics {
        uint64_t buffersEnqueued = 0;
        uint64_t buffersReturned = 0;
        uint64_t packetsEnqueued = 0;
        int64_t framesEnqueued = 0;
        double framesPlayed = 0;
    };
    Statistics statistics() const;
    // Runs, on the callback thread, the hand-backs that are due by now, and returns after them.
    void sync();
    // Without a device: keep a copy of the PCM played (decoded), from queues made from now on.
    static void setCapturesPlayedAudio(bool on);
    Data playedAudio() const;
    // Without a device: a device that is stuck and never gives a buffer back, not even on stop.
    void setWithholdsBuffers(bool withhold);

    struct Impl;
    explicit AudioOutputQueue(std::unique_ptr<Impl> impl);
    ~AudioOutputQueue() override;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
