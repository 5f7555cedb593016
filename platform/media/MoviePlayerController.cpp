/*
 * Plays a file or http(s) URL through a GStreamer playbin and reports progress through
 * notifications and an optional view. prepareToPlay builds the pipeline and pauses it; the first
 * ASYNC_DONE on the bus marks preroll, an initial seek may follow, and then playback starts if
 * asked for or autoplaying. Without the system's devices, appsinks collect video and audio samples
 * and pump releases them at the pace of pf::Clock, with the position computed as basePosition plus
 * the time elapsed since anchorTime. With the system's devices, audio goes to autoaudiosink, the
 * video appsink paces itself, and the position is queried from the pipeline. Bus messages and sink
 * callbacks are forwarded to the owner's run loop through weak pointers, so player state is
 * touched on that loop.
 */
#include "pf/media/MoviePlayerController.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include "pf/graphics/Image.h"
#include "pf/media/MediaDevices.h"
#include "pf/media/MoviePlayerView.h"
#include "pf/media/internal/Gst.h"
#include "pf/media/internal/HttpMediaSource.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/NotificationCenter.h"
#include "pf/runtime/RunLoop.h"
#include "pf/runtime/Timer.h"

namespace pf {

namespace {

// playbin's flags: what it decodes.
constexpr guint kPlayVideo = 1 << 0;
// Audio is always decoded; video only when the player is not audio-only (see build).
constexpr guint kPlayAudio = 1 << 1;
constexpr guint kSoftVolume = 1 << 4;

// A stream that has shown nothing new for this long past the end of its last buffer is stalled.
constexpr double kStallAfter = 0.25;
// Seconds between refreshes of the view's progress while playing.
constexpr double kControlsInterval = 0.5;
// A picture whose time is this close is due: clock arithmetic may land a hair short of it.
constexpr double kPresentSlack = 1e-4;
// How far ahead of the clock pictures and sound are taken from the decoder.
constexpr double kLookahead = 0.3;
// A stream that has delivered up to this close to its announced length has delivered it all.
constexpr double kEndSlack = 0.05;

// Answers a sample's timestamp in seconds, mapped through its segment to stream time, and stores
// its duration through the out-parameter; a missing timestamp or duration counts as 0. For
// example, a PTS of 1,500,000,000 ns with no segment mapping answers 1.5.
double sampleTime(GstSample* sample, double* duration) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    const GstSegment* segment = gst_sample_get_segment(sample);
    if (duration)
        *duration =
            buffer && GST_BUFFER_DURATION_IS_VALID(buffer) ? double(GST_BUFFER_DURATION(buffer)) / GST_SECOND : 0;
    if (!buffer || !GST_BUFFER_PTS_IS_VALID(buffer)) return 0;
    guint64 t = GST_BUFFER_PTS(buffer);
    if (segment) {
        // Outside the segment the conversion answers no time; the raw PTS is then kept.
        guint64 stream = gst_segment_to_stream_time(segment, GST_FORMAT_TIME, t);
        if (stream != GST_CLOCK_TIME_NONE) t = stream;
    }
    return double(t) / GST_SECOND;
}

// Copies plane 0 row by row into a tightly packed RGBA buffer, dropping any stride padding: a
// 3-pixel row is 12 bytes even when the stride is 16. The sink's caps force RGBA, so 4 bytes per
// pixel hold; missing caps or buffer, or a failed map, answer null.
Ref<const Image> pictureOf(GstSample* sample) {
    GstVideoInfo info;
    GstCaps* caps = gst_sample_get_caps(sample);
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!caps || !buffer || !gst_video_info_from_caps(&info, caps)) return nullptr;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, buffer, GST_MAP_READ)) return nullptr;
    const int width = GST_VIDEO_FRAME_WIDTH(&frame), height = GST_VIDEO_FRAME_HEIGHT(&frame);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    const auto* data = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    std::vector<uint8_t> rows(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        std::memcpy(rows.data() + size_t(y) * width * 4, data + size_t(y) * stride, size_t(width) * 4);
    gst_video_frame_unmap(&frame);
    return Image::fromRGBA(width, height, rows.data(), 1);
}

}  // namespace

struct MoviePlayerController::Impl {
    MoviePlayerController* owner = nullptr;
    std::shared_ptr<RunLoop> loop;
    Url url;
    bool systemDevices = false;

