/*
 * Implements the output queue on GStreamer. enqueueBuffer renders each buffer at once: PCM is
 * passed straight on, and compressed packets go through a decoder element. It then records the
 * frame at which that buffer ends on a running timeline. The played position comes from the
 * desktop pipeline's position query or, without a device, from an anchor frame plus elapsed Clock
 * time at the format's rate. service, run on the callback loop, moves entries whose end has been
 * reached into an outbox and delivers it to the callbacks with no lock held, then sets a timer to
 * run again. mutex guards the bookkeeping; decodeMutex guards the decoder, device and capture.
 */
#include "pf/media/AudioQueue.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <deque>
#include <mutex>
#include <variant>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include "pf/media/MediaDevices.h"
#include "pf/media/internal/AacConfig.h"
#include "pf/media/internal/Gst.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/Thread.h"
#include "pf/runtime/Timer.h"

namespace pf {

namespace {

// Read only in create and copied into Impl::captures, so a change affects only queues created
// afterwards.
std::atomic<bool> capturesPlayedAudio{false};

// How often a queue playing on a real device looks at how far the device has got.
constexpr double kDevicePollInterval = 0.02;
// Played positions are compared with this much slack (in frames), so clock arithmetic that lands
// a hair short of a buffer's end still hands the buffer back at its end.
constexpr double kFrameSlack = 0.1;

// 8-bit samples always map to "U8", whatever the flags. Otherwise the name is built from sign or
// float, depth and endianness, so 16-bit signed little-endian gives "S16LE". The caller owns the
// returned caps.
GstCaps* pcmCaps(const AudioStreamDescription& f) {
    const bool isFloat = f.formatFlags & AudioFormatFlag::IsFloat;
    const bool bigEndian = f.formatFlags & AudioFormatFlag::IsBigEndian;
    std::string format;
    if (f.bitsPerChannel == 8) {
        format = "U8";
    } else {
        format = std::string(isFloat ? "F" : "S") + std::to_string(f.bitsPerChannel) + (bigEndian ? "BE" : "LE");
        // 24-bit samples stored in 4 bytes each (bytesPerFrame == 4 × channels) are named S24_32
        // rather than S24.
        if (f.bitsPerChannel == 24 && f.bytesPerFrame == 4 * f.channelsPerFrame)
            format = std::string("S24_32") + (bigEndian ? "BE" : "LE");
    }
    return gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, format.c_str(), "layout", G_TYPE_STRING,
                               "interleaved", "rate", G_TYPE_INT, int(f.sampleRate), "channels", G_TYPE_INT,
                               int(f.channelsPerFrame), nullptr);
}

// Answers the caps a decoder must accept for the format, or null for a format not handled here,
// which create reports as CodecNotFound. The caller owns the result.
GstCaps* compressedCaps(const AudioStreamDescription& f, const Data& cookie) {
    const int rate = int(f.sampleRate), channels = int(f.channelsPerFrame);
    switch (f.formatId) {
        case AudioFormat::MPEGLayer3:
            return gst_caps_new_simple("audio/mpeg", "mpegversion", G_TYPE_INT, 1, "layer", G_TYPE_INT, 3, "rate",
                                       G_TYPE_INT, rate, "channels", G_TYPE_INT, channels, "parsed", G_TYPE_BOOLEAN,
                                       TRUE, nullptr);
        case AudioFormat::MPEG4AAC:
        case AudioFormat::MPEG4AAC_HE:
        case AudioFormat::MPEG4AAC_HE_V2: {
            // A cookie that parses gives raw AAC caps carrying the AudioSpecificConfig as
            // codec_data. Its rate and channels are used unless they are zero, in which case the
            // description's values apply.
            auto config = cookie.empty() ? std::nullopt : media::AacConfig::parse(cookie);
            if (!config) {
                // No configuration: the packets carry ADTS headers.
                return gst_caps_new_simple("audio/mpeg", "mpegversion", G_TYPE_INT, 4, "stream-format", G_TYPE_STRING,
                                           "adts", "framed", G_TYPE_BOOLEAN, TRUE, nullptr);
            }
            GstBuffer* data =
                gst_buffer_new_memdup(config->audioSpecificConfig.bytes(), config->audioSpecificConfig.length());
            GstCaps* caps =
                gst_caps_new_simple("audio/mpeg", "mpegversion", G_TYPE_INT, 4, "stream-format", G_TYPE_STRING, "raw",
                                    "framed", G_TYPE_BOOLEAN, TRUE, "codec_data", GST_TYPE_BUFFER, data, "rate",
                                    G_TYPE_INT, config->sampleRate ? config->sampleRate : rate, "channels", G_TYPE_INT,
                                    config->channels ? config->channels : channels, nullptr);
            // The caps hold their own reference to the codec_data buffer, so the local one is
            // dropped.
            gst_buffer_unref(data);
            return caps;
        }
        case AudioFormat::AMR:
            // Fixed to 8000 Hz mono, whatever the description says.
            return gst_caps_new_simple("audio/AMR", "rate", G_TYPE_INT, 8000, "channels", G_TYPE_INT, 1, nullptr);
        case AudioFormat::AppleLossless: {
            // The cookie goes in as codec_data; the rate and channels come from the description.
            GstBuffer* data = gst_buffer_new_memdup(cookie.bytes(), cookie.length());
            GstCaps* caps = gst_caps_new_simple("audio/x-alac", "codec_data", GST_TYPE_BUFFER, data, "rate", G_TYPE_INT,
                                                rate, "channels", G_TYPE_INT, channels, nullptr);
            gst_buffer_unref(data);
            return caps;
        }
        default: return nullptr;
    }
}

// A decoder element for the caps, the best ranked one that takes them.
GstElement* decoderFor(GstCaps* caps) {
    // Lists audio decoders of at least marginal rank and keeps those whose sink pad can take the
    // caps. It sorts them highest rank first and creates the first that succeeds. The returned
    // element is owned by the caller; null means none fits.
    GList* all = gst_element_factory_list_get_elements(
        GST_ELEMENT_FACTORY_TYPE_DECODER | GST_ELEMENT_FACTORY_TYPE_MEDIA_AUDIO, GST_RANK_MARGINAL);
    GList* fitting = gst_element_factory_list_filter(all, caps, GST_PAD_SINK, FALSE);
    fitting = g_list_sort(fitting, gst_plugin_feature_rank_compare_func);
    GstElement* element = nullptr;
    for (GList* l = fitting; l && !element; l = l->next)
        element = gst_element_factory_create(GST_ELEMENT_FACTORY(l->data), nullptr);
    gst_plugin_feature_list_free(fitting);
    gst_plugin_feature_list_free(all);
    return element;
}

// Frames = byte size / (bytes per sample × channels). For example, 4096 bytes of S16LE stereo
// gives 4096 / (2 × 2) = 1024 frames. A missing format counts as 2 bytes, missing channels count
// as 1, and null caps answer 0.
int64_t framesIn(GstBuffer* pcm, GstCaps* caps) {
    if (!caps) return 0;
    const GstStructure* s = gst_caps_get_structure(caps, 0);
    int channels = 1;
    gst_structure_get_int(s, "channels", &channels);
    const gchar* format = gst_structure_get_string(s, "format");
    int bytes = 2;
    if (format) {
        std::string f = format;
        // S24_32 is tested before S24 because "S24_32" also starts with "S24".
        if (f.rfind("S32", 0) == 0 || f.rfind("F32", 0) == 0 || f.rfind("S24_32", 0) == 0) bytes = 4;
        else if (f.rfind("F64", 0) == 0) bytes = 8;
        else if (f.rfind("S24", 0) == 0) bytes = 3;
        else if (f == "U8" || f == "S8") bytes = 1;
    }
    // max(1, …) keeps a zero or negative channel count from dividing by zero.
    return int64_t(gst_buffer_get_size(pcm)) / std::max(1, bytes * channels);
}

// The rate in the caps' first structure, or 0 when there are no caps or no rate; callers clamp it
// or test it before dividing.
int caspRate(GstCaps* caps) {
    int rate = 0;
    if (caps) gst_structure_get_int(gst_caps_get_structure(caps, 0), "rate", &rate);
    return rate;
}

// The desktop's default output: appsrc ! audioconvert ! audioresample ! volume ! autoaudiosink.
class SystemDevice {
public:
    // When the description string fails to parse, pipeline_ stays null and ok() is false, which
    // create reports as InvalidDevice. The pipeline starts paused, so nothing sounds until play().
    SystemDevice() {
        pipeline_ = gst_parse_launch(
            "appsrc name=src format=time ! audioconvert ! audioresample ! volume name=volume ! autoaudiosink", nullptr);
        if (!pipeline_) return;
        src_ = gst_bin_get_by_name(GST_BIN(pipeline_), "src");
        volume_ = gst_bin_get_by_name(GST_BIN(pipeline_), "volume");
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    }
    ~SystemDevice() {
        if (!pipeline_) return;
        gst_element_set_state(pipeline_, GST_STATE_NULL);
        gst_object_unref(src_);
        gst_object_unref(volume_);
        gst_object_unref(pipeline_);
    }
    bool ok() const { return pipeline_ != nullptr; }

