/*
 * Signs and runs the OAuth 1.0a token exchanges with HMAC-SHA1, and signs later API calls. A flow
 * begins with asyncRequestRequestTokenWithCallbackUrl, whose reply goes to the observer's
 * onOAuthRequestToken. The verifier or xAuth username/password step then fetches the access token,
 * sets isAuthorized and calls onOAuthAccessToken. After that, accessCompleteParametersWithMethod
 * adds signed oauth_* values to API parameters. Every exchange goes through send as a signed GET
 * with its parameters in the query, one at a time. connectionDidFinishLoading parses each reply
 * and, after one clock refusal, shifts timestamp_offset and restarts the request-token step.
 */
#include "share/OpenPlatform/OAuth1/OAuth.h"

#include <cmath>
#include <cstdlib>
#include <random>

#include "pf/foundation/Crypto.h"
#include "pf/foundation/Text.h"
#include "pf/runtime/Clock.h"
#include "share/OpenPlatform/OAuth1/OAuthBase64.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"

namespace {
// Keys are read exactly as spelled in the constructor, so the dictionary must use
// "requst_token_base_url".
std::string take(const pf::Dictionary& d, const char* key) { return d[key].stringValue(); }

// The text after `marker` (plus `skip` characters) up to the next "&" or the end.
std::string fieldAfter(const std::string& text, size_t markerEnd) {
    if (markerEnd >= text.size()) return {};
    // For "oauth_token=ab&oauth_token_secret=cd" with markerEnd 12, the result is "ab". A
    // markerEnd at or past the end gives an empty string.
    size_t end = text.find('&', markerEnd);
    return text.substr(markerEnd, end == std::string::npos ? std::string::npos : end - markerEnd);
}

bool leadingInteger(const std::string& s, int64_t& out) {
    // Only the leading digits count: "1200&x" reads as 1200, and "abc" reads as 0.
    size_t i = 0;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') ++i;
    if (i == 0) {
        out = 0;
        return true;  // reads as 0, as a number scan of no digits does
    }
    out = std::strtoll(s.substr(0, i).c_str(), nullptr, 10);
    return true;
}
}  // namespace

OAuth::OAuth(const pf::Dictionary& p)
    : request_token_base_url(take(p, "requst_token_base_url")),
      authorize_base_url(take(p, "authorize_base_url")),
      access_token_base_url(take(p, "access_token_base_url")),
      x_auth_mode("client_auth"),
      oauth_consumer_key(take(p, "oauth_consumer_key")),
      oauth_consumer_secret(take(p, "oauth_consumer_secret")),
      oauth_signature_method("HMAC-SHA1"),
      oauth_version("1.0") {}

OAuth::~OAuth() {
    if (httpConnection_) httpConnection_->cancel();
}

std::string OAuth::stringUrlEncoded(const std::string& text) { return OpenPlatformUtils::stringUrlEncoded(text); }

std::string OAuth::accessTimestamp() const {
    // The result is current Unix seconds plus the server-derived offset, truncated toward zero and
    // narrowed to 32 bits. For example, now 1000.7 with offset 5 gives "1005".
    double t = pf::Clock::current().now().timeIntervalSince1970() + timestamp_offset;
    return std::to_string(static_cast<int32_t>(static_cast<int64_t>(std::trunc(t))));
}

std::string OAuth::accessNonce() {
    static thread_local std::mt19937 rng{std::random_device{}()};
    uint32_t r = rng();
    // The nonce falls in 123400..9999998, so it always has 6 or 7 digits.
    return std::to_string(r % 9876599u + 123400u);
}

void OAuth::fillNonceTimeAndStamp() {
    oauth_timestamp = accessTimestamp();
    oauth_nonce = accessNonce();
}

void OAuth::adjustTimeStamp(double serverTime) {
    // The offset is measured against the timestamp last sent and replaces the previous offset.
    // With a zero offset, sending 1000 when the server says 1060 sets it to 60.
    timestamp_offset = serverTime - double(std::strtoll(oauth_timestamp.c_str(), nullptr, 10));
}

