/*
 * Builds and runs one HTTP request through pf::HttpConnection and hands the collected reply to a
 * weakly held delegate. requestWithURL stores the address, method and parameters, and
 * requestWithAccessToken adds "access_token" to them first. connect then puts the string
 * parameters into the address for non-POST methods, or into a multipart or form body for POST, and
 * keeps the connection so that isRunning and disconnect can see it. The connection callbacks reset
 * the buffer on each response and append the data as it arrives. On finish or failure they drop
 * the connection before telling the delegate.
 */
#include "account/sns/ZVOAuthRequest.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVHTTPEngine/ZVURLEncode.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/Url.h"
#include "pf/graphics/Image.h"

namespace {

// A parameter counts as a file when it holds raw bytes or a picture; such values never go into an
// address or a form body.
bool isFileValue(const pf::Value& v) { return v.isData() || v.as<pf::Image>() != nullptr; }

// Joins the string parameters as name=value with '&' in the dictionary's iteration order, escaping
// only the value. Values that are neither strings nor files are dropped without a warning.
std::string joinedPairs(const pf::Dictionary& params, const std::string& httpMethod) {
    std::string pairs;
    for (const auto& [name, value] : params) {
        if (isFileValue(value)) {
            // Only a warning: the file is skipped under every method.
            if (httpMethod == "GET") ZVLogWarning("can not use GET to upload a file");
            continue;
        }
        if (!value.isString()) continue;
        if (!pairs.empty()) pairs += "&";
        pairs += name + "=" + ZVURLEncode::URLEncodedString(value.stringValue());
    }
    return pairs;
}

}  // namespace

std::string ZVOAuthRequest::serializeURL(const std::string& baseURL, const pf::Dictionary& params,
                                         const std::string& httpMethod) {
    std::string separator = pf::Url(baseURL).query().empty() && baseURL.find('?') == std::string::npos ? "?" : "&";
    return baseURL + separator + joinedPairs(params, httpMethod);
}

std::optional<std::string> ZVOAuthRequest::getParamValueFromUrl(const std::string& text, const std::string& paramName) {
    if (text.empty() || paramName.empty()) return std::nullopt;
    // "code" and "code=" are accepted alike.
    std::string key = paramName.back() == '=' ? paramName : paramName + "=";
    size_t at = text.find(key);
    if (at == std::string::npos) return std::nullopt;
    // The key must start the text or follow '?', '&' or '#'. For "code" in "...?error_code=5" the
    // match follows '_', so the result is nothing.
    if (at > 0) {
        char before = text[at - 1];
        if (before != '?' && before != '&' && before != '#') return std::nullopt;
    }
    size_t start = at + key.size();
    // The value runs to the next '&' or to the end: "#access_token=abc&expires_in=3600" gives
    // "abc". A key with an empty value gives "" rather than nothing.
    size_t end = text.find('&', start);
    std::string raw = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
    // If percent-decoding fails, the undecoded text is returned.
    return pf::text::percentDecode(raw).value_or(raw);
}

pf::Ref<ZVOAuthRequest> ZVOAuthRequest::requestWithURL(const std::string& url, const std::string& httpMethod,
                                                       const pf::Dictionary& params,
                                                       std::weak_ptr<ZVOAuthRequestDelegate> delegate) {
    // Only the fields are set here; nothing goes out until connect.
    auto request = pf::make<ZVOAuthRequest>();
    request->url_ = url;
    request->httpMethod_ = httpMethod;
    request->params_ = params;
    request->delegate_ = std::move(delegate);
    return request;
}

pf::Ref<ZVOAuthRequest> ZVOAuthRequest::requestWithAccessToken(const std::string& accessToken, const std::string& url,
                                                               const std::string& httpMethod,
                                                               const pf::Dictionary& params,
                                                               std::weak_ptr<ZVOAuthRequestDelegate> delegate) {
    // Works on a copy, so the caller's dictionary is left without the token.
    pf::Dictionary withToken = params;
    withToken.set("access_token", accessToken);
    return requestWithURL(url, httpMethod, withToken, std::move(delegate));
}

ZVOAuthRequest::~ZVOAuthRequest() {
    // A request still running is cancelled when its last reference goes away.
    if (connection_) connection_->cancel();
}

