/*
 * Streams one sound per engine from an http(s) address or one of the application's own clip files
 * into an audio output queue. start() clears the previous run and launches a detached thread. That
 * thread runs startInternal, which opens the read stream and turns a run loop in kRunLoopSlice
 * slices, handling seeks and a dry queue, until the run should end; cleanUp then returns the
 * engine to Initialized. Network bytes arrive through StreamDelegate and file bytes through
 * readFileChunk, and both go to handleBytes, which feeds the parser whose callbacks pass packets
 * on. lock_ guards the shared state, and every state change is posted on the main thread as
 * kStreamStatusChangedNotification.
 */
#include "media/StreamingAudioEngine.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include <opencore-amrnb/interf_dec.h>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "media/AmrClip.h"
#include "pf/net/HttpConnection.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/DispatchQueue.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/Thread.h"
#include "media/MediaAddress.h"

namespace {

// An address plays from the network when it is http(s), from a file only when it is one of the
// application's own clips; anything else is no URL at all, and so plays nothing.
pf::Url urlFor(const std::string& s) {
    // For example, an http address becomes a network URL and an own-clip path becomes a file URL;
    // anything else becomes an empty pf::Url, which openReadStream refuses.
    if (auto url = MediaAddress::networkUrl(s)) return *url;
    if (MediaAddress::isOwnClip(s)) return pf::Url::fileUrl(s);
    return pf::Url();
}

// Applies the same rule to a URL that is already parsed: a file URL passes only when its path is
// an own clip.
pf::Url checked(const pf::Url& url) {
    if (MediaAddress::isNetworkUrl(url)) return url;
    if (url.isFileUrl() && MediaAddress::isOwnClip(url.path())) return url;
    return pf::Url();
}

}  // namespace

// The read stream's client: network events for the engine, on the engine's thread, for one
// opening of the stream only (a seek opens another).
class StreamingAudioEngine::StreamDelegate : public pf::Object, public pf::HttpConnectionDelegate {
public:
    // generation is the engine's stream generation when this delegate was made; it is compared
    // again on every event.
    StreamDelegate(std::weak_ptr<StreamingAudioEngine> engine, uint64_t generation)
        : engine_(std::move(engine)), generation_(generation) {}

    void connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse& response) override {
        if (auto e = current()) {
            pf::Dictionary headers;
            // Headers are copied into a dictionary of string values before the engine takes its
            // lock.
            for (const auto& [k, v] : response.headers()) headers.set(k, pf::Value(v));
            e->handleResponse(response.statusCode(), headers, response.expectedContentLength());
        }
    }
    void connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) override {
        // The stream is read in pieces of at most the default buffer size, as a read stream is.
        for (size_t at = 0; at < data.length(); at += kAQDefaultBufSize) {
            auto e = current();
            if (!e) return;
            e->handleBytes(data.bytes() + at, std::min<size_t>(kAQDefaultBufSize, data.length() - at));
        }
    }
    void connectionDidFinishLoading(pf::HttpConnection&) override {
        if (auto e = current()) e->handleEndOfStream();
    }
    void connectionDidFailWithError(pf::HttpConnection&, const pf::Error& error) override {
        if (auto e = current()) {
            ZVLogWarning("audio stream failed: %s", error.localizedDescription().c_str());
            e->handleStreamError();
        }
    }

private:
    // An event counts only while the stream is open and its generation is this delegate's.
    // openReadStream and closeReadStream both bump the generation, so events from a cancelled or
    // replaced connection are dropped.
    pf::Ref<StreamingAudioEngine> current() {
        auto e = engine_.lock();
        if (!e) return nullptr;
        std::lock_guard lock(e->lock_);
        return e->streamOpen_ && e->streamGeneration_ == generation_ ? e : nullptr;
    }

    std::weak_ptr<StreamingAudioEngine> engine_;
    uint64_t generation_;
};

// ---- Making ------------------------------------------------------------------------------------

StreamingAudioEngine::StreamingAudioEngine() = default;

// The string is kept as given while url_ keeps only what urlFor accepts, so a refused address is
// remembered but plays nothing.
pf::Ref<StreamingAudioEngine> StreamingAudioEngine::initWithURLString(const std::string& urlString) {
    auto engine = pf::make<StreamingAudioEngine>();
    engine->urlString_ = urlString;
    engine->url_ = urlFor(urlString);
    return engine;
}

// The given URL is checked, while urlString_ still records it in full.
pf::Ref<StreamingAudioEngine> StreamingAudioEngine::initWithURL(const pf::Url& url) {
    auto engine = pf::make<StreamingAudioEngine>();
    engine->url_ = checked(url);
    engine->urlString_ = url.absoluteString();
    return engine;
}