void OAuth::parametersInUrl(const std::string& url, pf::Dictionary& parameters) {
    size_t q = url.find('?');
    if (q == std::string::npos) return;
    // Pairs without "=" are skipped. Values are kept in their encoded form, to match the
    // already-encoded OAuth values.
    for (const auto& piece : pf::text::componentsSeparatedBy(url.substr(q + 1), "&")) {
        size_t eq = piece.find('=');
        if (eq == std::string::npos) continue;
        parameters.set(piece.substr(0, eq), piece.substr(eq + 1));
    }
}

std::optional<std::string> OAuth::generateParametersString(const pf::Dictionary& parameters) {
    if (parameters.empty()) return std::nullopt;
    std::vector<std::string> pairs;
    // Values are joined without further encoding because callers encode them first. For example,
    // {b:"2", a:"1"} gives "a=1&b=2".
    for (const auto& key : OpenPlatformUtils::sortedKeys(parameters))
        pairs.push_back(key + "=" + parameters[key].stringValue());
    return pf::text::join(pairs, "&");
}

std::string OAuth::generateOAuthHeader(const pf::Dictionary& parameters) {
    std::vector<std::string> pairs;
    for (const auto& key : OpenPlatformUtils::sortedKeys(parameters))
        pairs.push_back(key + "=\"" + parameters[key].stringValue() + "\"");
    return "OAuth " + pf::text::join(pairs, ",");
}

std::string OAuth::generateBaseStringWithMethod(const std::string& method, const std::string& url,
                                                pf::Dictionary& parameters) {
    // The URL's query parameters are merged into the caller's dictionary. send relies on this so
    // they reach the final query. The parameter string is encoded a second time inside the base
    // string.
    parametersInUrl(url, parameters);
    std::string address = url.substr(0, url.find('?'));
    return pf::text::toUpper(method) + "&" + stringUrlEncoded(address) + "&" +
           stringUrlEncoded(generateParametersString(parameters).value_or(""));
}

std::string OAuth::accessSignatureWithMethod(const std::string& method, const std::string& url,
                                             pf::Dictionary& parameters) const {
    std::string base = generateBaseStringWithMethod(method, url, parameters);
    // The token secret joins the key as held; only the consumer secret is encoded.
    std::string key = stringUrlEncoded(oauth_consumer_secret) + "&" + oauth_token_secret;
    pf::Data digest = pf::Crypto::hmacSha1(pf::Data::fromString(key), pf::Data::fromString(base));
    // A SHA-1 digest is 20 bytes, which is 28 base64 characters, so 32 is enough; capacity comes
    // back as the written length. On failure the result is empty, and send then aborts.
    char out[32];
    size_t capacity = sizeof out;
    if (!OAuthBase64Encode(digest.bytes(), digest.length(), out, &capacity)) return {};
    return std::string(out, capacity);
}

bool OAuth::timestampInvalid(const std::string& reply) {
    return pf::text::contains(reply, "oauth_acceptable_timestamps=") || pf::text::contains(reply, "timestamp_refused");
}

void OAuth::appendOAuthParameters(pf::Dictionary& parameters, bool withToken) const {
    parameters.set("oauth_consumer_key", stringUrlEncoded(oauth_consumer_key));
    if (withToken) parameters.set("oauth_token", stringUrlEncoded(oauth_token));
    parameters.set("oauth_nonce", stringUrlEncoded(oauth_nonce));
    parameters.set("oauth_signature_method", stringUrlEncoded(oauth_signature_method));
    parameters.set("oauth_timestamp", stringUrlEncoded(oauth_timestamp));
    parameters.set("oauth_version", stringUrlEncoded(oauth_version));
}

void OAuth::fillSignature(const std::string& url) {
    pf::Dictionary parameters;
    // The current nonce and timestamp are reused without being refreshed, and no extra parameters
    // are signed. The result is only stored in oauth_signature.
    appendOAuthParameters(parameters, true);
    oauth_signature = accessSignatureWithMethod("GET", url, parameters);
}

