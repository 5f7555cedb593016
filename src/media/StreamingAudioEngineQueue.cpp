// The engine's parser callbacks and its output queue: the stream's format learnt, the queue
// made for it, packets (AMR-NB frames decoded to PCM first) copied into the queue's buffers,
// buffers enqueued as they fill and handed back as they play, and the queue's own state,
// interruptions and route changes. All on the engine's thread, under the engine's lock.
#include "media/StreamingAudioEngine.h"

#include <algorithm>
#include <cstring>

#include <opencore-amrnb/interf_dec.h>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "media/AmrClip.h"

// ---- Parser callbacks -------------------------------------------------------------------------------

void StreamingAudioEngine::handlePropertyChange(uint32_t property) {
    // The whole callback runs under the engine's lock. Once the engine is finishing, or no parser
    // is left, property news is ignored.
    std::lock_guard lock(lock_);
    if (isFinishing() || !audioFileStream_) return;
    pf::AudioFileStream& parser = *audioFileStream_;
    switch (property) {
        // This marks the next bytes as a discontinuity. handleAudioPackets clears the flag when
        // the first packets arrive.
        case pf::AudioFileStream::ReadyToProducePackets: discontinuous_ = true; break;
        case pf::AudioFileStream::AudioDataByteCount:
            if ((err_ = parser.audioDataByteCount(&audioDataByteCount_))) {
                failWithErrorCode(FileStreamGetPropertyFailed);
                return;
            }
            // The file length is the header offset plus the audio byte count. For example, offset
            // 417 and count 1000000 give 1000417. The DataOffset case repeats this sum, because
            // the two properties may arrive in either order.
            fileLength_ = dataOffset_ + int64_t(audioDataByteCount_);
            break;
        case pf::AudioFileStream::DataFormat:
            // A sample rate of 0 means no format is known yet. A format already taken, including
            // an HE-AAC entry picked from FormatList, is not replaced here.
            if (asbd_.sampleRate == 0 && (err_ = parser.dataFormat(&asbd_)))
                failWithErrorCode(FileStreamGetPropertyFailed);
            break;
        case pf::AudioFileStream::DataOffset: {
            int64_t offset = 0;
            if ((err_ = parser.dataOffset(&offset))) {
                failWithErrorCode(FileStreamGetPropertyFailed);
                return;
            }
            dataOffset_ = offset;
            if (audioDataByteCount_) fileLength_ = dataOffset_ + int64_t(audioDataByteCount_);
            break;
        }
        case pf::AudioFileStream::FormatList: {
            std::vector<pf::AudioFormatListItem> list;
            if ((err_ = parser.formatList(&list))) {
                failWithErrorCode(FileStreamGetPropertyFailed);
                return;
            }
            // The first HE-AAC or HE-AAC v2 entry replaces the stream format. When the list has
            // neither, asbd_ keeps what DataFormat gave.
            for (const auto& item : list) {
                if (item.format.formatId == pf::AudioFormat::MPEG4AAC_HE ||
                    item.format.formatId == pf::AudioFormat::MPEG4AAC_HE_V2) {
                    asbd_ = item.format;
                    break;
                }
            }
            break;
        }
        default: break;
    }
}

