/*
 * Runs one HTTP request at a time. start checks the state and URL, merges GET parameters into the
 * query, builds a pf::HttpRequest for the method, arms a time-out timer, checks the URL and
 * launches a pf::HttpConnection with this object as its delegate. Callbacks from that connection
 * are accepted only while it is the current httpConnection_; they gather the body and byte counts
 * and pass progress on to the weak delegate. A finish, a failure or a time-out reports once to the
 * delegate and then calls reset, which always clears the exchange and, unless willResend is set,
 * the configuration too. Entry points hold a strong self reference so a delegate that drops the
 * last reference inside a callback cannot destroy the object mid-call.
 */
#include "ZVKits/ZVHTTPEngine/ZVHTTPConnection.h"

#include <cmath>
#include <string_view>

#include "ZVKits/ZVFoundation/ZVConsole.h"
#include "ZVKits/ZVFoundation/ZVPerformanceProfiler.h"
#include "ZVKits/ZVFoundation/ZVPlatform.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/Url.h"
#include "pf/net/HttpError.h"
#include "pf/runtime/RunLoop.h"

namespace {

// Only strings and numbers can be written as text; multipart also takes data values, and every
// other value kind is left out.
bool isEncodable(const pf::Value& v) { return v.isString() || v.isNumber(); }

// ASCII case-insensitive equality; the cast to unsigned char keeps std::tolower defined for bytes
// above 0x7F.
bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// Values other than 1 and 4, including 0 and unknown numbers, fall back to the protocol default.
pf::HttpCachePolicy cachePolicyOf(uint32_t policy) {
    switch (policy) {
        case 1: return pf::HttpCachePolicy::ReloadIgnoringLocalCacheData;
        case 4: return pf::HttpCachePolicy::ReloadIgnoringLocalAndRemoteCacheData;
        default: return pf::HttpCachePolicy::ProtocolDefault;
    }
}

}  // namespace

pf::Ref<ZVHTTPConnection> ZVHTTPConnection::connectionWithUrl(const std::string& url) {
    auto c = pf::make<ZVHTTPConnection>();
    c->setUrl(url);
    return c;
}

ZVHTTPConnection::ZVHTTPConnection() = default;

// Destruction cancels the transfer and the timer without calling reset, so the delegate hears
// nothing.
ZVHTTPConnection::~ZVHTTPConnection() {
    willResend_ = false;
    if (httpConnection_) httpConnection_->cancel();
    if (timer_) timer_->invalidate();
}

// Pairs follow the dictionary's iteration order. For example, {"a": "x y", "n": 3} gives "a=" plus
// the escaped "x y", then "&n=3". Skipped values leave no stray '&' because the separator is added
// only after a first piece.
std::string ZVHTTPConnection::stringWithParameters(const pf::Dictionary& parameters) const {
    std::string out;
    for (const auto& [key, value] : parameters) {
        std::string piece;
        if (value.isString())
            piece =
                key + "=" + ZVURLEncode::URLEncodedStringWithCFStringEncoding(*value.asString(), parametersEncoding_);
        else if (value.isNumber()) piece = key + "=" + value.stringValue();
        else continue;
        if (!out.empty()) out += '&';
        out += piece;
    }
    return out;
}

std::string ZVHTTPConnection::boundaryForParameters(const pf::Dictionary& parameters) const {
    // Rounding the current time gives the starting number, so a body built at second 1000 first
    // tries "----------1000", then "----------1001" if that text appears in any key or value.
    auto seconds = static_cast<long long>(std::llround(ZVPlatform::now().timeIntervalSince1970()));
    auto occursIn = [&](const std::string& boundary) {
        for (const auto& [key, value] : parameters) {
            if (key.find(boundary) != std::string::npos) return true;
            if (const pf::Data* d = value.asData()) {
                if (d->view().find(boundary) != std::string_view::npos) return true;
            } else if (isEncodable(value)) {
                // Text values are searched in the same encoded bytes that multipartBody will
                // write, so the test matches what actually goes on the wire.
                if (ZVURLEncode::bytesInEncoding(value.stringValue(), parametersEncoding_).find(boundary) !=
                    std::string::npos)
                    return true;
            }
        }
        return false;
    };
    // A boundary inside a part would end that part early on the server: keep the form, move on.
    std::string boundary = "----------" + std::to_string(seconds);
    while (occursIn(boundary)) boundary = "----------" + std::to_string(++seconds);
    return boundary;
}