    GstElement* playbin = nullptr;
    std::unique_ptr<media::BusWatch> bus;
    // Guards httpSource, which the source-setup signal writes from inside playbin.
    std::mutex sourceMutex;
    std::unique_ptr<media::HttpMediaSource> httpSource;

    // A bitmask of load states, e.g. Playable together with PlaythroughOK.
    uint32_t loadState = LoadStateUnknown;
    PlaybackState playback = PlaybackStateStopped;
    // The state restored when a seek completes; kept from the first of back-to-back seeks.
    PlaybackState beforeSeek = PlaybackStateStopped;
    bool prepared = false;
    // Set by the first ASYNC_DONE; most control calls do nothing or only remember their request
    // until then.
    bool prerolled = false;
    // A play request made before preroll, honoured by becomePlayable.
    bool wantPlay = false;
    bool autoplay = true;
    bool seeking = false;
    // Marks that the next ASYNC_DONE completes the seek to initialTime rather than a user seek.
    bool initialSeekPending = false;
    bool finished = false;
    bool stalled = false;
    double initialTime = 0;
    // 0 means not yet known; cached by the const queryDuration and cleared on DURATION_CHANGED.
    mutable double durationSeconds = 0;
    ControlStyle style = ControlStyleEmbedded;
    bool fullscreen = false;
    bool appSession = true;
    bool audioOnly = false;
    Ref<MoviePlayerView> view;
    Ref<const Image> frame;

    // What the decoder has made, taken at the pace of the clock (or, with the system's
    // devices, as the synchronised video sink hands it over).
    struct Pending {
        // An owned reference: whoever drops the entry must unref it.
        GstSample* sample;
        double time;
        double duration;
    };
    struct Track {
        GstElement* sink = nullptr;
        std::deque<Pending> pending;  // taken from the sink, not yet due
        // End time of the last sample released; the stall test measures from it.
        double lastEnd = 0;
        bool eos = false;
        bool video = false;
        // How far the taken samples cover: a last pending sample at 2.0 lasting 0.04 gives 2.04.
        double reach() const { return pending.empty() ? lastEnd : pending.back().time + pending.back().duration; }
        void clear() {
            for (auto& p : pending) gst_sample_unref(p.sample);
            pending.clear();
        }
    };
    std::vector<Track> tracks;
    // While clockRunning the paced position is basePosition + (now - anchorTime): base 5, anchored
    // at 100, now 101.5 gives 6.5.
    double basePosition = 0;
    double anchorTime = 0;
    bool clockRunning = false;
    Ref<Timer> pumpTimer;
    Ref<Timer> controlsTimer;

    Ref<MoviePlayerController> self() { return owner->self<MoviePlayerController>(); }
    std::weak_ptr<MoviePlayerController> weak() { return owner->weakSelf<MoviePlayerController>(); }

    // Reads pf::Clock, so a manual clock drives the pacing.
    static double now() { return Clock::current().monotonic(); }

    void post(const char* name, Dictionary info = {}) {
        NotificationCenter::defaultCenter().post(name, Value(self()), info);
    }
    // Posts only on a real change.
    void setLoadState(uint32_t s) {
        if (s == loadState) return;
        loadState = s;
        post(MoviePlayerLoadStateDidChangeNotification);
    }
    void setPlayback(PlaybackState s) {
        if (s == playback) return;
        playback = s;
        // The view is updated before observers hear of the change.
        updateControls();
        post(MoviePlayerPlaybackStateDidChangeNotification);
    }
    void postFinish(FinishReason reason, const std::string& error = {}) {
        Dictionary info;
        info.set(MoviePlayerPlaybackDidFinishReasonUserInfoKey, Value(int64_t(reason)));
        if (!error.empty()) info.set(MoviePlayerPlaybackDidFinishErrorUserInfoKey, Value(error));
        post(MoviePlayerPlaybackDidFinishNotification, std::move(info));
    }

    // With the system's devices the pipeline knows the position; a failed query falls back to
    // basePosition. Otherwise it is clock arithmetic, frozen while the clock is stopped.
    double position() const {
        if (systemDevices && playbin && prerolled) {
            gint64 p = 0;
            if (gst_element_query_position(playbin, GST_FORMAT_TIME, &p) && p >= 0) return double(p) / GST_SECOND;
            return basePosition;
        }
        return clockRunning ? basePosition + (now() - anchorTime) : basePosition;
    }