void StreamingAudioEngine::createQueue() {
    std::lock_guard lock(lock_);
    // AMR frames are decoded here before queuing, so the queue plays 8000 Hz mono 16-bit PCM
    // whatever format the parser reported.
    if (isAMRStream_) asbd_ = pf::AudioStreamDescription::linearPCM(8000, 1, 16);
    sampleRate_ = asbd_.sampleRate;
    // This is the seconds per packet. For example, 1024 frames per packet at 44100 Hz give about
    // 0.0232 s. A zero sample rate yields 0 instead of a division by zero.
    packetDuration_ = asbd_.sampleRate > 0 ? asbd_.framesPerPacket / asbd_.sampleRate : 0;
    // Both queue callbacks hold only a weak reference. Callbacks that arrive after the engine is
    // gone do nothing.
    std::weak_ptr<StreamingAudioEngine> weak = weakSelf<StreamingAudioEngine>();
    audioQueue_ = pf::AudioOutputQueue::create(
        asbd_,
        [weak](pf::AudioOutputQueue&, pf::AudioQueueBuffer* buffer) {
            if (auto e = weak.lock()) e->queueBufferComplete(buffer);
        },
        &err_);
    if (!audioQueue_) {
        failWithErrorCode(AudioQueueCreationFailed);
        return;
    }
    if ((err_ = audioQueue_->setIsRunningListener([weak](pf::AudioOutputQueue&, bool running) {
            if (auto e = weak.lock()) e->queuePropertyChange(running);
        }))) {
        failWithErrorCode(AudioQueueAddListenerFailed);
        return;
    }
    packetBufferSize_ = 0;
    // The buffer size comes from the packet size upper bound, else from the maximum packet size,
    // else kAQDefaultBufSize. An error or a zero answer falls through to the next source.
    if (audioFileStream_->packetSizeUpperBound(&packetBufferSize_) || packetBufferSize_ == 0) {
        if (audioFileStream_->maximumPacketSize(&packetBufferSize_) || packetBufferSize_ == 0)
            packetBufferSize_ = kAQDefaultBufSize;
    }
    // All 16 buffers get the same size. The first allocation that fails ends queue creation.
    for (int i = 0; i < kNumAQBufs; ++i) {
        if ((err_ = audioQueue_->allocateBuffer(packetBufferSize_, &audioQueueBuffer_[i]))) {
            failWithErrorCode(AudioQueueBufferAllocationFailed);
            return;
        }
    }
    pf::Data cookie;
    // The AMR queue plays decoded PCM, so only other streams get the parser's magic cookie, and
    // only when the parser has one.
    if (!isAMRStream_ && audioFileStream_->magicCookie(&cookie) == pf::AudioError::None)
        audioQueue_->setMagicCookie(cookie);
}

