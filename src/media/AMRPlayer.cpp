/*
 * Decodes an AMR clip frame by frame and feeds the PCM to an output audio queue. startPlay() opens
 * the file through initFile(), builds the queue with a refill callback and three buffers, and
 * StartQueue() fills those buffers before starting. The queue then hands each played buffer back
 * to readPacketsIntoBuffer(). The open file, the read count and the decoder state are shared by
 * these steps.
 */
#include "media/AMRPlayer.h"

#include <cstring>

#include <opencore-amrnb/interf_dec.h>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "media/AmrClip.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/RunLoop.h"

AMRPlayer::AMRPlayer() : destate_(Decoder_Interface_init()) {}

// The queue goes before the decoder state and the file, because its refill callback uses both.
AMRPlayer::~AMRPlayer() {
    if (queue_) queue_->dispose(true);
    if (destate_) Decoder_Interface_exit(destate_);
    closeFile();
}

void AMRPlayer::closeFile() {
    if (amrFile_) std::fclose(amrFile_);
    amrFile_ = nullptr;
}

bool AMRPlayer::initFile(const std::string& path) {
    closeFile();
    hasReadSize_ = 0;
    amrFile_ = std::fopen(path.c_str(), "rb");
    if (!amrFile_) return false;
    char magic[AmrClip::kMagicLength];
    if (std::fread(magic, 1, sizeof magic, amrFile_) != sizeof magic ||
        std::memcmp(magic, AmrClip::kMagic, sizeof magic) != 0) {
        closeFile();
        return false;
    }
    return true;
}

void AMRPlayer::startPlay(const std::string& path) {
    if (!initFile(path)) return;
    dataFormat_ = pf::AudioStreamDescription::linearPCM(AmrClip::kSampleRate, 1, 16);
    if (queue_) queue_->dispose(true);
    // The callback holds the player only weakly, so a refill that arrives after the player is gone
    // does nothing.
    std::weak_ptr<AMRPlayer> weak = weakSelf<AMRPlayer>();
    pf::AudioStatus status = 0;
    queue_ = pf::AudioOutputQueue::create(
        dataFormat_,
        [weak](pf::AudioOutputQueue& queue, pf::AudioQueueBuffer* buffer) {
            if (auto p = weak.lock()) p->readPacketsIntoBuffer(buffer, queue);
        },
        &status, pf::RunLoop::currentShared());
    if (!queue_) return;
    packetIndex_ = 0;
    for (auto& b : buffers_) queue_->allocateBuffer(kBufferBytes, &b);
    queue_->setVolume(1.0f);
    StartQueue();
}

void AMRPlayer::stopPlay() { StopQueue(); }

int AMRPlayer::readPacketsIntoBuffer(pf::AudioQueueBuffer* buffer, pf::AudioOutputQueue& queue) {
    int16_t pcm[kFramesPerBuffer * AmrClip::kSamplesPerFrame];
    int frames = 0;
    while (amrFile_ && frames < kFramesPerBuffer) {
        uint8_t frame[32];
        if (std::fread(frame, 1, 1, amrFile_) != 1) break;
        // The first byte's frame type gives the payload length. frame[0] stays in place as the
        // header the decoder reads.
        const size_t payload = size_t(AmrClip::payloadLength(AmrClip::frameType(frame[0])));
        // A frame cut off at the end of the file ends the clip; it is not decoded from garbage.
        if (std::fread(frame + 1, 1, payload, amrFile_) != payload) {
            // A cut-off frame still counts its header byte. A frame with a 12-byte payload adds 13
            // when whole and 1 when cut.
            hasReadSize_ += 1;
            break;
        }
        hasReadSize_ += int32_t(1 + payload);
        Decoder_Interface_Decode(destate_, frame, pcm + frames * AmrClip::kSamplesPerFrame, 0);
        ++frames;
    }
    ZVLogDebug("readCount:%d", hasReadSize_);
    // The buffer is not given back to the queue, and stop(false) lets what is already queued play
    // out.
    if (frames == 0) {
        // Nothing left: what is queued plays out, then the queue stops.
        queue.stop(false);
        return 0;
    }
    buffer->audioDataByteSize = uint32_t(frames) * AmrClip::kSamplesPerFrame * 2;
    std::memcpy(buffer->audioData(), pcm, buffer->audioDataByteSize);
    queue.enqueueBuffer(buffer);
    packetIndex_ += frames;
    return frames;
}

void AMRPlayer::StartQueue() {
    if (!queue_) return;
    // A 12-frame clip fills the first buffer with 10 frames and the second with 2. The third read
    // finds nothing, asks the queue to stop after playing, and the priming ends.
    for (auto* b : buffers_)
        if (readPacketsIntoBuffer(b, *queue_) == 0) break;
    std::weak_ptr<AMRPlayer> weak = weakSelf<AMRPlayer>();
    // The listener is set before start() so the start event is caught. The notification is posted
    // even when the player is gone.
    queue_->setIsRunningListener([weak](pf::AudioOutputQueue&, bool running) {
        if (auto p = weak.lock()) p->isPlayerRunning_ = running ? 1 : 0;
        pf::NotificationCenter::defaultCenter().post(running ? kNotification_PlayStart : kNotification_PlayFinished);
    });
    queue_->start();
}

void AMRPlayer::StopQueue() {
    if (!queue_) return;
    if (queue_->stop(true)) ZVLogError("ERROR STOPPING QUEUE!");
}

void AMRPlayer::PauseQueue() {
    if (queue_) queue_->pause();
}