    // Takes ownership of pcm: it is pushed, or unreffed when caps are null. The appsrc caps change
    // only when the format changes. The timestamp counts frames written since the last flush. At
    // 44100 Hz, after 44100 frames the next buffer starts at 1 s, and a 1024-frame buffer lasts
    // about 23.2 ms.
    void write(GstBuffer* pcm, GstCaps* caps) {
        if (!caps) {
            gst_buffer_unref(pcm);
            return;
        }
        if (!caps_ || !gst_caps_is_equal(caps_, caps)) {
            if (caps_) gst_caps_unref(caps_);
            caps_ = gst_caps_ref(caps);
            g_object_set(src_, "caps", caps_, nullptr);
        }
        const int rate = caspRate(caps);
        const int64_t frames = framesIn(pcm, caps);
        // Buffer fields may only be set on a writable buffer; this may hand back a copy, which is
        // what gets pushed.
        pcm = gst_buffer_make_writable(pcm);
        GST_BUFFER_PTS(pcm) = gst_util_uint64_scale(uint64_t(writtenFrames_), GST_SECOND, uint64_t(std::max(rate, 1)));
        GST_BUFFER_DURATION(pcm) = gst_util_uint64_scale(uint64_t(frames), GST_SECOND, uint64_t(std::max(rate, 1)));
        writtenFrames_ += frames;
        gst_app_src_push_buffer(GST_APP_SRC(src_), pcm);
    }
    void play() { gst_element_set_state(pipeline_, GST_STATE_PLAYING); }
    void pause() { gst_element_set_state(pipeline_, GST_STATE_PAUSED); }
    // Passing through READY drops what was pushed and resets the position. writtenFrames_ is reset
    // so that timestamps restart at 0 along with it.
    void flush() {
        gst_element_set_state(pipeline_, GST_STATE_READY);
        writtenFrames_ = 0;
        gst_element_set_state(pipeline_, GST_STATE_PAUSED);
    }
    void setVolume(float v) { g_object_set(volume_, "volume", double(v), nullptr); }
    // The pipeline's position in seconds, or 0 when the query fails or reports a negative value;
    // positionLocked scales it by the rate.
    double playedSeconds() {
        gint64 position = 0;
        if (!gst_element_query_position(pipeline_, GST_FORMAT_TIME, &position) || position < 0) return 0;
        return double(position) / double(GST_SECOND);
    }

private:
    GstElement* pipeline_ = nullptr;
    GstElement* src_ = nullptr;
    GstElement* volume_ = nullptr;
    GstCaps* caps_ = nullptr;
    int64_t writtenFrames_ = 0;
};

}  // namespace

