#include "support/net/TestHttpServer.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <stdexcept>
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <strings.h>
#include <sys/socket.h>
#include <thread>

#include "pf/runtime/RunLoop.h"

namespace pftest {
namespace {

// Linear, case-insensitive scan where the first matching entry wins; a missing name gives an empty
// string, the same as an empty value, and hasHeader tells the two apart.
std::string lookup(const HeaderList& list, const std::string& name) {
    for (const auto& [k, v] : list)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return v;
    return {};
}

// "bytes=a-b", "bytes=a-", "bytes=-n" against a body of `size` bytes: [first, last] inclusive.
bool parseSingleRange(const std::string& header, size_t size, size_t& first, size_t& last) {
    const std::string prefix = "bytes=";
    // Multi-range headers, other units and an empty body are refused, so the caller falls back to
    // a full 200.
    if (header.rfind(prefix, 0) != 0 || header.find(',') != std::string::npos || size == 0) return false;
    std::string bytes = header.substr(prefix.size());
    size_t dash = bytes.find('-');
    if (dash == std::string::npos) return false;
    std::string a = bytes.substr(0, dash), b = bytes.substr(dash + 1);
    try {
        // Suffix form, the last n bytes: bytes=-3 on a 10-byte body gives first 7 and last 9, and
        // a suffix longer than the body covers all of it.
        if (a.empty()) {
            size_t n = std::stoull(b);
            if (n == 0) return false;
            first = n >= size ? 0 : size - n;
            last = size - 1;
        } else {
            first = std::stoull(a);
            // An end past the body is clamped to the last byte: bytes=5-99 on 10 bytes gives [5,
            // 9].
            last = b.empty() ? size - 1 : std::min<size_t>(std::stoull(b), size - 1);
        }
    } catch (...) {
        return false;
    }
    // A start at or past the end is unsatisfiable: bytes=10- on 10 bytes gives first 10 and last
    // 9.
    return first <= last && first < size;
}

// Ends the server's side of every connection still open to `port`, so worker threads waiting
// for a kept-alive client's next request return at once instead of at the keep-alive timeout.
void shutDownAcceptedSockets(int port) {
    // Walks this process's open descriptors through /proc; where that directory cannot be opened,
    // nothing is shut down.
    DIR* dir = opendir("/proc/self/fd");
    if (!dir) return;
    while (dirent* e = readdir(dir)) {
        int fd = std::atoi(e->d_name);
        // Skips the standard streams and the descriptor the listing itself uses; entries such as .
        // and .. parse as 0 and are skipped too.
        if (fd <= 2 || fd == dirfd(dir)) continue;
        sockaddr_storage addr{};
        socklen_t len = sizeof addr;
        // Descriptors that are not sockets fail getsockname; only IPv4 sockets bound locally to
        // the server's port go on.
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0 || addr.ss_family != AF_INET) continue;
        if (ntohs(reinterpret_cast<sockaddr_in*>(&addr)->sin_port) != port) continue;
        sockaddr_storage peer{};
        socklen_t peerLen = sizeof peer;
        // The listening socket has no peer, so getpeername fails and it is left alone; accepted
        // connections are shut down, not closed, which wakes their workers while the library keeps
        // the descriptors it owns.
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) == 0) ::shutdown(fd, SHUT_RDWR);
    }
    closedir(dir);
}

}  // namespace

std::string RecordedRequest::header(const std::string& name) const { return lookup(headers, name); }

// Unlike header(), this tells a header sent with an empty value from one not sent at all.
bool RecordedRequest::hasHeader(const std::string& name) const {
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0) return true;
    return false;
}

// Exact, case-sensitive name match; the first occurrence wins.
std::string RecordedRequest::param(const std::string& name) const {
    for (const auto& [k, v] : params)
        if (k == name) return v;
    return {};
}

// The pointer refers into parts, so it is valid only while this request is neither modified nor
// destroyed.
const RecordedPart* RecordedRequest::part(const std::string& name) const {
    for (const auto& p : parts)
        if (p.name == name) return &p;
    return nullptr;
}

