/*
 * Runs the OAuth 2.0 steps shared by the platform classes. authLogin builds the authorisation page
 * address with a fresh state and gives it to the observer. OnAuthoriztionRet checks that state and
 * hands the callback to OnAccessTokenRet, which stores the token, records the OAuth version and
 * asks for the profile. Later requests carry the stored token as a query field, a form field or a
 * bearer header.
 */
#include "share/OpenPlatform/OAuth2/OpenPlatform_OAuth2.h"

#include "pf/foundation/Crypto.h"
#include "pf/foundation/Text.h"
#include "share/OpenPlatform/OpenDataManager.h"
#include "share/OpenPlatform/OpenPlatformFactory.h"
#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"

void OpenPlatform_OAuth2::initialize(int32_t platformId) {
    OpenPlatformBase::initialize(platformId);
    initializeURL();
    // A token already present after the base initialisation sets authStatus_ to 3 without a new
    // login.
    if (accountInfo_->accessToken) authStatus_ = 3;
}

bool OpenPlatform_OAuth2::authorized() const { return accountInfo_ && accountInfo_->accessToken.has_value(); }

void OpenPlatform_OAuth2::authLogin() {
    OpenPlatformBase::authLogin();
    auto observer = observer_.lock();
    if (!observer) return;
    // Without this application's client id and callback address on the platform the service can
    // only refuse the page, or it never comes back: the binding fails here, where its screen tells
    // the user, instead of on a page that may stay blank.
    auto item = getPlatformItem(platform_);
    if (!item || item->consumerKey.empty() || item->callbackUrl.empty()) return notifyObserver(1, -3, "参数错误");
    // A fresh random value per page, echoed by the service on the callback.
    state_ = pf::text::hexEncode(pf::Crypto::randomBytes(16).view());
    std::string url = getAuthorizeUrl();
    // The state is joined with "&" when the platform's address already has a query, else with "?";
    // 16 random bytes give 32 hex characters.
    url += (url.find('?') == std::string::npos ? "?state=" : "&state=") + state_;
    observer->onOPAuthorizeUrl(*this, url);
}

bool OpenPlatform_OAuth2::takeState(const std::string& callbackUrl) {
    // Moving the state out and clearing it means each state works once: a second callback with the
    // same value fails, and so does any callback when no state is pending.
    std::string expected = std::move(state_);
    state_.clear();
    auto got = OpenPlatformUtils::getFieldValue(callbackUrl, "state");
    return !expected.empty() && got && *got == expected;
}

void OpenPlatform_OAuth2::OnAuthoriztionRet(const std::string& url) {
    if (url.empty()) return notifyObserver(1, -3, "参数错误");
    if (!takeState(url)) return notifyObserver(1, -3, "参数错误");
    // keep is never read again; it lives until the method returns, across OnAccessTokenRet and the
    // notification.
    auto keep = self<OpenPlatform_OAuth2>();
    // The token is read before OnAccessTokenRet, so the notification depends only on the
    // callback's own token.
    auto token = OpenPlatformUtils::getFieldValue(url, "access_token");
    OnAccessTokenRet(url);
    // Only a callback that brought a token is a binding.
    if (token && !token->empty()) postNotification(kBindOkNotification);
}

void OpenPlatform_OAuth2::recordOAuthVersion2() {
    if (auto store = OpenDataManager::instance(OpenPlatformFactory::getUid())) store->updateOAuthVersion(platform_, 2);
}

void OpenPlatform_OAuth2::OnAccessTokenRet(const std::string& text) {
    // The OAuth version is recorded even when the text carries no token.
    recordOAuthVersion2();
    auto token = OpenPlatformUtils::getFieldValue(text, "access_token");
    if (!token) return notifyObserver(1, -3, "参数错误");
    // A token that cannot be percent-decoded is stored as received.
    accountInfo_->accessToken = pf::text::percentDecode(*token).value_or(*token);
    OpenPlatformLog("access token received for platform %d", int(platform_));  // never the token itself
    GetUserInfo();
    authStatus_ = 3;
}

void OpenPlatform_OAuth2::PostContent(const std::optional<std::string>& text, const std::string&, const std::string&) {
    // Title and link are dropped; only the text is posted.
    PostContent(text);
}

std::string OpenPlatform_OAuth2::getGetUserInfoUrl() {
    return urlFor("userInfoUrl") +
           "?access_token=" + OpenPlatformUtils::stringUrlEncoded(accountInfo_->accessToken.value_or(""));
}

pf::Dictionary OpenPlatform_OAuth2::openIdFields() const {
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    return pf::Dictionary{{"access_token", accountInfo_->accessToken.value_or("")},
                          {"oauth_consumer_key", item.consumerKey},
                          {"openid", accountInfo_->uid.value_or("")}};
}

std::string OpenPlatform_OAuth2::openIdQuery() const {
    auto item = getPlatformItem(platform_).value_or(agentItemInfo{});
    return "access_token=" + accountInfo_->accessToken.value_or("") + "&oauth_consumer_key=" + item.consumerKey +
           "&openid=" + accountInfo_->uid.value_or("");
}

std::string OpenPlatform_OAuth2::decodedAccessToken() const {
    std::string token = accountInfo_->accessToken.value_or("");
    return pf::text::percentDecode(token).value_or(token);
}

void OpenPlatform_OAuth2::prepareRequestWithUrl(const std::string& url, const pf::Dictionary& params,
                                                const std::optional<pf::Data>& fileData, bool authHeader) {
    pf::Dictionary fields = params;
    // fields is a copy, so the caller's params never gain the token. The token goes either into
    // the fields or into the header, never both.
    if (!authHeader) fields.set("access_token", decodedAccessToken());
    // The old request is released before the new one is built; the caller then starts urlRequest_.
    urlRequest_.reset();
    auto request = MyUrlConnection::createMojianMultiPartRequestWithUrl(url, fields, fileData);
    if (authHeader) request.setHeader("Authorization", "Bearer " + decodedAccessToken());
    urlRequest_ = std::move(request);
}
