#include "pf/media/internal/HttpMediaSource.h"

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include "pf/media/internal/HlsPlaylist.h"
#include "pf/net/HttpConnection.h"
#include "pf/runtime/Thread.h"
#include "pf/runtime/Timer.h"

namespace pf::media {

namespace {
// How much the appsrc may hold before the transfer waits for the player to catch up.
constexpr guint64 kMaxQueuedBytes = 2 * 1024 * 1024;
// A live playlist is asked again after its target duration, never more often than this.
constexpr double kMinPlaylistPoll = 1.0;
}  // namespace

struct HttpMediaSource::State : std::enable_shared_from_this<HttpMediaSource::State> {
    GstElement* appsrc = nullptr;
    std::string url;
    Ref<Thread> thread;

    std::mutex mutex;
    std::condition_variable changed;
    uint64_t generation = 0;  // bumped by every seek; older transfers are dropped
    bool stopped = false;
    bool sizeKnown = false;

    // On the transfer thread only.
    Ref<HttpConnection> connection;
    Ref<HttpConnectionDelegate> delegate;

    // An HTTP live stream: its playlist is read and its segments are fed one after another as
    // one stream (MPEG-TS segments join end to end); a playlist that has not ended is read again.
    bool hls = false;
    std::string playlistUrl;
    std::deque<HlsPlaylist::Segment> segments;
    int64_t nextSequence = -1;  // the first segment not taken yet (-1: none taken)
    bool playlistEnded = false;
    double targetDuration = 0;
    Ref<Timer> pollTimer;

    ~State() { gst_object_unref(appsrc); }

    bool current(uint64_t g) {
        std::lock_guard lock(mutex);
        return !stopped && g == generation;
    }

    void fail(const std::string& text) {
        GError* error = g_error_new_literal(GST_RESOURCE_ERROR, GST_RESOURCE_ERROR_READ, text.c_str());
        gst_element_post_message(appsrc, gst_message_new_error(GST_OBJECT(appsrc), error, text.c_str()));
        g_error_free(error);
    }

    void open(uint64_t g, int64_t offset);
    void fetchPlaylist(uint64_t g);
    void takePlaylist(uint64_t g, const Data& body);
    void nextSegment(uint64_t g);
};

namespace {

class Delegate : public Object, public HttpConnectionDelegate {
public:
    // `finished`, when given, runs at the end of the transfer instead of ending the stream (one
    // segment of a live stream); such a transfer announces no size.
    Delegate(std::weak_ptr<HttpMediaSource::State> state, uint64_t generation, int64_t offset,
             std::function<void()> finished = {})
        : state_(std::move(state)), generation_(generation), offset_(offset), finished_(std::move(finished)) {}

    void connectionDidReceiveResponse(HttpConnection& c, const HttpResponse& response) override {
        auto s = state_.lock();
        if (!s || !s->current(generation_)) return;
        if (response.statusCode() >= 400) {
            c.cancel();
            s->fail("HTTP " + std::to_string(response.statusCode()));
            return;
        }
        // A server that ignores the range sends the whole file; skip to where we wanted to be.
        if (offset_ > 0 && response.statusCode() == 200) skip_ = offset_;
        if (finished_) return;
        const int64_t length = response.expectedContentLength();
        bool setSize = false;
        {
            std::lock_guard lock(s->mutex);
            if (!s->sizeKnown && length >= 0) {
                s->sizeKnown = true;
                setSize = true;
            }
        }
        if (setSize)
            gst_app_src_set_size(GST_APP_SRC(s->appsrc), (response.statusCode() == 206 ? offset_ : 0) + length);
    }

    void connectionDidReceiveData(HttpConnection&, const Data& data) override {
        auto s = state_.lock();
        if (!s) return;
        size_t from = 0;
        if (skip_ > 0) {
            from = size_t(std::min<int64_t>(skip_, int64_t(data.length())));
            skip_ -= int64_t(from);
        }
        if (from >= data.length()) return;
        // Hold back while the player has plenty; a seek or stop lets go at once.
        std::unique_lock lock(s->mutex);
        while (!s->stopped && generation_ == s->generation &&
               gst_app_src_get_current_level_bytes(GST_APP_SRC(s->appsrc)) > kMaxQueuedBytes)
            s->changed.wait_for(lock, std::chrono::milliseconds(100));
        if (s->stopped || generation_ != s->generation) return;
        lock.unlock();
        gst_app_src_push_buffer(GST_APP_SRC(s->appsrc),
                                gst_buffer_new_memdup(data.bytes() + from, data.length() - from));
    }

