#include "net/internal/CurlEngine.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <unordered_map>

#include "net/CookieStorage.h"
#include "net/HttpError.h"
#include "net/internal/ConfigSnapshot.h"

namespace pf::net {
namespace {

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

std::string trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r' || s[e - 1] == '\n')) --e;
    return std::string(s.substr(b, e - b));
}

// Adds the configured extra CA to the verification store of a new TLS connection, beside the
// system's CAs that libcurl already loaded.
CURLcode addExtraCa(CURL*, void* sslCtx, void* data) {
    const auto* snapshot = static_cast<const ConfigSnapshot*>(data);
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(sslCtx));
    BIO* bio = BIO_new_mem_buf(snapshot->extraCaPem.data(), int(snapshot->extraCaPem.size()));
    if (!bio) return CURLE_OUT_OF_MEMORY;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) {
        X509_STORE_add_cert(store, cert);
        X509_free(cert);
    }
    ERR_clear_error();
    BIO_free(bio);
    return CURLE_OK;
}

}  // namespace

struct Transfer {
    CurlEngine::TransferId id = 0;
    TransferSpec spec;
    std::shared_ptr<TransferSink> sink;
    std::shared_ptr<const ConfigSnapshot> config;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    FILE* bodyStream = nullptr;
    char errorBuffer[CURL_ERROR_SIZE] = {0};
    int status = 0;
    HttpHeaders headers;
    int64_t lastSent = -1;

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
        } else if (line.empty()) {
            if (t->status >= 200) t->headerBlockDone();
        } else if ((line[0] == ' ' || line[0] == '\t') && !t->headers.empty()) {
            // An obsolete folded line continues the previous field.
            auto fields = t->headers.fields();
            fields.back().second += " " + trim(line);
            HttpHeaders rebuilt;
            for (auto& [k, v] : fields) rebuilt.add(k, v);
            t->headers = std::move(rebuilt);
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            t->headers.add(trim(line.substr(0, colon)), trim(line.substr(colon + 1)));
        }
        return n;
    }

    void headerBlockDone() {
        char* effective = nullptr;
        curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &effective);
        std::string url = effective ? effective : spec.url;
        if (spec.storeCookies) CookieStorage::shared().setCookiesFromHeaders(headers, url);
        std::string location;
        if (auto l = headers.find("Location"); l && !l->empty()) location = resolveUrl(url, *l);
        sink->transferHeaders(status, std::move(headers), url, location);
        headers = HttpHeaders();
    }

    static size_t onData(char* buffer, size_t size, size_t count, void* userdata) {
        auto* t = static_cast<Transfer*>(userdata);
        t->sink->transferData(buffer, size * count);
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
            t->sink->transferSent(ulnow, ultotal);
        }
        return 0;
    }

    // False with an error when the transfer cannot even begin.
    std::optional<Error> setUp(CURL* handle, CURLSH* share) {
        easy = handle;
        config = configSnapshot();
        curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
        curl_easy_setopt(easy, CURLOPT_URL, spec.url.c_str());
        curl_easy_setopt(easy, CURLOPT_SHARE, share);
        curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(easy, CURLOPT_PROXY, config->proxy.c_str());
        if (!config->extraCaPem.empty()) {
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_FUNCTION, &addExtraCa);
            curl_easy_setopt(easy, CURLOPT_SSL_CTX_DATA, config.get());
            // A store that had the extra CA added must not be cached and handed to a later
            // transfer made after the configuration changed.
            curl_easy_setopt(easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);
        }
        curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
        curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
        curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onData);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
        if (spec.timeoutMs > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(spec.timeoutMs));

        for (const auto& [name, value] : spec.headers) {
            // "Name;" is libcurl's way of sending a header with an empty value.
            std::string line = value.empty() ? name + ";" : name + ": " + value;
            headerList = curl_slist_append(headerList, line.c_str());
        }
        // No "Expect: 100-continue" round trip before bodies.
        if (!spec.headers.has("Expect")) headerList = curl_slist_append(headerList, "Expect:");
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);

        const std::string& method = spec.method;
        const bool hasBody = !spec.body.empty() || !spec.bodyFile.empty();
        if (method == "HEAD") {
            curl_easy_setopt(easy, CURLOPT_NOBODY, 1L);
        } else if (hasBody || method == "POST") {
            curl_easy_setopt(easy, CURLOPT_POST, 1L);
            if (!spec.bodyFile.empty()) {
                bodyStream = fopen(spec.bodyFile.c_str(), "rb");
                struct stat st;
                if (!bodyStream || fstat(fileno(bodyStream), &st) != 0)
                    return Error::withDescription(HttpError::kDomain, HttpError::CannotOpenFile,
                                                  "cannot read the request body file");
                curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Transfer::onRead);
                curl_easy_setopt(easy, CURLOPT_READDATA, this);
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(st.st_size));
            } else {
                curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(spec.body.size()));
                curl_easy_setopt(easy, CURLOPT_POSTFIELDS, spec.body.empty() ? "" : reinterpret_cast<const char*>(spec.body.bytes()));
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
    struct Command {
        bool isStart;
        TransferId id;
        std::unique_ptr<Transfer> transfer;
    };

    std::mutex mutex;
    std::deque<Command> commands;
    bool stopping = false;
    std::atomic<TransferId> counter{0};

    CURLM* multi = nullptr;
    CURLSH* share = nullptr;
    std::thread thread;
    // Touched by the I/O thread only.
    std::unordered_map<TransferId, std::unique_ptr<Transfer>> active;
    std::vector<CURL*> idleHandles;

    void push(Command c) {
        {
            std::lock_guard lock(mutex);
            commands.push_back(std::move(c));
        }
        curl_multi_wakeup(multi);
    }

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
        if (idleHandles.size() < 64)
            idleHandles.push_back(t.easy);
        else
            curl_easy_cleanup(t.easy);
        t.easy = nullptr;
    }

    void handleCommands() {
        std::deque<Command> batch;
        {
            std::lock_guard lock(mutex);
            batch.swap(commands);
        }
        for (auto& c : batch) {
            if (c.isStart) {
                auto t = std::move(c.transfer);
                if (auto error = t->setUp(takeHandle(), share)) {
                    release(*t);
                    t->sink->transferDone(std::move(error));
                    continue;
                }
                curl_multi_add_handle(multi, t->easy);
                active.emplace(t->id, std::move(t));
            } else if (auto it = active.find(c.id); it != active.end()) {
                release(*it->second);
                active.erase(it);
            }
        }
    }

    void handleFinished() {
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            Transfer* raw = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &raw);
            CURLcode result = msg->data.result;
            auto it = active.find(raw->id);
            if (it == active.end()) continue;
            auto t = std::move(it->second);
            active.erase(it);
            std::optional<Error> error;
            if (result != CURLE_OK) error = errorFor(result, t->errorBuffer);
            release(*t);
            t->sink->transferDone(std::move(error));
        }
    }

    void run() {
        while (true) {
            {
                std::lock_guard lock(mutex);
                if (stopping) break;
            }
            handleCommands();
            int running = 0;
            curl_multi_perform(multi, &running);
            handleFinished();
            curl_multi_poll(multi, nullptr, 0, 1000, nullptr);
        }
        for (auto& [id, t] : active) release(*t);
        active.clear();
    }
};