bool OAuth::accessCompleteParametersWithMethod(const std::string& method, const std::string& url,
                                               pf::Dictionary& parameters) {
    // This requires an access token and every field to be non-empty. On false, the parameters are
    // left untouched.
    if (!isAuthorized || oauth_token.empty() || oauth_token_secret.empty() || oauth_consumer_key.empty() ||
        oauth_consumer_secret.empty() || oauth_signature_method.empty() || oauth_version.empty() || method.empty() ||
        url.empty())
        return false;
    fillNonceTimeAndStamp();
    appendOAuthParameters(parameters, true);
    oauth_signature = accessSignatureWithMethod(method, url, parameters);
    parameters.set("oauth_signature", stringUrlEncoded(oauth_signature));
    return true;
}

void OAuth::asyncRequestRequestTokenWithCallbackUrl(const std::string& callbackUrl) {
    // Each new authorisation allows one clock retry. The retry itself calls requestRequestToken
    // directly, so the counter is not reset.
    timestampRestarts_ = 0;
    requestRequestToken(callbackUrl);
}

void OAuth::requestRequestToken(const std::string& callbackUrl) {
    // Any missing value makes this return silently: nothing is sent and nothing is reported.
    if (request_token_base_url.empty() || oauth_consumer_key.empty() || oauth_consumer_secret.empty() ||
        oauth_signature_method.empty() || oauth_version.empty() || callbackUrl.empty())
        return;
    isRequestToken = true;
    // With the token secret cleared, the signing key is the encoded consumer secret plus "&".
    oauth_token.clear();
    oauth_token_secret.clear();
    oauth_callback = callbackUrl;
    fillNonceTimeAndStamp();
    pf::Dictionary parameters{{"oauth_callback", stringUrlEncoded(oauth_callback)}};
    appendOAuthParameters(parameters, false);
    send(request_token_base_url, std::move(parameters));
}

void OAuth::asyncRequestAccessTokenWithVerifier(const std::optional<std::string>& verifier) {
    if (access_token_base_url.empty() || oauth_token.empty() || oauth_token_secret.empty() ||
        oauth_consumer_key.empty() || oauth_consumer_secret.empty() || oauth_signature_method.empty() ||
        oauth_version.empty())
        return;
    isRequestToken = false;
    oauth_verifier = verifier;
    fillNonceTimeAndStamp();
    pf::Dictionary parameters;
    appendOAuthParameters(parameters, true);
    // With no verifier, the oauth_verifier field is left out entirely.
    if (verifier) parameters.set("oauth_verifier", stringUrlEncoded(*verifier));
    send(access_token_base_url, std::move(parameters));
}

void OAuth::asyncRequestAccessTokenWithUsername(const std::string& username, const std::string& password) {
    if (access_token_base_url.empty() || oauth_consumer_key.empty() || oauth_consumer_secret.empty() ||
        oauth_signature_method.empty() || oauth_version.empty() || username.empty() || password.empty())
        return;
    isRequestToken = false;
    oauth_token.clear();
    oauth_token_secret.clear();
    x_auth_username = username;
    x_auth_password = password;
    fillNonceTimeAndStamp();
    pf::Dictionary parameters{
        {"x_auth_username", stringUrlEncoded(x_auth_username)},
        {"x_auth_password", stringUrlEncoded(x_auth_password)},
        {"x_auth_mode", stringUrlEncoded(x_auth_mode)},
    };
    // xAuth has no token yet, so oauth_token is neither signed nor sent.
    appendOAuthParameters(parameters, false);
    send(access_token_base_url, std::move(parameters));
}

