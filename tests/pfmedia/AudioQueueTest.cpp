/*
 * Tests an output queue played against a manual clock: buffers are allocated, filled, enqueued and
 * started, and each clock advance moves the queue's sample time and returns every buffer whose
 * duration has passed. The PcmQueue helper records returned buffers and running-state changes
 * under a mutex and reads them back through locked accessors. Tests call sync() before checking,
 * so pending callbacks have been delivered. Cases cover pausing, running dry, stopping at once or
 * after draining, withheld buffers with dispose, callbacks on the main run loop, MP3 decoding
 * timed by frames, and refused formats.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

#include "pf/media/AudioFileStream.h"
#include "pf/media/AudioQueue.h"
#include "pf/runtime/RunLoop.h"
#include "support/media/MediaFiles.h"
#include "support/runtime/ManualClockFixture.h"

using pf::AudioOutputQueue;
using pf::AudioQueueBuffer;

namespace {

// A queue of 8000 Hz mono PCM whose callbacks are recorded.
struct PcmQueue {
    // Guards returned and runningChanges, which the queue's callbacks append to.
    std::mutex mutex;
    std::vector<AudioQueueBuffer*> returned;
    std::vector<bool> runningChanges;
    std::vector<AudioQueueBuffer*> buffers;
    pf::Ref<AudioOutputQueue> queue;

    // Each buffer holds seconds × 16000 bytes: 8000 Hz at 2 bytes per mono sample. The default 0.1
    // s gives 1600 bytes, or 800 frames.
    explicit PcmQueue(int count, double seconds = 0.1, std::shared_ptr<pf::RunLoop> loop = nullptr) {
        queue = AudioOutputQueue::create(
            pf::AudioStreamDescription::linearPCM(8000, 1, 16),
            [this](AudioOutputQueue&, AudioQueueBuffer* b) {
                std::lock_guard lock(mutex);
                returned.push_back(b);
            },
            nullptr, std::move(loop));
        queue->setIsRunningListener([this](AudioOutputQueue&, bool running) {
            std::lock_guard lock(mutex);
            runningChanges.push_back(running);
        });
        for (int i = 0; i < count; ++i) {
            AudioQueueBuffer* b = nullptr;
            queue->allocateBuffer(uint32_t(seconds * 16000), &b);
            // The whole capacity is marked as audio, so each buffer plays its full length.
            b->audioDataByteSize = b->audioDataBytesCapacity();
            buffers.push_back(b);
        }
    }
    size_t returnedCount() {
        std::lock_guard lock(mutex);
        return returned.size();
    }
    std::vector<bool> changes() {
        std::lock_guard lock(mutex);
        return runningChanges;
    }
    // -1 remains when currentTime fails, for example on a stopped queue.
    double time() {
        double t = -1;
        queue->currentTime(&t);
        return t;
    }
};

}  // namespace

TEST(AudioOutputQueue, PlaysEachBufferForItsDurationOnTheClock) {
    pftest::ManualClockFixture clock;
    PcmQueue q(3);
    for (auto* b : q.buffers) ASSERT_EQ(q.queue->enqueueBuffer(b), 0);
    double t = 0;
    EXPECT_EQ(q.queue->currentTime(&t), pf::AudioError::QueueStopped);
    ASSERT_EQ(q.queue->start(), 0);
    q.queue->sync();
    EXPECT_EQ(q.changes(), std::vector<bool>{true});

    clock.advance(0.05);
    q.queue->sync();
    EXPECT_EQ(q.returnedCount(), 0u);
    // After 0.05 s, 400 frames have played. The first buffer is 800 frames, so nothing has come
    // back yet.
    EXPECT_EQ(q.time(), 400);
    clock.advance(0.05);
    q.queue->sync();
    EXPECT_EQ(q.returnedCount(), 1u);
    EXPECT_EQ(q.time(), 800);

    // Paused, time stands still and nothing comes back.
    q.queue->pause();
    clock.advance(1.0);
    q.queue->sync();
    EXPECT_EQ(q.time(), 800);
    EXPECT_EQ(q.returnedCount(), 1u);
    q.queue->start();
    clock.advance(0.15);
    q.queue->sync();
    // 800 + 0.15 s × 8000 = 2000 frames. The second buffer ended at 1600 and is returned; the
    // third ends at 2400.
    EXPECT_EQ(q.time(), 2000);
    EXPECT_EQ(q.returnedCount(), 2u);

    // Run dry, the clock of the queue waits for more.
    clock.advance(1.0);
    q.queue->sync();
    EXPECT_EQ(q.returnedCount(), 3u);
    // The clock ran a full second, but the queue's time stops at 2400, the end of its three
    // buffers.
    EXPECT_EQ(q.time(), 2400);
    ASSERT_EQ(q.queue->enqueueBuffer(q.buffers[0]), 0);
    clock.advance(0.05);
    q.queue->sync();
    // After re-enqueueing, time resumes from 2400, not from the clock, reaching 2800 after 0.05 s.
    EXPECT_EQ(q.time(), 2800);
    EXPECT_TRUE(q.queue->isRunning());
    EXPECT_EQ(q.queue->statistics().buffersEnqueued, 4u);
}

TEST(AudioOutputQueue, StopAtOnceHandsEveryBufferBack) {
    pftest::ManualClockFixture clock;
    PcmQueue q(4);
    for (auto* b : q.buffers) q.queue->enqueueBuffer(b);
    q.queue->start();
    clock.advance(0.1);
    // An immediate stop returns all four buffers, even though only 0.1 s of audio has played.
    ASSERT_EQ(q.queue->stop(true), 0);
    EXPECT_FALSE(q.queue->isRunning());
    q.queue->sync();
    EXPECT_EQ(q.returnedCount(), 4u);
    EXPECT_EQ(q.changes(), (std::vector<bool>{true, false}));
    double t;
    EXPECT_EQ(q.queue->currentTime(&t), pf::AudioError::QueueStopped);
    // A buffer already queued cannot be queued twice; after stop it can again.
    ASSERT_EQ(q.queue->enqueueBuffer(q.buffers[0]), 0);
    EXPECT_EQ(q.queue->enqueueBuffer(q.buffers[0]), pf::AudioError::BufferInQueue);
}

TEST(AudioOutputQueue, StopAfterDrainPlaysWhatIsQueuedFirst) {
    pftest::ManualClockFixture clock;
    PcmQueue q(3);
    for (auto* b : q.buffers) q.queue->enqueueBuffer(b);
    q.queue->start();
    // stop(false) only drains: the queue keeps running until the queued audio has played.
    q.queue->stop(false);
    q.queue->sync();
    EXPECT_TRUE(q.queue->isRunning());
    clock.advance(0.2);
    q.queue->sync();
    // At 0.2 s two of the three 0.1 s buffers are back and the queue still runs; the third ends
    // it.
    EXPECT_EQ(q.returnedCount(), 2u);
    EXPECT_TRUE(q.queue->isRunning());
    clock.advance(0.1);
    q.queue->sync();
    EXPECT_EQ(q.returnedCount(), 3u);
    EXPECT_FALSE(q.queue->isRunning());
    EXPECT_EQ(q.changes(), (std::vector<bool>{true, false}));
}

TEST(AudioOutputQueue, StuckDeviceKeepsItsBuffersAndDisposeStillReturns) {
    pftest::ManualClockFixture clock;
    PcmQueue q(2);
    for (auto* b : q.buffers) q.queue->enqueueBuffer(b);
    q.queue->start();
    // With buffers withheld, neither a second of play nor an immediate stop returns any buffer.
    q.queue->setWithholdsBuffers(true);
    clock.advance(1.0);
    q.queue->stop(true);
    q.queue->sync();
    EXPECT_EQ(q.returnedCount(), 0u);
    EXPECT_EQ(q.queue->dispose(), 0);
    // dispose succeeds, and any later enqueue is refused with DisposalPending.
    EXPECT_EQ(q.queue->enqueueBuffer(q.buffers[0]), pf::AudioError::DisposalPending);
}

TEST(AudioOutputQueue, CallbacksOnAGivenRunLoop) {
    pftest::ManualClockFixture clock;
    PcmQueue q(2, 0.1, pf::RunLoop::mainShared());
    for (auto* b : q.buffers) q.queue->enqueueBuffer(b);
    q.queue->start();
    // Draining the main run loop delivers the start notification.
    pftest::drainRunLoop();
    EXPECT_EQ(q.changes(), std::vector<bool>{true});
    // The main loop's timers fire inside advance(), each at its buffer's end.
    clock.advance(0.15);
    // At 0.15 s only the first buffer, which ended at 0.1 s, has come back; the second ends at 0.2
    // s.
    EXPECT_EQ(q.returnedCount(), 1u);
    clock.advance(0.05);
    EXPECT_EQ(q.returnedCount(), 2u);
}

TEST(AudioOutputQueue, DecodesCompressedPacketsAndTimesThemByTheirFrames) {
    pftest::ManualClockFixture clock;
    // Capture is switched on before the queue is created, so that queue records its decoded
    // output.
    AudioOutputQueue::setCapturesPlayedAudio(true);
    // Parse an MP3 and queue its packets, 10 to a buffer.
    std::vector<uint8_t> bytes;
    std::vector<pf::AudioStreamPacketDescription> descs;
    pf::AudioStreamDescription format;
    auto parser = pf::AudioFileStream::open(
        nullptr,
        [&](pf::AudioFileStream& s, const uint8_t* p, uint32_t n, uint32_t count,
            const pf::AudioStreamPacketDescription* d) {
            s.dataFormat(&format);
            for (uint32_t i = 0; i < count; ++i) {
                // Each description is rewritten to its offset within the contiguous bytes vector,
                // so packets can later be copied out in runs.
                descs.push_back({int64_t(bytes.size()), 0, d[i].dataByteSize});
                bytes.insert(bytes.end(), p + d[i].startOffset, p + d[i].startOffset + d[i].dataByteSize);
            }
        },
        pf::AudioFileType::MP3);
    pf::Data mp3 = pftest::MediaFiles::read(pftest::MediaFiles::mp3(0.5));
    parser->parseBytes(mp3.bytes(), mp3.length());
    parser->finish();
    ASSERT_GT(descs.size(), 20u);

    std::atomic<int> returned{0};
    pf::AudioStatus status = -1;
    auto queue = AudioOutputQueue::create(
        format, [&](AudioOutputQueue&, AudioQueueBuffer*) { ++returned; }, &status);
    ASSERT_TRUE(queue) << status;
    AudioOutputQueue::setCapturesPlayedAudio(false);
    AudioQueueBuffer* b = nullptr;
    ASSERT_EQ(queue->allocateBuffer(20000, &b), 0);
    std::vector<pf::AudioStreamPacketDescription> ten(descs.begin(), descs.begin() + 10);
    // The offsets are rebased so the first of the ten packets starts at 0. The buffer size is the
    // last packet's start plus its size.
    const int64_t base = ten.front().startOffset;
    for (auto& d : ten) d.startOffset -= base;
    b->audioDataByteSize = uint32_t(ten.back().startOffset + ten.back().dataByteSize);
    std::memcpy(b->audioData(), bytes.data() + base, b->audioDataByteSize);
    ASSERT_EQ(queue->enqueueBuffer(b, 10, ten.data()), 0);
    // 10 packets × 1152 frames = 11520 frames enqueued.
    EXPECT_EQ(queue->statistics().framesEnqueued, 11520);
    // Decoded to 16-bit stereo PCM: 1152 frames a packet.
    EXPECT_EQ(queue->playedAudio().length(), 11520u * 4);
    queue->start();
    // 11520 / 44100 ≈ 0.2612 s: nothing comes back 1 ms early, and the buffer is returned 1 ms
    // after that time.
    clock.advance(11520.0 / 44100 - 0.001);
    queue->sync();
    EXPECT_EQ(returned, 0);
    clock.advance(0.002);
    queue->sync();
    EXPECT_EQ(returned, 1);
}

TEST(AudioOutputQueue, RefusesWhatItCannotPlay) {
    pf::AudioStatus status = 0;
    pf::AudioStreamDescription bad;
    bad.formatId = pf::fourCC("zzzz");
    bad.sampleRate = 8000;
    bad.channelsPerFrame = 1;
    EXPECT_FALSE(AudioOutputQueue::create(bad, nullptr, &status));
    // An unknown format id is refused with CodecNotFound. A zero sample rate is refused as well,
    // but its status is not checked.
    EXPECT_EQ(status, pf::AudioError::CodecNotFound);
    pf::AudioStreamDescription noRate = pf::AudioStreamDescription::linearPCM(0, 1, 16);
    EXPECT_FALSE(AudioOutputQueue::create(noRate, nullptr, &status));
}