    // ---- Pipeline ------------------------------------------------------------------------------

    GstElement* makeAppSink(const char* caps, bool video) {
        // Only the video sink under the system's devices syncs to the pipeline clock and drops
        // late frames; every other sink hands samples over as fast as pump takes them. max-buffers
        // bounds what a sink holds (2 pictures or 32 sound buffers); without drop, a full sink
        // holds back the decoder until pump takes some.
        GstElement* sink = gst_element_factory_make("appsink", nullptr);
        GstCaps* c = gst_caps_from_string(caps);
        g_object_set(sink, "caps", c, "sync", systemDevices && video ? TRUE : FALSE, "max-buffers",
                     guint(video ? 2 : 32), "drop", systemDevices && video ? TRUE : FALSE, "enable-last-sample", FALSE,
                     nullptr);
        gst_caps_unref(c);
        GstAppSinkCallbacks callbacks{};
        // Runs on a streaming thread: it only asks the run loop to pump, and checks the weak
        // pointer again there because the player may be gone by then.
        auto wake = [](GstAppSink*, gpointer data) -> GstFlowReturn {
            auto weak = *static_cast<std::weak_ptr<MoviePlayerController>*>(data);
            if (auto player = weak.lock()) {
                player->impl_->loop->perform([weak] {
                    if (auto p = weak.lock()) p->impl_->pump();
                });
            }
            return GST_FLOW_OK;
        };
        callbacks.new_sample = wake;
        callbacks.new_preroll = wake;
        callbacks.eos = [](GstAppSink*, gpointer data) {
            auto weak = *static_cast<std::weak_ptr<MoviePlayerController>*>(data);
            if (auto player = weak.lock()) {
                player->impl_->loop->perform([weak] {
                    if (auto p = weak.lock()) p->impl_->pump();
                });
            }
        };
        // The heap weak_ptr belongs to the callbacks and is deleted by the destroy notifier when
        // the sink releases them.
        gst_app_sink_set_callbacks(
            GST_APP_SINK(sink), &callbacks, new std::weak_ptr<MoviePlayerController>(weak()),
            [](gpointer data) { delete static_cast<std::weak_ptr<MoviePlayerController>*>(data); });
        return sink;
    }

    bool build() {
        media::ensureGstreamer();
        systemDevices = MediaDevices::usesSystemDevices();
        std::string uri;
        const bool http = url.scheme() == "http" || url.scheme() == "https";
        if (url.isFileUrl()) uri = url.absoluteString();
        else if (http) uri = "appsrc://";
        else return false;
        playbin = gst_element_factory_make("playbin", nullptr);
        if (!playbin) return false;
        // Takes the floating reference so teardown's unref is the one that frees playbin.
        gst_object_ref_sink(playbin);
        g_object_set(playbin, "uri", uri.c_str(), "flags", kPlayAudio | kSoftVolume | (audioOnly ? 0 : kPlayVideo),
                     nullptr);
        tracks.clear();
        if (!audioOnly) {
            GstElement* video = makeAppSink("video/x-raw,format=RGBA", true);
            g_object_set(playbin, "video-sink", video, nullptr);
            Track t;
            // The track keeps its own reference beside playbin's; teardown drops it.
            t.sink = GST_ELEMENT(gst_object_ref(video));
            t.video = true;
            tracks.push_back(std::move(t));
        } else {
            // Without a sink of ours playbin may still plug a display sink for a video stream it
            // will not show; some of those (DirectFB, KMS) take the console or crash without one.
            g_object_set(playbin, "video-sink", gst_element_factory_make("fakesink", nullptr), nullptr);
        }
        // With the system's devices there is no audio track, so an audio-only player has no tracks
        // at all and relies on the bus's EOS to end.
        if (systemDevices) {
            g_object_set(playbin, "audio-sink", gst_element_factory_make("autoaudiosink", nullptr), nullptr);
        } else {
            GstElement* audio = makeAppSink("audio/x-raw", false);
            g_object_set(playbin, "audio-sink", audio, nullptr);
            Track t;
            t.sink = GST_ELEMENT(gst_object_ref(audio));
            tracks.push_back(std::move(t));
        }
        if (http) {
            g_signal_connect(playbin, "source-setup", G_CALLBACK(+[](GstElement*, GstElement* source, gpointer data) {
                                 auto* impl = static_cast<Impl*>(data);
                                 std::lock_guard lock(impl->sourceMutex);
                                 impl->httpSource =
                                     std::make_unique<media::HttpMediaSource>(source, impl->url.absoluteString());
                             }),
                             this);
        }
        GstBus* b = gst_element_get_bus(playbin);
        std::weak_ptr<MoviePlayerController> w = weak();
        // Bus messages reach onMessage on the run loop, and only while the player is alive.
        bus = std::make_unique<media::BusWatch>(b, *loop, [w](GstMessage* m) {
            if (auto p = w.lock()) p->impl_->onMessage(m);
        });
        gst_object_unref(b);
        return true;
    }