void StreamingAudioEngine::handleAudioPackets(const uint8_t* bytes, uint32_t numberBytes, uint32_t numberPackets,
                                              const pf::AudioStreamPacketDescription* descriptions) {
    {
        std::lock_guard lock(lock_);
        if (isFinishing()) return;
        // A bit rate of 0 means no packet has been seen yet. All ones means packets arrived and no
        // better bit rate is known.
        if (bitRate_ == 0) bitRate_ = kUnknownBitRate;
        discontinuous_ = false;
        // The queue is made lazily with the first packets, when the format has been learnt.
        if (!audioQueue_) createQueue();
        // This is checked again because createQueue may have failed and put the engine into
        // finishing.
        if (!audioQueue_ || isFinishing()) return;
    }
    if (isAMRStream_) {
        handleAmrAudioPackets(bytes, numberBytes, numberPackets, descriptions);
        return;
    }
    if (descriptions) {
        for (uint32_t i = 0; i < numberPackets; ++i) {
            const auto& d = descriptions[i];
            const uint32_t packetSize = d.dataByteSize;
            // A packet whose range reaches past the delivered bytes is skipped without error.
            if (d.startOffset < 0 || uint64_t(d.startOffset) + packetSize > numberBytes) continue;
            {
                std::lock_guard lock(lock_);
                // Only the first 5000 packets feed the bit-rate estimate. After that the totals
                // stay fixed.
                if (processedPacketsCount_ < kBitRateEstimationMaxPackets) {
                    processedPacketsSizeTotal_ += packetSize;
                    processedPacketsCount_ += 1;
                }
                if (isFinishing()) return;
                // A packet larger than one buffer could never fit, so the stream fails instead.
                if (packetSize > packetBufferSize_) {
                    failWithErrorCode(AudioBufferTooSmall);
                    return;
                }
            }
            // copyPacket returns false only when the engine is finishing, so the rest of the
            // packets are dropped.
            if (!copyPacket(bytes + d.startOffset, d)) return;
        }
        return;
    }
    // Constant bit rate, no descriptions: the bytes go in pieces, never more than a buffer holds
    // and, for linear PCM, in whole frames.
    size_t offset = 0;
    size_t left = numberBytes;
    while (left) {
        uint32_t space = 0;
        {
            std::lock_guard lock(lock_);
            // The capacity is the smaller of 2048 and the buffer size, cut to whole frames for
            // PCM. For example, with 6 bytes per frame, 2048 becomes 2046.
            uint32_t capacity = std::min(kAQDefaultBufSize, packetBufferSize_);
            if (asbd_.isPCM() && asbd_.bytesPerFrame) capacity -= capacity % asbd_.bytesPerFrame;
            space = capacity - std::min(capacity, bytesFilled_);
            // Bytes that do not fit after a partly filled buffer force it out first. For example,
            // with 5000 bytes into an empty 2048-byte buffer, 2048 are copied and the buffer goes
            // out, then another 2048, and the last 904 wait in a fresh buffer.
            if (space < left && bytesFilled_ > 0) space = 0;
        }
        // enqueueBuffer is called outside the lock, because it may wait for the next buffer to
        // come back.
        if (space == 0) enqueueBuffer();
        std::lock_guard lock(lock_);
        if (isFinishing()) return;
        uint32_t capacity = std::min(kAQDefaultBufSize, packetBufferSize_);
        if (asbd_.isPCM() && asbd_.bytesPerFrame) capacity -= capacity % asbd_.bytesPerFrame;
        // If enqueueBuffer returned early, the buffer is still full, and stopping here keeps the
        // copy inside it.
        if (bytesFilled_ >= capacity) return;
        const size_t copy = std::min<size_t>(capacity - bytesFilled_, left);
        std::memcpy(audioQueueBuffer_[fillBufferIndex_]->audioData() + bytesFilled_, bytes + offset, copy);
        bytesFilled_ += uint32_t(copy);
        // No packet count is kept, so enqueueBuffer queues these bytes without packet
        // descriptions.
        packetsFilled_ = 0;
        left -= copy;
        offset += copy;
    }
}

void StreamingAudioEngine::handleAmrAudioPackets(const uint8_t* bytes, uint32_t numberBytes, uint32_t numberPackets,
                                                 const pf::AudioStreamPacketDescription* descriptions) {
    // AMR frames are located only through the descriptions. Without them, nothing is decoded.
    if (!descriptions) return;
    int16_t pcm[kAmrFrameSamples];
    for (uint32_t i = 0; i < numberPackets; ++i) {
        const auto& d = descriptions[i];
        // A packet must hold its header and the whole payload its frame type announces; nothing
        // past the packet is ever read.
        if (d.startOffset < 0 || d.dataByteSize < 1 || uint64_t(d.startOffset) + d.dataByteSize > numberBytes) continue;
        const uint8_t* packet = bytes + d.startOffset;
        // The header's first byte gives the frame type, and the frame type gives the payload
        // length.
        const uint32_t payload = uint32_t(AmrClip::payloadLength(AmrClip::frameType(packet[0])));
        if (d.dataByteSize < 1 + payload) continue;
        {
            std::lock_guard lock(lock_);
            // With destate_ null, no frame is decoded and the rest of the call is dropped.
            if (isFinishing() || !destate_) return;
            // Each frame becomes kAmrFrameSamples 16-bit samples, which is 160 × 2 = 320 bytes,
            // matching kAmrFrameBytes.
            Decoder_Interface_Decode(destate_, packet, pcm, 0);
            if (processedPacketsCount_ < kBitRateEstimationMaxPackets) {
                processedPacketsSizeTotal_ += kAmrFrameSamples;
                processedPacketsCount_ += 1;
            }
            // Every decoded frame must fit whole in one queue buffer.
            if (packetBufferSize_ < kAmrFrameBytes) {
                failWithErrorCode(AudioBufferTooSmall);
                return;
            }
        }
        // copyPacket copies pcm at once, so the next frame can reuse the array. copyPacket
        // rewrites the start offset, so the size is what counts here.
        if (!copyPacket(reinterpret_cast<const uint8_t*>(pcm), {0, 0, kAmrFrameBytes})) return;
    }
}