// The whole state of one queue. owner is the public object handed to callbacks. format, output and
// runningListener are fixed or replaced under the locks noted below.
struct AudioOutputQueue::Impl {
    AudioOutputQueue* owner = nullptr;
    AudioStreamDescription format;
    OutputCallback output;
    RunningListener runningListener;
    // Set only when create got no callback loop; dispose cancels it and joins it.
    Ref<Thread> thread;             // when the queue has a thread of its own
    std::shared_ptr<RunLoop> loop;  // where callbacks run

    // Guards everything from buffers to serviceQueued. Callbacks never run while it is held, so
    // they may call back into the queue.
    mutable std::mutex mutex;
    // The queue owns every allocated buffer. Owners hold raw pointers that stay valid until
    // freeBuffer or destruction.
    std::vector<std::unique_ptr<AudioQueueBuffer>> buffers;
    struct Entry {
        AudioQueueBuffer* buffer;
        // The cumulative queuedEnd after this buffer: buffers of 1024 and 512 frames end at 1024
        // and 1536.
        double endFrame;
    };
    std::deque<Entry> entries;                                 // enqueued, not yet played
    // A bool is a running change (true started, false stopped). It is delivered to runningListener
    // in order with the buffer hand-backs.
    std::deque<std::variant<AudioQueueBuffer*, bool>> outbox;  // buffers to hand back, running changes
    double queuedEnd = 0;                                      // frames enqueued since the queue last stopped
    double anchorFrame = 0;                                    // position at anchorTime
    double anchorTime = 0;                                     // Clock::monotonic()
    bool running = false;
    bool paused = false;
    bool draining = false;
    bool disposed = false;
    // When set, service hands nothing back, a draining stop never completes, and an immediate stop
    // drops entries without returning them.
    bool withhold = false;
    float volume = 1;
    Statistics stats;
    Data cookie;
    Ref<Timer> timer;
    // At most one posted service task exists at a time; service clears the flag first.
    bool serviceQueued = false;