    // Timers go first so nothing pumps mid-teardown; the source is stopped outside the mutex,
    // which is held only for the move; the pipeline goes to NULL before the sinks are unreffed and
    // pending samples dropped. The flags are reset so prepareToPlay can build again, but finished,
    // playback, load state and position are left to callers.
    void teardown() {
        if (pumpTimer) pumpTimer->invalidate();
        pumpTimer = nullptr;
        if (controlsTimer) controlsTimer->invalidate();
        controlsTimer = nullptr;
        std::unique_ptr<media::HttpMediaSource> source;
        {
            std::lock_guard lock(sourceMutex);
            source = std::move(httpSource);
        }
        if (source) source->stop();
        if (playbin) gst_element_set_state(playbin, GST_STATE_NULL);
        for (Track& t : tracks) {
            t.clear();
            gst_object_unref(t.sink);
        }
        tracks.clear();
        bus.reset();
        if (playbin) gst_object_unref(playbin);
        playbin = nullptr;
        source.reset();
        prepared = prerolled = seeking = initialSeekPending = stalled = clockRunning = false;
    }

    // Reports a failure only once: finished blocks repeats until a later prepare, play or URL
    // change clears it.
    void fail(const std::string& text) {
        if (finished) return;
        finished = true;
        wantPlay = false;
        teardown();
        setPlayback(PlaybackStateStopped);
        postFinish(FinishReasonPlaybackError, text);
    }

    // Freezes the position and pauses rather than tearing down, so a later play restarts from 0
    // through startPlaying.
    void ended() {
        if (finished) return;
        finished = true;
        wantPlay = false;
        basePosition = position();
        clockRunning = false;
        if (playbin) gst_element_set_state(playbin, GST_STATE_PAUSED);
        if (controlsTimer) controlsTimer->invalidate();
        controlsTimer = nullptr;
        setPlayback(PlaybackStateStopped);
        postFinish(FinishReasonPlaybackEnded);
    }

    void onMessage(GstMessage* m) {
        switch (GST_MESSAGE_TYPE(m)) {
            case GST_MESSAGE_ERROR: {
                GError* error = nullptr;
                gst_message_parse_error(m, &error, nullptr);
                std::string text = error ? error->message : "playback failed";
                if (error) g_error_free(error);
                fail(text);
                break;
            }
            // Only with the system's devices; in paced mode the sinks' EOS comes before their
            // samples are released, so pump decides when playback ends.
            case GST_MESSAGE_EOS:
                if (systemDevices) ended();
                break;
            case GST_MESSAGE_ASYNC_DONE: onAsyncDone(); break;
            // Clearing the cache makes the next queryDuration ask the pipeline again.
            case GST_MESSAGE_DURATION_CHANGED: durationSeconds = 0; break;
            case GST_MESSAGE_BUFFERING: {
                // Paced mode ignores buffering messages; pump's stall logic covers it.
                if (!systemDevices || !prerolled) break;
                gint percent = 100;
                gst_message_parse_buffering(m, &percent);
                if (percent < 100) {
                    setLoadState(LoadStateStalled);
                    if (playback == PlaybackStatePlaying) gst_element_set_state(playbin, GST_STATE_PAUSED);
                } else {
                    setLoadState(LoadStatePlayable | LoadStatePlaythroughOK);
                    if (playback == PlaybackStatePlaying) gst_element_set_state(playbin, GST_STATE_PLAYING);
                }
                break;
            }
            default: break;
        }
    }