// Releases the listeners, queue, file and AMR decoder for an engine that is dropped while it still
// holds them.
StreamingAudioEngine::~StreamingAudioEngine() {
    if (routeListener_) pf::AudioSession::shared().removeListener(routeListener_);
    if (interruptionListener_) pf::AudioSession::shared().removeListener(interruptionListener_);
    if (audioQueue_) audioQueue_->dispose(true);
    if (file_) std::fclose(file_);
    if (destate_) Decoder_Interface_exit(destate_);
}

// An unknown extension, or none, is hinted as AAC ADTS; handleBytes turns an empty extension into
// mp3 before asking.
uint32_t StreamingAudioEngine::hintForFileExtension(const std::string& extension) {
    if (extension == "mp3") return pf::AudioFileType::MP3;
    if (extension == "wav") return pf::AudioFileType::WAVE;
    if (extension == "aifc") return pf::AudioFileType::AIFC;
    if (extension == "aiff") return pf::AudioFileType::AIFF;
    if (extension == "m4a") return pf::AudioFileType::M4A;
    if (extension == "mp4") return pf::AudioFileType::MPEG4;
    if (extension == "caf") return pf::AudioFileType::CAF;
    if (extension == "aac") return pf::AudioFileType::AAC_ADTS;
    if (extension == "amr") return pf::AudioFileType::AMR;
    return pf::AudioFileType::AAC_ADTS;
}

// Texts for the log in failWithErrorCode; any code not listed reads as a general playback failure.
std::string StreamingAudioEngine::stringForErrorCode(int32_t code) {
    switch (code) {
        case NoError: return "No error.";
        case NetworkConnectionFailed: return "Network connection failed";
        case FileStreamGetPropertyFailed: return "File stream get property failed.";
        case FileStreamSeekFailed: return "File stream seek failed.";
        case FileStreamParseBytesFailed: return "Parse bytes failed.";
        case FileStreamOpenFailed: return "Open audio file stream failed.";
        case FileStreamCloseFailed: return "Close audio file stream failed.";
        case AudioDataNotFound: return "No audio data found.";
        case AudioQueueCreationFailed: return "Audio queue creation failed.";
        case AudioQueueBufferAllocationFailed: return "Audio buffer allocation failed.";
        case AudioQueueEnqueueFailed: return "Queueing of audio buffer failed.";
        case AudioQueueAddListenerFailed: return "Audio queue add listener failed.";
        case AudioQueueRemoveListenerFailed: return "Audio queue remove listener failed.";
        case AudioQueueStartFailed: return "Audio queue start failed.";
        case AudioQueuePauseFailed: return "Audio queue pause failed.";
        case AudioQueueBufferMismatch: return "Audio queue buffers don't match.";
        case AudioQueueDisposeFailed: return "Audio queue dispose failed.";
        case AudioQueueStopFailed: return "Audio queue stop failed.";
        case AudioQueueFlushFailed: return "Audio queue flush failed.";
        case GetAudioTimeFailed: return "Audio queue get current time failed.";
        case AudioBufferTooSmall: return "Audio packets are larger than kAQDefaultBufSize.";
        default: return "Audio playback failed";
    }
}

// ---- State ---------------------------------------------------------------------------------------

int32_t StreamingAudioEngine::state() {
    std::lock_guard lock(lock_);
    return state_;
}

void StreamingAudioEngine::setState(int32_t state) {
    std::lock_guard lock(lock_);
    // Posts only on a real change, so setting the same state twice reports it once.
    if (state_ == state) return;
    state_ = state;
    // Initialized wakes stop(), which waits on idleCondition_ for cleanUp to finish.
    if (state == Initialized) idleCondition_.notify_all();
    // Always handed to the main thread: an observer there may call back into the engine, which
    // must not happen while this lock is held.
    pf::Ref<StreamingAudioEngine> self = this->self<StreamingAudioEngine>();
    // The engine is captured strongly, so the report can still name it if its last owner lets go
    // in the meantime.
    pf::DispatchQueue::main().async([self, state] {
        pf::Dictionary info;
        info.set(kStreamStatusStateKey, pf::Value(int64_t(state)));
        pf::NotificationCenter::defaultCenter().post(kStreamStatusChangedNotification, pf::Value(self), info);
    });
}

// True from the thread's start until playback runs, while buffering, and while finishing.
bool StreamingAudioEngine::isWaiting() {
    std::lock_guard lock(lock_);
    return isFinishing() || state_ == StartingFileThread || state_ == WaitingForData ||
           state_ == WaitingForQueueToStart || state_ == Buffering;
}