    std::mutex decodeMutex;  // the decoder and the device, used by enqueue, flush and stop
    std::unique_ptr<media::ElementDriver> decoder;
    std::unique_ptr<SystemDevice> device;
    bool captures = false;
    Data captured;

    // Frames per second of the enqueued format; all positions and end frames are counted in it,
    // decoded audio included.
    double rate() const { return format.sampleRate; }

    // Reads Clock::current(), so a manual test clock drives the null device.
    static double now() { return Clock::current().monotonic(); }

    // A stopped queue answers anchorFrame, which is 0 after a reset. A device answers the pipeline
    // position × rate. A paused null device answers its frozen anchor. Otherwise the answer is
    // anchor + elapsed × rate. Both running cases are capped at queuedEnd. Example: anchor 0 at t
    // = 10 s, 44100 Hz, now 10.5 s gives 22050 frames, capped to 20000 if only 20000 are queued.
    double positionLocked() const {
        if (!running) return anchorFrame;
        if (device) return std::min(queuedEnd, device->playedSeconds() * rate());
        if (paused) return anchorFrame;
        return std::min(queuedEnd, anchorFrame + (now() - anchorTime) * rate());
    }

    // Freezes or restarts the null device's clock at the current position.
    void reanchorLocked() {
        // Must run before paused changes, so the position reached so far is kept; once paused,
        // positionLocked returns this anchor.
        anchorFrame = positionLocked();
        anchorTime = now();
    }

    // End frames restart from 0; both callers have emptied entries first, so no entry keeps an end
    // from the old timeline.
    void resetTimelineLocked() {
        queuedEnd = 0;
        anchorFrame = 0;
        anchorTime = now();
    }

    // Coalesces requests into one posted task. The task holds a weak_ptr and is skipped if the
    // queue is gone. shared_from_this relies on create having made the queue with make_shared.
    void requestService() {
        {
            std::lock_guard lock(mutex);
            if (serviceQueued || disposed) return;
            serviceQueued = true;
        }
        std::weak_ptr<AudioOutputQueue> weak = std::static_pointer_cast<AudioOutputQueue>(owner->shared_from_this());
        loop->perform([weak] {
            if (auto q = weak.lock()) q->impl_->service();
        });
    }

    // On the callback loop: hands back what has been played, reports running changes, and sets
    // the timer for the next buffer's end.
    void service() {
        // Work is collected under the lock and delivered after it, since callbacks may enqueue and
        // take the lock again.
        std::deque<std::variant<AudioQueueBuffer*, bool>> work;
        {
            std::lock_guard lock(mutex);
            serviceQueued = false;
            if (disposed) return;
            const double position = positionLocked();
            if (running && !withhold) {
                // The slack lets clock arithmetic landing at 1023.95 still return a buffer that
                // ends at 1024.
                while (!entries.empty() && entries.front().endFrame <= position + kFrameSlack) {
                    outbox.push_back(entries.front().buffer);
                    entries.pop_front();
                    ++stats.buffersReturned;
                }
                // A draining stop completes once the last entry is returned: the timeline resets
                // and "stopped" is reported after the hand-backs.
                if (draining && entries.empty()) {
                    draining = false;
                    running = false;
                    paused = false;
                    resetTimelineLocked();
                    outbox.push_back(false);
                }
            }
            // Any earlier timer is dropped, so at most one is pending.
            if (timer) {
                timer->invalidate();
                timer = nullptr;
            }
            if (running && !paused && !entries.empty() && !withhold) {
                // Without a device, the wait is the time until the front buffer ends: 1024 frames
                // short at 44100 Hz is about 23 ms. With a device, the position comes from the
                // pipeline, so it is polled every 20 ms.
                double wait =
                    device ? kDevicePollInterval : std::max(0.0, (entries.front().endFrame - position) / rate());
                std::weak_ptr<AudioOutputQueue> weak =
                    std::static_pointer_cast<AudioOutputQueue>(owner->shared_from_this());
                timer = Timer::scheduled(
                    wait, false,
                    [weak](Timer&) {
                        if (auto q = weak.lock()) q->impl_->service();
                    },
                    *loop);
            }
            work.swap(outbox);
        }
        // disposed is checked again before each item, so nothing is delivered once dispose has set
        // it.
        for (auto& item : work) {
            {
                std::lock_guard lock(mutex);
                if (disposed) return;
            }
            if (auto* b = std::get_if<AudioQueueBuffer*>(&item)) {
                if (output) output(*owner, *b);
            } else if (runningListener) {
                runningListener(*owner, std::get<bool>(item));
            }
        }
    }

