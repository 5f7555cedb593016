#include "api/AuthorSession.h"

#include "api/ApiConfiguration.h"
#include "api/ApiServices.h"
#include "api/RunInfo.h"
#include "model/JVUser.h"

pf::Ref<AuthorSession> AuthorSession::ofSignedInUser() {
    pf::Ref<JVUser> user = ApiServices::currentRunInfo().user();
    if (!user) return nullptr;
    return pf::make<AuthorSession>(user, pf::CookieStorage::shared().cookiesForUrl(APIBaseURL()), true);
}

pf::Ref<AuthorSession> AuthorSession::leftWithCookies(const std::vector<pf::HttpCookie>& cookies) {
    return pf::make<AuthorSession>(nullptr, cookies, false);
}

AuthorSession::AuthorSession(pf::Ref<JVUser> author, const std::vector<pf::HttpCookie>& cookies, bool signedIn)
    : author_(std::move(author)), userId_(author_ ? author_->userId() : std::string()), signedIn_(signedIn) {
    for (const pf::HttpCookie& cookie : cookies) cookies_.setCookie(cookie);
}

pf::Error AuthorSession::signedOutError() { return pf::Error(kErrorDomain, kAuthorSignedOut); }

bool AuthorSession::isSignedOutError(const std::optional<pf::Error>& error) {
    return error && error->is(kErrorDomain, kAuthorSignedOut);
}
