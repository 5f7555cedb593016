#include "pf/net/HttpConnection.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <unordered_map>
#include <mutex>
#include <vector>

#include "pf/net/HttpError.h"
#include "pf/net/UrlCache.h"
#include "pf/net/internal/CurlEngine.h"
#include "pf/net/internal/UrlParts.h"
#include "pf/runtime/Activity.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/Timer.h"

namespace pf {

class TimeoutWatch {
public:
    static TimeoutWatch& current();
    void watch(Weak<HttpConnection> connection, HttpConnection::Impl* impl, Date deadline);
    void unwatch(HttpConnection::Impl* impl);

private:
    void fire();
    std::unordered_map<HttpConnection::Impl*, Weak<HttpConnection>> watched_;
    Ref<Timer> timer_;
};

namespace {

constexpr int kMaxRedirects = 16;
constexpr size_t kMaxRedirectBody = 64 * 1024;

bool isRedirect(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Headers that say nothing about who is asking: the only ones that go along when a redirect
// leads to another origin. Everything else the caller added (authorization, cookies, anti-forgery
// tokens, device identifiers, re-login credentials) stays with the origin it was meant for.
bool travelsAcrossOrigins(std::string_view name) {
    static constexpr std::string_view kept[] = {"Accept", "Accept-Language", "Accept-Encoding", "User-Agent",
                                                "Range",  "If-Range",        "Cache-Control",   "Pragma"};
    for (auto k : kept)
        if (HttpHeaders::sameName(name, k)) return true;
    return false;
}

// The request that follows a redirect to `next`, or the error that ends the exchange. Browsers
// turn a POST answered with 301/302, and anything answered with 303, into a GET without a body.
// An https request never continues over plain http, and a request that changes origin keeps
// only the harmless headers; a 307/308 that would resend a body to another origin is refused.
std::optional<Error> followUp(const HttpRequest& current, const std::string& next, int status, HttpRequest& out) {
    auto from = net::UrlParts::parse(current.url());
    auto to = net::UrlParts::parse(next);
    if (!to) return Error::withDescription(HttpError::kDomain, HttpError::BadUrl, "the redirect names no usable URL");
    if ((!from || from->isSecure()) && !to->isSecure())
        return Error::withDescription(HttpError::kDomain, HttpError::InsecureRedirect,
                                      "an https request was redirected to a plain http address");
    HttpRequest r = current;
    r.setUrl(next);
    if ((status == 303 && current.method() != "HEAD") ||
        ((status == 301 || status == 302) && current.method() == "POST")) {
        r.setMethod("GET");
        r.setBody({});
        r.headers().remove("Content-Type");
        r.headers().remove("Content-Length");
    }
    if (!from || !from->sameOrigin(*to)) {
        if (r.hasBody())
            return Error::withDescription(HttpError::kDomain, HttpError::RedirectRefused,
                                          "a redirect would resend the request body to another host");
        HttpHeaders kept;
        for (const auto& [name, value] : r.headers())
            if (travelsAcrossOrigins(name)) kept.add(name, value);
        r.headers() = std::move(kept);
    }
    out = std::move(r);
    return std::nullopt;
}

Error bodyTooLarge(int64_t limit) {
    return Error::withDescription(
        HttpError::kDomain, HttpError::DataLengthExceedsMaximum,
        "the reply is larger than the " + std::to_string(limit) + " bytes its receiver takes");
}

// The body limit of an exchange collected in memory with no limit of its own.
constexpr int64_t kDefaultSynchronousBodyLimit = 16 << 20;

struct Event {
    enum Kind { Response, Body, Sent, Redirect, Done };
    Event(Kind k, net::CurlEngine::TransferId t) : kind(k), transfer(t) {}
    Kind kind;
    net::CurlEngine::TransferId transfer;
    HttpResponse response;
    Data data;
    int64_t sent = 0, total = 0;
    std::string nextUrl;
    std::optional<Error> error;
};

// Carries a connection's events to its run loop: reports of a libcurl turn are delivered right
// after it (flush), answers from the cache through a perform. Events go out one at a time, so a
// delegate that runs the loop nested still sees them in order.
struct Channel : std::enable_shared_from_this<Channel> {
    std::mutex mutex;
    std::deque<Event> events;
    bool posted = false;
    std::shared_ptr<RunLoop> loop;
    Weak<HttpConnection> owner;
    std::function<void(HttpConnection&, Event&)> deliver;

    void push(Event e) {
        std::lock_guard lock(mutex);
        // Consecutive body pieces travel as one.
        if (e.kind == Event::Body && !events.empty() && events.back().kind == Event::Body &&
            events.back().transfer == e.transfer) {
            events.back().data.append(e.data);
            return;
        }
        events.push_back(std::move(e));
    }

    void post() {
        {
            std::lock_guard lock(mutex);
            if (posted) return;
            posted = true;
        }
        loop->perform([self = shared_from_this()] {
            {
                std::lock_guard lock(self->mutex);
                self->posted = false;
            }
            self->drain();
        });
    }

    void drain() {
        auto c = owner.lock();
        while (true) {
            std::optional<Event> e;
            {
                std::lock_guard lock(mutex);
                if (events.empty()) return;
                e = std::move(events.front());
                events.pop_front();
            }
            if (c) deliver(*c, *e);
        }
    }
};

// One transfer's reports, turned into events; a redirect is held back until its body is done.
class AsyncSink : public net::TransferSink {
public:
    AsyncSink(std::shared_ptr<Channel> channel, net::CurlEngine::TransferId id)
        : channel_(std::move(channel)), id_(id) {}

    void transferHeaders(int status, HttpHeaders headers, const std::string& url,
                         const std::string& location) override {
        HttpResponse response(status, std::move(headers), url);
        if (isRedirect(status) && !location.empty()) {
            redirect_ = std::move(response);
            location_ = location;
            return;
        }
        Event e{Event::Response, id_};
        e.response = std::move(response);
        channel_->push(std::move(e));
    }
    bool transferData(const char* bytes, size_t length) override {
        if (redirect_) {
            if (redirectBody_.size() < kMaxRedirectBody) redirectBody_.append(bytes, length);
            return true;
        }
        Event e{Event::Body, id_};
        e.data = Data(bytes, length);
        channel_->push(std::move(e));
        return true;
    }
    void transferSent(int64_t sent, int64_t total) override {
        Event e{Event::Sent, id_};
        e.sent = sent;
        e.total = total;
        channel_->push(std::move(e));
    }
    void transferDone(std::optional<Error> error) override {
        Event e{Event::Done, id_};
        if (!error && redirect_) {
            e.kind = Event::Redirect;
            e.response = std::move(*redirect_);
            e.nextUrl = location_;
            e.data = std::move(redirectBody_);
        }
        e.error = std::move(error);
        channel_->push(std::move(e));
    }
    void flush() override { channel_->drain(); }

private:
    std::shared_ptr<Channel> channel_;
    net::CurlEngine::TransferId id_;
    std::optional<HttpResponse> redirect_;
    std::string location_;
    Data redirectBody_;
};

}  // namespace

struct HttpConnection::Impl {
    enum class State { Idle, Running, Finished, Failed, Cancelled };