// Shared by the constructor, the listening thread, the worker threads and the test thread; routes,
// recorded, closedConnections, stopping, recording and endlessCut are read and written under
// mutex.
struct TestHttpServer::Impl {
    Mode mode;
    std::shared_ptr<TestCertificates> certificates;
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    int port = 0;

    mutable std::mutex mutex;
    mutable std::condition_variable changed;  // a request arrived, or the server is stopping
    std::map<std::string, Handler> routes;
    std::vector<RecordedRequest> recorded;
    // Counted by ConnectionPool when a connection's task returns; waitForClosedConnections waits
    // on it, and it is never reset.
    size_t closedConnections = 0;
    bool stopping = false;

    // The server's worker threads: each accepted connection is one task, which ends when the
    // server closes the connection; the pool counts those ends, so a test can wait for them.
    class ConnectionPool : public httplib::TaskQueue {
    public:
        // Keeps a raw Impl pointer, so Impl must outlive every queued task.
        ConnectionPool(size_t threads, Impl* impl) : pool_(threads), impl_(impl) {}
        void enqueue(std::function<void()> connection) override {
            pool_.enqueue([connection = std::move(connection), impl = impl_] {
                // The count rises only after the whole connection task has returned, and waiters
                // are woken to check it again.
                connection();
                std::lock_guard lock(impl->mutex);
                ++impl->closedConnections;
                impl->changed.notify_all();
            });
        }
        void shutdown() override { pool_.shutdown(); }

    private:
        httplib::ThreadPool pool_;
        Impl* impl_;
    };
    // When false, handle still routes and answers requests but stores none, so requests() and
    // waitForRequests see nothing new.
    bool recording = true;
    size_t endlessCut = 0;
    // Atomic because writers add to it without taking mutex, and endlessBytesSent reads it without
    // locking.
    std::atomic<int64_t> endlessBytes{0};

    // Waits real time, cut short when the server stops; false when stopping.
    bool pause(double seconds) {
        std::unique_lock lock(mutex);
        // wait_for with a predicate returns true once stopping is set, so the negation gives false
        // on stop and true when the full time has passed.
        return !changed.wait_for(lock, std::chrono::duration<double>(seconds), [&] { return stopping; });
    }

