/*
 * Records mono 16-bit audio through a GStreamer pipeline and delivers it to a handler in
 * fixed-size pieces. start builds the pipeline text from the input kind, points the appsink
 * callbacks at Impl and plays the pipeline. On the streaming thread, samples collect in pending
 * and leave in kBufferSamples chunks, and end of stream flushes the remainder and sets finished.
 * stop clears running under the mutex so further chunks are dropped, then tears the pipeline down.
 * waitUntilFinished sleeps on the condition variable until end of stream.
 */
#include "pf/media/AudioCaptureSource.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <string>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include "pf/media/MediaDevices.h"
#include "pf/media/internal/Gst.h"

namespace pf {

struct AudioCaptureSource::Impl {
    Input input;
    GstElement* pipeline = nullptr;
    GstElement* sink = nullptr;
    Handler handler;
    std::vector<int16_t> pending;
    // Guards handler, running and finished, which the caller's thread and the streaming thread
    // share; pending is touched only by the streaming thread once playing.
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    bool running = false;
    bool finished = false;

    std::string description() const {
        const std::string convert =
            " ! audioconvert ! audioresample ! audio/x-raw,format=S16LE,rate=8000,channels=1,layout=interleaved"
            " ! appsink name=sink sync=false emit-signals=false max-buffers=64";
        switch (input.kind) {
            case Input::Kind::TestTone: {
                // Made in 20 ms pieces, so the length is exact to 20 ms.
                const long samples = long(input.seconds * kSampleRate + 0.5);
                char text[200];
                // The buffer count rounds up, so the tone may run slightly long: for example,
                // 10000 samples gives (10000 + 159) / 160 = 63 buffers, which is 10080 samples.
                std::snprintf(text, sizeof text,
                              "audiotestsrc is-live=false freq=%g volume=%g samplesperbuffer=160 num-buffers=%ld",
                              input.frequency, input.volume, (samples + 159) / 160);
                // The tone is made at 8000 Hz, so no resampling changes its length.
                return std::string(text) +
                       " ! audio/x-raw,rate=8000,channels=1 ! audioconvert ! capsfilter caps=audio/x-raw,format=S16LE" +
                       " ! appsink name=sink sync=false emit-signals=false max-buffers=64";
            }
            case Input::Kind::Silence:
                return "audiotestsrc is-live=true wave=silence samplesperbuffer=" + std::to_string(kBufferSamples) +
                       convert;
            // Default falls through: it uses the system's source when MediaDevices allows it,
            // otherwise the same silent live source as Silence.
            case Input::Kind::Default: break;
        }
        if (MediaDevices::usesSystemDevices()) return "autoaudiosrc" + convert;
        return "audiotestsrc is-live=true wave=silence samplesperbuffer=" + std::to_string(kBufferSamples) + convert;
    }

    // On the capture thread: whole 0.5 s buffers go to the handler; the rest waits.
    void onSample(GstSample* sample) {
        GstBuffer* buffer = gst_sample_get_buffer(sample);
        GstMapInfo map;
        if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
            const auto* s = reinterpret_cast<const int16_t*>(map.data);
            pending.insert(pending.end(), s, s + map.size / 2);
            gst_buffer_unmap(buffer, &map);
        }
        // One large buffer can yield several chunks; anything under kBufferSamples stays for the
        // next sample or for onEnd.
        while (pending.size() >= size_t(kBufferSamples)) {
            std::vector<int16_t> chunk(pending.begin(), pending.begin() + kBufferSamples);
            pending.erase(pending.begin(), pending.begin() + kBufferSamples);
            hand(chunk);
        }
    }

    void onEnd() {
        if (!pending.empty()) {
            std::vector<int16_t> rest;
            rest.swap(pending);
            hand(rest);
        }
        std::lock_guard lock(mutex);
        finished = true;
        changed.notify_all();
    }

    // The handler is copied under the lock and called outside it, so a slow handler does not block
    // isRunning, isFinished or stop's flag change.
    void hand(const std::vector<int16_t>& samples) {
        Handler h;
        {
            std::lock_guard lock(mutex);
            if (!running) return;
            h = handler;
        }
        if (h) h(samples);
    }
};

AudioCaptureSource::AudioCaptureSource() : AudioCaptureSource(Input{}) {}

AudioCaptureSource::AudioCaptureSource(Input input) : impl_(std::make_unique<Impl>()) { impl_->input = input; }

AudioCaptureSource::~AudioCaptureSource() { stop(); }

bool AudioCaptureSource::start(Handler handler) {
    media::ensureGstreamer();
    // Calling start again first tears down any previous pipeline.
    stop();
    Impl& s = *impl_;
    GError* error = nullptr;
    s.pipeline = gst_parse_launch(s.description().c_str(), &error);
    // gst_parse_launch can return a pipeline together with a non-fatal error; both cases count as
    // failure here.
    if (!s.pipeline || error) {
        if (error) {
            std::fprintf(stderr, "audio input: %s\n", error->message);
            g_error_free(error);
        }
        if (s.pipeline) gst_object_unref(s.pipeline);
        s.pipeline = nullptr;
        return false;
    }
    // This holds a reference to the sink, which stop releases.
    s.sink = gst_bin_get_by_name(GST_BIN(s.pipeline), "sink");
    GstAppSinkCallbacks callbacks{};
    callbacks.new_sample = [](GstAppSink* sink, gpointer data) -> GstFlowReturn {
        if (GstSample* sample = gst_app_sink_pull_sample(sink)) {
            static_cast<Impl*>(data)->onSample(sample);
            gst_sample_unref(sample);
        }
        return GST_FLOW_OK;
    };
    callbacks.eos = [](GstAppSink*, gpointer data) { static_cast<Impl*>(data)->onEnd(); };
    // Impl is the callback data with no destroy function, so it must outlive the pipeline; the
    // destructor's stop ensures that.
    gst_app_sink_set_callbacks(GST_APP_SINK(s.sink), &callbacks, &s, nullptr);
    {
        std::lock_guard lock(s.mutex);
        s.handler = std::move(handler);
        // running is set before the pipeline plays, so the first chunks are not dropped by hand.
        s.running = true;
        s.finished = false;
    }
    // No lock is needed here because the streaming thread has not started yet.
    s.pending.clear();
    if (gst_element_set_state(s.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
        stop();
        return false;
    }
    return true;
}

void AudioCaptureSource::stop() {
    Impl& s = *impl_;
    {
        std::lock_guard lock(s.mutex);
        s.running = false;
    }
    if (!s.pipeline) return;
    // Going to NULL joins the streaming thread, so a handler call in progress ends first.
    gst_element_set_state(s.pipeline, GST_STATE_NULL);
    gst_object_unref(s.sink);
    gst_object_unref(s.pipeline);
    s.sink = nullptr;
    s.pipeline = nullptr;
    // The handler is released only after the pipeline is gone, so no callback can still be using
    // it.
    std::lock_guard lock(s.mutex);
    s.handler = nullptr;
}

bool AudioCaptureSource::isRunning() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->running;
}

bool AudioCaptureSource::isFinished() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->finished;
}

bool AudioCaptureSource::waitUntilFinished(double timeoutSeconds) const {
    std::unique_lock lock(impl_->mutex);
    // Returns false on timeout; finished is reset by each start and set only by end of stream.
    return impl_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds),
                                   [&] { return impl_->finished; });
}

}  // namespace pf