bool StreamingAudioEngine::isFinishing() {
    std::lock_guard lock(lock_);
    // An error counts as finishing until cleanUp returns the engine to Initialized; a stop for a
    // seek never counts.
    if (errorCode_ != NoError && state_ != Initialized) return true;
    return (state_ == Stopping || state_ == Stopped) && stopReason_ != StoppingTemporarily;
}

bool StreamingAudioEngine::runLoopShouldExit() {
    std::lock_guard lock(lock_);
    // The thread's loop ends on any error or a final stop; Stopping alone keeps it turning so the
    // queue can play out.
    return errorCode_ != NoError || (state_ == Stopped && stopReason_ != StoppingTemporarily);
}

int32_t StreamingAudioEngine::errorCode() {
    std::lock_guard lock(lock_);
    return errorCode_;
}

uint32_t StreamingAudioEngine::bitRate() {
    std::lock_guard lock(lock_);
    return bitRate_;
}

void StreamingAudioEngine::setBitRate(uint32_t bitRate) {
    std::lock_guard lock(lock_);
    bitRate_ = bitRate;
}

pf::Dictionary StreamingAudioEngine::httpHeaders() {
    std::lock_guard lock(lock_);
    return httpHeaders_;
}

std::string StreamingAudioEngine::fileExtension() {
    std::lock_guard lock(lock_);
    return fileExtension_;
}

void StreamingAudioEngine::setFileExtension(const std::string& extension) {
    std::lock_guard lock(lock_);
    fileExtension_ = extension;
}

std::string StreamingAudioEngine::urlString() {
    std::lock_guard lock(lock_);
    return urlString_;
}

void StreamingAudioEngine::setUrlString(const std::string& urlString) {
    if (!isIdle()) stop();
    {
        std::lock_guard lock(lock_);
        urlString_ = urlString;
        url_ = urlFor(urlString);
    }
    start();
}

pf::Ref<pf::AudioOutputQueue> StreamingAudioEngine::audioQueue() {
    std::lock_guard lock(lock_);
    return audioQueue_;
}

uint64_t StreamingAudioEngine::buffersEnqueued() {
    std::lock_guard lock(lock_);
    return buffersEnqueued_;
}

// Idle, done, or the filler waiting for a buffer the queue still holds. The locks are taken as
// lock_ then queueBuffersMutex_, the same order the engine's thread uses.
bool StreamingAudioEngine::settled() {
    std::lock_guard lock(lock_);
    if (state_ == Initialized) return true;
    if (endOfStreamHandled_ || isFinishing()) return true;
    std::lock_guard buffers(queueBuffersMutex_);
    return waitingForBuffer_ && inuse_[fillBufferIndex_];
}

void StreamingAudioEngine::abortBufferWaits() {
    {
        // abortWaits_ is set under the buffer mutex before the notify, so a waiter that checks it
        // cannot miss the wake-up.
        std::lock_guard lock(queueBuffersMutex_);
        abortWaits_ = true;
    }
    queueBufferReadyCondition_.notify_all();
}

void StreamingAudioEngine::wakeEngineThread() {
    std::shared_ptr<pf::RunLoop> loop;
    {
        std::lock_guard lock(lock_);
        loop = loop_;
    }
    // An empty task posted to the loop makes runOnce return early, so the thread looks at seeks
    // and stops without waiting out the slice.
    if (loop) loop->perform([] {});
}

// ---- Controls --------------------------------------------------------------------------------

void StreamingAudioEngine::start() {
    std::lock_guard lock(lock_);
    // Only Initialized launches a thread; Paused resumes through pause(), and any other state is
    // left as it runs.
    if (state_ == Initialized) {
        // Only from the beginning: what an earlier run left is cleared.
        errorCode_ = NoError;
        stopReason_ = NoStop;
        err_ = 0;
        lastProgress_ = 0;
        seekTime_ = 0;
        seekByteOffset_ = 0;
        endOfStreamHandled_ = false;
        stopAfterStart_ = false;
        {
            std::lock_guard buffers(queueBuffersMutex_);
            abortWaits_ = false;
        }
        // StartingFileThread is set before the thread exists, so startInternal can tell whether a
        // stop came first.
        setState(StartingFileThread);
        threadRunning_ = true;
        pf::Ref<StreamingAudioEngine> self = this->self<StreamingAudioEngine>();
        // The thread keeps the engine alive until it has cleaned up.
        std::thread([self] {
            pf::Thread::setCurrentName("StreamingAudio");
            self->startInternal();
        }).detach();
    } else if (state_ == Paused) {
        pause();
    }
}