    // Each ASYNC_DONE completes one step: the first preroll, then the seek to initialTime if one
    // was asked for, then any user seek. With an initial time of 10, the first one seeks to 10 and
    // the second makes the player playable.
    void onAsyncDone() {
        if (!playbin) return;
        if (!prerolled) {
            prerolled = true;
            if (initialTime > 0) {
                initialSeekPending = true;
                seekPipeline(initialTime);
                return;
            }
            becomePlayable();
            return;
        }
        if (initialSeekPending) {
            initialSeekPending = false;
            becomePlayable();
            return;
        }
        if (seeking) {
            seeking = false;
            const PlaybackState back = beforeSeek;
            if (back == PlaybackStatePlaying) {
                gst_element_set_state(playbin, GST_STATE_PLAYING);
                anchorTime = now();
                // The clock runs only in paced mode; the system devices keep their own time.
                clockRunning = !systemDevices;
            }
            setPlayback(back);
            pump();
        }
    }

    void becomePlayable() {
        // Starting the stall test from the start position keeps a seek to 10 from looking like a
        // stream stuck at 0.
        for (Track& t : tracks) t.lastEnd = basePosition;
        showPreroll();
        setLoadState(LoadStatePlayable | LoadStatePlaythroughOK);
        if (playbin && (wantPlay || autoplay)) startPlaying();
    }

    void showPreroll() {
        for (Track& t : tracks) {
            if (!t.video) continue;
            // A timeout of 0 makes this a non-blocking check for the preroll picture.
            if (GstSample* s = gst_app_sink_try_pull_preroll(GST_APP_SINK(t.sink), 0)) {
                present(s);
                gst_sample_unref(s);
            }
        }
    }

    void present(GstSample* sample) {
        if (auto picture = pictureOf(sample)) {
            frame = picture;
            if (view) view->setPicture(picture);
            // The controls move with the pictures.
            if (prerolled) updateControls();
        }
    }

    // Drops what was taken, clears end-of-stream, stops the clock at the target and flushes the
    // pipeline there; the clock restarts when playback resumes.
    void seekPipeline(double seconds) {
        for (Track& t : tracks) {
            t.clear();
            t.eos = false;
            t.lastEnd = seconds;
        }
        basePosition = seconds;
        anchorTime = now();
        clockRunning = false;
        stalled = false;
        gst_element_seek_simple(playbin, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                                gint64(seconds * GST_SECOND));
    }

    // Before preroll only the request is kept. A finished player restarts from 0.
    void startPlaying() {
        if (!prerolled) {
            wantPlay = true;
            return;
        }
        if (playback == PlaybackStatePlaying) return;
        if (finished) {
            finished = false;
            seekPipeline(0);
        }
        gst_element_set_state(playbin, GST_STATE_PLAYING);
        anchorTime = now();
        // A stalled player keeps its clock stopped until pump sees every stream fed again.
        clockRunning = !systemDevices && !stalled;
        setPlayback(PlaybackStatePlaying);
        // One repeating timer, created on first play and dropped by ended and teardown.
        if (!controlsTimer) {
            std::weak_ptr<MoviePlayerController> w = weak();
            controlsTimer = Timer::scheduled(
                kControlsInterval, true,
                [w](Timer&) {
                    if (auto p = w.lock()) p->impl_->updateControls();
                },
                *loop);
        }
        pump();
    }

    // ---- Taking pictures and sound at the pace of the clock -----------------------------------

    // Takes what the sinks hold, up to a little ahead of the clock.
    void fill(Track& t, double pos) {
        // Pulls without blocking until the lookahead is covered or the sink is empty. With pos 1.0
        // and reach 1.2 it pulls again (0.2 < 0.3); at reach 1.35 it stops. End-of-stream is
        // latched only when the sink has nothing left.
        while (!t.eos && (t.pending.empty() || t.reach() - pos < kLookahead)) {
            GstSample* s = gst_app_sink_try_pull_sample(GST_APP_SINK(t.sink), 0);
            if (!s) {
                if (gst_app_sink_is_eos(GST_APP_SINK(t.sink))) t.eos = true;
                return;
            }
            double duration = 0;
            const double time = sampleTime(s, &duration);
            t.pending.push_back({s, time, duration});
        }
    }