// Each part is "--boundary\r\n", a Content-Disposition header, a blank line, then the content;
// parts after the first are preceded by CRLF, and the body ends with "\r\n--boundary--\r\n". Data
// values are tagged with filename "file" and appended as raw bytes, while text values are
// converted to parametersEncoding_.
pf::Data ZVHTTPConnection::multipartBody(const pf::Dictionary& parameters, const std::string& boundary) const {
    pf::Data body;
    for (const auto& [key, value] : parameters) {
        const pf::Data* data = value.asData();
        if (!data && !isEncodable(value)) continue;
        if (!body.empty()) body.append("\r\n");
        body.append(ZVURLEncode::bytesInEncoding("--" + boundary + "\r\n", parametersEncoding_));
        if (data) {
            body.append(ZVURLEncode::bytesInEncoding(
                "Content-Disposition: form-data; name=\"" + key + "\"; filename=\"file\"\r\n\r\n",
                parametersEncoding_));
            body.append(*data);
        } else {
            body.append(ZVURLEncode::bytesInEncoding("Content-Disposition: form-data; name=\"" + key + "\"\r\n\r\n",
                                                     parametersEncoding_));
            body.append(ZVURLEncode::bytesInEncoding(value.stringValue(), parametersEncoding_));
        }
    }
    body.append(ZVURLEncode::bytesInEncoding("\r\n--" + boundary + "--\r\n", parametersEncoding_));
    return body;
}

void ZVHTTPConnection::start() {
    // The strong reference keeps this object alive until start returns, even if a failure report
    // drops the caller's last reference.
    auto keep = self<ZVHTTPConnection>();
    if (state_ != Idle) return fail(kBusy);
    if (url_.empty()) return fail(kBadRequest);

    if (method_ == GET && !parameters_.empty()) {
        std::string query = stringWithParameters(parameters_);
        if (!query.empty()) {
            size_t mark = url_.find('?');
            if (mark == std::string::npos) {
                url_ += "?" + query;
            } else {
                // Pairs already in the URL stay as they were written (escaped once); a parameter
                // of the same name wins.
                std::string base = url_.substr(0, mark);
                for (const std::string& piece : pf::text::componentsSeparatedBy(url_.substr(mark + 1), "&")) {
                    size_t eq = piece.find('=');
                    if (eq == std::string::npos) continue;
                    if (parameters_.has(piece.substr(0, eq))) continue;
                    query += "&" + piece;
                }
                url_ = base + "?" + query;
            }
        }
    }

    pf::HttpRequest request(url_, 0);  // the time-out is this connection's own timer
    request.setMaximumBodyLength(kMaxResponseLength);
    switch (method_) {
        case GET:
            request.setMethod("GET");
            state_ = Getting;
            break;
        case RawPOST:
            // Raw and multipart posts replace any time-out set by the caller with 120 seconds, and
            // because reset keeps timeout_ under willResend, that value stays for later starts.
            timeout_ = 120.0;
            request.setMethod("POST");
            request.setBody(rawData_);
            state_ = Posting;
            break;
        case FormPOST:
            request.setMethod("POST");
            request.setHeader("Content-Type", "application/x-www-form-urlencoded");
            // The form body is the same text a GET query would carry, converted to bytes in
            // parametersEncoding_.
            request.setBody(pf::Data::fromString(
                ZVURLEncode::bytesInEncoding(stringWithParameters(parameters_), parametersEncoding_)));
            state_ = Posting;
            break;
        case MultipartPOST: {
            timeout_ = 120.0;
            std::string boundary = boundaryForParameters(parameters_);
            request.setBody(multipartBody(parameters_, boundary));
            request.setMethod("POST");
            request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
            state_ = Posting;
            break;
        }
        default: return fail(kBadRequest);
    }
    // Custom headers are applied after the method's own headers, so they can replace the form
    // post's Content-Type. The multipart Content-Type is never replaced, because its boundary must
    // match the body.
    for (const auto& [name, value] : customHeaders_) {
        if (method_ == MultipartPOST && iequals(name, "Content-Type")) {
            ZVConsole::write("!!! Warning: content-type is found in the custom header fileds while form-data posting.");
            continue;
        }
        request.setHeader(name, value.stringValue());
    }
    request.setCachePolicy(cachePolicyOf(cachePolicy_));
    request.setHandlesCookies(handlesCookies_);
    httpRequest_ = std::move(request);

    // A time-out of 0 or less arms no timer. The timer captures only a weak reference, so a
    // pending timer does not keep the connection alive.
    if (timeout_ > 0) {
        pf::Weak<ZVHTTPConnection> weak = keep;
        timer_ = pf::Timer::scheduled(
            timeout_, false,
            [weak](pf::Timer&) {
                if (auto c = weak.lock()) c->timeOut();
            },
            pf::RunLoop::current());
    }

    pf::Url parsed(url_);
    // This check runs after the timer is armed, and fail goes through reset, which invalidates
    // that timer again.
    if (!parsed.isValid() || (parsed.scheme() != "http" && parsed.scheme() != "https") || parsed.host().empty())
        return fail(kCannotConnect);
    launch();
    profiler_ = pf::make<ZVPerformanceProfiler>(url_);
}

