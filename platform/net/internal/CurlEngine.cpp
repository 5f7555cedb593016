#include "pf/net/internal/CurlEngine.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <atomic>
#include <csignal>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unordered_map>

#include "pf/net/CookieStorage.h"
#include "pf/net/HttpError.h"
#include "pf/net/internal/ConfigSnapshot.h"
#include "pf/runtime/Clock.h"
#include "pf/runtime/RunLoop.h"
#include "pf/net/internal/HeaderText.h"

namespace pf::net {
namespace {

// The most a reply's header block (status line, fields, folded lines) may take; a server that
// sends more is answered as a bad server, before the headers take the process's memory.
constexpr size_t kMaxHeaderBlockBytes = 256 * 1024;

Error errorFor(CURLcode code, const char* detail) {
    int64_t mapped;
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT: mapped = HttpError::TimedOut; break;
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY: mapped = HttpError::CannotFindHost; break;
        case CURLE_COULDNT_CONNECT: mapped = HttpError::CannotConnectToHost; break;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR: mapped = HttpError::ServerCertificateUntrusted; break;
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER: mapped = HttpError::SecureConnectionFailed; break;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_SEND_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_HTTP2:
        case CURLE_HTTP2_STREAM: mapped = HttpError::NetworkConnectionLost; break;
        case CURLE_URL_MALFORMAT: mapped = HttpError::BadUrl; break;
        case CURLE_UNSUPPORTED_PROTOCOL: mapped = HttpError::UnsupportedUrl; break;
        case CURLE_READ_ERROR: mapped = HttpError::RequestBodyStreamExhausted; break;
        case CURLE_WEIRD_SERVER_REPLY:
        case CURLE_BAD_CONTENT_ENCODING: mapped = HttpError::BadServerResponse; break;
        case CURLE_ABORTED_BY_CALLBACK: mapped = HttpError::Cancelled; break;
        default: mapped = HttpError::Unknown; break;
    }
    Dictionary info;
    info.set(Error::kLocalizedDescriptionKey, std::string(detail && *detail ? detail : curl_easy_strerror(code)));
    info.set(HttpError::kCurlCodeKey, int64_t(code));
    return Error(HttpError::kDomain, mapped, std::move(info));
}

void globalInit() {
    static const bool done = [] {
        // A peer that closes its end mid-write must give an error, not end the process.
        std::signal(SIGPIPE, SIG_IGN);
        return curl_global_init(CURL_GLOBAL_ALL) == CURLE_OK;
    }();
    (void)done;
}

// TLS sessions and DNS answers are shared by the engines of every thread, so a second loop
// resumes sessions the first one made.
std::mutex shareLocks[CURL_LOCK_DATA_LAST];

CURLSH* sharedHandle() {
    static CURLSH* share = [] {
        CURLSH* s = curl_share_init();
        curl_share_setopt(
            s, CURLSHOPT_LOCKFUNC, +[](CURL*, curl_lock_data d, curl_lock_access, void*) { shareLocks[d].lock(); });
        curl_share_setopt(
            s, CURLSHOPT_UNLOCKFUNC, +[](CURL*, curl_lock_data d, void*) { shareLocks[d].unlock(); });
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
        curl_share_setopt(s, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
        return s;
    }();
    return share;
}

// How long each server keeps an idle connection, as its replies say ("Keep-Alive: timeout=5"),
// by origin. libcurl takes a kept-alive connection the server has since closed for a live one
// (the server's close_notify waiting in the socket reads as data): it writes the request on it,
// finds it dead, and tries the next, for every such connection it holds, before opening a new
// one. A connection idle for longer than its server keeps one is closed unused instead, so a
// program polling every few seconds pays one reconnection (its TLS session resumed) a poll.
class KeepAliveTimes {
public:
    std::optional<int> secondsFor(const std::string& origin) const {
        std::lock_guard lock(mutex_);
        auto it = seconds_.find(origin);
        return it == seconds_.end() ? std::nullopt : std::optional<int>(it->second);
    }
    void remember(const std::string& origin, int seconds) {
        std::lock_guard lock(mutex_);
        seconds_[origin] = seconds;
    }
    // An exchange with the origin ended at `now` (pf::Clock): every connection it keeps has sat
    // idle at least since the last one.
    void used(const std::string& origin, double now) {
        std::lock_guard lock(mutex_);
        lastUse_[origin] = now;
    }
    std::optional<double> idleFor(const std::string& origin, double now) const {
        std::lock_guard lock(mutex_);
        auto it = lastUse_.find(origin);
        return it == lastUse_.end() ? std::nullopt : std::optional<double>(now - it->second);
    }

private:
    mutable std::mutex mutex_;
    std::unordered_map<std::string, int> seconds_;
    std::unordered_map<std::string, double> lastUse_;
};

KeepAliveTimes& keepAliveTimes() {
    static auto* times = new KeepAliveTimes;  // never destroyed: engines end with their threads
    return *times;
}

// "scheme://authority" of a URL: the key of the connections libcurl may share between requests.
std::string originOf(const std::string& url) {
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos) return url;
    return url.substr(0, url.find_first_of("/?#", scheme + 3));
}

// libcurl's limit on a connection's idle age, for a server that keeps one `keepAlive` seconds.
// libcurl counts whole seconds and closes one whose age is over the limit, so a connection is
// reused only while it is more than a second from the server's own limit: a request never
// crosses the server closing it on the wire.
long maxIdleAgeFor(int keepAlive) { return std::max(0L, long(keepAlive) - 2); }

}  // namespace