    HttpConnection* owner = nullptr;
    HttpRequest original;
    HttpRequest current;
    Weak<HttpConnectionDelegate> delegate;
    std::shared_ptr<RunLoop> loop;
    std::shared_ptr<Channel> channel;
    State state = State::Idle;
    Ref<HttpConnection> keepAlive;   // while running
    Activity::Token inFlight;        // counted from start to end, for tests waiting for idleness
    Date deadline;                   // the earlier of the two time-outs, while watched
    std::optional<Date> lastMoment;  // the whole exchange's limit, from its start
    net::CurlEngine::TransferId transfer = 0;
    net::CurlEngine* engine = nullptr;  // the loop thread's
    bool transferInFlight = false;
    std::optional<HttpResponse> response;
    int redirects = 0;
    int64_t bodySent = 0;
    int64_t bodyReceived = 0;  // of the response being delivered

    std::optional<CachedResponse> revalidating;  // sent with validators; a 304 answers from it
    bool answeredFromRevalidation = false;
    bool answeredFromCache = false;
    bool collecting = false;   // the body is kept for the cache
    int64_t collectLimit = 0;  // ... up to the cache's largest entry
    Data collected;

    void begin() {
        state = State::Running;
        if (current.totalTimeout() > 0) lastMoment = Clock::current().now().byAdding(current.totalTimeout());
        if (current.timeout() > 0 || lastMoment) {
            touch();
            TimeoutWatch::current().watch(owner->weakSelf<HttpConnection>(), this, deadline);
        }
        startTransfer();
    }

