// The cookie jar of the whole program, shared by every connection on every run loop: cookies
// from each response are stored by the browser rules, attached to each request, and those with
// an expiry survive restarts in a file only the user can read (Library/Cookies/ of the
// application home). Thread-safe.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "pf/net/HttpCookie.h"
#include "pf/net/HttpHeaders.h"

namespace pf {

class CookieStorage {
public:
    static CookieStorage& shared();
    // Where shared() keeps its cookies.
    static std::string defaultFilePath();

    // A store kept in `filePath` (loaded now, rewritten on every lasting change); "" keeps it in
    // memory only.
    explicit CookieStorage(std::string filePath = {});
    CookieStorage(const CookieStorage&) = delete;
    CookieStorage& operator=(const CookieStorage&) = delete;

    // Stores the Set-Cookie fields of a response from `url`.
    void setCookiesFromHeaders(const HttpHeaders& responseHeaders, const std::string& url);
    void setCookie(const HttpCookie& cookie);
    // The value for a Cookie request header ("a=1; b=2"), "" when none applies.
    std::string cookieHeaderForUrl(const std::string& url);

    std::vector<HttpCookie> cookiesForUrl(const std::string& url);  // in stored order
    std::vector<HttpCookie> allCookies();
    void deleteCookie(const HttpCookie& cookie);  // matched by name, domain and path
    void deleteCookiesForUrl(const std::string& url);
    // Deletes every cookie whose domain contains `text` (an empty text deletes nothing); answers
    // how many went. Signing out of a site removes its cookies on all its hosts this way.
    size_t deleteCookiesWithDomainContaining(const std::string& text);
    void deleteAll();

    // Reads the file again, dropping what is only in memory (session cookies included).
    void reload();

private:
    void storeLocked(HttpCookie cookie);
    void purgeExpiredLocked();
    void saveLocked();

    std::mutex mutex_;
    std::string filePath_;
    std::vector<HttpCookie> cookies_;
};

}  // namespace pf