bool isHashedCaDirectory(const char* path) {
    if (!path) return false;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() == 10 && name[8] == '.' && std::isdigit(static_cast<unsigned char>(name[9])) &&
            std::all_of(name.begin(), name.begin() + 8,
                        [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
            return true;
    }
    return false;
}

bool loadSystemCas(X509_STORE* store, const char* bundle, const char* directory) {
    // A hashed directory holds the bundle's CAs one to a file: OpenSSL reads only the one a chain
    // names, when it names it. The bundle is parsed whole (some 140 certificates, tens of
    // milliseconds) before the first handshake can go on, so it is the fallback.
    if (isHashedCaDirectory(directory) && X509_STORE_load_path(store, directory) == 1) return true;
    return bundle && X509_STORE_load_file(store, bundle) == 1;
}

namespace {

// The system's CAs and the configured extra CA, in one store made once per configuration.
X509_STORE* trustStoreFor(const ConfigSnapshot& snapshot) {
    std::lock_guard lock(snapshot.trustStoreMutex);
    if (!snapshot.trustStore) {
        X509_STORE* store = X509_STORE_new();
        const curl_version_info_data* info = curl_version_info(CURLVERSION_NOW);
        if (!loadSystemCas(store, info->cainfo, info->capath)) X509_STORE_set_default_paths(store);
        BIO* bio = BIO_new_mem_buf(snapshot.extraCaPem.data(), int(snapshot.extraCaPem.size()));
        while (X509* cert = bio ? PEM_read_bio_X509(bio, nullptr, nullptr, nullptr) : nullptr) {
            X509_STORE_add_cert(store, cert);
            X509_free(cert);
        }
        if (bio) BIO_free(bio);
        ERR_clear_error();
        snapshot.trustStore =
            std::shared_ptr<void>(store, [](void* s) { X509_STORE_free(static_cast<X509_STORE*>(s)); });
    }
    return static_cast<X509_STORE*>(snapshot.trustStore.get());
}

// Gives a new TLS connection the shared store with the extra CA beside the system's.
CURLcode useTrustStore(CURL*, void* sslCtx, void* data) {
    const auto* snapshot = static_cast<const ConfigSnapshot*>(data);
    SSL_CTX_set1_cert_store(static_cast<SSL_CTX*>(sslCtx), trustStoreFor(*snapshot));
    return CURLE_OK;
}

}  // namespace

struct Transfer {
    CurlEngine::TransferId id = 0;
    // The engine's list of sinks to flush after this libcurl turn (none for a blocking transfer).
    std::vector<std::shared_ptr<TransferSink>>* touchedList = nullptr;
    bool touched = false;
    WireRequest wire;
    std::shared_ptr<TransferSink> sink;
    std::shared_ptr<const ConfigSnapshot> config;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    FILE* bodyStream = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    int status = 0;
    HttpHeaders headers;
    int64_t lastSent = -1;
    bool retried = false;
    size_t headerBytes = 0;  // of the header block being read
    bool headerBlockTooLarge = false;

    // A kept-alive connection the server closed while it sat idle can still look alive to
    // libcurl (a TLS close_notify waiting in the socket reads as data), so the request fails as
    // soon as it is written. Nothing reached the server's handler then, so the request goes
    // once more on a fresh connection, as browsers do.
    bool shouldRetry(CURLcode result) const {
        if (retried || status != 0) return false;
        if (result != CURLE_SEND_ERROR && result != CURLE_RECV_ERROR && result != CURLE_GOT_NOTHING) return false;
        long connects = -1;
        curl_easy_getinfo(easy, CURLINFO_NUM_CONNECTS, &connects);
        return connects == 0;  // it went over a reused connection
    }

    // Prepares the same request again on a new connection.
    void rewind() {
        retried = true;
        status = 0;
        headers = HttpHeaders();
        lastSent = -1;
        errorBuffer[0] = '\0';
        if (bodyStream) fseek(bodyStream, 0, SEEK_SET);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
    }

    Error errorFor(CURLcode result) const {
        if (headerBlockTooLarge)
            return Error::withDescription(HttpError::kDomain, HttpError::BadServerResponse,
                                          "the reply's header block is too large");
        return net::errorFor(result, errorBuffer);
    }

    ~Transfer() {
        if (headerList) curl_slist_free_all(headerList);
        if (bodyStream) fclose(bodyStream);
    }

    static size_t onHeader(char* buffer, size_t size, size_t count, void* userdata) {
        auto* t = static_cast<Transfer*>(userdata);
        size_t n = size * count;
        std::string_view line(buffer, n);
        while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
        if (line.rfind("HTTP/", 0) == 0) {
            size_t sp = line.find(' ');
            t->status = sp == std::string_view::npos ? 0 : std::atoi(std::string(line.substr(sp + 1, 3)).c_str());
            t->headers = HttpHeaders();
            t->headerBytes = 0;
        }
        t->headerBytes += n;
        if (t->headerBytes > kMaxHeaderBlockBytes) {
            t->headerBlockTooLarge = true;
            return 0;  // ends the transfer
        }
        if (line.rfind("HTTP/", 0) == 0) {
        } else if (line.empty()) {
            if (t->status >= 200) t->headerBlockDone();
        } else if ((line[0] == ' ' || line[0] == '\t') && !t->headers.empty()) {
            // An obsolete folded line continues the previous field, in place: a reply of many
            // folded lines costs time in proportion to its length.
            t->headers.appendToLast(" " + net_internal::trimBlanks(line));
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            t->headers.add(net_internal::trimBlanks(line.substr(0, colon)),
                           net_internal::trimBlanks(line.substr(colon + 1)));
        }
        return n;
    }

    void headerBlockDone() {
        char* effective = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        std::string url = effective ? effective : wire.url;
        if (wire.storeCookies) CookieStorage::shared().setCookiesFromHeaders(headers, url);
        if (auto keepAlive = headers.find("Keep-Alive"))
            if (auto seconds = net_internal::keepAliveTimeout(*keepAlive))
                keepAliveTimes().remember(originOf(url), *seconds);
        std::string location;
        if (auto l = headers.find("Location"); l && !l->empty()) location = resolveUrl(url, *l);
        touch();
        sink->transferHeaders(status, std::move(headers), url, location);
        headers = HttpHeaders();
    }

    void touch() {
        if (touched || !touchedList) return;
        touched = true;
        touchedList->push_back(sink);
    }

    static size_t onData(char* buffer, size_t size, size_t count, void* userdata) {
        auto* t = static_cast<Transfer*>(userdata);
        t->touch();
        if (!t->sink->transferData(buffer, size * count)) return 0;  // libcurl ends the transfer
        return size * count;
    }

    static size_t onRead(char* buffer, size_t size, size_t count, void* userdata) {
        auto* t = static_cast<Transfer*>(userdata);
        size_t n = fread(buffer, 1, size * count, t->bodyStream);
        if (n == 0 && ferror(t->bodyStream)) return CURL_READFUNC_ABORT;
        return n;
    }

    static int onProgress(void* userdata, curl_off_t, curl_off_t, curl_off_t ultotal, curl_off_t ulnow) {
        auto* t = static_cast<Transfer*>(userdata);
        if (ulnow != t->lastSent && ulnow > 0) {
            t->lastSent = ulnow;
            t->touch();
            t->sink->transferSent(ulnow, ultotal);
        }
        return 0;
    }

    // False with an error when the transfer cannot even begin.
    std::optional<Error> setUp(CURL* handle, CURLSH* share) {
        easy = handle;
        config = configSnapshot();
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy, CURLOPT_URL, wire.url.c_str());
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_PROXY, config->proxy.c_str());
        const std::string origin = originOf(wire.url);
        if (auto keepAlive = keepAliveTimes().secondsFor(origin)) {
            const long maxIdleAge = maxIdleAgeFor(*keepAlive);
            curl_easy_setopt(easy, CURLOPT_MAXAGE_CONN, maxIdleAge);
            // libcurl ages connections in real time; by the program's clock (a test's manual one)
            // every kept connection of the origin may be too old already, and then none is used.
            auto idle = keepAliveTimes().idleFor(origin, Clock::current().monotonic());
            if (idle && *idle >= double(maxIdleAge + 1)) curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        }
        // libcurl loads no CA file of its own and must not put its cached store (made for
        // another configuration) in place of ours; the callback hands over the shared store.
        curl_easy_setopt(easy, CURLOPT_CAINFO, nullptr);
        curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
        curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &useTrustStore);
        curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, config.get());
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        if (wire.timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(wire.timeoutMs));

        for (const auto& [name, value] : wire.headers) {
            // "Name;" is libcurl's way of sending a header with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            headerList = curl_slist_append(headerList, line.c_str());
        }
        const std::string& method = wire.method;
        const bool hasBody = !wire.body.empty() || !wire.bodyFile.empty();
        // No "Expect: 100-continue" round trip before bodies.
        if (hasBody && !wire.headers.has("Expect")) headerList = curl_slist_append(headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

        if (method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (hasBody || method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            if (!wire.bodyFile.empty()) {
                bodyStream = fopen(wire.bodyFile.c_str(), "rb");
                struct stat st;
                if (!bodyStream || fstat(fileno(bodyStream), &st) != 0)
                    return Error::withDescription(HttpError::kDomain, HttpError::CannotOpenFile,
                                                  "cannot read the request body file");
                curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::onRead);
                curl_easy_setopt(easy, CURLOPT_READDATA, this);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(st.st_size));
            } else {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(wire.body.size()));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                                 wire.body.empty() ? "" : reinterpret_cast<const char*>(wire.body.bytes()));
            }
            if (method != "POST") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
            curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
            curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
            curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
        } else {
            curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
            if (method != "GET") curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.c_str());
        }
        return std::nullopt;
    }
};