    // Progress pushes the idle deadline back, never past the whole exchange's; the watch finds
    // out when its timer fires.
    void touch() {
        if (current.timeout() <= 0 && !lastMoment) return;
        deadline = current.timeout() > 0 ? Clock::current().now().byAdding(current.timeout()) : Date::distantFuture();
        if (lastMoment && *lastMoment < deadline) deadline = *lastMoment;
    }

    void startTransfer() {
        revalidating.reset();
        answeredFromRevalidation = false;
        answeredFromCache = false;
        collecting = false;
        collected.clear();
        bodySent = 0;
        if (auto cached = UrlCache::shared()->cachedResponseForRequest(current)) {
            if (cached->isFresh(Clock::current().now())) {
                answeredFromCache = true;
                transfer = net::CurlEngine::nextId();
                transferInFlight = false;
                Event r{Event::Response, transfer};
                r.response = cached->response;
                channel->push(std::move(r));
                if (current.method() != "HEAD" && !cached->data.empty()) {
                    Event d{Event::Body, transfer};
                    d.data = std::move(cached->data);
                    channel->push(std::move(d));
                }
                channel->push(Event{Event::Done, transfer});
                channel->post();
                return;
            }
            if (cached->canRevalidate()) revalidating = std::move(cached);
        }
        net::WireRequest wire =
            net::wireRequestFor(current, revalidating ? &revalidating->response.headers() : nullptr);
        transfer = net::CurlEngine::nextId();
        engine = &net::CurlEngine::current();
        engine->start(std::move(wire), std::make_shared<AsyncSink>(channel, transfer), transfer);
        transferInFlight = true;
    }

    void deliver(Event& e) {
        Ref<HttpConnection> hold = owner->self<HttpConnection>();
        {
            if (state != State::Running || e.transfer != transfer) return;
            switch (e.kind) {
                case Event::Response: onResponse(std::move(e.response)); break;
                case Event::Body: onBody(e.data); break;
                case Event::Sent: onSent(e.sent, e.total); break;
                case Event::Redirect: onRedirect(e); break;
                case Event::Done:
                    transferInFlight = false;
                    if (e.error) fail(*e.error);
                    else finish();
                    break;
            }
        }
    }

    Ref<HttpConnectionDelegate> liveDelegate() {
        auto d = delegate.lock();
        if (!d) owner->cancel();  // nobody is listening any more
        return d;
    }