void StreamingAudioEngine::stop() {
    {
        std::lock_guard lock(lock_);
        // A queue that may be sounding is stopped at once; otherwise only the state changes, and
        // an Initialized engine is left alone.
        if (audioQueue_ &&
            (state_ == Playing || state_ == Paused || state_ == Buffering || state_ == WaitingForQueueToStart)) {
            setState(Stopped);
            stopReason_ = StoppingUserAction;
            err_ = audioQueue_->stop(true);
            if (err_) {
                // A failing queue stop returns here, without the wait for cleanup below.
                failWithErrorCode(AudioQueueStopFailed);
                return;
            }
        } else if (state_ != Initialized) {
            setState(Stopped);
            stopReason_ = StoppingUserAction;
        }
        seekWasRequested_ = false;
    }
    // A thread waiting for a buffer that a stuck device keeps must not wait for ever.
    abortBufferWaits();
    wakeEngineThread();
    // Holds the caller for at most kStopWaitBound seconds while cleanUp brings the engine to
    // Initialized.
    std::unique_lock lock(lock_);
    idleCondition_.wait_for(lock, std::chrono::duration<double>(kStopWaitBound),
                            [this] { return state_ == Initialized; });
    if (state_ != Initialized) ZVLogWarning("audio engine still cleaning up after %.1f s", kStopWaitBound);
}

void StreamingAudioEngine::pause() {
    std::lock_guard lock(lock_);
    if (state_ == Paused) {
        // Resuming reactivates the audio session before restarting the queue; a missing queue
        // counts as a start failure.
        audioSessionInit();
        err_ = audioQueue_ ? audioQueue_->start() : pf::AudioError::InvalidRunState;
        if (err_) {
            failWithErrorCode(AudioQueueStartFailed);
            return;
        }
        setState(Playing);
    } else if (state_ == Playing) {
        err_ = audioQueue_ ? audioQueue_->pause() : pf::AudioError::InvalidRunState;
        if (err_) {
            failWithErrorCode(AudioQueuePauseFailed);
            return;
        }
        setState(Paused);
    }
}

void StreamingAudioEngine::seekToTime(double seconds) {
    {
        std::lock_guard lock(lock_);
        ZVLogInfo("seek to time");
        // Only recorded here; the engine's thread carries it out in internalSeekToTime on its next
        // turn.
        requestedSeekTime_ = seconds;
        seekWasRequested_ = true;
    }
    wakeEngineThread();
}

double StreamingAudioEngine::progress() {
    std::lock_guard lock(lock_);
    // Progress is read from the queue only while it can be sounding; otherwise, or when the queue
    // reports stopped, the last value is returned.
    if (sampleRate_ > 0 && !isFinishing() && (state_ == Playing || state_ == Buffering || state_ == Paused) &&
        audioQueue_) {
        double sampleTime = 0;
        const pf::AudioStatus status = audioQueue_->currentTime(&sampleTime);
        if (status == pf::AudioError::QueueStopped) return lastProgress_;
        if (status) {
            err_ = status;
            failWithErrorCode(GetAudioTimeFailed);
            return lastProgress_;
        }
        // Queue time counts from the last seek: for example, a seekTime_ of 30 s plus 88200
        // samples at 44100 Hz gives 32 s.
        lastProgress_ = std::max(0.0, seekTime_ + sampleTime / sampleRate_);
    }
    return lastProgress_;
}

uint32_t StreamingAudioEngine::calculatedBitRate() {
    std::lock_guard lock(lock_);
    // The rate is measured once more than kBitRateEstimationMinPackets packets are counted: for
    // example, 400-byte packets of 0.025 s give 400 × 8 / 0.025 = 128000 bit/s.
    if (packetDuration_ != 0 && processedPacketsCount_ > kBitRateEstimationMinPackets) {
        const double averagePacketBytes = double(processedPacketsSizeTotal_ / processedPacketsCount_);
        return uint32_t(averagePacketBytes * 8 / packetDuration_);
    }
    // All ones means "not known yet"; taking it as a rate would make every length nearly zero.
    if (bitRate_ != 0 && bitRate_ != kUnknownBitRate) return bitRate_;
    return 0;
}

double StreamingAudioEngine::duration() {
    std::lock_guard lock(lock_);
    const uint32_t rate = calculatedBitRate();
    if (rate == 0 || fileLength_ == 0) return 0;
    // Audio bytes divided by bytes per second: for example, 1000000 bytes after a 1000-byte header
    // at 128000 bit/s (16000 bytes/s) last 62.4375 s.
    return double(fileLength_ - dataOffset_) / (double(rate) * 0.125);
}

// ---- The engine's thread ------------------------------------------------------------------------

void StreamingAudioEngine::audioSessionInit() {
    auto& session = pf::AudioSession::shared();
    // Every engine hears interruptions itself, not only the first one that started.
    if (!interruptionListener_) {
        std::weak_ptr<StreamingAudioEngine> weak = weakSelf<StreamingAudioEngine>();
        interruptionListener_ = session.addInterruptionListener([weak](uint32_t state) {
            if (auto e = weak.lock()) e->queueInterruptionChangeToState(state);
        });
    }
    // The playback category and an active session are set on every start and resume.
    session.setCategory(pf::AudioSession::MediaPlayback);
    session.setActive(true);
}