struct CurlEngine::Impl {
    std::shared_ptr<RunLoop> loop;
    CURLM* multi = nullptr;
    int timerFd = -1;
    RunLoop::SourceId timerSource = 0;
    struct SocketSource {
        RunLoop::SourceId id;
        bool in, out;
    };
    std::unordered_map<curl_socket_t, SocketSource> sockets;
    bool closing = false;
    std::unordered_map<TransferId, std::unique_ptr<Transfer>> active;
    std::vector<CURL*> idleHandles;
    std::vector<std::shared_ptr<TransferSink>> touched;

    CURL* takeHandle() {
        if (idleHandles.empty()) return curl_easy_init();
        CURL* h = idleHandles.back();
        idleHandles.pop_back();
        curl_easy_reset(h);
        return h;
    }

    void release(Transfer& t) {
        if (!t.easy) return;
        curl_multi_remove_handle(multi, t.easy);
        if (idleHandles.size() < 32) idleHandles.push_back(t.easy);
        else curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    // A socket libcurl stops watching between two requests on a kept-alive connection stays
    // registered with the loop, asking for nothing, instead of being removed and added again for
    // every request. It is not watched while idle: a server closing its end (as servers do a few
    // seconds after the last request) must not wake a program at rest; libcurl finds the
    // connection dead when it next wants it and opens another. A closed socket goes when libcurl
    // closes it.
    static int onSocket(CURL*, curl_socket_t s, int what, void* userp, void*) {
        auto* impl = static_cast<Impl*>(userp);
        auto it = impl->sockets.find(s);
        const bool in = what == CURL_POLL_IN || what == CURL_POLL_INOUT;
        const bool out = what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
        if (it != impl->sockets.end()) {
            auto& src = it->second;
            if (src.in != in || src.out != out) {
                src.in = in;
                src.out = out;
                impl->loop->updateFdSource(src.id, in, out);
            }
        } else if (what != CURL_POLL_REMOVE) {
            auto id = impl->loop->addFdSource(s, in, out, [impl, s](bool readable, bool writable) {
                impl->drive(s, (readable ? CURL_CSELECT_IN : 0) | (writable ? CURL_CSELECT_OUT : 0));
            });
            impl->sockets[s] = SocketSource{id, in, out};
        }
        return 0;
    }

    static int onCloseSocket(void* userp, curl_socket_t s) {
        auto* impl = static_cast<Impl*>(userp);
        if (!impl->closing) {
            if (auto it = impl->sockets.find(s); it != impl->sockets.end()) {
                impl->loop->removeFdSource(it->second.id);
                impl->sockets.erase(it);
            }
        }
        return ::close(s);
    }

    // libcurl's timer. Re-programming a timerfd is a costly system call and libcurl moves its
    // deadline on nearly every turn, so the timerfd is only ever moved earlier; when it fires
    // early it is set again for the real deadline. "Now" goes through a perform instead.
    std::optional<std::chrono::steady_clock::time_point> deadline;
    std::optional<std::chrono::steady_clock::time_point> armedFor;
    bool kickPending = false;

    static int onTimer(CURLM*, long timeoutMs, void* userp) {
        auto* impl = static_cast<Impl*>(userp);
        auto now = std::chrono::steady_clock::now();
        if (timeoutMs < 0) {
            // Nothing left to time: a timerfd still armed for an old deadline would wake the
            // thread for nothing.
            impl->deadline.reset();
            if (impl->armedFor) impl->disarm();
            return 0;
        }
        impl->deadline = now + std::chrono::milliseconds(timeoutMs);
        if (timeoutMs == 0) {
            if (!impl->kickPending) {
                impl->kickPending = true;
                impl->loop->perform([impl] {
                    impl->kickPending = false;
                    impl->fireIfDue();
                });
            }
            return 0;
        }
        if (!impl->armedFor || *impl->deadline < *impl->armedFor) impl->arm(*impl->deadline);
        return 0;
    }

    void arm(std::chrono::steady_clock::time_point when) {
        auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(when.time_since_epoch()).count();
        itimerspec its{};
        its.it_value.tv_sec = ns / 1000000000;
        its.it_value.tv_nsec = ns % 1000000000;
        if (its.it_value.tv_sec == 0 && its.it_value.tv_nsec == 0) its.it_value.tv_nsec = 1;
        // steady_clock is CLOCK_MONOTONIC on Linux.
        timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &its, nullptr);
        armedFor = when;
    }

