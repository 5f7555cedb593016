// The OAuth 1.0a signer of one platform object: HMAC-SHA1 signatures, the request-token and
// access-token exchanges (by verifier, or xAuth), and the signing of API requests. Results go to
// its OAuthObserver (held weakly) on the run loop the exchange was started on. A refused
// timestamp teaches it a clock offset and restarts authorisation at the request token, once per
// exchange; a second refusal is reported as -3. A token reply is at most kMaxReplyBytes (1 MiB):
// a longer one fails as a lost connection does (-1), and no reply is kept in the URL cache.
//
// Parameter dictionaries hold text values that callers have already percent-encoded.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pf/foundation/Data.h"
#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "pf/net/HttpConnection.h"
#include "share/OpenPlatform/OAuth1/OAuthObserver.h"

class OAuth : public pf::Object, public pf::HttpConnectionDelegate {
public:
    // Keys: "requst_token_base_url" (spelled so), "authorize_base_url", "access_token_base_url",
    // "oauth_consumer_key", "oauth_consumer_secret"; each optional.
    static constexpr int64_t kMaxReplyBytes = int64_t(1) << 20;

    explicit OAuth(const pf::Dictionary& parameters = {});
    ~OAuth() override;

    void setObserver(std::weak_ptr<OAuthObserver> observer) { observer_ = std::move(observer); }

    void asyncRequestRequestTokenWithCallbackUrl(const std::string& callbackUrl);
    void asyncRequestAccessTokenWithVerifier(const std::optional<std::string>& verifier);
    void asyncRequestAccessTokenWithUsername(const std::string& username, const std::string& password);

    // Adds the OAuth parameters and "oauth_signature" to `parameters`; false and nothing added
    // when not authorised or something is missing.
    bool accessCompleteParametersWithMethod(const std::string& method, const std::string& url,
                                            pf::Dictionary& parameters);

    static std::optional<std::string> generateParametersString(const pf::Dictionary& parameters);
    static std::string generateOAuthHeader(const pf::Dictionary& parameters);

    const std::string& authString() const { return oauth_signature; }
    void fillNonceTimeAndStamp();
    void fillSignature(const std::string& url);
    void adjustTimeStamp(double serverTime);

    static std::string stringUrlEncoded(const std::string& text);
    std::string accessTimestamp() const;
    static std::string accessNonce();
    static void parametersInUrl(const std::string& url, pf::Dictionary& parameters);
    static std::string generateBaseStringWithMethod(const std::string& method, const std::string& url,
                                                    pf::Dictionary& parameters);
    std::string accessSignatureWithMethod(const std::string& method, const std::string& url,
                                          pf::Dictionary& parameters) const;
    static bool timestampInvalid(const std::string& reply);

    // pf::HttpConnectionDelegate
    void connectionDidReceiveResponse(pf::HttpConnection&, const pf::HttpResponse&) override;
    void connectionDidReceiveData(pf::HttpConnection&, const pf::Data& data) override;
    void connectionDidFinishLoading(pf::HttpConnection&) override;
    void connectionDidFailWithError(pf::HttpConnection&, const pf::Error& error) override;

    // The signer's state; names as the exchange's parameters.
    std::string request_token_base_url;
    std::string authorize_base_url;
    std::string access_token_base_url;
    std::string x_auth_username;
    std::string x_auth_password;
    std::string x_auth_mode;
    std::string oauth_callback;
    std::string oauth_consumer_key;
    std::string oauth_consumer_secret;
    std::string oauth_signature_method;
    std::string oauth_version;
    std::string oauth_signature;
    std::string oauth_timestamp;
    std::string oauth_nonce;
    std::string oauth_token;
    std::string oauth_token_secret;
    std::optional<std::string> oauth_verifier;
    double timestamp_offset = 0;
    bool isRequestToken = false;
    bool isAuthorized = false;

private:
    void requestRequestToken(const std::string& callbackUrl);
    void send(const std::string& endpoint, pf::Dictionary parameters);
    // The protocol's own parameters, encoded, after what `parameters` holds: the consumer key,
    // the token (when `withToken`), the nonce, the signature method, the time stamp and the
    // version, in that order.
    void appendOAuthParameters(pf::Dictionary& parameters, bool withToken) const;
    void report(int code, const std::string& text);

    std::weak_ptr<OAuthObserver> observer_;
    pf::Ref<pf::HttpConnection> httpConnection_;
    pf::Data responseData_;
    // Clock restarts since the exchange began: a second refusal is an error, not a loop.
    int timestampRestarts_ = 0;
};
