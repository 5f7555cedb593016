/*
 * Starts HTTP exchanges for the platforms, relays their callbacks to a weakly held delegate, and
 * builds multipart/form-data POST requests. createConnection caps the reply length, starts the
 * transfer at once and makes the connection own itself through keepAlive_; that self-reference is
 * dropped when the transfer finishes, fails or is cancelled. For uploads,
 * packMultiPartRequestWithUrl writes the text fields through genFormData, then an optional file
 * part under a chosen field name, then the closing boundary, and multiPartPost wraps the finished
 * body in a POST.
 */
#include "share/OpenPlatform/MyUrlConnection.h"

#include <random>

#include "pf/foundation/Text.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"

pf::Ref<MyUrlConnection> MyUrlConnection::createConnection(const std::optional<pf::HttpRequest>& request,
                                                           std::weak_ptr<MyUrlConnectionDelegate> delegate) {
    if (!request) return nullptr;
    auto c = pf::make<MyUrlConnection>();
    c->delegate_ = std::move(delegate);
    // The self-reference lets a caller drop its handle and still receive the reply. Without it the
    // connection could be destroyed while the transfer is running.
    c->keepAlive_ = c;
    pf::HttpRequest limited = *request;
    limited.setMaximumBodyLength(kMaxReplyBytes);
    c->connection_ = pf::HttpConnection::start(std::move(limited), std::weak_ptr<pf::HttpConnectionDelegate>(c));
    return c;
}

std::string MyUrlConnection::GenBoundary() {
    // Each thread seeds its own generator once. The result looks like
    // "_Part_Boundary_042_123456.654321": the first draw is reduced with % 1000 to 0..999 and
    // padded to three digits, and the other two are padded to six.
    static thread_local std::mt19937 rng{std::random_device{}()};
    std::uniform_int_distribution<int> d(0, 999999);
    return pf::format("_Part_Boundary_%03d_%06d.%06d", d(rng) % 1000, d(rng), d(rng));
}

std::string MyUrlConnection::genFormData(const pf::Dictionary& params, const std::string& boundary) {
    std::string text;
    // Fields are written in sorted key order, one text/plain part each. Each value ends with CRLF
    // so the next "--boundary" starts on its own line. No closing boundary is written here;
    // packMultiPartRequestWithUrl adds it.
    for (const auto& key : OpenPlatformUtils::sortedKeys(params)) {
        text += "--" + boundary + "\r\n";
        text += "Content-Disposition: form-data; name=\"" + key + "\"\r\n";
        text += "Content-Type: text/plain;charset=UTF-8";
        text += "\r\n\r\n";
        text += params[key].stringValue();
        text += "\r\n";
    }
    return text;
}

pf::HttpRequest MyUrlConnection::packMultiPartRequestWithUrl(const std::string& url, const pf::Dictionary& params,
                                                             const std::string& fileDataName,
                                                             const std::optional<pf::Data>& fileData) {
    std::string boundary = GenBoundary();
    // With no fields, the text is just an opening boundary line. Without a file this gives the
    // body "--B\r\n--B--\r\n".
    std::string paramText = params.empty() ? "--" + boundary + "\r\n" : genFormData(params, boundary);
    pf::Data body;
    if (fileData) {
        // The file part is always labelled img.jpg and image/jpeg, whatever the bytes are. Only
        // its field name varies: "pic" or "file".
        body.append(paramText + "--" + boundary + "\r\n" + "Content-Disposition: form-data; name=\"" + fileDataName +
                    "\"; filename=\"img.jpg\"\r\nContent-Type: image/jpeg\r\n\r\n");
        body.append(*fileData);
        body.append("\r\n--" + boundary + "--\r\n");
    } else {
        body.append(paramText + "--" + boundary + "--\r\n");
    }
    return multiPartPost(url, boundary, std::move(body));
}

pf::HttpRequest MyUrlConnection::multiPartPost(const std::string& url, const std::string& boundary, pf::Data body) {
    pf::HttpRequest request(url);
    request.setMethod("POST");
    request.setHeader("Content-Type", "multipart/form-data; boundary=" + boundary);
    // The length is taken from the finished body. "Expect: 100-continue" lets the server refuse
    // before the body is sent.
    request.setHeader("Content-Length", std::to_string(body.length()));
    request.setHeader("Expect", "100-continue");
    request.setHandlesCookies(false);
    request.setCachePolicy(pf::HttpCachePolicy::ReloadIgnoringLocalCacheData);
    request.setBody(std::move(body));
    return request;
}

pf::HttpRequest MyUrlConnection::createMultiPartRequestWithUrl(const std::string& url, const pf::Dictionary& params,
                                                               const std::optional<pf::Data>& picData) {
    return packMultiPartRequestWithUrl(url, params, "pic", picData);
}

pf::HttpRequest MyUrlConnection::createMojianMultiPartRequestWithUrl(const std::string& url,
                                                                     const pf::Dictionary& params,
                                                                     const std::optional<pf::Data>& fileData) {
    return packMultiPartRequestWithUrl(url, params, "file", fileData);
}

std::string MyUrlConnection::stringUrlEncoded(const std::string& text) {
    return OpenPlatformUtils::stringUrlEncoded(text);
}

bool MyUrlConnection::onReceiveData(const pf::Data& data) {
    responseData.append(data);
    return true;
}

void MyUrlConnection::cancel() {
    // Nothing more reaches the delegate, also when the reply is already being delivered.
    delegate_.reset();
    if (connection_) connection_->cancel();
    keepAlive_.reset();
}

void MyUrlConnection::connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse& response) {
    // The copy keeps this object alive while the delegate runs, even if the delegate calls
    // cancel(), which resets keepAlive_.
    auto self = keepAlive_;
    if (auto d = delegate_.lock()) d->connectionDidReceiveResponse(*this, response);
}

void MyUrlConnection::connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) {
    auto self = keepAlive_;
    if (auto d = delegate_.lock()) d->connectionDidReceiveData(*this, data);
}

void MyUrlConnection::connectionDidFinishLoading(pf::HttpConnection&) {
    // The last callbacks move the self-reference out. The object then lives only until this call
    // returns, unless someone else still holds it.
    auto self = std::move(keepAlive_);
    if (auto d = delegate_.lock()) d->connectionDidFinishLoading(*this);
}

void MyUrlConnection::connectionDidFailWithError(pf::HttpConnection&, const pf::Error& error) {
    auto self = std::move(keepAlive_);
    if (auto d = delegate_.lock()) d->connectionDidFailWithError(*this, error);
}