    void disarm() {
        itimerspec its{};
        timerfd_settime(timerFd, TFD_TIMER_ABSTIME, &its, nullptr);
        armedFor.reset();
    }

    void onTimerFd() {
        uint64_t expirations;
        ssize_t n = ::read(timerFd, &expirations, sizeof expirations);
        (void)n;
        armedFor.reset();
        fireIfDue();
        if (deadline && !armedFor) arm(*deadline);
    }

    void fireIfDue() {
        if (!deadline || *deadline > std::chrono::steady_clock::now()) return;
        deadline.reset();
        drive(CURL_SOCKET_TIMEOUT, 0);
    }

    // One libcurl turn for a ready socket (or the timer), then the reports go out.
    void drive(curl_socket_t s, int mask) {
        int running = 0;
        curl_multi_socket_action(multi, s, mask, &running);
        collectFinished();
        flush();
    }

    void collectFinished() {
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            CURLcode result = msg->data.result;
            auto it = active.find(raw->id);
            if (it == active.end()) continue;
            if (result != CURLE_OK && it->second->shouldRetry(result)) {
                curl_multi_remove_handle(multi, raw->easy);
                raw->rewind();
                curl_multi_add_handle(multi, raw->easy);
                continue;
            }
            auto t = std::move(it->second);
            active.erase(it);
            keepAliveTimes().used(originOf(t->wire.url), Clock::current().monotonic());
            std::optional<Error> error;
            if (result != CURLE_OK) error = t->errorFor(result);
            release(*t);
            t->touch();
            t->sink->transferDone(std::move(error));
        }
    }

    void flush() {
        std::vector<std::shared_ptr<TransferSink>> list;
        list.swap(touched);
        for (auto& [id, t] : active) t->touched = false;
        for (auto& sink : list) sink->flush();
    }
};

