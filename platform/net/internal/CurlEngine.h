// The one I/O thread of the HTTP client. It owns a libcurl multi handle (so connections and TLS
// sessions are reused across every request of the process), runs each transfer, and reports
// progress to the transfer's sink on the I/O thread; the sink hands it on (HttpConnection posts
// to the starting run loop, the synchronous helper wakes the waiting thread). Internal to pf_net.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "foundation/Data.h"
#include "foundation/Error.h"
#include "net/HttpHeaders.h"
#include "net/HttpRequest.h"

namespace pf::net {

// Called on the I/O thread, in order; nothing follows transferDone.
class TransferSink {
public:
    virtual ~TransferSink() = default;
    // A final (non-1xx) header block; `location` is the Location header made absolute, if any.
    virtual void transferHeaders(int status, HttpHeaders headers, const std::string& url, const std::string& location) = 0;
    virtual void transferData(const char* bytes, size_t length) = 0;
    virtual void transferSent(int64_t sent, int64_t total) = 0;
    virtual void transferDone(std::optional<Error> error) = 0;
};

struct TransferSpec {
    std::string url;
    std::string method = "GET";
    HttpHeaders headers;        // as sent; cookies and cache validators already added
    Data body;
    std::string bodyFile;
    bool storeCookies = true;
    int64_t timeoutMs = 0;      // a libcurl-side limit, for the synchronous helper only
};

class CurlEngine {
public:
    using TransferId = uint64_t;

    static CurlEngine& shared();

    TransferId nextId();
    // From any thread. The sink is called on the I/O thread until transferDone. `id` comes from
    // nextId() when the caller must know it before the first report; 0 picks one.
    TransferId start(TransferSpec spec, std::shared_ptr<TransferSink> sink, TransferId id = 0);
    // From any thread; the sink may still be called until the I/O thread has taken the cancel.
    void cancel(TransferId id);

    ~CurlEngine();

private:
    CurlEngine();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The request as it goes on the wire: the shared cookies attached, the cache policy expressed
// in headers, and conditional headers when revalidating a stored response.
TransferSpec transferSpecFor(const HttpRequest& request, const HttpHeaders* validatorsFrom);

// `location` resolved against `base`; "" when it cannot be.
std::string resolveUrl(const std::string& base, const std::string& location);

}  // namespace pf::net