    void onResponse(HttpResponse r) {
        touch();
        if (revalidating && r.statusCode() == 304) {
            // Not modified: the stored response stands, with the fresh headers merged in.
            HttpHeaders merged = revalidating->response.headers();
            for (const auto& [k, v] : r.headers())
                if (!HttpHeaders::sameName(k, "Content-Length")) merged.set(k, v);
            CachedResponse renewed{
                HttpResponse(revalidating->response.statusCode(), merged, revalidating->response.url()),
                revalidating->data, Clock::current().now()};
            UrlCache::shared()->storeCachedResponse(renewed, current);
            answeredFromRevalidation = true;
            response = renewed.response;
            auto d = liveDelegate();
            if (!d) return;
            d->connectionDidReceiveResponse(*owner, *response);
            if (state == State::Running && current.method() != "HEAD" && !renewed.data.empty())
                d->connectionDidReceiveData(*owner, renewed.data);
            return;
        }
        if (!current.isSafeMethod() && r.statusCode() < 400)
            UrlCache::shared()->removeCachedResponseForUrl(current.url());
        const int64_t limit = current.maximumBodyLength();
        if (limit > 0 && r.expectedContentLength() > limit) {
            fail(bodyTooLarge(limit));
            return;
        }
        bodyReceived = 0;
        // What came from the cache is not stored again: that would make it look newly fetched.
        collecting = !answeredFromCache && UrlCache::isStorable(current, r);
        if (collecting) {
            collectLimit = UrlCache::shared()->maximumEntrySize();
            if (r.expectedContentLength() > collectLimit) stopCollecting();
        }
        response = std::move(r);
        if (auto d = liveDelegate()) d->connectionDidReceiveResponse(*owner, *response);
    }

    void onBody(const Data& data) {
        touch();
        if (answeredFromRevalidation) return;
        bodyReceived += int64_t(data.size());
        if (current.maximumBodyLength() > 0 && bodyReceived > current.maximumBodyLength()) {
            fail(bodyTooLarge(current.maximumBodyLength()));
            return;
        }
        if (collecting) {
            if (int64_t(collected.size() + data.size()) > collectLimit) stopCollecting();
            else collected.append(data);
        }
        if (auto d = liveDelegate()) d->connectionDidReceiveData(*owner, data);
    }

    // A body larger than any entry the cache keeps is not copied further (an endless one would
    // take every byte of memory); the answer it replaces is dropped, being out of date.
    void stopCollecting() {
        collecting = false;
        collected = Data();
        UrlCache::shared()->removeCachedResponseForUrl(current.url());
    }

    void onSent(int64_t sent, int64_t total) {
        touch();
        int64_t written = sent - bodySent;
        bodySent = sent;
        if (written <= 0) return;
        if (auto d = liveDelegate()) d->connectionDidSendBodyData(*owner, written, sent, total);
    }

    void onRedirect(Event& e) {
        transferInFlight = false;
        touch();
        if (++redirects > kMaxRedirects) {
            fail(Error::withDescription(HttpError::kDomain, HttpError::TooManyRedirects, "too many redirects"));
            return;
        }
        std::optional<std::string> next = e.nextUrl;
        if (const auto& hook = current.redirectHook()) next = hook(e.nextUrl, e.response);
        if (state != State::Running) return;  // the hook cancelled
        if (!next) {
            // Refused: the redirect itself is the answer.
            response = e.response;
            auto d = liveDelegate();
            if (!d) return;
            d->connectionDidReceiveResponse(*owner, *response);
            if (state == State::Running && !e.data.empty()) d->connectionDidReceiveData(*owner, e.data);
            if (state == State::Running) finish();
            return;
        }
        HttpRequest following;
        if (auto refused = followUp(current, *next, e.response.statusCode(), following)) {
            fail(*refused);
            return;
        }
        current = std::move(following);
        startTransfer();
    }

    void finish() {
        if (collecting && response)
            UrlCache::shared()->storeCachedResponse({*response, std::move(collected), Clock::current().now()}, current);
        state = State::Finished;
        end();
        if (auto d = delegate.lock()) d->connectionDidFinishLoading(*owner);
        inFlight.reset();
        keepAlive.reset();
    }

    void fail(const Error& error) {
        state = State::Failed;
        end();
        if (auto d = delegate.lock()) d->connectionDidFailWithError(*owner, error);
        inFlight.reset();
        keepAlive.reset();
    }

    void timedOut() {
        if (state != State::Running) return;
        Ref<HttpConnection> hold = owner->self<HttpConnection>();
        fail(Error::withDescription(HttpError::kDomain, HttpError::TimedOut, "The request timed out."));
    }