CurlEngine& CurlEngine::current() {
    thread_local std::unique_ptr<CurlEngine> engine;
    if (!engine) engine = std::make_unique<CurlEngine>();
    return *engine;
}

void CurlEngine::prepareCurrentThread() {
    current();
    X509_STORE* store = trustStoreFor(*configSnapshot());
    // libcurl makes a TLS context for each connection; the first one made sets up what they share.
    if (SSL_CTX* context = SSL_CTX_new(TLS_client_method())) {
        SSL_CTX_set1_cert_store(context, store);
        SSL_CTX_free(context);
    }
}

CurlEngine::TransferId CurlEngine::nextId() {
    static std::atomic<TransferId> counter{0};
    return ++counter;
}

CurlEngine::CurlEngine() : impl_(std::make_unique<Impl>()) {
    globalInit();
    impl_->loop = RunLoop::currentShared();
    impl_->multi = curl_multi_init();
    Impl* impl = impl_.get();
    curl_multi_setopt(impl->multi, CURLMOPT_SOCKETFUNCTION, &Impl::onSocket);
    curl_multi_setopt(impl->multi, CURLMOPT_SOCKETDATA, impl);
    curl_multi_setopt(impl->multi, CURLMOPT_TIMERFUNCTION, &Impl::onTimer);
    curl_multi_setopt(impl->multi, CURLMOPT_TIMERDATA, impl);
    curl_multi_setopt(impl->multi, CURLMOPT_MAXCONNECTS, 32L);
    // As browsers do: a few parallel connections per host, further requests wait their turn.
    curl_multi_setopt(impl->multi, CURLMOPT_MAX_HOST_CONNECTIONS, 8L);
    impl->timerFd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    impl->timerSource = impl->loop->addFdSource(impl->timerFd, true, false, [impl](bool, bool) { impl->onTimerFd(); });
}