// A packet that does not fit the current buffer sends that buffer out first. For example, with a
// 2048-byte buffer, 1900 bytes filled and a 200-byte packet, only 148 bytes are left, so the
// buffer is enqueued.
bool StreamingAudioEngine::copyPacket(const uint8_t* data, const pf::AudioStreamPacketDescription& description) {
    const uint32_t size = description.dataByteSize;
    bool full = false;
    {
        std::lock_guard lock(lock_);
        full = packetBufferSize_ - bytesFilled_ < size;
    }
    if (full) enqueueBuffer();
    {
        std::lock_guard lock(lock_);
        // This is checked again after enqueueBuffer, which may have returned without moving to a
        // fresh buffer. The packet is then refused instead of overrunning.
        if (isFinishing() || bytesFilled_ + size > packetBufferSize_) return false;
        std::memcpy(audioQueueBuffer_[fillBufferIndex_]->audioData() + bytesFilled_, data, size);
        packetDescs_[packetsFilled_] = description;
        // The description is rewritten to point at the packet's place inside the queue buffer.
        packetDescs_[packetsFilled_].startOffset = bytesFilled_;
        bytesFilled_ += size;
        packetsFilled_ += 1;
        // A buffer also goes out once it holds kAQMaxPacketDescs packets, even if it has bytes to
        // spare.
        full = packetsFilled_ >= uint32_t(kAQMaxPacketDescs);
    }
    if (full) enqueueBuffer();
    return true;
}

// ---- The queue -------------------------------------------------------------------------------------

void StreamingAudioEngine::enqueueBuffer() {
    uint32_t next = 0;
    {
        std::lock_guard lock(lock_);
        // Nothing is queued while finishing, after the stream has closed, or before a queue
        // exists. The filled bytes stay where they are.
        if (isFinishing() || !streamOpen_ || !audioQueue_) return;
        pf::AudioQueueBuffer* fill = audioQueueBuffer_[fillBufferIndex_];
        {
            std::lock_guard buffers(queueBuffersMutex_);
            // The buffer is marked in use before it is enqueued, so a completion arriving at once
            // finds the mark to clear.
            inuse_[fillBufferIndex_] = true;
            ++buffersUsed_;
        }
        fill->audioDataByteSize = bytesFilled_;
        // AMR PCM and bytes copied without descriptions are queued without packet descriptions.
        if (isAMRStream_ || packetsFilled_ == 0) err_ = audioQueue_->enqueueBuffer(fill);
        else err_ = audioQueue_->enqueueBuffer(fill, packetsFilled_, packetDescs_);
        if (err_) {
            failWithErrorCode(AudioQueueEnqueueFailed);
            return;
        }
        ++buffersEnqueued_;
        // These are the states in which the queue is not yet running and has to be started.
        if (state_ == WaitingForData || state_ == FlushingEOF || state_ == Buffering ||
            (state_ == Stopped && stopReason_ == StoppingTemporarily)) {
            int32_t used;
            {
                std::lock_guard buffers(queueBuffersMutex_);
                used = buffersUsed_;
            }
            // The queue starts once 15 of the 16 buffers are in use, or at once while flushing the
            // end of the stream.
            if (state_ == FlushingEOF || used == kNumAQBufs - 1) {
                // Resuming from Buffering goes straight to Playing. The other states wait for the
                // running listener to report.
                if (state_ == Buffering) {
                    err_ = audioQueue_->start();
                    if (err_) {
                        failWithErrorCode(AudioQueueStartFailed);
                        return;
                    }
                    setState(Playing);
                } else {
                    // The state is set before start, so queuePropertyChange finds
                    // WaitingForQueueToStart when the running callback comes in.
                    setState(WaitingForQueueToStart);
                    err_ = audioQueue_->start();
                    if (err_) {
                        failWithErrorCode(AudioQueueStartFailed);
                        return;
                    }
                }
            }
        }
        // The fill index moves round the ring, so after buffer 15 comes buffer 0.
        fillBufferIndex_ = (fillBufferIndex_ + 1) % kNumAQBufs;
        bytesFilled_ = 0;
        packetsFilled_ = 0;
        next = fillBufferIndex_;
    }
    // Wait, outside the engine's lock, until the next buffer is free again.
    std::unique_lock buffers(queueBuffersMutex_);
    waitingForBuffer_ = true;
    // The wait ends when the next buffer comes back from the queue, or when abortWaits_ is set.
    queueBufferReadyCondition_.wait(buffers, [&] { return !inuse_[next] || abortWaits_; });
    waitingForBuffer_ = false;
}