void StreamingAudioEngine::startInternal() {
    {
        std::lock_guard lock(lock_);
        if (state_ == Stopping || state_ == Stopped) {
            // Stopped before this thread ran.
            threadRunning_ = false;
            setState(Initialized);
            return;
        }
        // Any other unexpected state ends the thread as well, without opening a stream.
        if (state_ != StartingFileThread) {
            ZVLogInfo("### Not starting audio thread. State code is: %ld", long(state_));
            threadRunning_ = false;
            setState(Initialized);
            return;
        }
        // The run loop is kept so that wakeEngineThread, scheduleFileRead and the connection all
        // run on this thread.
        loop_ = pf::RunLoop::currentShared();
        audioSessionInit();
    }
    bool opened = false;
    bool stoppedMeanwhile = false;
    {
        std::lock_guard lock(lock_);
        // A stop that came in since the state was looked at stands: opening the stream would
        // announce "waiting for data" over it and play on.
        stoppedMeanwhile = state_ != StartingFileThread;
        if (!stoppedMeanwhile) opened = openReadStream();
    }
    if (!opened) {
        if (!stoppedMeanwhile) ZVLogInfo("open stream failed");
    } else {
        std::weak_ptr<StreamingAudioEngine> weak = weakSelf<StreamingAudioEngine>();
        // Route changes are heard only once a stream is open; cleanUp removes the listener.
        routeListener_ = pf::AudioSession::shared().addRouteChangeListener([weak](const pf::Dictionary& change) {
            if (auto e = weak.lock()) e->routeChanged(change);
        });
        for (;;) {
            // Each turn runs the loop for at most kRunLoopSlice, then handles a pending seek and
            // checks for a dry queue.
            loop_->runOnce(pf::Clock::current().now().byAdding(kRunLoopSlice));
            bool dry = false;
            {
                std::lock_guard lock(lock_);
                if (seekWasRequested_) {
                    internalSeekToTime(requestedSeekTime_);
                    seekWasRequested_ = false;
                }
                {
                    std::lock_guard buffers(queueBuffersMutex_);
                    // buffersUsed_ is read under queueBuffersMutex_, nested inside lock_.
                    dry = buffersUsed_ == 0;
                }
                if (dry && state_ == Playing && audioQueue_) {
                    // The queue ran dry: wait for data with the queue paused.
                    err_ = audioQueue_->pause();
                    if (err_) {
                        failWithErrorCode(AudioQueuePauseFailed);
                        break;
                    }
                    setState(Buffering);
                }
            }
            if (runLoopShouldExit()) break;
        }
    }
    // Every path, opened or not, ends in cleanUp, which sets Initialized and so ends any wait in
    // stop().
    cleanUp();
}

void StreamingAudioEngine::cleanUp() {
    pf::Ref<pf::AudioOutputQueue> queue;
    std::unique_ptr<pf::AudioFileStream> parser;
    {
        std::lock_guard lock(lock_);
        closeReadStream();
        // The parser and queue are taken out under the lock and closed outside it.
        parser = std::move(audioFileStream_);
        queue = audioQueue_;
    }
    if (parser && parser->close() != pf::AudioError::None) failWithErrorCode(FileStreamCloseFailed);
    parser.reset();
    // Disposed without the lock: a queue callback waiting for it finishes first.
    if (queue && queue->dispose(true) != pf::AudioError::None) failWithErrorCode(AudioQueueDisposeFailed);
    auto& session = pf::AudioSession::shared();
    std::lock_guard lock(lock_);
    audioQueue_ = nullptr;
    if (routeListener_) session.removeListener(routeListener_);
    routeListener_ = 0;
    if (interruptionListener_) session.removeListener(interruptionListener_);
    interruptionListener_ = 0;
    session.setActive(false);
    // Per-run headers, fill counts, offsets and buffer flags return to empty, so the next start()
    // begins afresh.
    httpHeaders_ = pf::Dictionary();
    bytesFilled_ = 0;
    packetsFilled_ = 0;
    seekByteOffset_ = 0;
    packetBufferSize_ = 0;
    {
        std::lock_guard buffers(queueBuffersMutex_);
        for (bool& b : inuse_) b = false;
        buffersUsed_ = 0;
    }
    loop_ = nullptr;
    threadRunning_ = false;
    // Initialized is set last, after threadRunning_ is cleared, so a waiter woken in stop() finds
    // the engine fully idle.
    setState(Initialized);
}

// ---- The read stream ------------------------------------------------------------------------------

