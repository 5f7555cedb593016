// Plays a local AMR clip by reading and decoding its frames itself: ten frames (0.2 s) of 16-bit
// PCM at 8000 Hz per buffer, three buffers in turn, through an output audio queue whose callbacks
// run on the run loop of the thread that started it. Tells its start and end through
// "kNotification_PlayStart" and "kNotification_PlayFinished" (no object), posted on that thread.
//
//   auto player = pf::make<AMRPlayer>();
//   player->startPlay(path);      // a missing file, or one without "#!AMR\n", plays nothing
//   ...
//   player->stopPlay();
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/media/AudioQueue.h"

inline constexpr char kNotification_PlayStart[] = "kNotification_PlayStart";
inline constexpr char kNotification_PlayFinished[] = "kNotification_PlayFinished";

class AMRPlayer : public pf::Object {
public:
    static constexpr int kNumberBuffers = 3;
    static constexpr uint32_t kBufferBytes = 6400;
    static constexpr int kFramesPerBuffer = 10;

    AMRPlayer();
    ~AMRPlayer() override;

    // Opens the clip and checks its magic; false (and nothing open) otherwise.
    bool initFile(const std::string& path);
    void startPlay(const std::string& path);
    void stopPlay();
    // Fills one buffer with up to ten decoded frames and queues it; answers the frames put in.
    // With none left, the queue stops once what it holds has played.
    int readPacketsIntoBuffer(pf::AudioQueueBuffer* buffer, pf::AudioOutputQueue& queue);
    void StartQueue();
    void StopQueue();
    void PauseQueue();

    const pf::Ref<pf::AudioOutputQueue>& queue() const { return queue_; }
    bool isRunning() const { return isPlayerRunning_ != 0; }
    int32_t hasReadSize() const { return hasReadSize_; }

private:
    void closeFile();

    pf::AudioStreamDescription dataFormat_;
    pf::Ref<pf::AudioOutputQueue> queue_;
    int64_t packetIndex_ = 0;
    pf::AudioQueueBuffer* buffers_[kNumberBuffers] = {};
    void* destate_ = nullptr;
    int32_t hasReadSize_ = 0;
    std::FILE* amrFile_ = nullptr;
    int32_t isPlayerRunning_ = 0;
};