    // Runs on sink wake-ups, timers, seeks and play; while paused it returns here after cancelling
    // any timer, but it still runs during a seek.
    void pump() {
        if (!playbin || !prerolled || finished) return;
        if (pumpTimer) pumpTimer->invalidate();
        pumpTimer = nullptr;
        if (playback != PlaybackStatePlaying && !seeking) return;
        const bool paced = !systemDevices;
        const double pos = position();
        for (Track& t : tracks) {
            fill(t, pos);
            // Of the pictures due, only the newest is shown.
            GstSample* picture = nullptr;
            // Unpaced, everything taken is released at once because the video sink already synced
            // it; paced, only samples due by the clock.
            while (!t.pending.empty() && (!paced || t.pending.front().time <= pos + kPresentSlack)) {
                Pending p = t.pending.front();
                t.pending.pop_front();
                t.lastEnd = std::max(t.lastEnd, p.time + p.duration);
                if (t.video) {
                    if (picture) gst_sample_unref(picture);
                    picture = p.sample;
                } else {
                    gst_sample_unref(p.sample);
                }
                // Refills after each release so the lookahead stays covered.
                fill(t, pos);
            }
            if (picture) {
                present(picture);
                gst_sample_unref(picture);
            }
        }
        if (!paced) return;
        if (playback == PlaybackStatePlaying) {
            // A stream that cannot keep up: time waits at what was shown last. At its known end
            // a stream only waits for the end to be told, which is no stall.
            const double length = queryDuration();
            // The earliest lastEnd among starving streams: at pos 2.0, a stream whose lastEnd is
            // 1.7 (1.7 + 0.25 < 2.0) and is not near the end stalls playback, and time freezes at
            // 1.7.
            double starvedAt = -1;
            for (const Track& t : tracks)
                if (t.pending.empty() && !t.eos && pos > t.lastEnd + kStallAfter &&
                    (length <= 0 || t.lastEnd < length - kEndSlack))
                    starvedAt = starvedAt < 0 ? t.lastEnd : std::min(starvedAt, t.lastEnd);
            if (!stalled && starvedAt >= 0) {
                stalled = true;
                basePosition = starvedAt;
                clockRunning = false;
                setLoadState(LoadStateStalled);
            } else if (stalled) {
                bool fed = true;
                for (const Track& t : tracks) fed = fed && (!t.pending.empty() || t.eos);
                if (fed) {
                    stalled = false;
                    anchorTime = now();
                    clockRunning = true;
                    setLoadState(LoadStatePlayable | LoadStatePlaythroughOK);
                }
            }
        }
        // Done needs at least one track, all ended and drained; playback then runs on until the
        // position reaches the longest stream's end.
        bool done = !tracks.empty();
        for (const Track& t : tracks) done = done && t.eos && t.pending.empty();
        if (done) {
            double end = 0;
            for (const Track& t : tracks) end = std::max(end, t.lastEnd);
            // With end 12.0 and position 11.9 a timer is set for 12.0 instead.
            if (position() + kPresentSlack >= end) {
                ended();
                return;
            }
            scheduleAt(end);
            return;
        }
        // The earliest time at which a pending sample falls due.
        double next = -1;
        for (const Track& t : tracks)
            if (!t.pending.empty()) next = next < 0 ? t.pending.front().time : std::min(next, t.pending.front().time);
        if (clockRunning) {
            // Also look again when a starving stream would count as stalled.
            double stallCheck = -1;
            for (const Track& t : tracks)
                if (t.pending.empty() && !t.eos)
                    stallCheck =
                        stallCheck < 0 ? t.lastEnd + kStallAfter : std::min(stallCheck, t.lastEnd + kStallAfter);
            // The extra millisecond lands the wake-up strictly past the stall limit, which the
            // test above checks with >: a lastEnd of 3.0 wakes at 3.251.
            if (stallCheck >= 0 && (next < 0 || stallCheck < next)) next = stallCheck + 1e-3;
            if (next >= 0) scheduleAt(next);
        }
    }

