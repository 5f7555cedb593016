// Runs libcurl transfers on the run loop of the thread that starts them: each thread gets one
// libcurl multi handle whose sockets are file-descriptor sources of its run loop, and whose
// internal timer is a timerfd there too (real time, whatever pf::Clock says), so nothing hops
// between threads and kept-alive connections are reused by every request of that loop. Sinks
// hear a transfer's reports during a libcurl call; flush() follows once libcurl has returned,
// which is where reports may reach code that starts or cancels transfers. The synchronous
// helper runs one transfer on the calling thread with a blocking easy handle. Internal to pf_net.
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/net/HttpHeaders.h"
#include "pf/net/HttpRequest.h"

namespace pf::net {

// Called in order from inside libcurl; nothing follows transferDone except flush().
class TransferSink {
public:
    virtual ~TransferSink() = default;
    // A final (non-1xx) header block; `location` is the Location header made absolute, if any.
    virtual void transferHeaders(int status, HttpHeaders headers, const std::string& url,
                                 const std::string& location) = 0;
    // False ends the transfer (a receiver that takes no more).
    virtual bool transferData(const char* bytes, size_t length) = 0;
    virtual void transferSent(int64_t sent, int64_t total) = 0;
    virtual void transferDone(std::optional<Error> error) = 0;
    // Called once libcurl has returned, after each turn in which the sink heard anything: the
    // place to hand the reports on.
    virtual void flush() {}
};

struct WireRequest {
    std::string url;
    std::string method = "GET";
    HttpHeaders headers;  // as sent; cookies and cache validators already added
    Data body;
    std::string bodyFile;
    bool storeCookies = true;
    int64_t timeoutMs = 0;  // a libcurl-side limit, for the synchronous helper only
};

// The system's CAs put in `store`: from `directory` when it is a hashed CA directory (OpenSSL
// reads a CA from it when a chain names one), else the whole `bundle` file. False when neither
// loaded.
bool loadSystemCas(X509_STORE* store, const char* bundle, const char* directory);
// Whether `path` holds CAs under their subject hashes ("1a2b3c4d.0"), as c_rehash leaves them.
bool isHashedCaDirectory(const char* path);

class CurlEngine {
public:
    using TransferId = uint64_t;

    // The engine of the calling thread's run loop (made on first use).
    static CurlEngine& current();
    // Makes the calling thread's engine, the trust store of the current configuration and libssl's
    // tables now, so that the thread's first request does not wait for them.
    static void prepareCurrentThread();
    static TransferId nextId();

    // On the engine's thread, never from inside a sink callback other than flush(). The sink
    // hears about the transfer until transferDone. `id` comes from nextId() when the caller
    // must know it before the first report; 0 picks one.
    TransferId start(WireRequest wire, std::shared_ptr<TransferSink> sink, TransferId id = 0);
    // On the engine's thread; the sink hears nothing more.
    void cancel(TransferId id);

    // Runs one transfer to its end on the calling thread (blocking), for the synchronous helper.
    static void perform(WireRequest wire, TransferSink& sink);

    CurlEngine();
    ~CurlEngine();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The request as it goes on the wire: the shared cookies attached, the cache policy expressed
// in headers, and conditional headers when revalidating a stored response.
WireRequest wireRequestFor(const HttpRequest& request, const HttpHeaders* validatorsFrom);

// `location` resolved against `base`; "" when it cannot be.
std::string resolveUrl(const std::string& base, const std::string& location);

}  // namespace pf::net
