// One HTTP request as the program describes it: URL (used exactly as given, callers encode
// query and form values with the pf text helpers), method, headers, a body held in memory or
// streamed from a file, an idle time-out and a limit for the whole exchange, the cache policies
// (whether the cache answers it, and whether its answer may be stored) and a hook that sees every
// redirect.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "pf/foundation/Data.h"
#include "pf/net/HttpHeaders.h"
#include "pf/net/HttpResponse.h"

namespace pf {

enum class HttpCachePolicy {
    ProtocolDefault,                        // answer from the cache when the response allows it
    ReloadIgnoringLocalCacheData,           // always ask the server (the answer is still stored)
    ReloadIgnoringLocalAndRemoteCacheData,  // ... and ask caches on the way not to answer either
};

// Whether the answer may be kept in the URL cache at all. A body that is read once and kept
// elsewhere (a download written to its file, a stream being played) is never copied for it.
enum class HttpCacheStoragePolicy { Allowed, NotAllowed };

class HttpRequest {
public:
    // Called before following a redirect with the URL the server named (made absolute) and the
    // redirect response. Return the URL to load instead (the same one to follow as is), or
    // nullopt to stop: the redirect response is then reported as the final response.
    using RedirectHook =
        std::function<std::optional<std::string>(const std::string& nextUrl, const HttpResponse& redirect)>;

    static constexpr double kDefaultTimeout = 60.0;

    HttpRequest() = default;
    explicit HttpRequest(std::string url, double timeoutSeconds = kDefaultTimeout)
        : url_(std::move(url)), timeout_(timeoutSeconds) {}

    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    const std::string& method() const { return method_; }
    void setMethod(std::string method) { method_ = std::move(method); }

    const HttpHeaders& headers() const { return headers_; }
    HttpHeaders& headers() { return headers_; }
    std::string header(std::string_view name) const { return headers_.value(name); }
    void setHeader(std::string name, std::string value) { headers_.set(std::move(name), std::move(value)); }

    // The body: bytes in memory, or a file read while sending. Setting one clears the other.
    const Data& body() const { return body_; }
    void setBody(Data body) {
        body_ = std::move(body);
        bodyFile_.clear();
    }
    const std::string& bodyFile() const { return bodyFile_; }
    void setBodyFile(std::string path) {
        bodyFile_ = std::move(path);
        body_.clear();
    }
    bool hasBody() const { return !body_.empty() || !bodyFile_.empty(); }

    // Seconds without any progress before the exchange fails as timed out; 0 waits for ever.
    double timeout() const { return timeout_; }
    void setTimeout(double seconds) { timeout_ = seconds; }
    // Seconds the whole exchange may take from its start, redirects included, however steadily
    // bytes keep coming; 0 (the default) sets no such limit. It fails as timed out too. The idle
    // time-out alone lets a server that sends a byte now and then hold a request for ever.
    double totalTimeout() const { return totalTimeout_; }
    void setTotalTimeout(double seconds) { totalTimeout_ = seconds; }

    HttpCachePolicy cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(HttpCachePolicy p) { cachePolicy_ = p; }
    HttpCacheStoragePolicy cacheStoragePolicy() const { return cacheStoragePolicy_; }
    void setCacheStoragePolicy(HttpCacheStoragePolicy p) { cacheStoragePolicy_ = p; }

    // Cookies of the shared store are attached and stored unless this is off.
    bool handlesCookies() const { return handlesCookies_; }
    void setHandlesCookies(bool on) { handlesCookies_ = on; }

    // The most body bytes the receiver takes: a reply announcing or sending more fails with
    // HttpError::DataLengthExceedsMaximum. 0 sets no limit (a caller streaming to a file).
    int64_t maximumBodyLength() const { return maximumBodyLength_; }
    void setMaximumBodyLength(int64_t bytes) { maximumBodyLength_ = bytes; }

    const RedirectHook& redirectHook() const { return redirectHook_; }
    void setRedirectHook(RedirectHook hook) { redirectHook_ = std::move(hook); }

    // GET and HEAD only read; anything else may change state and is never answered from a cache.
    bool isSafeMethod() const { return method_ == "GET" || method_ == "HEAD"; }

private:
    std::string url_;
    std::string method_ = "GET";
    HttpHeaders headers_;
    Data body_;
    std::string bodyFile_;
    double timeout_ = kDefaultTimeout;
    double totalTimeout_ = 0;
    HttpCachePolicy cachePolicy_ = HttpCachePolicy::ProtocolDefault;
    HttpCacheStoragePolicy cacheStoragePolicy_ = HttpCacheStoragePolicy::Allowed;
    bool handlesCookies_ = true;
    int64_t maximumBodyLength_ = 0;
    RedirectHook redirectHook_;
};

}  // namespace pf