    // Stops the transfer and the timer; the state says why.
    void end() {
        if (transferInFlight && engine) engine->cancel(transfer);
        transferInFlight = false;
        TimeoutWatch::current().unwatch(this);
    }
};

// The time-outs of the running connections of one thread, on one timer of its run loop set for
// the earliest deadline. A connection's progress only moves its own deadline; when the timer
// fires, the connections past their deadline fail and the timer is set for the next one.
// Starting and ending a request thus rarely touches the loop's timers.
TimeoutWatch& TimeoutWatch::current() {
    thread_local TimeoutWatch watch;
    return watch;
}

void TimeoutWatch::watch(Weak<HttpConnection> connection, HttpConnection::Impl* impl, Date deadline) {
    watched_[impl] = std::move(connection);
    if (!timer_ || !timer_->isValid()) {
        timer_ = Timer::scheduledAt(deadline, 0, false, [this](Timer&) { fire(); });
        return;
    }
    if (deadline < timer_->fireDate()) timer_->setFireDate(deadline);
}

void TimeoutWatch::unwatch(HttpConnection::Impl* impl) {
    watched_.erase(impl);
    // Nothing left to watch: no timer stays on the loop for connections that have ended.
    if (watched_.empty() && timer_) {
        timer_->invalidate();
        timer_.reset();
    }
}

void TimeoutWatch::fire() {
    const Date now = Clock::current().now();
    std::vector<Ref<HttpConnection>> expired;
    std::optional<Date> next;
    for (auto it = watched_.begin(); it != watched_.end();) {
        auto c = it->second.lock();
        if (!c) {
            it = watched_.erase(it);
            continue;
        }
        if (it->first->deadline <= now) {
            expired.push_back(std::move(c));
        } else if (!next || it->first->deadline < *next) {
            next = it->first->deadline;
        }
        ++it;
    }
    timer_.reset();
    if (next) timer_ = Timer::scheduledAt(*next, 0, false, [this](Timer&) { fire(); });
    for (auto& c : expired) c->impl_->timedOut();
}

HttpConnection::HttpConnection(HttpRequest request, Weak<HttpConnectionDelegate> delegate,
                               std::shared_ptr<RunLoop> loop)
    : impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
    impl_->original = request;
    impl_->current = std::move(request);
    impl_->delegate = std::move(delegate);
    impl_->loop = std::move(loop);
}

HttpConnection::~HttpConnection() {
    if (impl_->state == Impl::State::Running) impl_->end();
}

Ref<HttpConnection> HttpConnection::start(HttpRequest request, Weak<HttpConnectionDelegate> delegate, RunLoop& loop) {
    std::shared_ptr<RunLoop> shared;
    if (loop.isCurrent()) shared = RunLoop::currentShared();
    else if (&loop == &RunLoop::main()) shared = RunLoop::mainShared();
    else shared = std::shared_ptr<RunLoop>(std::shared_ptr<void>(), &loop);  // the caller keeps it running
    return start(std::move(request), std::move(delegate), std::move(shared));
}

Ref<HttpConnection> HttpConnection::start(HttpRequest request, Weak<HttpConnectionDelegate> delegate,
                                          std::shared_ptr<RunLoop> shared) {
    RunLoop& loop = *shared;
    auto c = make<HttpConnection>(std::move(request), std::move(delegate), shared);
    auto channel = std::make_shared<Channel>();
    channel->loop = shared;
    channel->owner = c;
    channel->deliver = [](HttpConnection& conn, Event& e) { conn.impl_->deliver(e); };
    c->impl_->channel = channel;
    c->impl_->keepAlive = c;
    c->impl_->inFlight = Activity::Token(Activity::named("http transfers"));
    if (loop.isCurrent()) {
        c->impl_->begin();
    } else {
        c->impl_->state = Impl::State::Running;
        shared->perform([c] {
            if (c->impl_->state == Impl::State::Running) c->impl_->begin();
        });
    }
    return c;
}

void HttpConnection::cancel() {
    if (!impl_->loop->isCurrent()) {
        impl_->loop->perform([self = self<HttpConnection>()] { self->cancel(); });
        return;
    }
    auto& s = impl_->state;
    if (s != Impl::State::Running && s != Impl::State::Idle) return;
    s = Impl::State::Cancelled;
    impl_->end();
    impl_->inFlight.reset();
    impl_->keepAlive.reset();  // may destroy this object: nothing after it
}

const HttpRequest& HttpConnection::originalRequest() const { return impl_->original; }
const HttpRequest& HttpConnection::currentRequest() const { return impl_->current; }
const std::optional<HttpResponse>& HttpConnection::response() const { return impl_->response; }
bool HttpConnection::isRunning() const { return impl_->state == Impl::State::Running; }
bool HttpConnection::isCancelled() const { return impl_->state == Impl::State::Cancelled; }
int64_t HttpConnection::bytesKeptForCache() const { return impl_->collecting ? int64_t(impl_->collected.size()) : 0; }

namespace {

// Collects one transfer for a thread that waits for it.
class SyncSink : public net::TransferSink {
public:
    void transferHeaders(int status, HttpHeaders headers, const std::string& url,
                         const std::string& location) override {
        response = HttpResponse(status, std::move(headers), url);
        this->location = location;
        body.clear();
    }
    bool transferData(const char* bytes, size_t length) override {
        if (limit > 0 && int64_t(body.size() + length) > limit) {
            tooLarge = true;
            return false;
        }
        body.append(bytes, length);
        return true;
    }
    void transferSent(int64_t, int64_t) override {}
    void transferDone(std::optional<Error> e) override {
        std::lock_guard lock(mutex);
        error = std::move(e);
        done = true;
        cv.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex);
        cv.wait(lock, [&] { return done; });
    }

