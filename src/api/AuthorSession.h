// The session a request goes out with when it must act as one account whoever is signed in by
// the time it is sent: a post from its first upload to its last step, the logout of an account
// being left. It holds that account's record and a copy of its API cookies taken when it began;
// its requests send these instead of the shared jar's and keep what the server sets in here, so
// they never go out under another account's session and never change the session the rest of
// the application uses. A session whose account is no longer signed in signs nobody in again:
// its requests end with kAuthorSignedOut instead. Made on the main thread; read from any.
//
//   auto session = AuthorSession::ofSignedInUser();          // when the post starts
//   engine.postDiscuss(text, attachments, done, {}, session);
//   session->setSignedIn(false);                              // the account changed meanwhile
#pragma once

#include <atomic>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Error.h"
#include "pf/foundation/Object.h"
#include "pf/net/CookieStorage.h"
#include "pf/net/HttpCookie.h"

class JVUser;

class AuthorSession : public pf::Object {
public:
    static constexpr const char* kErrorDomain = "AuthorSessionErrorDomain";
    // The request stopped because its account is no longer the one signed in.
    static constexpr int64_t kAuthorSignedOut = 1;

    // The signed-in account (ApiServices::currentRunInfo) with the shared jar's API cookies; none
    // when nobody is signed in. Main thread.
    static pf::Ref<AuthorSession> ofSignedInUser();
    // An account's session that is already left: it signs nobody in again.
    static pf::Ref<AuthorSession> leftWithCookies(const std::vector<pf::HttpCookie>& cookies);

    AuthorSession(pf::Ref<JVUser> author, const std::vector<pf::HttpCookie>& cookies, bool signedIn);

    // The account's record, for a silent re-login as that account (none for a left session).
    const pf::Ref<JVUser>& author() const { return author_; }
    const std::string& userId() const { return userId_; }
    bool isSignedIn() const { return signedIn_.load(); }
    void setSignedIn(bool signedIn) { signedIn_ = signedIn; }

    // The cookie jar of this session alone (no file).
    pf::CookieStorage& cookies() { return cookies_; }

    static pf::Error signedOutError();
    static bool isSignedOutError(const std::optional<pf::Error>& error);

private:
    pf::Ref<JVUser> author_;
    std::string userId_;
    std::atomic<bool> signedIn_;
    pf::CookieStorage cookies_;
};