    // Decodes (or passes on) one buffer's content; answers the PCM frames it holds in the
    // format's rate, or -1 when it cannot be decoded.
    int64_t render(const AudioQueueBuffer* buffer, uint32_t numberPackets,
                   const AudioStreamPacketDescription* descriptions, AudioStatus* status) {
        // Holds decodeMutex throughout, which serialises this with setMagicCookie, stop and flush.
        // The queue mutex stays free, so position reads go on meanwhile.
        std::lock_guard lock(decodeMutex);
        const uint8_t* bytes = buffer->audioData();
        const uint32_t size = buffer->audioDataByteSize;
        if (format.isPCM()) {
            if (captures) captured.append(bytes, size);
            if (device) {
                GstCaps* caps = pcmCaps(format);
                device->write(gst_buffer_new_memdup(bytes, size), caps);
                gst_caps_unref(caps);
            }
            // Integer division drops a trailing partial frame: 4096 bytes at 4 bytes per frame
            // gives 1024 frames.
            return format.bytesPerFrame ? size / format.bytesPerFrame : 0;
        }
        // The decoder is made lazily on the first compressed buffer, and again after
        // setMagicCookie, an immediate stop or flush has reset it, so the latest cookie applies.
        if (!decoder) {
            GstCaps* caps = compressedCaps(format, cookie);
            GstElement* element = caps ? decoderFor(caps) : nullptr;
            if (element)
                decoder = media::ElementDriver::create(element, caps, media::ElementDriver::SegmentFormat::Time);
            else if (caps) gst_caps_unref(caps);
            // When no decoder can be made, enqueueBuffer returns CodecNotFound and queues nothing.
            if (!decoder) {
                *status = AudioError::CodecNotFound;
                return -1;
            }
        }
        int64_t frames = 0;
        // Empty packets are skipped. Each packet counts its own variable frames when it has them,
        // else framesPerPacket.
        auto packet = [&](const uint8_t* p, uint32_t n, uint32_t variableFrames) {
            if (!n) return;
            decoder->push(gst_buffer_new_memdup(p, n));
            frames += variableFrames ? variableFrames : format.framesPerPacket;
        };
        // Packets come from the descriptions, or from constant-size slices, or the whole buffer is
        // one packet. With slices, 1000 bytes of 418-byte packets gives 2 packets and the last 164
        // bytes are ignored.
        if (descriptions && numberPackets) {
            for (uint32_t i = 0; i < numberPackets; ++i) {
                const auto& d = descriptions[i];
                // A description reaching outside the filled bytes is skipped rather than read.
                if (d.startOffset < 0 || uint64_t(d.startOffset) + d.dataByteSize > size) continue;
                packet(bytes + d.startOffset, d.dataByteSize, d.variableFramesInPacket);
            }
        } else if (format.bytesPerPacket) {
            for (uint32_t at = 0; at + format.bytesPerPacket <= size; at += format.bytesPerPacket)
                packet(bytes + at, format.bytesPerPacket, 0);
        } else {
            packet(bytes, size, 0);
        }
        frames = std::max<int64_t>(frames, 0);
        // Output is taken at once and goes to the device now. Its frame count is used only when
        // the format gives no framesPerPacket and no packet had a variable count.
        const int64_t decoded = deliverDecoded(decoder->takeOutput());
        if (!format.framesPerPacket && frames == 0) frames = decoded;
        return frames;
    }