    std::mutex mutex;
    std::condition_variable cv;
    bool done = false;
    HttpResponse response;
    std::string location;
    Data body;
    std::optional<Error> error;
    int64_t limit = 0;
    bool tooLarge = false;
};

}  // namespace

void HttpConnection::prepareThisThread() { net::CurlEngine::prepareCurrentThread(); }

HttpResult HttpConnection::sendSynchronousRequest(const HttpRequest& request) {
    HttpRequest current = request;
    const auto started = std::chrono::steady_clock::now();
    for (int redirects = 0;; ++redirects) {
        net::WireRequest wire = net::wireRequestFor(current, nullptr);
        wire.timeoutMs = int64_t(current.timeout() * 1000);
        if (current.totalTimeout() > 0) {
            // What is left of the whole exchange's time bounds this hop too.
            const auto spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
            const int64_t left = std::max<int64_t>(1, int64_t((current.totalTimeout() - spent) * 1000));
            wire.timeoutMs = wire.timeoutMs > 0 ? std::min(wire.timeoutMs, left) : left;
        }
        auto sink = std::make_shared<SyncSink>();
        sink->limit = current.maximumBodyLength() > 0 ? current.maximumBodyLength() : kDefaultSynchronousBodyLimit;
        net::CurlEngine::perform(std::move(wire), *sink);
        if (sink->tooLarge) sink->error = bodyTooLarge(sink->limit);
        HttpResult result{sink->response, std::move(sink->body), std::move(sink->error)};
        if (result.error || !isRedirect(result.statusCode()) || sink->location.empty()) return result;
        if (redirects >= kMaxRedirects) {
            result.error =
                Error::withDescription(HttpError::kDomain, HttpError::TooManyRedirects, "too many redirects");
            return result;
        }
        std::optional<std::string> next = sink->location;
        if (const auto& hook = current.redirectHook()) next = hook(sink->location, result.response);
        if (!next) return result;
        HttpRequest following;
        if (auto refused = followUp(current, *next, result.statusCode(), following)) {
            result.error = std::move(refused);
            return result;
        }
        current = std::move(following);
    }
}

}  // namespace pf
