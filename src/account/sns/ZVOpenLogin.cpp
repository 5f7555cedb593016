/*
 * Holds the state shared by every SNS login attempt and the helpers the platform subclasses use.
 * loginWithPlatform turns a platform number into a class name, creates the object through
 * pf::ClassRegistry and calls initWithPlatform. Subclasses put a fresh state into the authorize
 * address with newState, check it on the callback with stateMatches, and fill the token, expiry
 * and user id with takeToken or directly. They end through the report methods, which reach the
 * delegate only while it still exists.
 */
#include "account/sns/ZVOpenLogin.h"

#include "account/sns/OpenLoginConfiguration.h"
#include "account/sns/ZVOAuthRequest.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Crypto.h"
#include "pf/net/CookieStorage.h"
#include "pf/runtime/Clock.h"
#include "pf/ui/WebViewBackend.h"

// Any number outside 1-4 gives "", which loginWithPlatform turns into nothing.
std::string ZVOpenLogin::classWithPlatform(int32_t platform) {
    switch (platform) {
        case 1: return "ZVQQLogin";
        case 2: return "ZVSinaWeiboLogin";
        case 3: return "ZVTencentWeiboLogin";
        case 4: return "ZVRerenLogin";
    }
    return "";
}

pf::Ref<ZVOpenLogin> ZVOpenLogin::loginWithPlatform(int32_t platform) {
    std::string name = classWithPlatform(platform);
    if (name.empty()) return nullptr;
    // The result is null when the registry lacks the name or the created object is not a
    // ZVOpenLogin.
    auto login = std::dynamic_pointer_cast<ZVOpenLogin>(pf::ClassRegistry::create(name));
    if (login) login->initWithPlatform(platform);
    return login;
}

int32_t ZVOpenLogin::platformWithSourceApplication(const std::string& sourceApplication) {
    // Only the two Sina Weibo application identifiers map to 2; Sina's handleOpenURL rejects
    // callbacks from any other application.
    return sourceApplication == "com.sina.weibo" || sourceApplication == "com.sina.weibohd" ? 2 : 0;
}

pf::Error ZVOpenLogin::error(int64_t code) { return pf::Error(kErrorDomain, code); }

ZVOpenLogin::~ZVOpenLogin() = default;

bool ZVOpenLogin::isLogined() const {
    // expires_ is in seconds since 1970. With its default of 0 the attempt never counts as logged
    // in, even with a token.
    return !accessToken_.empty() && expires_ > pf::Clock::current().now().timeIntervalSince1970();
}

void ZVOpenLogin::removeCookie() {
    // Clears only these three domains, in both the network jar and the web view's jar.
    for (const std::string& domain :
         {OpenLoginConfiguration::qqCookieDomain(), OpenLoginConfiguration::renrenCookieDomain(),
          OpenLoginConfiguration::sinaMobileCookieDomain()}) {
        pf::CookieStorage::shared().deleteCookiesWithDomainContaining(domain);
        pf::WebViewCookieJar::shared().deleteCookiesWithDomainContaining(domain);
    }
}

void ZVOpenLogin::reportSuccess() {
    auto me = self<ZVOpenLogin>();  // a delegate may drop this attempt while it is told
    if (auto d = delegate()) d->openLoginDidSuccess(*this);
}

void ZVOpenLogin::reportFailure(int64_t code) { reportFailure(error(code)); }

void ZVOpenLogin::reportFailure(const pf::Error& e) {
    // Same guard as reportSuccess: the delegate may drop this attempt while it is being told.
    auto me = self<ZVOpenLogin>();
    if (auto d = delegate()) d->openLoginDidFailed(*this, e);
}

void ZVOpenLogin::reportUserInfoSuccess() {
    auto me = self<ZVOpenLogin>();
    if (auto d = delegate()) d->userInfoRequestDidSuccess(*this);
}

void ZVOpenLogin::reportUserInfoFailure(int64_t code) {
    auto me = self<ZVOpenLogin>();
    if (auto d = delegate()) d->userInfoRequestDidFailed(*this, error(code));
}

void ZVOpenLogin::takeToken(const std::string& text) {
    // A text without "access_token" leaves the token empty.
    accessToken_ = ZVOAuthRequest::getParamValueFromUrl(text, "access_token").value_or("");
    auto expiresIn = ZVOAuthRequest::getParamValueFromUrl(text, "expires_in").value_or("");
    // An "expires_in" of "3600" puts the expiry 3600 seconds after now.
    expires_ = pf::Clock::current().now().timeIntervalSince1970() + double(pf::stringIntValue(expiresIn));
}

const std::string& ZVOpenLogin::newState() {
    // Each call replaces the state, so a callback carrying an earlier address's state no longer
    // matches.
    state_ = pf::Crypto::md5Hex(pf::Crypto::randomBytes(16));
    return state_;
}

bool ZVOpenLogin::stateMatches(const std::string& callbackText) const {
    auto state = ZVOAuthRequest::getParamValueFromUrl(callbackText, "state");
    // An empty state never matches, so a callback that arrives before any newState is rejected; a
    // callback without "state" is rejected too.
    return !state_.empty() && state && *state == state_;
}