    static RecordedRequest record(const httplib::Request& req) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        // query is the raw text from the target, undecoded, while params holds the library's
        // decoded values.
        if (auto q = req.target.find('?'); q != std::string::npos) r.query = req.target.substr(q + 1);
        for (const auto& [k, v] : req.params) r.params.emplace_back(k, v);
        for (const auto& [k, v] : req.headers) r.headers.emplace_back(k, v);
        r.body = req.body;
        r.clientPort = req.remote_port;
        // SSL_session_reused takes a non-const SSL pointer, hence the cast; plain HTTP requests
        // have no ssl and report false.
        r.resumedTls = req.ssl && SSL_session_reused(const_cast<SSL*>(req.ssl)) == 1;
        // The map key is dropped because each part keeps its own field name.
        for (const auto& [name, f] : req.files) r.parts.push_back({f.name, f.filename, f.content_type, f.content});
        return r;
    }

    bool isStopping() {
        std::lock_guard lock(mutex);
        return stopping;
    }

    // The body, then zeros for as long as the client reads them.
    void sendEndless(httplib::Response& res, std::shared_ptr<std::string> body, const std::string& contentType) {
        res.set_chunked_content_provider(
            contentType,
            [this, body](size_t offset, httplib::DataSink& sink) {
                // Past the body the same shared 64 KiB zero block is sent again and again; inside
                // the body each piece is at most 64 KiB, so a 100000-byte body goes out as 65536
                // then 34464 bytes before the zeros begin.
                static const std::string zeros(65536, '\0');
                // Checking on every piece is what lets stop() end an endless stream; returning
                // false ends the response.
                if (isStopping()) return false;
                const bool inBody = offset < body->size();
                const char* bytes = inBody ? body->data() + offset : zeros.data();
                const size_t length = inBody ? std::min(body->size() - offset, zeros.size()) : zeros.size();
                // Only bytes the sink accepted are added to endlessBytes.
                if (!sink.write(bytes, length)) return false;
                endlessBytes += int64_t(length);
                return true;
            },
            [this](bool ended) {
                // Only an unfinished body counts as cut; waiters are woken after the lock is
                // released.
                if (ended) return;
                {
                    std::lock_guard lock(mutex);
                    ++endlessCut;
                }
                changed.notify_all();
            });
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        // The recording is made before the handler runs and before ranges are cleared, so tests
        // see the request as it arrived.
        RecordedRequest rec = record(req);
        Handler handler;
        {
            std::lock_guard lock(mutex);
            // The handler is copied under the lock and run unlocked, so it may take time or script
            // the server again without deadlock.
            if (auto it = routes.find(req.path); it != routes.end()) handler = it->second;
            if (recording) recorded.push_back(rec);
        }
        // Wakes waitForRequests, and also any pause in progress, which goes back to waiting unless
        // the server is stopping.
        changed.notify_all();
        // Ranges are answered here as scripted, not by the library.
        const_cast<httplib::Request&>(req).ranges.clear();
        // Unscripted paths are still recorded before the 404.
        if (!handler) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            return;
        }
        ScriptedResponse s = handler(rec);
        // A delay cut short by stop answers 503 with no body instead of the scripted response.
        if (s.delay > 0 && !pause(s.delay)) {
            res.status = 503;
            return;
        }
        res.status = s.status;
        // Scripted headers are appended to the multimap, so a name given twice is sent twice.
        for (const auto& [k, v] : s.headers) res.headers.emplace(k, v);
        auto body = std::make_shared<std::string>(std::move(s.body));
        // Endless bodies skip ranges, lengths, cuts and stalls; a HEAD request takes the ordinary
        // path instead.
        if (s.endless && req.method != "HEAD") return sendEndless(res, body, s.contentType);
        size_t first = 0, last = 0;
        std::string range = rec.header("Range");
        // Ranges apply only to a scripted 200 with honourRange set: Range: bytes=2-4 on "abcdef"
        // gives 206, Content-Range bytes 2-4/6 and body "cde"; an unusable range leaves the full
        // 200.
        if (s.honourRange && s.status == 200 && !range.empty() && parseSingleRange(range, body->size(), first, last)) {
            res.status = 206;
            res.headers.emplace("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                                     std::to_string(body->size()));
            *body = body->substr(first, last - first + 1);
        }
        // HEAD announces the length of the body that would have been sent, after any range, and
        // sends no content.
        if (req.method == "HEAD") {
            res.set_header("Content-Length", std::to_string(body->size()));
            return;
        }
        // Without any of these options the library sends the body with its own Content-Length.
        const bool special = s.chunked || s.contentLength >= 0 || s.cutAfter >= 0 || s.stallAfter >= 0;
        if (!special) {
            res.set_content(*body, s.contentType);
            return;
        }
        // limit is how many body bytes are ever written: cutAfter clamped to the body size,
        // otherwise the whole body.
        const size_t limit = s.cutAfter >= 0 ? std::min<size_t>(s.cutAfter, body->size()) : body->size();
        // Besides an explicit cut, an announced length longer than the body also ends in a dropped
        // connection, since the promised bytes never come.
        const bool cut = s.cutAfter >= 0 || (s.contentLength >= 0 && size_t(s.contentLength) > body->size());
        const int64_t stallAfter = s.stallAfter;
        const double stallSeconds = s.stallSeconds;
        // Writes the body in pieces up to `limit`, pausing once at stallAfter; false closes the
        // connection, which is how a cut or a lying length ends.
        auto writer = [this, body, limit, cut, stallAfter, stallSeconds](size_t offset, httplib::DataSink& sink) {
            // Past the limit a cut returns false to drop the connection; otherwise done ends the
            // response, which for a chunked body sends the final empty chunk.
            if (offset >= limit) {
                if (cut) return false;
                if (sink.done) sink.done();
                return true;
            }
            // Pieces are at most 16 KiB and never cross stallAfter, so an offset lands on it
            // exactly: stallAfter 20000 gives pieces of 16384 and 3616 bytes, then the pause, then
            // the rest.
            size_t end = std::min(limit, offset + 16384);
            if (stallAfter >= 0 && offset < size_t(stallAfter)) end = std::min(end, size_t(stallAfter));
            // The pause runs once, when the provider is asked for exactly that offset; a stop
            // during it drops the connection.
            if (stallAfter >= 0 && offset == size_t(stallAfter) && !pause(stallSeconds)) return false;
            return sink.write(body->data() + offset, end - offset);
        };
        if (s.chunked) {
            res.set_chunked_content_provider(
                s.contentType, [writer](size_t offset, httplib::DataSink& sink) { return writer(offset, sink); });
        } else {
            // The announced length is the scripted one, true or not, or else the real body size;
            // the chunked branch announces none.
            size_t announced = s.contentLength >= 0 ? size_t(s.contentLength) : body->size();
            res.set_content_provider(
                announced, s.contentType,
                [writer](size_t offset, size_t, httplib::DataSink& sink) { return writer(offset, sink); });
        }
    }
};