    void connectionDidFinishLoading(HttpConnection&) override {
        auto s = state_.lock();
        if (!s || !s->current(generation_)) return;
        if (finished_) finished_();
        else gst_app_src_end_of_stream(GST_APP_SRC(s->appsrc));
    }

    void connectionDidFailWithError(HttpConnection&, const Error& error) override {
        auto s = state_.lock();
        if (s && s->current(generation_)) s->fail(error.localizedDescription());
    }

private:
    std::weak_ptr<HttpMediaSource::State> state_;
    uint64_t generation_;
    int64_t offset_;
    std::function<void()> finished_;
    int64_t skip_ = 0;
};

// A whole small reply (a playlist), handed over at its end.
class BodyDelegate : public Object, public HttpConnectionDelegate {
public:
    BodyDelegate(std::weak_ptr<HttpMediaSource::State> state, uint64_t generation,
                 std::function<void(const Data&)> done)
        : state_(std::move(state)), generation_(generation), done_(std::move(done)) {}

    void connectionDidReceiveResponse(HttpConnection& c, const HttpResponse& response) override {
        if (response.statusCode() < 400) return;
        c.cancel();
        if (auto s = state_.lock(); s && s->current(generation_))
            s->fail("HTTP " + std::to_string(response.statusCode()));
    }
    void connectionDidReceiveData(HttpConnection&, const Data& data) override { body_.append(data); }
    void connectionDidFinishLoading(HttpConnection&) override {
        if (auto s = state_.lock(); s && s->current(generation_)) done_(body_);
    }
    void connectionDidFailWithError(HttpConnection&, const Error& error) override {
        if (auto s = state_.lock(); s && s->current(generation_)) s->fail(error.localizedDescription());
    }

private:
    std::weak_ptr<HttpMediaSource::State> state_;
    uint64_t generation_;
    std::function<void(const Data&)> done_;
    Data body_;
};

// No idle time-out by default: a stream's transfer waits for as long as the player is paused.
HttpRequest streamRequest(const std::string& url, double timeout = 0) {
    HttpRequest request(url, timeout);
    request.setCachePolicy(HttpCachePolicy::ReloadIgnoringLocalCacheData);
    // A stream is played, not kept: no copy goes into the URL cache.
    request.setHeader("Cache-Control", "no-store");
    return request;
}

// A playlist is read at once, never held back, so a server that goes quiet is given up on.
HttpRequest playlistRequest(const std::string& url) {
    HttpRequest request = streamRequest(url, HttpRequest::kDefaultTimeout);
    request.setMaximumBodyLength(HttpMediaSource::kMaxPlaylistBytes);
    return request;
}

}  // namespace

void HttpMediaSource::State::fetchPlaylist(uint64_t g) {
    if (connection) connection->cancel();
    connection = nullptr;
    if (!current(g)) return;
    std::weak_ptr<State> weak = weak_from_this();
    delegate = std::make_shared<BodyDelegate>(weak, g, [weak, g](const Data& body) {
        if (auto s = weak.lock()) s->takePlaylist(g, body);
    });
    connection = HttpConnection::start(playlistRequest(playlistUrl),
                                       std::dynamic_pointer_cast<HttpConnectionDelegate>(delegate), thread->runLoop());
}

void HttpMediaSource::State::takePlaylist(uint64_t g, const Data& body) {
    auto list = HlsPlaylist::parse(std::string_view(reinterpret_cast<const char*>(body.bytes()), body.length()),
                                   Url(playlistUrl));
    if (!list) {
        fail("not a playlist");
        return;
    }
    if (list->segments.empty() && list->variantUrl) {
        playlistUrl = *list->variantUrl;
        fetchPlaylist(g);
        return;
    }
    for (const auto& segment : list->segments)
        if (segment.sequence >= nextSequence) {
            segments.push_back(segment);
            nextSequence = segment.sequence + 1;
        }
    playlistEnded = list->ended;
    targetDuration = list->targetDuration;
    nextSegment(g);
}

void HttpMediaSource::State::nextSegment(uint64_t g) {
    connection = nullptr;
    if (!current(g)) return;
    if (segments.empty()) {
        if (playlistEnded) {
            gst_app_src_end_of_stream(GST_APP_SRC(appsrc));
            return;
        }
        // Live: the next segments come with a later reading of the playlist.
        std::weak_ptr<State> weak = weak_from_this();
        pollTimer = Timer::scheduled(
            std::max(kMinPlaylistPoll, targetDuration), false,
            [weak, g](Timer&) {
                if (auto s = weak.lock()) s->fetchPlaylist(g);
            },
            thread->runLoop());
        return;
    }
    const auto segment = segments.front();
    segments.pop_front();
    std::weak_ptr<State> weak = weak_from_this();
    delegate = std::make_shared<Delegate>(weak, g, 0, [weak, g] {
        if (auto s = weak.lock()) s->nextSegment(g);
    });
    connection = HttpConnection::start(streamRequest(segment.url),
                                       std::dynamic_pointer_cast<HttpConnectionDelegate>(delegate), thread->runLoop());
}

void HttpMediaSource::State::open(uint64_t g, int64_t offset) {
    if (connection) connection->cancel();
    connection = nullptr;
    if (!current(g)) return;
    HttpRequest request = streamRequest(url);
    if (offset > 0) request.setHeader("Range", "bytes=" + std::to_string(offset) + "-");
    delegate = std::make_shared<Delegate>(weak_from_this(), g, offset);
    connection =
        HttpConnection::start(request, std::dynamic_pointer_cast<HttpConnectionDelegate>(delegate), thread->runLoop());
}

HttpMediaSource::HttpMediaSource(_GstElement* appsrc, std::string url) : state_(std::make_shared<State>()) {
    state_->appsrc = GST_ELEMENT(gst_object_ref(appsrc));
    state_->url = std::move(url);
    state_->hls = HlsPlaylist::isPlaylistUrl(Url(state_->url));
    state_->playlistUrl = state_->url;
    GstAppSrc* src = GST_APP_SRC(appsrc);
    // A live stream is one stream of joined segments: it cannot be sought by bytes.
    gst_app_src_set_stream_type(src, state_->hls ? GST_APP_STREAM_TYPE_STREAM : GST_APP_STREAM_TYPE_SEEKABLE);
    g_object_set(appsrc, "format", GST_FORMAT_BYTES, "block", FALSE, nullptr);
    gst_app_src_set_max_bytes(src, kMaxQueuedBytes * 2);

    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = [](GstAppSrc*, guint, gpointer data) {
        auto* s = static_cast<std::weak_ptr<State>*>(data)->lock().get();
        if (s) s->changed.notify_all();
    };
    callbacks.seek_data = [](GstAppSrc*, guint64 offset, gpointer data) -> gboolean {
        auto s = static_cast<std::weak_ptr<State>*>(data)->lock();
        if (!s) return FALSE;
        uint64_t g;
        {
            std::lock_guard lock(s->mutex);
            if (s->stopped) return FALSE;
            g = ++s->generation;
        }
        s->changed.notify_all();
        std::weak_ptr<State> weak = s;
        s->thread->perform([weak, g, offset] {
            if (auto st = weak.lock()) st->open(g, int64_t(offset));
        });
        return TRUE;
    };
    gst_app_src_set_callbacks(src, &callbacks, new std::weak_ptr<State>(state_),
                              [](gpointer data) { delete static_cast<std::weak_ptr<State>*>(data); });

    state_->thread = Thread::start("MovieStream");
    std::weak_ptr<State> weak = state_;
    state_->thread->perform([weak] {
        auto s = weak.lock();
        if (!s) return;
        if (s->hls) s->fetchPlaylist(0);
        else s->open(0, 0);
    });
}

HttpMediaSource::~HttpMediaSource() { stop(); }

void HttpMediaSource::stop() {
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopped) return;
        state_->stopped = true;
    }
    state_->changed.notify_all();
    auto state = state_;
    state_->thread->performAndWait([state] {
        if (state->connection) state->connection->cancel();
        state->connection = nullptr;
        state->delegate = nullptr;
        if (state->pollTimer) state->pollTimer->invalidate();
        state->pollTimer = nullptr;
    });
    state_->thread->cancel();
    state_->thread->join();
}

}  // namespace pf::media
