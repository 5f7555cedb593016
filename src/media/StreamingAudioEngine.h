// The streaming audio engine: plays one sound from an http(s) URL or a local file on a thread of
// its own. The bytes go through the platform's audio file stream parser, the packets into the 16
// buffers of an output audio queue, which starts once 15 are full (or the stream has ended). A
// stream that starts with "#!AMR\n" is an AMR-NB voice clip: its frames are decoded to 16-bit
// PCM at 8000 Hz here before they are queued.
//
//   auto engine = StreamingAudioEngine::initWithURLString(url);
//   engine->setDelegate(self);   // failures: streamingAudioEngineError(-1, text)
//   engine->start();
//   ...
//   engine->stop();              // returns within kStopWaitBound
//
// Every state change is posted as "StreamStatusChangedNotification" (object: the engine; the new
// state under "state") on the main thread. An engine plays its URL once; players make a new one
// for every sound. The engine keeps itself alive while its thread runs, and its thread never
// waits for the main thread, so stop() is bounded even when the audio device hangs.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string>

#include "pf/foundation/Object.h"
#include "pf/foundation/Url.h"
#include "pf/foundation/Value.h"
#include "pf/media/AudioFileStream.h"
#include "pf/media/AudioQueue.h"
#include "pf/media/AudioSession.h"
#include "pf/runtime/RunLoop.h"

namespace pf {
class HttpConnection;
}

inline constexpr const char* kStreamStatusChangedNotification = "StreamStatusChangedNotification";
// The state that a notification announces (a number) in its user info.
inline constexpr const char* kStreamStatusStateKey = "state";

class StreamingAudioEngineDelegate {
public:
    virtual ~StreamingAudioEngineDelegate() = default;
    virtual void streamingAudioEngineError(int32_t code, const std::string& desc) = 0;
};

class StreamingAudioEngine : public pf::Object {
public:
    enum State : int32_t {
        Initialized = 0,
        StartingFileThread = 1,
        WaitingForData = 2,
        FlushingEOF = 3,
        WaitingForQueueToStart = 4,
        Playing = 5,
        Buffering = 6,
        Stopping = 7,
        Stopped = 8,
        Paused = 9,
    };
    enum StopReason : int32_t {
        NoStop = 0,
        StoppingEOF = 1,
        StoppingUserAction = 2,
        StoppingError = 3,
        StoppingTemporarily = 4
    };
    enum ErrorCode : int32_t {
        NoError = 0,
        NetworkConnectionFailed = 1,
        FileStreamGetPropertyFailed = 2,
        FileStreamSeekFailed = 3,
        FileStreamParseBytesFailed = 4,
        FileStreamOpenFailed = 5,
        FileStreamCloseFailed = 6,
        AudioDataNotFound = 7,
        AudioQueueCreationFailed = 8,
        AudioQueueBufferAllocationFailed = 9,
        AudioQueueEnqueueFailed = 10,
        AudioQueueAddListenerFailed = 11,
        AudioQueueRemoveListenerFailed = 12,
        AudioQueueStartFailed = 13,
        AudioQueuePauseFailed = 14,
        AudioQueueBufferMismatch = 15,
        AudioQueueDisposeFailed = 16,
        AudioQueueStopFailed = 17,
        AudioQueueFlushFailed = 18,
        AudioStreamerFailed = 19,
        GetAudioTimeFailed = 20,
        AudioBufferTooSmall = 21,
    };

    static constexpr int kNumAQBufs = 16;
    static constexpr int kAQMaxPacketDescs = 512;
    static constexpr uint32_t kAQDefaultBufSize = 2048;
    static constexpr uint64_t kBitRateEstimationMinPackets = 50;
    static constexpr uint64_t kBitRateEstimationMaxPackets = 5000;
    static constexpr double kRunLoopSlice = 0.25;
    // stop() waits at most this long (real time) for the engine's thread to clean up.
    static constexpr double kStopWaitBound = 2.0;
    static constexpr int kAmrFrameSamples = 160;
    static constexpr uint32_t kAmrFrameBytes = 320;
    // The bit rate field holds all ones once packets arrive and nothing better is known.
    static constexpr uint32_t kUnknownBitRate = 0xFFFFFFFFu;

    static pf::Ref<StreamingAudioEngine> initWithURLString(const std::string& urlString);
    static pf::Ref<StreamingAudioEngine> initWithURL(const pf::Url& url);
    // The parser's file type for an extension ("mp3" ... "amr"); ADTS for anything else.
    static uint32_t hintForFileExtension(const std::string& extension);
    static std::string stringForErrorCode(int32_t code);

    StreamingAudioEngine();
    ~StreamingAudioEngine() override;

    void start();
    void stop();
    void pause();
    void seekToTime(double seconds);
    double progress();
    uint32_t calculatedBitRate();
    double duration();
    void setUrlString(const std::string& urlString);

    int32_t state();
    bool isPlaying() const { return state_ == Playing; }
    bool isPaused() const { return state_ == Paused; }
    bool isIdle() const { return state_ == Initialized; }
    bool isWaiting();
    bool isFinishing();

