// One HTTP exchange on the run loop of the thread that starts it (the task engine's "ZVTE" for
// every server request): a GET with a query string, a raw POST, a form POST or a multipart POST,
// with custom headers, its own time-out timer on pf::Clock, byte counts, and plain-http
// authentication through the delegate. Built on pf::HttpConnection; TLS is always verified.
// With willResend the configuration survives an outcome, so the same connection can be
// started again (the request task resends after a silent re-login).
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "ZVKits/ZVHTTPEngine/ZVURLEncode.h"
#include "pf/foundation/Data.h"
#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/net/HttpConnection.h"
#include "pf/net/HttpResponse.h"
#include "pf/runtime/Timer.h"

class ZVHTTPConnection;
class ZVPerformanceProfiler;

// A user name and password answering a plain-http authentication challenge.
struct ZVHTTPCredential {
    std::string user;
    std::string password;
};

class ZVHTTPConnectionDelegate {
public:
    virtual ~ZVHTTPConnectionDelegate() = default;
    // HTTPConnection:didFinishWithResponse:andData:
    virtual void httpConnectionDidFinish(ZVHTTPConnection& connection, const pf::HttpResponse& response,
                                         const pf::Data& data) = 0;
    // HTTPConnection:didFailWithError:
    virtual void httpConnectionDidFail(ZVHTTPConnection& connection, const pf::Error& error) = 0;
    // HTTPConnection:didReceiveResonpse:
    virtual void httpConnectionDidReceiveResponse(ZVHTTPConnection& connection, const pf::HttpResponse& response) {}
    // HTTPConnection:didReceiveBytes:withBytesExpected: (expected -1 when unknown)
    virtual void httpConnectionDidReceiveBytes(ZVHTTPConnection& connection, int64_t received, int64_t expected) {}
    // HTTPConnection:didSendBytes:withBytesExpected:
    virtual void httpConnectionDidSendBytes(ZVHTTPConnection& connection, int64_t sent, int64_t expected) {}
    virtual std::optional<ZVHTTPCredential> credentialForHTTPConnection(ZVHTTPConnection& connection) {
        return std::nullopt;
    }
};

class ZVHTTPConnection : public pf::Object, public pf::HttpConnectionDelegate {
public:
    static constexpr const char* kErrorDomain = "kZVHTTPConnectionErrorDomain";
    enum ErrorCode : int64_t {
        kBadRequest = 2013,     // empty URL or unknown method
        kBusy = 2014,           // started while an exchange is in flight
        kCannotConnect = 2015,  // no connection could be made for the request
        kShortBody = 2016,      // the body ended before the announced length
        kTimedOut = 2017,
        kAuthenticationFailed = 2018,
        kNoCredential = 2019,
    };
    // The whole reply is held in memory, and the server's replies are small JSON documents: a
    // reply announcing or sending more than this fails with the platform's
    // pf::HttpError::DataLengthExceedsMaximum instead of growing without bound.
    static constexpr int64_t kMaxResponseLength = 8 << 20;

    enum Method : uint32_t { GET = 0, RawPOST = 1, FormPOST = 2, MultipartPOST = 3 };
    enum State : uint32_t { Idle = 0, Getting = 1, Posting = 2 };

    static pf::Ref<ZVHTTPConnection> connectionWithUrl(const std::string& url);
    ZVHTTPConnection();
    ~ZVHTTPConnection() override;

    // Every failure to start is reported before start returns.
    void start();
    void cancel();  // nothing is reported

    // The query or form text of a parameter set: strings escaped, numbers as their text, keys
    // as they are, other values left out; joined with "&".
    std::string stringWithParameters(const pf::Dictionary& parameters) const;
    // The multipart body of the parameters framed by the boundary.
    pf::Data multipartBody(const pf::Dictionary& parameters, const std::string& boundary) const;
    // "----------<seconds since 1970>", moved on to the next second while it occurs in the body.
    std::string boundaryForParameters(const pf::Dictionary& parameters) const;