bool StreamingAudioEngine::openReadStream() {
    std::lock_guard lock(lock_);
    // Each opening gets a new generation, so readers and delegates of an earlier opening stop at
    // their next check.
    ++streamGeneration_;
    headersKnown_ = false;
    if (url_.isFileUrl()) {
        isReadFromFile_ = true;
        // Opened without following a link and without waiting on a FIFO, and read only when it
        // is a regular file of ours, whatever was swapped in since the address was checked.
        const int fd = MediaAddress::isOwnClip(url_.path())
                           ? ::open(url_.path().c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                           : -1;
        struct stat st;
        // fdopen takes over the descriptor; it is closed by hand only when no stream could be made
        // from it.
        if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) file_ = ::fdopen(fd, "rb");
        if (!file_ && fd >= 0) ::close(fd);
        if (!file_) {
            presentAlertWithTitle("File Error", "Unable to configure network read stream.");
            return false;
        }
        // A file's length is known at once, as a server's Content-Length would tell it.
        std::fseek(file_, 0, SEEK_END);
        const int64_t length = std::ftell(file_);
        // The length is taken only when opening from the start; reopening at a seek offset keeps
        // the full length found earlier and marks the next bytes as discontinuous for the parser.
        if (seekByteOffset_ == 0 && length > 0) fileLength_ = length;
        if (fileLength_ > 0 && seekByteOffset_ > 0) {
            discontinuous_ = true;
            seekDiscontinuity_ = true;
        }
        std::fseek(file_, long(seekByteOffset_), SEEK_SET);
        setState(WaitingForData);
        streamOpen_ = true;
        // Reading starts as a task on the engine's loop, one chunk per task.
        scheduleFileRead(streamGeneration_);
        return true;
    }
    if (!url_.isValid() || (url_.scheme() != "http" && url_.scheme() != "https")) {
        presentAlertWithTitle("File Error", "Unable to configure network read stream.");
        return false;
    }
    // No idle time-out: while paused the engine reads nothing for as long as the user likes.
    pf::HttpRequest request(url_.absoluteString(), 0);
    request.setCachePolicy(pf::HttpCachePolicy::ReloadIgnoringLocalCacheData);
    // The sound is played, not kept: no copy of the stream goes anywhere.
    request.setHeader("Cache-Control", "no-store");
    if (fileLength_ > 0 && seekByteOffset_ > 0) {
        // The range runs from the seek offset to the last byte: for example, offset 500000 of a
        // 2000000-byte sound asks for bytes=500000-1999999.
        request.setHeader("Range", "bytes=" + std::to_string(seekByteOffset_) + "-" + std::to_string(fileLength_ - 1));
        discontinuous_ = true;
        seekDiscontinuity_ = true;
    }
    setState(WaitingForData);
    streamOpen_ = true;
    // The delegate is bound to this generation, and the connection delivers its events on the
    // engine's loop.
    streamDelegate_ = pf::make<StreamDelegate>(weakSelf<StreamingAudioEngine>(), streamGeneration_);
    connection_ = pf::HttpConnection::start(
        request, std::static_pointer_cast<pf::HttpConnectionDelegate>(streamDelegate_), loop_);
    return true;
}

void StreamingAudioEngine::closeReadStream() {
    std::lock_guard lock(lock_);
    streamOpen_ = false;
    // Bumping the generation here as well drops any event or read task already queued for the
    // closed stream.
    ++streamGeneration_;
    if (connection_) connection_->cancel();
    connection_ = nullptr;
    streamDelegate_ = nullptr;
    if (file_) std::fclose(file_);
    file_ = nullptr;
}

void StreamingAudioEngine::scheduleFileRead(uint64_t generation) {
    std::weak_ptr<StreamingAudioEngine> weak = weakSelf<StreamingAudioEngine>();
    // The task holds the engine weakly, so a queued read does not keep a dropped engine alive.
    loop_->perform([weak, generation] {
        if (auto e = weak.lock()) e->readFileChunk(generation);
    });
}

void StreamingAudioEngine::readFileChunk(uint64_t generation) {
    uint8_t chunk[kAQDefaultBufSize];
    size_t n = 0;
    bool failed = false;
    {
        std::lock_guard lock(lock_);
        // A read task for a stream that has since been closed or reopened does nothing.
        if (!streamOpen_ || streamGeneration_ != generation || !file_) return;
        n = std::fread(chunk, 1, sizeof chunk, file_);
        // Zero bytes with the error flag set is a failure; zero bytes otherwise is the end of the
        // file.
        failed = n == 0 && std::ferror(file_);
    }
    if (failed) handleStreamError();
    else if (n == 0) handleEndOfStream();
    else {
        handleBytes(chunk, n);
        std::lock_guard lock(lock_);
        // The next chunk is queued only if the same stream is still open after its bytes were
        // handled.
        if (streamOpen_ && streamGeneration_ == generation) scheduleFileRead(generation);
    }
}