void ZVOAuthRequest::connect() {
    const bool post = httpMethod_ == "POST";
    // POST sends the bare address with the parameters in the body; every other method carries them
    // in the address, tokens included.
    pf::HttpRequest request(post ? url_ : serializeURL(url_, params_, httpMethod_), kTimeout);
    request.setMethod(httpMethod_);
    request.setCachePolicy(pf::HttpCachePolicy::ReloadIgnoringLocalCacheData);
    request.setCacheStoragePolicy(pf::HttpCacheStoragePolicy::NotAllowed);  // it holds the tokens
    // No cookies are sent or stored on these calls.
    request.setHandlesCookies(false);
    request.setMaximumBodyLength(kMaxReplyBytes);
    if (post) {
        bool hasRawData = false;
        // The multipart body is always built. When no file parameter went in, it is discarded and
        // the form body is sent instead.
        pf::Data multipart = postBodyHasRawData(hasRawData);
        if (hasRawData) {
            request.setHeader("Content-Type", std::string("multipart/form-data; boundary=") + kBoundary);
            request.setBody(std::move(multipart));
        } else {
            request.setHeader("Content-Type", "application/x-www-form-urlencoded");
            request.setBody(pf::Data::fromString(formBody()));
        }
    }
    // Stored so that isRunning turns true and disconnect or the destructor can cancel the
    // connection; this object is the connection's delegate.
    connection_ = pf::HttpConnection::start(std::move(request), self<ZVOAuthRequest>());
}

void ZVOAuthRequest::disconnect() {
    responseData_ = pf::Data();
    if (connection_) connection_->cancel();
    connection_.reset();
}

std::string ZVOAuthRequest::formBody() const { return joinedPairs(params_, httpMethod_); }

// Layout: an opening boundary line, then each string part followed by a boundary line, then the
// file parts separated by "\r\n--boundary\r\n". The closing "\r\n--boundary--\r\n" is added only
// when a file went in.
pf::Data ZVOAuthRequest::postBodyHasRawData(bool& hasRawData) const {
    const std::string B = kBoundary;
    pf::Data body;
    appendUTF8Body(body, "--" + B + "\r\n");
    for (const auto& [name, value] : params_) {
        if (!value.isString()) continue;
        appendUTF8Body(body,
                       "Content-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" + value.stringValue() + "\r\n");
        appendUTF8Body(body, "--" + B + "\r\n");
    }
    hasRawData = false;
    bool first = true;
    for (const auto& [name, value] : params_) {
        if (!isFileValue(value)) continue;
        // The first file needs no separator because the string section already ended with a
        // boundary line.
        if (!first) appendUTF8Body(body, "\r\n--" + B + "\r\n");
        first = false;
        hasRawData = true;
        appendUTF8Body(body, "Content-Disposition: form-data; name=\"" + name + "\"; filename=\"file\"\r\n");
        if (auto image = value.as<pf::Image>()) {
            appendUTF8Body(body, "Content-Type: image/png\r\nContent-Transfer-Encoding: binary\r\n\r\n");
            // If the picture yields no PNG bytes, its part goes out with empty content.
            if (auto png = image->pngData()) body.append(*png);
        } else {
            appendUTF8Body(body, "Content-Type: content/unknown\r\nContent-Transfer-Encoding: binary\r\n\r\n");
            body.append(*value.asData());
        }
    }
    if (hasRawData) appendUTF8Body(body, "\r\n--" + B + "--\r\n");
    return body;
}

void ZVOAuthRequest::connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse&) {
    // A new response discards any bytes gathered for an earlier one.
    responseData_ = pf::Data();
}

void ZVOAuthRequest::connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) { responseData_.append(data); }

void ZVOAuthRequest::connectionDidFinishLoading(pf::HttpConnection&) {
    // Keeps this object alive while the delegate may release it. The data is moved out and the
    // connection reset before the callback, so isRunning is already false and the delegate may
    // connect again.
    auto me = self<ZVOAuthRequest>();
    pf::Data data = std::move(responseData_);
    responseData_ = pf::Data();
    connection_.reset();
    if (auto d = delegate_.lock()) d->requestDidFinishLoadingWithData(*this, data);
}

void ZVOAuthRequest::connectionDidFailWithError(pf::HttpConnection&, const pf::Error& error) {
    // Same guard and order as on finish; the buffer is dropped and the failure goes through
    // failedWithError.
    auto me = self<ZVOAuthRequest>();
    responseData_ = pf::Data();
    connection_.reset();
    failedWithError(error);
}

void ZVOAuthRequest::failedWithError(const pf::Error& error) {
    if (auto d = delegate_.lock()) d->requestDidFailWithError(*this, error);
}