    void setDelegate(pf::Weak<ZVHTTPConnectionDelegate> delegate) { delegate_ = std::move(delegate); }
    pf::Ref<ZVHTTPConnectionDelegate> delegate() const { return delegate_.lock(); }
    uint32_t HTTPMethod() const { return method_; }
    void setHTTPMethod(uint32_t method) { method_ = method; }
    const std::string& url() const { return url_; }
    void setUrl(std::string url) { url_ = std::move(url); }
    uint32_t parametersEncoding() const { return parametersEncoding_; }
    void setParametersEncoding(uint32_t encoding) { parametersEncoding_ = encoding; }
    const pf::Dictionary& parameters() const { return parameters_; }
    void setParameters(pf::Dictionary parameters) { parameters_ = std::move(parameters); }
    const pf::Dictionary& customHeaders() const { return customHeaders_; }
    void setCustomHeaders(pf::Dictionary headers) { customHeaders_ = std::move(headers); }
    double timeout() const { return timeout_; }
    void setTimeout(double seconds) { timeout_ = seconds; }
    // The phone's URL-request cache policies: 0 protocol default, 1 ignore local data,
    // 4 ignore local and remote data.
    uint32_t cachePolicy() const { return cachePolicy_; }
    void setCachePolicy(uint32_t policy) { cachePolicy_ = policy; }
    const pf::Data& rawData() const { return rawData_; }
    void setRawData(pf::Data data) { rawData_ = std::move(data); }
    bool willResend() const { return willResend_; }
    void setWillResend(bool resend) { willResend_ = resend; }
    // On (the default), the shared cookie jar's cookies go with the request and the reply's are
    // kept there; off, only a "Cookie" custom header is sent and the jar is left alone.
    bool handlesCookies() const { return handlesCookies_; }
    void setHandlesCookies(bool on) { handlesCookies_ = on; }
    uint32_t state() const { return state_.load(); }

    const std::optional<pf::HttpResponse>& httpResponse() const { return httpResponse_; }
    const pf::Data& responseData() const { return responseData_; }
    int64_t bytesReceived() const { return bytesReceived_; }
    int64_t bytesExpected() const { return bytesExpected_; }

    // pf::HttpConnectionDelegate
    void connectionDidReceiveResponse(pf::HttpConnection& connection, const pf::HttpResponse& response) override;
    void connectionDidReceiveData(pf::HttpConnection& connection, const pf::Data& data) override;
    void connectionDidSendBodyData(pf::HttpConnection& connection, int64_t bytesWritten, int64_t totalBytesWritten,
                                   int64_t totalBytesExpected) override;
    void connectionDidFinishLoading(pf::HttpConnection& connection) override;
    void connectionDidFailWithError(pf::HttpConnection& connection, const pf::Error& error) override;

private:
    void timeOut();
    void reset();
    void fail(int64_t code);
    void failWith(const pf::Error& error);
    bool handleAuthenticationChallenge(const pf::HttpResponse& response);
    void launch();

    pf::Weak<ZVHTTPConnectionDelegate> delegate_;
    uint32_t method_ = GET;
    std::string url_;
    uint32_t parametersEncoding_ = kCFStringEncodingUTF8;
    pf::Dictionary parameters_;
    pf::Dictionary customHeaders_;
    double timeout_ = 15.0;
    uint32_t cachePolicy_ = 0;
    pf::Data rawData_;
    bool willResend_ = false;
    bool handlesCookies_ = true;
    std::atomic<uint32_t> state_{Idle};

    std::optional<pf::HttpRequest> httpRequest_;
    pf::Ref<pf::HttpConnection> httpConnection_;
    pf::Data responseData_;
    std::optional<pf::HttpResponse> httpResponse_;
    int64_t bytesReceived_ = 0;
    int64_t bytesExpected_ = 0;
    pf::Ref<pf::Timer> timer_;
    pf::Ref<ZVPerformanceProfiler> profiler_;
    int authenticationFailures_ = 0;
    bool ignoreBody_ = false;  // a challenge being answered: its own body is not the reply
};