void StreamingAudioEngine::handleResponse(int statusCode, const pf::Dictionary& headers, int64_t contentLength) {
    std::lock_guard lock(lock_);
    // Only the first response of an opening counts; openReadStream resets headersKnown_.
    if (headersKnown_) return;
    headersKnown_ = true;
    httpHeaders_ = headers;
    // The length is taken only from an opening at the start; a ranged response after a seek would
    // report just the remainder.
    if (seekByteOffset_ == 0 && contentLength > 0) fileLength_ = contentLength;
    if (statusCode >= 400) {
        // An error page is not sound.
        closeReadStream();
        failWithErrorCode(AudioDataNotFound);
    }
}

void StreamingAudioEngine::handleBytes(const uint8_t* bytes, size_t length) {
    bool openFailed = false;
    uint32_t flags = 0;
    int64_t offset = -1;
    {
        std::lock_guard lock(lock_);
        if (!audioFileStream_) {
            // The parser is made on the first bytes and hinted by fileExtension_, which becomes
            // mp3 when empty.
            if (fileExtension_.empty()) fileExtension_ = "mp3";
            std::weak_ptr<StreamingAudioEngine> weak = weakSelf<StreamingAudioEngine>();
            pf::AudioStatus status = 0;
            audioFileStream_ = pf::AudioFileStream::open(
                [weak](pf::AudioFileStream&, uint32_t property) {
                    if (auto e = weak.lock()) e->handlePropertyChange(property);
                },
                [weak](pf::AudioFileStream&, const uint8_t* b, uint32_t n, uint32_t packets,
                       const pf::AudioStreamPacketDescription* d) {
                    if (auto e = weak.lock()) e->handleAudioPackets(b, n, packets, d);
                },
                hintForFileExtension(fileExtension_), &status);
            if (!audioFileStream_ || status) {
                err_ = status;
                openFailed = true;
            }
        }
        if (!openFailed) {
            if (isFinishing() || length == 0) return;
            // The AMR magic is looked for only before a queue exists and until found; a match sets
            // up the AMR decoder.
            if (!audioQueue_ && length >= AmrClip::kMagicLength &&
                std::memcmp(bytes, AmrClip::kMagic, AmrClip::kMagicLength) == 0 && !isAMRStream_) {
                ZVLogInfo("-------reading AMR stream");
                isAMRStream_ = true;
                destate_ = Decoder_Interface_init();
            }
            // A seek's discontinuity goes with the first bytes after it, together with the byte
            // offset, and is then cleared.
            if (seekDiscontinuity_) {
                flags = pf::AudioFileStream::Discontinuity;
                offset = seekByteOffset_;
                seekDiscontinuity_ = false;
            }
        }
    }
    if (openFailed) {
        failWithErrorCode(FileStreamOpenFailed);
        return;
    }
    // Parsed outside the lock, so the queue's callbacks are never held up by a long parse.
    pf::AudioFileStream* parser = nullptr;
    {
        std::lock_guard lock(lock_);
        parser = audioFileStream_.get();
    }
    const pf::AudioStatus status = parser ? parser->parseBytes(bytes, length, flags, offset) : 0;
    // A parse error is kept in err_ and reported through failWithErrorCode, which counts only the
    // first failure.
    if (status) {
        std::lock_guard lock(lock_);
        err_ = status;
        failWithErrorCode(FileStreamParseBytesFailed);
    }
}

void StreamingAudioEngine::handleEndOfStream() {
    pf::AudioFileStream* parser = nullptr;
    {
        std::lock_guard lock(lock_);
        if (isFinishing()) return;
        parser = audioFileStream_.get();
    }
    // The parser hands over what it still holds.
    if (parser) parser->finish();
    bool flushLast = false;
    {
        std::lock_guard lock(lock_);
        // Checked again because finish() hands packets over, and their handling may have failed
        // the engine.
        if (isFinishing()) return;
        if (bytesFilled_) {
            // A partly filled buffer is enqueued as the last one; if the state is still
            // WaitingForData, it becomes FlushingEOF first.
            if (state_ == WaitingForData) setState(FlushingEOF);
            flushLast = true;
        }
    }
    if (flushLast) enqueueBuffer();
    std::lock_guard lock(lock_);
    // From here the engine's thread only waits for the queue to play out.
    endOfStreamHandled_ = true;
    // Still WaitingForData at the end means the stream ended without playback ever getting under
    // way.
    if (state_ == WaitingForData) {
        failWithErrorCode(AudioDataNotFound);
        return;
    }
    if (isFinishing()) return;
    if (audioQueue_) {
        err_ = audioQueue_->flush();
        if (err_) {
            failWithErrorCode(AudioQueueFlushFailed);
            return;
        }
        // While the queue has not yet started, the final stop is left to the start itself through
        // stopAfterStart_.
        if (state_ == WaitingForQueueToStart) {
            // A sound shorter than the start threshold: it stops once it has started, so it is
            // reported playing while it plays.
            stopAfterStart_ = true;
            return;
        }
        setState(Stopping);
        stopReason_ = StoppingEOF;
        // stop(false) lets the queued buffers play out before the queue stops.
        err_ = audioQueue_->stop(false);
        if (err_) failWithErrorCode(AudioQueueFlushFailed);
    } else {
        // Without a queue nothing was ever played, so the engine stops at once.
        setState(Stopped);
        stopReason_ = StoppingEOF;
    }
}