// Throws when TLS cannot be set up or no port can be bound; in Https mode certificates must be
// non-null, as it is dereferenced.
TestHttpServer::TestHttpServer(Mode mode, std::shared_ptr<TestCertificates> certificates)
    : impl_(std::make_unique<Impl>()) {
    impl_->mode = mode;
    impl_->certificates = std::move(certificates);
    if (mode == Mode::Https) {
        impl_->server = std::make_unique<httplib::SSLServer>(impl_->certificates->certFile().c_str(),
                                                             impl_->certificates->keyFile().c_str());
    } else {
        impl_->server = std::make_unique<httplib::Server>();
    }
    auto& server = *impl_->server;
    if (!server.is_valid()) throw std::runtime_error("test server: cannot set up TLS");
    // Clients keep their connections for many requests; idle ones close soon so stopping is quick.
    server.set_keep_alive_max_count(1000000);
    server.set_keep_alive_timeout(5);
    server.set_tcp_nodelay(true);
    // Every kept-alive client connection holds a worker thread, so have plenty.
    Impl* impl = impl_.get();
    // The library builds its task queue through this factory; at most 48 connections are served at
    // once, and more wait in the queue.
    server.new_task_queue = [impl] { return new Impl::ConnectionPool(48, impl); };
    auto handler = [impl](const httplib::Request& req, httplib::Response& res) { impl->handle(req, res); };
    // Every registered method and every path reach handle, which does the routing by exact path.
    server.Get(".*", handler);
    server.Post(".*", handler);
    server.Put(".*", handler);
    server.Patch(".*", handler);
    server.Delete(".*", handler);
    server.Options(".*", handler);
    // The library listens with a backlog of five: a client opening several connections at once
    // would see SYNs dropped and retried a second later. Its listening socket gets a longer one.
    int listening = -1;
    // Runs on the listening socket during binding; the descriptor it keeps lets listen be called
    // again with a backlog of 256.
    server.set_socket_options([&listening](int sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        listening = sock;
    });
    // A return of zero or less means no port could be bound.
    impl_->port = server.bind_to_any_port("127.0.0.1");
    if (impl_->port <= 0) throw std::runtime_error("test server: cannot bind");
    if (listening >= 0) ::listen(listening, 256);
    // The thread holds only impl, which does not move because impl_ is a unique_ptr.
    impl_->thread = std::thread([impl] { impl->server->listen_after_bind(); });
    // Connections wait in the listening socket's backlog already; stop() needs the loop running.
    while (!server.is_running()) std::this_thread::yield();
}