    // Hands decoded PCM to the device (or the capture); answers the frames in the format's rate.
    int64_t deliverDecoded(std::vector<GstBuffer*> pcm) {
        // Takes ownership of every buffer: each is written to the device or unreffed. Frames are
        // rescaled from the decoder's output rate to the format's rate: 1152 frames at 48000 Hz
        // for a 44100 Hz format gives round(1152 × 44100 / 48000) = 1058.
        if (pcm.empty()) return 0;
        GstCaps* caps = decoder ? decoder->outputCaps() : nullptr;
        int64_t frames = 0;
        const int outRate = caspRate(caps);
        for (GstBuffer* b : pcm) {
            frames += framesIn(b, caps);
            if (captures) {
                GstMapInfo map;
                if (gst_buffer_map(b, &map, GST_MAP_READ)) {
                    captured.append(map.data, map.size);
                    gst_buffer_unmap(b, &map);
                }
            }
            if (device) device->write(b, caps);
            else gst_buffer_unref(b);
        }
        if (caps) gst_caps_unref(caps);
        return outRate > 0 ? int64_t(std::llround(double(frames) * rate() / outRate)) : frames;
    }
};

// Sets the back-pointer that service and the callbacks use as the queue.
AudioOutputQueue::AudioOutputQueue(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) { impl_->owner = this; }

// dispose returns at once if it has already run.
AudioOutputQueue::~AudioOutputQueue() { dispose(true); }

void AudioOutputQueue::setCapturesPlayedAudio(bool on) { capturesPlayedAudio = on; }

// Checks the format, then for a compressed format probes that some decoder accepts the cookie-less
// caps. It creates the system device when MediaDevices asks for one, and a thread of its own when
// no loop is given. On failure it answers null and sets the status.
Ref<AudioOutputQueue> AudioOutputQueue::create(const AudioStreamDescription& format, OutputCallback output,
                                               AudioStatus* status, std::shared_ptr<RunLoop> callbackLoop) {
    media::ensureGstreamer();
    auto fail = [&](AudioStatus s) -> Ref<AudioOutputQueue> {
        if (status) *status = s;
        return nullptr;
    };
    if (format.sampleRate <= 0 || format.channelsPerFrame == 0) return fail(AudioError::InvalidParameter);
    if (format.isPCM()) {
        if (!format.bytesPerFrame || !format.bitsPerChannel) return fail(AudioError::InvalidParameter);
    } else {
        GstCaps* caps = compressedCaps(format, {});
        if (!caps) return fail(AudioError::CodecNotFound);
        GstElement* probe = decoderFor(caps);
        gst_caps_unref(caps);
        if (!probe) return fail(AudioError::CodecNotFound);
        // ref_sink turns the floating reference into a held one, so this unref destroys the probe.
        gst_object_unref(gst_object_ref_sink(probe));
    }
    auto impl = std::make_unique<Impl>();
    impl->format = format;
    impl->output = std::move(output);
    impl->captures = capturesPlayedAudio;
    impl->anchorTime = Impl::now();
    if (MediaDevices::usesSystemDevices()) {
        impl->device = std::make_unique<SystemDevice>();
        if (!impl->device->ok()) return fail(AudioError::InvalidDevice);
    }
    if (callbackLoop) {
        impl->loop = std::move(callbackLoop);
    } else {
        impl->thread = Thread::start("AudioQueue", 0.9);
        impl->loop = impl->thread->runLoopShared();
    }
    if (status) *status = AudioError::None;
    return std::make_shared<AudioOutputQueue>(std::move(impl));
}

// Taken under decodeMutex, so no render is using the old decoder while it is dropped.
AudioStatus AudioOutputQueue::setMagicCookie(const Data& cookie) {
    std::lock_guard lock(impl_->decodeMutex);
    impl_->cookie = cookie;
    impl_->decoder.reset();  // the next packet makes one with this configuration
    return AudioError::None;
}

AudioStatus AudioOutputQueue::setIsRunningListener(RunningListener listener) {
    std::lock_guard lock(impl_->mutex);
    impl_->runningListener = std::move(listener);
    return AudioError::None;
}

// A capacity of 0 is rejected; the buffer stays owned by the queue.
AudioStatus AudioOutputQueue::allocateBuffer(uint32_t capacity, AudioQueueBuffer** out) {
    if (!out || !capacity) return AudioError::InvalidParameter;
    std::lock_guard lock(impl_->mutex);
    if (impl_->disposed) return AudioError::DisposalPending;
    impl_->buffers.push_back(std::unique_ptr<AudioQueueBuffer>(new AudioQueueBuffer(capacity)));
    *out = impl_->buffers.back().get();
    return AudioError::None;
}