void StreamingAudioEngine::handleStreamError() { failWithErrorCode(AudioDataNotFound); }

// ---- Seeking -----------------------------------------------------------------------------------------

void StreamingAudioEngine::internalSeekToTime(double seconds) {
    std::lock_guard lock(lock_);
    const uint32_t rate = calculatedBitRate();
    // A seek needs a known rate, a length and a queue; otherwise the request is dropped.
    if (rate == 0 || fileLength_ <= 0) return;
    const double total = duration();
    // Without a length there is nowhere to go.
    if (total <= 0 || !audioQueue_) return;
    // Maps time to bytes in proportion: for example, 30 s of a 120 s sound with a 1000-byte header
    // and 1000000 bytes goes to 1000 + 249750 = 250750.
    seekByteOffset_ = dataOffset_ + int64_t(seconds / total * double(fileLength_ - dataOffset_));
    const int64_t last = fileLength_ - 2 * int64_t(packetBufferSize_);
    // The offset is held at least two packet buffers before the end, but never before the audio
    // data.
    if (seekByteOffset_ > last) seekByteOffset_ = std::max<int64_t>(dataOffset_, last);
    seekTime_ = seconds;
    if (packetDuration_ > 0 && rate > 0 && audioFileStream_) {
        int64_t packetOffset = 0;
        bool estimate = true;
        const int64_t packet = int64_t(std::floor(seconds / packetDuration_));
        // When the parser knows the exact offset of the packet at that time, the seek goes there,
        // and seekTime_ is corrected by the skipped bytes at the current rate.
        if (audioFileStream_->byteOffsetOfPacket(packet, &packetOffset, &estimate) == pf::AudioError::None &&
            !estimate) {
            seekTime_ -= double((seekByteOffset_ - dataOffset_) - packetOffset) * 8.0 / rate;
            seekByteOffset_ = packetOffset + dataOffset_;
        }
    }
    closeReadStream();
    setState(Stopping);
    // StoppingTemporarily keeps the thread's loop turning and isFinishing false while the stream
    // reopens at the new offset.
    stopReason_ = StoppingTemporarily;
    err_ = audioQueue_->stop(true);
    if (err_) {
        failWithErrorCode(AudioQueueStopFailed);
        return;
    }
    bytesFilled_ = 0;
    packetsFilled_ = 0;
    endOfStreamHandled_ = false;
    // Reopens with a Range request, or a file seek, from seekByteOffset_.
    openReadStream();
}

// ---- Failures ----------------------------------------------------------------------------------------

void StreamingAudioEngine::failWithErrorCode(int32_t code) {
    {
        std::lock_guard lock(lock_);
        // Only the first failure counts.
        if (errorCode_ != NoError) return;
        errorCode_ = code;
        if (err_) {
            ZVLogError("%s err: %s %d", stringForErrorCode(code).c_str(), pf::fourCCString(uint32_t(err_)).c_str(),
                       int(err_));
        } else {
            ZVLogError("%s", stringForErrorCode(code).c_str());
        }
        // A sounding queue is stopped at once; in other states only errorCode_ is set, which still
        // ends the thread's loop.
        if (state_ == Playing || state_ == Paused || state_ == Buffering) {
            setState(Stopping);
            stopReason_ = StoppingError;
            if (audioQueue_) audioQueue_->stop(true);
        }
    }
    // Buffer waits are aborted and the loop is woken, so the thread notices the error without
    // delay.
    abortBufferWaits();
    wakeEngineThread();
    // Every failure reaches the delegate as code -1 with the same message.
    presentAlertWithTitle("File Error", "Unable to configure network read stream.");
}

void StreamingAudioEngine::presentAlertWithTitle(const std::string&, const std::string& message) {
    // The title is not passed on; the delegate is held weakly and may already be gone.
    if (auto d = delegate_.lock()) d->streamingAudioEngineError(-1, message);
}