void OAuth::send(const std::string& endpoint, pf::Dictionary parameters) {
    // Any query parameters in the endpoint are merged into the parameters here. An empty signature
    // aborts the send without any report.
    std::string signature = accessSignatureWithMethod("GET", endpoint, parameters);
    if (signature.empty()) return;
    oauth_signature = signature;
    parameters.set("oauth_signature", stringUrlEncoded(signature));
    // The endpoint's own query parameters are signed and travel in the parameter string.
    std::string address = endpoint.substr(0, endpoint.find('?'));
    // The request has a 60-second timeout.
    pf::HttpRequest request(address + "?" + generateParametersString(parameters).value_or(""), 60.0);
    request.setCachePolicy(pf::HttpCachePolicy::ReloadIgnoringLocalCacheData);
    request.setCacheStoragePolicy(pf::HttpCacheStoragePolicy::NotAllowed);  // it holds the tokens
    request.setMaximumBodyLength(kMaxReplyBytes);
    request.setHandlesCookies(false);
    // One exchange at a time: a request still running is abandoned for the new one.
    if (httpConnection_) httpConnection_->cancel();
    // The body buffer is cleared so a reply from the abandoned exchange cannot mix with the new
    // one.
    responseData_.clear();
    httpConnection_ =
        pf::HttpConnection::start(std::move(request), std::weak_ptr<pf::HttpConnectionDelegate>(self<OAuth>()));
}

void OAuth::report(int code, const std::string& text) {
    // If the observer is gone, errors are dropped silently.
    if (auto observer = observer_.lock()) observer->onOAuthError(*this, code, text);
}

// Clearing on each response means only the last response's body is kept.
void OAuth::connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse&) { responseData_.clear(); }

void OAuth::connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) { responseData_.append(data); }

void OAuth::connectionDidFailWithError(pf::HttpConnection& connection, const pf::Error&) {
    connection.cancel();
    // A network failure is reported as code -1.
    report(-1, "网络连接错误");
}

void OAuth::connectionDidFinishLoading(pf::HttpConnection&) {
    std::string reply(responseData_.view());
    auto self = this->self<OAuth>();  // an observer may drop the platform, and this signer with it
    size_t tokenAt = reply.find("oauth_token=");
    size_t secretAt = reply.find("oauth_token_secret");
    // A reply is treated as a success only when it holds both fields. "oauth_token=" cannot match
    // inside "oauth_token_secret", because there the next character is "_".
    if (tokenAt != std::string::npos && secretAt != std::string::npos) {
        oauth_token = fieldAfter(reply, tokenAt + std::string("oauth_token=").size());
        // The + 1 skips the "=". For "oauth_token_secret=cd&x=1" the secret read is "cd".
        oauth_token_secret = fieldAfter(reply, secretAt + std::string("oauth_token_secret").size() + 1);
        auto observer = observer_.lock();
        // A request token leaves isAuthorized false. An access token sets it, and the full reply
        // is passed on so the observer can read any extra fields.
        if (isRequestToken) {
            isAuthorized = false;
            if (observer) observer->onOAuthRequestToken(*this, oauth_token);
        } else {
            isAuthorized = true;
            if (observer) observer->onOAuthAccessToken(*this, oauth_token, reply);
        }
        return;
    }
    if (timestampInvalid(reply)) {
        const std::string marker = "oauth_acceptable_timestamps=";
        size_t at = reply.find(marker);
        // For "oauth_acceptable_timestamps=1000-1200", the pieces are "1000" and "1200", so the
        // clock is aligned to the midpoint 1100 and the request-token step runs again. With no
        // stored callback, the offset still changes but nothing is resent or reported.
        if (at != std::string::npos) {
            auto pieces = pf::text::componentsSeparatedBy(reply.substr(at + marker.size()), "-");
            if (pieces.size() == 2 && timestampRestarts_ < 1) {
                ++timestampRestarts_;
                int64_t first = 0, second = 0;
                leadingInteger(pieces[0], first);
                leadingInteger(pieces[1], second);
                adjustTimeStamp(double(first + second) / 2.0);
                if (!oauth_callback.empty()) requestRequestToken(oauth_callback);
                return;
            }
        }
        // Code -3 covers a second refusal, a reply with only "timestamp_refused", and a range that
        // does not split into exactly two parts.
        report(-3, "时间戳无效!");
        return;
    }
    // Any other reply is reported as code -2.
    report(-2, "无效数据");
}