    // Only a running clock can be waited on; media time and the clock advance one to one, so a
    // target of 5.0 at position 4.9 waits 0.09995 s.
    void scheduleAt(double mediaTime) {
        if (!clockRunning) return;
        // A hair early, inside the slack of "due", so clock arithmetic never lands just after.
        const double wait = std::max(0.0, mediaTime - kPresentSlack / 2 - position());
        std::weak_ptr<MoviePlayerController> w = weak();
        pumpTimer = Timer::scheduled(
            wait, false,
            [w](Timer&) {
                if (auto p = w.lock()) p->impl_->pump();
            },
            *loop);
    }

    void updateControls() {
        if (!view) return;
        view->showProgress(playback == PlaybackStatePlaying, position(), queryDuration());
    }

    // Caches the first positive answer; before preroll, or while the pipeline cannot say, it
    // answers the cache, which may be 0.
    double queryDuration() const {
        if (durationSeconds > 0 || !playbin || !prerolled) return durationSeconds;
        gint64 d = 0;
        if (gst_element_query_duration(playbin, GST_FORMAT_TIME, &d) && d > 0) durationSeconds = double(d) / GST_SECOND;
        return durationSeconds;
    }
};

// Captures the creating thread's run loop; every callback is performed there.
MoviePlayerController::MoviePlayerController() : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->loop = RunLoop::currentShared();
}

MoviePlayerController::~MoviePlayerController() { impl_->teardown(); }

Ref<MoviePlayerController> MoviePlayerController::create(const Url& contentUrl) {
    auto player = make<MoviePlayerController>();
    player->impl_->url = contentUrl;
    return player;
}

const Url& MoviePlayerController::contentURL() const { return impl_->url; }

// Resets everything for the new URL but builds nothing; prepareToPlay or play does that later.
void MoviePlayerController::setContentURL(const Url& url) {
    Impl& p = *impl_;
    if (p.playbin) p.teardown();
    p.url = url;
    p.finished = false;
    p.wantPlay = false;
    p.basePosition = 0;
    p.durationSeconds = 0;
    p.frame = nullptr;
    if (p.view) p.view->setPicture(nullptr);
    p.setPlayback(PlaybackStateStopped);
    p.setLoadState(LoadStateUnknown);
}