// Used for the first launch and again to resend with credentials. Callbacks are delivered on the
// run loop of the calling thread, and the delegate is handed over as a weak pointer.
void ZVHTTPConnection::launch() {
    ignoreBody_ = false;
    std::weak_ptr<pf::HttpConnectionDelegate> me =
        std::static_pointer_cast<pf::HttpConnectionDelegate>(self<ZVHTTPConnection>());
    httpConnection_ = pf::HttpConnection::start(*httpRequest_, me, pf::RunLoop::current());
}

void ZVHTTPConnection::cancel() { reset(); }

void ZVHTTPConnection::timeOut() {
    // fail can release the delegate's reference to this object, so a strong reference is held
    // across the call.
    auto keep = self<ZVHTTPConnection>();
    fail(kTimedOut);
}

void ZVHTTPConnection::fail(int64_t code) { failWith(pf::Error(kErrorDomain, code)); }

// The delegate is told before reset, so inside the callback it can still read url(),
// httpResponse(), responseData() and the byte counts.
void ZVHTTPConnection::failWith(const pf::Error& error) {
    auto keep = self<ZVHTTPConnection>();
    profiler_.reset();
    if (auto d = delegate()) d->httpConnectionDidFail(*this, error);
    reset();
}

// The exchange state is always cleared. The configuration and the delegate are cleared only when
// willResend_ is off, which is what lets the same object be started again.
void ZVHTTPConnection::reset() {
    httpRequest_.reset();
    if (httpConnection_) {
        httpConnection_->cancel();
        httpConnection_.reset();
    }
    responseData_.clear();
    httpResponse_.reset();
    bytesReceived_ = 0;
    bytesExpected_ = 0;
    if (timer_) {
        timer_->invalidate();
        timer_.reset();
    }
    state_ = Idle;
    authenticationFailures_ = 0;
    ignoreBody_ = false;
    if (!willResend_) {
        delegate_.reset();
        method_ = GET;
        url_.clear();
        parametersEncoding_ = kCFStringEncodingUTF8;
        parameters_.clear();
        customHeaders_.clear();
        timeout_ = 15.0;
        cachePolicy_ = 0;
        handlesCookies_ = true;
        rawData_.clear();
        profiler_.reset();
    }
}

