/*
 * Connects a platform to its OAuth 1.0a signer. initialize builds the signer from the endpoint
 * table and the platform item and restores saved tokens. authLogin asks for a request token, which
 * becomes an authorise URL for the observer. OnAuthoriztionRet checks the callback against the
 * issued token and starts the exchange; the access token is then saved and the profile fetched.
 * Requests are signed into a query string, form fields or an Authorization header.
 */
#include "share/OpenPlatform/OAuth1/OpenPlatform_OAuth1.h"

#include "pf/foundation/Text.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"

void OpenPlatform_OAuth1::initialize(int32_t platformId) {
    OpenPlatformBase::initialize(platformId);
    // initializeURL must fill the URL table before urlFor is read for the signer. A missing
    // platform item leaves the key and secret empty.
    initializeURL();
    auto item = getPlatformItem(platformId).value_or(agentItemInfo{});
    // A new signer: an exchange still running on the old one reports to nobody.
    if (oAuth_) oAuth_->setObserver({});
    oAuth_ = pf::make<OAuth>(pf::Dictionary{
        {"requst_token_base_url", urlFor("requestTokenUrl")},
        {"authorize_base_url", urlFor("authorizeUrl")},
        {"access_token_base_url", urlFor("accessTokenUrl")},
        {"oauth_consumer_key", item.consumerKey},
        {"oauth_consumer_secret", item.consumerSecret},
    });
    // The signer holds the platform weakly, so it keeps no platform alive.
    oAuth_->setObserver(std::weak_ptr<OAuthObserver>(self<OpenPlatform_OAuth1>()));
    const auto& a = accountInfo_;
    // A saved token and secret, both non-empty, mark the signer authorised without a new exchange,
    // with status 3 as after a fresh binding.
    if (a->accessToken && !a->accessToken->empty() && a->tokenSecret && !a->tokenSecret->empty()) {
        oAuth_->oauth_token = *a->accessToken;
        oAuth_->oauth_token_secret = *a->tokenSecret;
        oAuth_->isAuthorized = true;
        authStatus_ = 3;
    }
}

std::string OpenPlatform_OAuth1::callbackUrl() const {
    auto item = getPlatformItem(platform_);
    return item ? item->callbackUrl : std::string();
}

void OpenPlatform_OAuth1::authLogin() {
    OpenPlatformBase::authLogin();
    oAuth_->asyncRequestRequestTokenWithCallbackUrl(callbackUrl());
}

std::string OpenPlatform_OAuth1::getAuthorizeUrl(const std::string& requestToken, const std::string& callback) {
    // The request token goes in as given; only the callback is encoded.
    return urlFor("authorizeUrl") + "?oauth_token=" + requestToken +
           "&oauth_callback=" + OpenPlatformUtils::stringUrlEncoded(callback);
}

void OpenPlatform_OAuth1::onOAuthRequestToken(OAuth&, const std::string& requestToken) {
    // Remembered so that OnAuthoriztionRet accepts only this token. With no observer the URL is
    // dropped, but the token is still kept.
    issuedRequestToken_ = requestToken;
    if (auto observer = observer_.lock())
        observer->onOPAuthorizeUrl(*this, getAuthorizeUrl(requestToken, callbackUrl()));
}

void OpenPlatform_OAuth1::OnAuthoriztionRet(const std::string& url) {
    if (url.empty() || !pf::text::contains(url, "oauth_token")) return notifyObserver(1, -3, "参数错误");
    // The callback must name the request token this binding was issued; any other (a callback
    // a page made up, or one of an earlier attempt) would bind an account the user never chose.
    if (!isIssuedRequestToken(OpenPlatformUtils::getFieldValue(url, "oauth_token")))
        return notifyObserver(1, -3, "参数错误");
    // The issued token is cleared only after the verifier parses, so a bad callback leaves the
    // login open for a correct one.
    bool ok = false;
    auto verifier = parseVerifier(url, ok);
    if (!ok) return notifyObserver(1, -3, "参数错误");
    issuedRequestToken_.clear();  // a request token is exchanged once
    oAuth_->asyncRequestAccessTokenWithVerifier(verifier);
}

bool OpenPlatform_OAuth1::isIssuedRequestToken(const std::optional<std::string>& token) const {
    // An empty issued token, as once an exchange has begun, refuses every callback. A
    // percent-encoded token also matches: "a%2Fb" is accepted for "a/b".
    if (!token || token->empty() || issuedRequestToken_.empty()) return false;
    if (*token == issuedRequestToken_) return true;
    auto decoded = pf::text::percentDecode(*token);
    return decoded && *decoded == issuedRequestToken_;
}