// Refuses a buffer still waiting to play; an unknown pointer answers InvalidBuffer.
AudioStatus AudioOutputQueue::freeBuffer(AudioQueueBuffer* buffer) {
    std::lock_guard lock(impl_->mutex);
    for (const auto& e : impl_->entries)
        if (e.buffer == buffer) return AudioError::BufferInQueue;
    auto& all = impl_->buffers;
    auto it = std::find_if(all.begin(), all.end(), [&](const auto& b) { return b.get() == buffer; });
    if (it == all.end()) return AudioError::InvalidBuffer;
    all.erase(it);
    return AudioError::None;
}

// Checks are made under mutex, rendering runs outside it, and the result is recorded under mutex
// again. disposed is re-checked because dispose may have run during the render. Enqueuing the same
// buffer twice is rejected.
AudioStatus AudioOutputQueue::enqueueBuffer(AudioQueueBuffer* buffer, uint32_t numberPackets,
                                            const AudioStreamPacketDescription* descriptions) {
    Impl& q = *impl_;
    {
        std::lock_guard lock(q.mutex);
        if (q.disposed) return AudioError::DisposalPending;
        auto it = std::find_if(q.buffers.begin(), q.buffers.end(), [&](const auto& b) { return b.get() == buffer; });
        if (it == q.buffers.end() || buffer->audioDataByteSize > buffer->audioDataBytesCapacity())
            return AudioError::InvalidBuffer;
        for (const auto& e : q.entries)
            if (e.buffer == buffer) return AudioError::BufferInQueue;
    }
    AudioStatus status = AudioError::None;
    const int64_t frames = q.render(buffer, numberPackets, descriptions, &status);
    if (frames < 0) return status;
    bool wake = false;
    {
        std::lock_guard lock(q.mutex);
        if (q.disposed) return AudioError::DisposalPending;
        const double position = q.positionLocked();
        // A device that ran dry waits for these frames: its clock restarts now.
        if (!q.device && q.running && !q.paused && position + kFrameSlack >= q.queuedEnd) {
            q.anchorFrame = q.queuedEnd;
            q.anchorTime = Impl::now();
        }
        q.queuedEnd += double(frames);
        q.entries.push_back({buffer, q.queuedEnd});
        ++q.stats.buffersEnqueued;
        q.stats.packetsEnqueued += numberPackets;
        q.stats.framesEnqueued += frames;
        // A stopped or paused queue is not woken; start requests service itself.
        wake = q.running && !q.paused;
    }
    if (wake) q.requestService();
    return AudioError::None;
}

// From stopped, it marks running, queues "started" and starts the clock (anchorFrame is already
// 0). From paused, it resumes from the frozen anchor. On a running queue it only reapplies the
// volume and requests service.
AudioStatus AudioOutputQueue::start() {
    Impl& q = *impl_;
    {
        std::lock_guard lock(q.mutex);
        if (q.disposed) return AudioError::DisposalPending;
        if (!q.running) {
            q.running = true;
            q.paused = false;
            q.draining = false;
            q.anchorTime = Impl::now();
            q.outbox.push_back(true);
        } else if (q.paused) {
            q.paused = false;
            q.anchorTime = Impl::now();
        }
    }
    {
        std::lock_guard lock(q.decodeMutex);
        if (q.device) {
            q.device->setVolume(q.volume);
            q.device->play();
        }
    }
    q.requestService();
    return AudioError::None;
}

// Does nothing on a stopped or already paused queue.
AudioStatus AudioOutputQueue::pause() {
    Impl& q = *impl_;
    {
        std::lock_guard lock(q.mutex);
        if (q.disposed) return AudioError::DisposalPending;
        if (!q.running || q.paused) return AudioError::None;
        q.reanchorLocked();
        q.paused = true;
    }
    std::lock_guard lock(q.decodeMutex);
    if (q.device) q.device->pause();
    return AudioError::None;
}

AudioStatus AudioOutputQueue::stop(bool immediate) {
    Impl& q = *impl_;
    {
        std::lock_guard lock(q.mutex);
        if (q.disposed) return AudioError::DisposalPending;
        // A draining stop unpauses so the queue can play out; service finishes it. A non-immediate
        // stop of a queue that is not running takes the branch below.
        if (!immediate && q.running) {
            if (q.paused) {
                q.paused = false;
                q.anchorTime = Impl::now();
            }
            q.draining = true;
        } else {
            // Every queued buffer comes back, played or not (a stuck device keeps them).
            if (!q.withhold) {
                for (const auto& e : q.entries) q.outbox.push_back(e.buffer);
                q.stats.buffersReturned += q.entries.size();
            }
            q.entries.clear();
            // "stopped" is reported only if the queue was running.
            if (q.running) q.outbox.push_back(false);
            q.running = false;
            q.paused = false;
            q.draining = false;
            q.resetTimelineLocked();
        }
    }
    // Dropping the decoder and flushing the device keeps audio already pushed or half-decoded from
    // sounding after an immediate stop.
    if (immediate) {
        std::lock_guard lock(q.decodeMutex);
        q.decoder.reset();
        if (q.device) q.device->flush();
    }
    q.requestService();
    return AudioError::None;
}