// Returns true when it has taken charge of the response. A first 401 carrying a challenge asks the
// delegate for a credential and resends with "Basic " plus the base64 of "user:password". A second
// 401 in the same exchange fails with kAuthenticationFailed, since the counter is cleared only by
// reset.
bool ZVHTTPConnection::handleAuthenticationChallenge(const pf::HttpResponse& response) {
    if (response.statusCode() != 401 || response.header("WWW-Authenticate").empty()) return false;
    // Over https a challenge other than the server's trust goes on without a credential: the
    // 401 is the reply.
    if (pf::Url(url_).scheme() != "http") return false;
    if (authenticationFailures_ > 0) {
        fail(kAuthenticationFailed);
        return true;
    }
    std::optional<ZVHTTPCredential> credential;
    if (auto d = delegate()) credential = d->credentialForHTTPConnection(*this);
    if (!credential) {
        fail(kNoCredential);
        return true;
    }
    ++authenticationFailures_;
    httpRequest_->setHeader("Authorization",
                            "Basic " + pf::text::base64Encode(credential->user + ":" + credential->password));
    // The old connection is cancelled before relaunching; any late callbacks from it fail the
    // identity check in the handlers.
    httpConnection_->cancel();
    launch();
    return true;
}

void ZVHTTPConnection::connectionDidReceiveResponse(pf::HttpConnection& connection, const pf::HttpResponse& response) {
    // Callbacks from a connection that was cancelled or replaced are ignored.
    if (&connection != httpConnection_.get()) return;
    auto keep = self<ZVHTTPConnection>();
    if (handleAuthenticationChallenge(response)) return;
    httpResponse_ = response;
    bytesExpected_ = response.expectedContentLength();
    // A compressed body arrives decoded, so its announced length says nothing about it.
    std::string coding = response.header("Content-Encoding");
    // Setting -1 skips the length check at the finish. For example, a gzip body announced as 500
    // bytes that decodes to 2000 bytes would otherwise fail as a short body.
    if (!coding.empty() && !iequals(coding, "identity")) bytesExpected_ = -1;
    responseData_.clear();
    if (auto d = delegate()) d->httpConnectionDidReceiveResponse(*this, response);
}

void ZVHTTPConnection::connectionDidReceiveData(pf::HttpConnection& connection, const pf::Data& data) {
    if (&connection != httpConnection_.get()) return;
    auto keep = self<ZVHTTPConnection>();
    responseData_.append(data);
    bytesReceived_ += int64_t(data.length());
    // expected is -1 whenever the length is unknown or the body is compressed.
    if (auto d = delegate()) d->httpConnectionDidReceiveBytes(*this, bytesReceived_, bytesExpected_);
}

void ZVHTTPConnection::connectionDidSendBodyData(pf::HttpConnection& connection, int64_t, int64_t totalBytesWritten,
                                                 int64_t totalBytesExpected) {
    // Upload progress is reported only for posts.
    if (&connection != httpConnection_.get() || state_ != Posting) return;
    auto keep = self<ZVHTTPConnection>();
    if (auto d = delegate()) d->httpConnectionDidSendBytes(*this, totalBytesWritten, totalBytesExpected);
}

void ZVHTTPConnection::connectionDidFinishLoading(pf::HttpConnection& connection) {
    if (&connection != httpConnection_.get()) return;
    auto keep = self<ZVHTTPConnection>();
    profiler_.reset();
    // For example, with 1000 bytes announced and 600 received, the exchange fails with kShortBody
    // instead of reporting success.
    if (bytesExpected_ != -1 && bytesReceived_ != bytesExpected_) return fail(kShortBody);
    // Copies are handed over because the delegate may call cancel inside the callback, and reset
    // would then clear the members it is reading.
    pf::HttpResponse response = httpResponse_ ? *httpResponse_ : pf::HttpResponse();
    pf::Data data = responseData_;
    if (auto d = delegate()) d->httpConnectionDidFinish(*this, response, data);
    reset();
}

void ZVHTTPConnection::connectionDidFailWithError(pf::HttpConnection& connection, const pf::Error& error) {
    if (&connection != httpConnection_.get()) return;
    // A body cut off before its announced length is the short body it is, not a lost line.
    if (httpResponse_ && bytesExpected_ != -1 && bytesReceived_ < bytesExpected_ &&
        error.is(pf::HttpError::kDomain, pf::HttpError::NetworkConnectionLost)) {
        profiler_.reset();
        return fail(kShortBody);
    }
    failWith(error);
}