CurlEngine::~CurlEngine() {
    // The thread is ending: its loop may already be gone, so its sources are left alone.
    impl_->closing = true;
    for (auto& [id, t] : impl_->active) {
        curl_multi_remove_handle(impl_->multi, t->easy);
        curl_easy_cleanup(t->easy);
        t->easy = nullptr;
    }
    impl_->active.clear();
    for (CURL* h : impl_->idleHandles) curl_easy_cleanup(h);
    curl_multi_setopt(impl_->multi, CURLMOPT_SOCKETFUNCTION, nullptr);
    curl_multi_setopt(impl_->multi, CURLMOPT_TIMERFUNCTION, nullptr);
    curl_multi_cleanup(impl_->multi);
    if (impl_->timerFd >= 0) ::close(impl_->timerFd);
}

CurlEngine::TransferId CurlEngine::start(WireRequest wire, std::shared_ptr<TransferSink> sink, TransferId id) {
    auto t = std::make_unique<Transfer>();
    t->id = id ? id : nextId();
    t->wire = std::move(wire);
    t->sink = std::move(sink);
    t->touchedList = &impl_->touched;
    TransferId assigned = t->id;
    if (auto error = t->setUp(impl_->takeHandle(), sharedHandle())) {
        impl_->release(*t);
        // Reported from the loop, not from inside start().
        auto failed = std::shared_ptr<Transfer>(std::move(t));
        impl_->loop->perform([failed, error = *error] {
            failed->sink->transferDone(error);
            failed->sink->flush();
        });
        return assigned;
    }
    // A transfer cancelled while its host name is still being looked up must not wait for the
    // lookup thread: the engine runs on the caller's loop (often the main one), and a list
    // cancels downloads as its rows are reused. The lookup thread then frees itself.
    curl_easy_setopt(t->easy, CURLOPT_QUICK_EXIT, 1L);
    curl_easy_setopt(t->easy, CURLOPT_CLOSESOCKETFUNCTION, &Impl::onCloseSocket);
    curl_easy_setopt(t->easy, CURLOPT_CLOSESOCKETDATA, impl_.get());
    curl_multi_add_handle(impl_->multi, t->easy);
    impl_->active.emplace(assigned, std::move(t));
    return assigned;
}

