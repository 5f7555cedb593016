// An asynchronous HTTP exchange. It is started on a run loop (the calling thread's by default)
// and reports there, in order: the response, the body as it arrives, upload progress, then
// either the end or a failure. cancel() may be called at any time on that loop; nothing is
// reported after it. The delegate is held weakly; a running connection keeps itself alive
// until it has ended, so the starter need not keep it.
//
//   auto c = pf::HttpConnection::start(pf::HttpRequest(url), self<MyLoader>());
//
// libcurl runs the transfers on the starting loop itself (its sockets are the loop's descriptor
// sources), so kept-alive connections are reused by every request of that loop and nothing hops
// between threads. Responses may come from pf::UrlCache, cookies from pf::CookieStorage. A body
// is copied for the cache only when the request's storage policy allows it, and only up to the
// cache's largest entry. The request's time-outs (idle, and the whole exchange's when it sets
// one) run on pf::Clock: a manual clock in a test fires them.
//
// Redirects: an https request never continues over plain http (HttpError::InsecureRedirect); a
// redirect to another origin carries only the harmless headers (Accept..., User-Agent, Range,
// cache control), never credentials the caller added, and a 307/308 that would resend a body
// to another origin is refused (HttpError::RedirectRefused).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "pf/net/HttpRequest.h"
#include "pf/net/HttpResponse.h"
#include "pf/runtime/RunLoop.h"

namespace pf {

class HttpConnection;

class HttpConnectionDelegate {
public:
    virtual ~HttpConnectionDelegate() = default;
    virtual void connectionDidReceiveResponse(HttpConnection& connection, const HttpResponse& response) {}
    virtual void connectionDidReceiveData(HttpConnection& connection, const Data& data) {}
    virtual void connectionDidSendBodyData(HttpConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                                           int64_t totalBytesExpected) {}
    virtual void connectionDidFinishLoading(HttpConnection& connection) {}
    virtual void connectionDidFailWithError(HttpConnection& connection, const Error& error) {}
};

// What the synchronous helper hands back: the response and body, or the error.
struct HttpResult {
    HttpResponse response;
    Data body;
    std::optional<Error> error;

    bool succeeded() const { return !error.has_value(); }
    int statusCode() const { return response.statusCode(); }
};

class HttpConnection : public Object {
public:
    // Starts the exchange; reports on `loop`, which must be the calling thread's loop or one
    // whose thread is running it.
    static Ref<HttpConnection> start(HttpRequest request, Weak<HttpConnectionDelegate> delegate,
                                     RunLoop& loop = RunLoop::current());
    // The same on a loop held by its owner (pf::Thread::runLoopShared()), kept alive meanwhile.
    static Ref<HttpConnection> start(HttpRequest request, Weak<HttpConnectionDelegate> delegate,
                                     std::shared_ptr<RunLoop> loop);

    // Blocks the calling thread until the exchange ends (never call it on the main thread).
    // Cookies are stored and sent; the cache is not consulted. The time-outs are real time, and
    // the idle one bounds each hop's whole transfer here. The body is collected in memory, up to
    // the request's maximum body length (16 MiB when it sets none).
    static HttpResult sendSynchronousRequest(const HttpRequest& request);

    // Sets up what the calling thread's first exchange would (its transfer engine, the TLS trust
    // store, libssl's tables): for a program's network thread, while the program starts.
    static void prepareThisThread();

    void cancel();

    const HttpRequest& originalRequest() const;
    const HttpRequest& currentRequest() const;  // after redirects
    const std::optional<HttpResponse>& response() const;
    bool isRunning() const;
    bool isCancelled() const;
    // The body bytes kept so far for the URL cache, which receives them when the exchange ends.
    int64_t bytesKeptForCache() const;

    HttpConnection(HttpRequest request, Weak<HttpConnectionDelegate> delegate, std::shared_ptr<RunLoop> loop);
    ~HttpConnection() override;

    struct Impl;
    friend class TimeoutWatch;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