CurlEngine& CurlEngine::shared() {
    static CurlEngine engine;
    return engine;
}

CurlEngine::CurlEngine() : impl_(std::make_unique<Impl>()) {
    curl_global_init(CURL_GLOBAL_ALL);
    impl_->multi = curl_multi_init();
    curl_multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, 64L);
    // As browsers do: a few parallel connections per host, further requests wait their turn.
    curl_multi_setopt(impl_->multi, CURLMOPT_MAX_HOST_CONNECTIONS, 8L);
    impl_->share = curl_share_init();
    // Everything runs on the I/O thread, so the share needs no locks.
    curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    curl_share_setopt(impl_->share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    impl_->thread = std::thread([impl = impl_.get()] { impl->run(); });
}

CurlEngine::~CurlEngine() {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->stopping = true;
    }
    curl_multi_wakeup(impl_->multi);
    if (impl_->thread.joinable()) impl_->thread.join();
    for (CURL* h : impl_->idleHandles) curl_easy_cleanup(h);
    curl_multi_cleanup(impl_->multi);
    curl_share_cleanup(impl_->share);
}

CurlEngine::TransferId CurlEngine::nextId() { return ++impl_->counter; }

CurlEngine::TransferId CurlEngine::start(TransferSpec spec, std::shared_ptr<TransferSink> sink, TransferId id) {
    auto t = std::make_unique<Transfer>();
    t->id = id ? id : nextId();
    t->spec = std::move(spec);
    t->sink = std::move(sink);
    TransferId assigned = t->id;
    impl_->push({true, assigned, std::move(t)});
    return assigned;
}

void CurlEngine::cancel(TransferId id) { impl_->push({false, id, nullptr}); }

TransferSpec transferSpecFor(const HttpRequest& request, const HttpHeaders* validatorsFrom) {
    TransferSpec spec;
    spec.url = request.url();
    spec.method = request.method();
    spec.headers = request.headers();
    spec.body = request.body();
    spec.bodyFile = request.bodyFile();
    spec.storeCookies = request.handlesCookies();
    if (request.handlesCookies() && !spec.headers.has("Cookie")) {
        std::string cookies = CookieStorage::shared().cookieHeaderForUrl(request.url());
        if (!cookies.empty()) spec.headers.add("Cookie", std::move(cookies));
    }
    if (request.cachePolicy() == HttpCachePolicy::ReloadIgnoringLocalAndRemoteCacheData) {
        if (!spec.headers.has("Cache-Control")) spec.headers.add("Cache-Control", "no-cache");
        if (!spec.headers.has("Pragma")) spec.headers.add("Pragma", "no-cache");
    }
    if (validatorsFrom) {
        if (auto etag = validatorsFrom->find("ETag"); etag && !spec.headers.has("If-None-Match"))
            spec.headers.add("If-None-Match", *etag);
        if (auto modified = validatorsFrom->find("Last-Modified"); modified && !spec.headers.has("If-Modified-Since"))
            spec.headers.add("If-Modified-Since", *modified);
    }
    return spec;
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