void CurlEngine::cancel(TransferId id) {
    auto it = impl_->active.find(id);
    if (it == impl_->active.end()) return;
    auto t = std::move(it->second);
    impl_->active.erase(it);
    impl_->release(*t);
}

void CurlEngine::perform(WireRequest wire, TransferSink& sink) {
    globalInit();
    struct Borrowed : TransferSink {
        TransferSink& inner;
        explicit Borrowed(TransferSink& s) : inner(s) {}
        void transferHeaders(int s, HttpHeaders h, const std::string& u, const std::string& l) override {
            inner.transferHeaders(s, std::move(h), u, l);
        }
        bool transferData(const char* b, size_t n) override { return inner.transferData(b, n); }
        void transferSent(int64_t s, int64_t t) override { inner.transferSent(s, t); }
        void transferDone(std::optional<Error> e) override { inner.transferDone(std::move(e)); }
    };
    // One kept-alive easy handle per thread that makes blocking requests.
    thread_local std::unique_ptr<CURL, void (*)(CURL*)> handle(nullptr, &curl_easy_cleanup);
    if (!handle) handle.reset(curl_easy_init());
    else curl_easy_reset(handle.get());
    Transfer t;
    t.wire = std::move(wire);
    t.sink = std::make_shared<Borrowed>(sink);
    if (auto error = t.setUp(handle.get(), sharedHandle())) {
        t.easy = nullptr;
        sink.transferDone(std::move(error));
        return;
    }
    CURLcode result = curl_easy_perform(handle.get());
    if (result != CURLE_OK && t.shouldRetry(result)) {
        t.rewind();
        result = curl_easy_perform(handle.get());
    }
    t.easy = nullptr;
    sink.transferDone(result == CURLE_OK ? std::nullopt : std::optional<Error>(t.errorFor(result)));
}

WireRequest wireRequestFor(const HttpRequest& request, const HttpHeaders* validatorsFrom) {
    WireRequest wire;
    wire.url = request.url();
    wire.method = request.method();
    wire.headers = request.headers();
    wire.body = request.body();
    wire.bodyFile = request.bodyFile();
    wire.storeCookies = request.handlesCookies();
    if (request.handlesCookies() && !wire.headers.has("Cookie")) {
        std::string cookies = CookieStorage::shared().cookieHeaderForUrl(request.url());
        if (!cookies.empty()) wire.headers.add("Cookie", std::move(cookies));
    }
    if (request.cachePolicy() == HttpCachePolicy::ReloadIgnoringLocalAndRemoteCacheData) {
        if (!wire.headers.has("Cache-Control")) wire.headers.add("Cache-Control", "no-cache");
        if (!wire.headers.has("Pragma")) wire.headers.add("Pragma", "no-cache");
    }
    if (validatorsFrom) {
        if (auto etag = validatorsFrom->find("ETag"); etag && !wire.headers.has("If-None-Match"))
            wire.headers.add("If-None-Match", *etag);
        if (auto modified = validatorsFrom->find("Last-Modified"); modified && !wire.headers.has("If-Modified-Since"))
            wire.headers.add("If-Modified-Since", *modified);
    }
    return wire;
}

std::string resolveUrl(const std::string& base, const std::string& location) {
    CURLU* u = curl_url();
    if (!u) return {};
    std::string out;
    if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
        curl_url_set(u, CURLUPART_URL, location.c_str(), CURLU_NON_SUPPORT_SCHEME) == CURLUE_OK) {
        char* s = nullptr;
        if (curl_url_get(u, CURLUPART_URL, &s, 0) == CURLUE_OK && s) {
            out = s;
            curl_free(s);
        }
    }
    curl_url_cleanup(u);
    return out;
}

}  // namespace pf::net