void StreamingAudioEngine::queueBufferComplete(pf::AudioQueueBuffer* buffer) {
    int index = -1;
    // A buffer that is not one of the engine's 16 leaves the index at -1.
    for (int i = 0; i < kNumAQBufs; ++i)
        if (audioQueueBuffer_[i] == buffer) index = i;
    {
        std::lock_guard buffers(queueBuffersMutex_);
        if (index >= 0 && inuse_[index]) {
            inuse_[index] = false;
            --buffersUsed_;
        }
    }
    // Waiters are woken after the mutex is released, so one can take it at once.
    queueBufferReadyCondition_.notify_all();
    // A buffer the engine does not own is treated as a failure.
    if (index < 0) failWithErrorCode(AudioQueueBufferMismatch);
    // The engine's thread looks whether the queue ran dry.
    wakeEngineThread();
}

void StreamingAudioEngine::queuePropertyChange(bool running) {
    ZVLogDebug("queue prop changed");
    {
        std::lock_guard lock(lock_);
        if (state_ == WaitingForQueueToStart) {
            // If the stream ended while the queue was starting, the queue is stopped right after
            // it runs, with StoppingEOF as the reason.
            if (running) {
                setState(Playing);
                if (stopAfterStart_) {
                    stopAfterStart_ = false;
                    setState(Stopping);
                    stopReason_ = StoppingEOF;
                    err_ = audioQueue_->stop(false);
                    if (err_) failWithErrorCode(AudioQueueFlushFailed);
                }
            }
        } else if (state_ == Stopping) {
            // Only a queue that really stopped ends the stopping.
            if (!running) setState(Stopped);
        } else {
            // Running changes in any other state only get logged.
            ZVLogInfo("AudioQueue changed state in unexpected way.");
        }
    }
    // The engine's thread is woken to act on the new queue state.
    wakeEngineThread();
}

void StreamingAudioEngine::queueInterruptionChangeToState(uint32_t interruption) {
    // Only an engine that was playing is paused, and the flag records that the interruption paused
    // it.
    if (interruption == pf::AudioSession::BeginInterruption) {
        if (isPlaying()) {
            pause();
            std::lock_guard lock(lock_);
            pausedByInterruption_ = true;
        }
    } else if (interruption == pf::AudioSession::EndInterruption) {
        // The audio session is made active again before any resumption.
        pf::AudioSession::shared().setActive(true);
        bool resume = false;
        {
            std::lock_guard lock(lock_);
            resume = isPaused() && pausedByInterruption_;
        }
        // Only an engine still paused by this interruption goes through pause() again. A pause the
        // user made is left alone.
        if (resume) {
            pause();
            std::lock_guard lock(lock_);
            pausedByInterruption_ = false;
        }
    }
}

void StreamingAudioEngine::routeChanged(const pf::Dictionary& change) {
    // Only the loss of the old output device pauses a playing engine. Other route changes are
    // ignored.
    const int64_t reason = change[pf::AudioSession::kRouteChangeReasonKey].longLongValue();
    if (reason == pf::AudioSession::OldDeviceUnavailable && isPlaying()) pause();
}