    int32_t errorCode();
    uint32_t bitRate();
    void setBitRate(uint32_t bitRate);
    pf::Dictionary httpHeaders();
    std::string fileExtension();
    void setFileExtension(const std::string& extension);
    std::shared_ptr<StreamingAudioEngineDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<StreamingAudioEngineDelegate> delegate) { delegate_ = std::move(delegate); }
    std::string urlString();
    const pf::Url& url() const { return url_; }

    // ---- For tests and benchmarks ------------------------------------------------------------
    pf::Ref<pf::AudioOutputQueue> audioQueue();
    uint64_t buffersEnqueued();
    // The engine's thread has nothing to do until a buffer comes back, time passes or the
    // network delivers: it waits for a buffer still in use, or has read to the end, or is idle.
    bool settled();

private:
    class StreamDelegate;
    friend class StreamDelegate;

    void startInternal();
    void audioSessionInit();
    bool runLoopShouldExit();
    bool openReadStream();
    void closeReadStream();
    void scheduleFileRead(uint64_t generation);
    void readFileChunk(uint64_t generation);
    void wakeEngineThread();
    void cleanUp();

    void handleResponse(int statusCode, const pf::Dictionary& headers, int64_t contentLength);
    void handleBytes(const uint8_t* bytes, size_t length);
    void handleEndOfStream();
    void handleStreamError();

    void enqueueBuffer();
    void createQueue();
    void queueBufferComplete(pf::AudioQueueBuffer* buffer);
    void queuePropertyChange(bool running);
    void queueInterruptionChangeToState(uint32_t state);
    void routeChanged(const pf::Dictionary& change);
    void handlePropertyChange(uint32_t property);
    void handleAudioPackets(const uint8_t* bytes, uint32_t numberBytes, uint32_t numberPackets,
                            const pf::AudioStreamPacketDescription* descriptions);
    void handleAmrAudioPackets(const uint8_t* bytes, uint32_t numberBytes, uint32_t numberPackets,
                               const pf::AudioStreamPacketDescription* descriptions);
    // Copies one packet into the buffer being filled, queuing buffers as they fill; false when
    // the engine is finishing.
    bool copyPacket(const uint8_t* data, const pf::AudioStreamPacketDescription& description);
    void internalSeekToTime(double seconds);

    void setState(int32_t state);
    void failWithErrorCode(int32_t code);
    void presentAlertWithTitle(const std::string& title, const std::string& message);
    void abortBufferWaits();

    pf::Url url_;
    std::string urlString_;
    pf::Ref<pf::AudioOutputQueue> audioQueue_;
    std::unique_ptr<pf::AudioFileStream> audioFileStream_;
    pf::AudioStreamDescription asbd_;
    pf::AudioQueueBuffer* audioQueueBuffer_[kNumAQBufs] = {};
    pf::AudioStreamPacketDescription packetDescs_[kAQMaxPacketDescs] = {};
    uint32_t fillBufferIndex_ = 0;
    uint32_t packetBufferSize_ = 0;
    uint32_t bytesFilled_ = 0;
    uint32_t packetsFilled_ = 0;
    bool inuse_[kNumAQBufs] = {};
    int32_t buffersUsed_ = 0;
    uint64_t buffersEnqueued_ = 0;
    pf::Dictionary httpHeaders_;
    std::string fileExtension_;
    std::atomic<int32_t> state_{Initialized};
    int32_t stopReason_ = NoStop;
    int32_t errorCode_ = NoError;
    pf::AudioStatus err_ = 0;
    bool discontinuous_ = false;
    bool seekDiscontinuity_ = false;  // the next bytes follow a jump in the file
    std::mutex queueBuffersMutex_;
    std::condition_variable queueBufferReadyCondition_;
    bool abortWaits_ = false;        // under queueBuffersMutex_: a stop or failure ends every wait
    bool waitingForBuffer_ = false;  // under queueBuffersMutex_
    uint32_t bitRate_ = 0;
    int64_t dataOffset_ = 0;
    int64_t fileLength_ = 0;
    int64_t seekByteOffset_ = 0;
    uint64_t audioDataByteCount_ = 0;
    uint64_t processedPacketsCount_ = 0;
    uint64_t processedPacketsSizeTotal_ = 0;
    double seekTime_ = 0;
    bool seekWasRequested_ = false;
    double requestedSeekTime_ = 0;
    double sampleRate_ = 0;
    double packetDuration_ = 0;
    double lastProgress_ = 0;
    bool pausedByInterruption_ = false;
    bool isAMRStream_ = false;
    void* destate_ = nullptr;
    bool isReadFromFile_ = false;
    std::weak_ptr<StreamingAudioEngineDelegate> delegate_;

    // The read stream: a network transfer or a file, read on the engine's thread.
    pf::Ref<pf::HttpConnection> connection_;
    pf::Ref<StreamDelegate> streamDelegate_;
    std::FILE* file_ = nullptr;
    uint64_t streamGeneration_ = 0;
    bool streamOpen_ = false;
    bool headersKnown_ = false;
    bool endOfStreamHandled_ = false;
    bool stopAfterStart_ = false;  // the stream ended while the queue was starting

    std::recursive_mutex lock_;          // the engine's own lock
    std::shared_ptr<pf::RunLoop> loop_;  // the engine thread's
    bool threadRunning_ = false;
    std::condition_variable_any idleCondition_;
    pf::AudioSession::ListenerId interruptionListener_ = 0;
    pf::AudioSession::ListenerId routeListener_ = 0;
};