// End of stream makes the decoder give up what it held back. The decoder is then dropped, so the
// next packet makes a fresh one.
AudioStatus AudioOutputQueue::flush() {
    Impl& q = *impl_;
    std::lock_guard lock(q.decodeMutex);
    if (!q.decoder) return AudioError::None;
    q.decoder->pushEndOfStream();
    q.deliverDecoded(q.decoder->takeOutput());
    q.decoder.reset();
    return AudioError::None;
}

// The argument is ignored, and a second call returns at once. disposed is set first so service and
// enqueue stop; pending entries and hand-backs are dropped undelivered. The thread is joined
// without mutex held, so a callback that locks it can finish. The decoder and then the device are
// released under their own locks.
AudioStatus AudioOutputQueue::dispose(bool) {
    Impl& q = *impl_;
    {
        std::lock_guard lock(q.mutex);
        if (q.disposed) return AudioError::None;
        q.disposed = true;
        q.entries.clear();
        q.outbox.clear();
        q.running = false;
        if (q.timer) {
            q.timer->invalidate();
            q.timer = nullptr;
        }
    }
    if (q.thread) {
        q.thread->cancel();
        // A callback in progress finishes first; the queue's own thread cannot wait for itself.
        if (!q.thread->isCurrent()) q.thread->join();
    }
    std::lock_guard decodeLock(q.decodeMutex);
    q.decoder.reset();
    std::lock_guard lock(q.mutex);
    q.device.reset();
    return AudioError::None;
}

AudioStatus AudioOutputQueue::setVolume(float volume) {
    Impl& q = *impl_;
    // Clamped: 1.5 becomes 1 and -0.2 becomes 0. It is stored so start can reapply it to a device.
    volume = std::clamp(volume, 0.0f, 1.0f);
    {
        std::lock_guard lock(q.mutex);
        q.volume = volume;
    }
    std::lock_guard lock(q.decodeMutex);
    if (q.device) q.device->setVolume(volume);
    return AudioError::None;
}

float AudioOutputQueue::volume() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->volume;
}

bool AudioOutputQueue::isRunning() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->running;
}

AudioStatus AudioOutputQueue::currentTime(double* sampleTime) const {
    std::lock_guard lock(impl_->mutex);
    if (impl_->disposed) return AudioError::DisposalPending;
    if (!impl_->running) return AudioError::QueueStopped;
    // The slack rounds 1023.95 up to 1024 before the floor.
    if (sampleTime) *sampleTime = std::floor(impl_->positionLocked() + kFrameSlack);
    return AudioError::None;
}

const AudioStreamDescription& AudioOutputQueue::format() const { return impl_->format; }

AudioOutputQueue::Statistics AudioOutputQueue::statistics() const {
    std::lock_guard lock(impl_->mutex);
    Statistics s = impl_->stats;
    // Unrounded, and 0 or the frozen anchor when not running.
    s.framesPlayed = impl_->positionLocked();
    return s;
}

// On the loop itself, service runs directly, since waiting on its own loop would block. Otherwise
// the call blocks until service has run there, and self keeps the queue alive meanwhile.
void AudioOutputQueue::sync() {
    Impl& q = *impl_;
    if (q.loop->isCurrent()) {
        q.service();
        return;
    }
    auto self = std::static_pointer_cast<AudioOutputQueue>(shared_from_this());
    q.loop->performAndWait([self] { self->impl_->service(); });
}

// Returns a copy taken under decodeMutex, the lock render appends under.
Data AudioOutputQueue::playedAudio() const {
    std::lock_guard lock(impl_->decodeMutex);
    return impl_->captured;
}

// Takes effect at the next service or immediate stop; buffers already in the outbox are still
// delivered.
void AudioOutputQueue::setWithholdsBuffers(bool withhold) {
    std::lock_guard lock(impl_->mutex);
    impl_->withhold = withhold;
}

}  // namespace pf