// Building and pausing starts preroll, which completes when ASYNC_DONE arrives on the bus.
void MoviePlayerController::prepareToPlay() {
    Impl& p = *impl_;
    if (p.prepared) return;
    p.finished = false;
    if (!p.build()) {
        // Releases whatever a partial build made before the failure is reported.
        p.teardown();
        p.fail("unsupported URL");
        return;
    }
    p.prepared = true;
    if (gst_element_set_state(p.playbin, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) {
        // The bus carries the reason; read it now so the failure is reported once.
        p.bus->dispatch();
        p.fail("playback failed");
    }
}

bool MoviePlayerController::isPreparedToPlay() const { return impl_->prerolled; }

// The first call only prepares; becomePlayable then starts playback because wantPlay is set.
// Between prepare and preroll only the request is kept.
void MoviePlayerController::play() {
    Impl& p = *impl_;
    p.wantPlay = true;
    if (!p.prepared) {
        prepareToPlay();
        return;
    }
    if (p.prerolled) p.startPlaying();
}

// Only a playing player pauses; the position is frozen before the clock stops so it reads the same
// afterwards.
void MoviePlayerController::pause() {
    Impl& p = *impl_;
    p.wantPlay = false;
    if (!p.playbin || !p.prerolled || p.playback != PlaybackStatePlaying) return;
    p.basePosition = p.position();
    p.clockRunning = false;
    if (p.pumpTimer) p.pumpTimer->invalidate();
    p.pumpTimer = nullptr;
    gst_element_set_state(p.playbin, GST_STATE_PAUSED);
    p.setPlayback(PlaybackStatePaused);
}

// Drops the whole pipeline and rewinds to 0; a later play builds it again. No finish notification
// is posted.
void MoviePlayerController::stop() {
    Impl& p = *impl_;
    p.wantPlay = false;
    if (p.playbin) p.teardown();
    p.basePosition = 0;
    p.setPlayback(PlaybackStateStopped);
}

uint32_t MoviePlayerController::loadState() const { return impl_->loadState; }
MoviePlayerController::PlaybackState MoviePlayerController::playbackState() const { return impl_->playback; }
double MoviePlayerController::currentPlaybackTime() const { return impl_->position(); }

// Negative times become 0. Before preroll the time becomes the initial time that onAsyncDone seeks
// to.
void MoviePlayerController::setCurrentPlaybackTime(double seconds) {
    Impl& p = *impl_;
    seconds = std::max(0.0, seconds);
    if (!p.prerolled) {
        p.initialTime = seconds;
        return;
    }
    const double current = p.position();
    if (!p.seeking) p.beforeSeek = p.playback;
    p.seeking = true;
    p.finished = false;
    p.seekPipeline(seconds);
    // Direction from the current position: 30 from 12 is forward.
    p.setPlayback(seconds >= current ? PlaybackStateSeekingForward : PlaybackStateSeekingBackward);
}

double MoviePlayerController::duration() const { return impl_->queryDuration(); }

// Paced mode answers the least reach among streams still delivering: video reaching 8 and audio
// reaching 6 give 6.
double MoviePlayerController::playableDuration() const {
    const Impl& p = *impl_;
    if (!p.prerolled) return 0;
    if (p.systemDevices || p.finished) return p.queryDuration();
    double reach = -1, end = 0;
    for (const auto& t : p.tracks) {
        end = std::max(end, t.reach());
        if (t.eos && t.pending.empty()) continue;
        reach = reach < 0 ? t.reach() : std::min(reach, t.reach());
    }
    // Every stream has ended: what is left plays to the end of the longest.
    return reach < 0 ? end : reach;
}
double MoviePlayerController::initialPlaybackTime() const { return impl_->initialTime; }
// Read only at the first preroll; setting it later moves nothing.
void MoviePlayerController::setInitialPlaybackTime(double seconds) { impl_->initialTime = seconds; }
bool MoviePlayerController::shouldAutoplay() const { return impl_->autoplay; }
void MoviePlayerController::setShouldAutoplay(bool autoplay) { impl_->autoplay = autoplay; }
MoviePlayerController::ControlStyle MoviePlayerController::controlStyle() const { return impl_->style; }

// Any style other than Fullscreen or None shows the embedded controls.
void MoviePlayerController::setControlStyle(ControlStyle style) {
    impl_->style = style;
    if (impl_->view)
        impl_->view->setControls(style == ControlStyleFullscreen ? MoviePlayerView::Controls::Fullscreen
                                 : style == ControlStyleNone     ? MoviePlayerView::Controls::None
                                                                 : MoviePlayerView::Controls::Embedded);
}

bool MoviePlayerController::isFullscreen() const { return impl_->fullscreen; }
void MoviePlayerController::setFullscreen(bool fullscreen, bool) { impl_->fullscreen = fullscreen; }
bool MoviePlayerController::useApplicationAudioSession() const { return impl_->appSession; }
void MoviePlayerController::setUseApplicationAudioSession(bool use) { impl_->appSession = use; }
bool MoviePlayerController::isAudioOnly() const { return impl_->audioOnly; }
void MoviePlayerController::setAudioOnly(bool audioOnly) { impl_->audioOnly = audioOnly; }

// Made on first request and shows the last picture; its callbacks hold weak pointers, so they do
// nothing once the player is gone.
Ref<View> MoviePlayerController::view() {
    Impl& p = *impl_;
    if (!p.view) {
        p.view = make<MoviePlayerView>();
        p.view->setPicture(p.frame);
        std::weak_ptr<MoviePlayerController> w = weakSelf<MoviePlayerController>();
        p.view->onPlayPause = [w] {
            if (auto player = w.lock()) {
                if (player->playbackState() == PlaybackStatePlaying) player->pause();
                else player->play();
            }
        };
        p.view->onSeek = [w](double seconds) {
            if (auto player = w.lock()) player->setCurrentPlaybackTime(seconds);
        };
        p.view->onDone = [w] {
            if (auto player = w.lock()) {
                // Exiting pauses without tearing down, then posts the user-exited finish.
                player->pause();
                player->impl_->postFinish(FinishReasonUserExited);
            }
        };
        setControlStyle(p.style);
        p.updateControls();
    }
    return p.view;
}

Ref<const Image> MoviePlayerController::currentFrame() const { return impl_->frame; }

}  // namespace pf