TestHttpServer::~TestHttpServer() { stop(); }

// A second call, for example from the destructor after an explicit stop, only sets stopping again,
// because the joined thread is no longer joinable.
void TestHttpServer::stop() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    // Notifying first wakes handlers in pause, so their delays end in 503 or a dropped connection
    // before the server is stopped.
    impl_->changed.notify_all();
    if (impl_->thread.joinable()) {
        impl_->server->stop();
        // Without this the join would wait for each kept-alive worker to reach its keep-alive
        // timeout.
        shutDownAcceptedSockets(impl_->port);
        impl_->thread.join();
    }
}

int TestHttpServer::port() const { return impl_->port; }

std::string TestHttpServer::baseUrl() const {
    return std::string(impl_->mode == Mode::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

std::string TestHttpServer::url(const std::string& pathAndQuery) const { return baseUrl() + pathAndQuery; }

// In plain mode the certificates are never touched, so they may be absent there.
std::string TestHttpServer::caFile() const {
    return impl_->mode == Mode::Https ? impl_->certificates->caFile() : std::string();
}

void TestHttpServer::respond(const std::string& path, ScriptedResponse response) {
    // The response is copied into the handler and returned unchanged for every request.
    respond(path, Handler([response](const RecordedRequest&) { return response; }));
}

void TestHttpServer::respond(const std::string& path, Handler handler) {
    std::lock_guard lock(impl_->mutex);
    // A later call for the same path replaces the earlier handler.
    impl_->routes[path] = std::move(handler);
}

void TestHttpServer::redirect(const std::string& path, const std::string& location, int status) {
    ScriptedResponse r;
    r.status = status;
    r.headers.emplace_back("Location", location);
    r.body = "moved";
    respond(path, std::move(r));
}

std::vector<RecordedRequest> TestHttpServer::requests() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded;
}

// Matches the exact path, which never includes the query.
std::vector<RecordedRequest> TestHttpServer::requestsTo(const std::string& path) const {
    std::lock_guard lock(impl_->mutex);
    std::vector<RecordedRequest> out;
    for (const auto& r : impl_->recorded)
        if (r.path == path) out.push_back(r);
    return out;
}

size_t TestHttpServer::requestCount() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->recorded.size();
}

// Counts every request recorded so far, including those from before the call; call clearRequests
// first to wait only for new ones.
bool TestHttpServer::waitForRequests(size_t count, double timeoutSeconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds * pf::RunLoop::timeoutFactor()),
                                   [&] { return impl_->recorded.size() >= count; });
}

size_t TestHttpServer::endlessBodiesCut() const {
    std::lock_guard lock(impl_->mutex);
    return impl_->endlessCut;
}

// Read without the mutex, since the counter is atomic.
int64_t TestHttpServer::endlessBytesSent() const { return impl_->endlessBytes.load(); }

bool TestHttpServer::waitForEndlessBodiesCut(size_t count, double timeoutSeconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds * pf::RunLoop::timeoutFactor()),
                                   [&] { return impl_->endlessCut >= count; });
}

void TestHttpServer::setRecording(bool on) {
    std::lock_guard lock(impl_->mutex);
    impl_->recording = on;
}

// Changes the library's setting directly, without the mutex.
void TestHttpServer::setKeepAliveTimeout(int seconds) { impl_->server->set_keep_alive_timeout(seconds); }

bool TestHttpServer::waitForClosedConnections(size_t count, double timeoutSeconds) const {
    std::unique_lock lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::duration<double>(timeoutSeconds * pf::RunLoop::timeoutFactor()),
                                   [&] { return impl_->closedConnections >= count; });
}

// Only recordings go; routes and the endless and connection counters stay.
void TestHttpServer::clearRequests() {
    std::lock_guard lock(impl_->mutex);
    impl_->recorded.clear();
}

}  // namespace pftest