std::optional<std::string> OpenPlatform_OAuth1::parseVerifier(const std::string& url, bool& isSuccess) {
    auto value = OpenPlatformUtils::getFieldValue(url, "oauth_verifier");
    // A callback without an oauth_verifier field fails, and OnAuthoriztionRet reports -3.
    isSuccess = value.has_value();
    return value;
}

void OpenPlatform_OAuth1::onOAuthAccessToken(OAuth& oauth, const std::string&, const std::string& responseInfo) {
    // keep holds a strong reference to the platform through the callbacks below. The token and
    // secret are taken from the signer, not from the arguments.
    auto keep = self<OpenPlatform_OAuth1>();
    accountInfo_->tokenSecret = oauth.oauth_token_secret;
    accountInfo_->accessToken = oauth.oauth_token;
    OpenPlatformLog("*******  onOAuthAccessToken received for platform %d", int(platform_));  // never the token
    OnAccessTokenRet(responseInfo);
    postNotification(kBindOkNotification);
}

void OpenPlatform_OAuth1::OnAccessTokenRet(const std::string&) {
    authStatus_ = 3;
    // OAuth version 1 is recorded only when a data store exists for the current user; the profile
    // fetch runs either way.
    if (auto store = OpenDataManager::instance(OpenPlatformFactory::getUid())) store->updateOAuthVersion(platform_, 1);
    GetUserInfo();
}

void OpenPlatform_OAuth1::onOAuthError(OAuth&, int errorCode, const std::string& errorDes) {
    OpenPlatformLog("OAuth error:%s", errorDes.c_str());
    // -1, a lost connection or an over-long reply, becomes -10. Other codes, such as -3 for a
    // second clock refusal, pass through.
    if (errorCode == -1) notifyObserver(1, -10, "网络错误");
    else notifyObserver(1, errorCode, "OAuth Error");
}

std::string OpenPlatform_OAuth1::getGetUserInfoUrl() {
    std::string endpoint = urlFor("userInfoUrl");
    pf::Dictionary parameters;
    oAuth_->accessCompleteParametersWithMethod("GET", endpoint, parameters);
    // Everything from "?" on is replaced by the signed parameter string. An endpoint without "?"
    // keeps its whole text, because find returns npos.
    return endpoint.substr(0, endpoint.find('?')) + "?" + OAuth::generateParametersString(parameters).value_or("");
}

void OpenPlatform_OAuth1::prepareRequestWithUrl(const std::string& url, const pf::Dictionary& params,
                                                const std::optional<pf::Data>& fileData, bool authHeader) {
    pf::Dictionary fields = params;
    pf::Dictionary signing;
    // The signer expects percent-encoded values, so it signs an encoded copy while fields keeps
    // the caller's values.
    for (const auto& [key, value] : params) signing.set(key, OpenPlatformUtils::stringUrlEncoded(value.stringValue()));
    oAuth_->accessCompleteParametersWithMethod("POST", url, signing);
    std::string header;
    if (authHeader) {
        header = OAuth::generateOAuthHeader(signing);
    } else {
        // Without the header, the OAuth values the signer just produced travel as form fields
        // beside the caller's.
        fields.set("oauth_consumer_key", oAuth_->oauth_consumer_key);
        fields.set("oauth_nonce", oAuth_->oauth_nonce);
        fields.set("oauth_signature_method", oAuth_->oauth_signature_method);
        fields.set("oauth_timestamp", oAuth_->oauth_timestamp);
        fields.set("oauth_token", oAuth_->oauth_token);
        fields.set("oauth_version", oAuth_->oauth_version);
        fields.set("oauth_signature", oAuth_->authString());
    }
    urlRequest_.reset();
    auto request = MyUrlConnection::createMultiPartRequestWithUrl(url, fields, fileData);
    if (authHeader) request.setHeader("Authorization", header);
    urlRequest_ = std::move(request);
}

void OpenPlatform_OAuth1::startPreparedRequest(int32_t operation) {
    // With nothing prepared, no request starts and nothing is reported.
    if (!urlRequest_) return;
    startRequest(*urlRequest_, operation);
}

void OpenPlatform_OAuth1::doClearAuthInfo() {
    // With the token cleared and isAuthorized false, signing is refused until a new binding.
    oAuth_->oauth_token.clear();
    oAuth_->oauth_token_secret.clear();
    oAuth_->isAuthorized = false;
    OpenPlatformBase::doClearAuthInfo();
}
