/*
 * Keeps the cookie jar as a vector guarded by one mutex and mirrors its lasting cookies in a
 * tab-separated text file. Public methods take the lock and then call the Locked helpers, which
 * assume it is held. storeLocked adds, replaces or removes a cookie by name, domain and path, and
 * saveLocked rewrites the whole file from memory. reload fills the vector from the file at
 * construction, and expired cookies are purged on load and before each lookup.
 */
#include "pf/net/CookieStorage.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "pf/foundation/FileManager.h"
#include "pf/foundation/Sandbox.h"
#include "pf/net/internal/UrlParts.h"
#include "pf/runtime/Clock.h"

namespace pf {
namespace {

// One cookie per line, tab-separated; cookie names and values never hold tabs or line breaks.
constexpr const char* kFileHeader = "# pf cookies 1";

std::string serialize(const HttpCookie& c) {
    std::ostringstream out;
    // Seventeen significant digits let strtod in deserialize read back exactly the double that was
    // written for each date.
    out.precision(17);
    // Dereferences expires unchecked; saveLocked only passes cookies that are not session-only.
    // The three flag letters always make the last field three characters long.
    out << c.name << '\t' << c.value << '\t' << c.domain << '\t' << c.path << '\t' << c.expires->secondsSince1970
        << '\t' << c.created.secondsSince1970 << '\t' << (c.hostOnly ? 'H' : '-') << (c.secure ? 'S' : '-')
        << (c.httpOnly ? 'X' : '-') << '\n';
    return out.str();
}

std::optional<HttpCookie> deserialize(const std::string& line) {
    std::vector<std::string> f;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        // A trailing tab yields an empty final field, so "a\tb\t" splits into three fields, not
        // two.
        f.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos) break;
        start = tab + 1;
    }
    // Exactly seven fields, a non-empty name and a three-letter flag field are required; any other
    // shape makes reload treat the whole file as damaged.
    if (f.size() != 7 || f[0].empty() || f[6].size() != 3) return std::nullopt;
    HttpCookie c;
    c.name = f[0];
    c.value = f[1];
    c.domain = f[2];
    c.path = f[3];
    c.expires = Date(std::strtod(f[4].c_str(), nullptr));
    c.created = Date(std::strtod(f[5].c_str(), nullptr));
    // Only the exact letters H, S and X set a flag; any other character in that position reads as
    // false.
    c.hostOnly = f[6][0] == 'H';
    c.secure = f[6][1] == 'S';
    c.httpOnly = f[6][2] == 'X';
    return c;
}

bool sameIdentity(const HttpCookie& a, const HttpCookie& b) {
    return a.name == b.name && a.domain == b.domain && a.path == b.path;
}

}  // namespace

CookieStorage& CookieStorage::shared() {
    // Built on first use and never deleted, so no destructor runs for it at exit.
    static CookieStorage* storage = new CookieStorage(defaultFilePath());
    return *storage;
}

std::string CookieStorage::defaultFilePath() {
    return joinPath(joinPath(Sandbox::libraryPath(), "Cookies"), "Cookies.txt");
}

CookieStorage::CookieStorage(std::string filePath) : filePath_(std::move(filePath)) { reload(); }

void CookieStorage::reload() {
    std::lock_guard lock(mutex_);
    cookies_.clear();
    if (filePath_.empty() || !FileManager::exists(filePath_)) return;
    // The file is only ever replaced whole, so anything but our header and whole lines, each
    // ended by a line feed, is damage: set aside rather than overwritten by the next save.
    auto bytes = FileManager::readFile(filePath_);
    std::string text = bytes ? bytes->toString() : std::string();
    // On an empty file the header check fails first, so back() is never reached on an empty
    // string.
    bool damaged = !bytes || text.rfind(std::string(kFileHeader) + "\n", 0) != 0 || text.back() != '\n';
    std::vector<HttpCookie> loaded;
    for (size_t start = 0; !damaged && start < text.size();) {
        // The file is known to end in a line feed here, so find never returns npos.
        size_t end = text.find('\n', start);
        std::string line = text.substr(start, end - start);
        start = end + 1;
        // Skips the header, any other line starting with '#', and blank lines.
        if (line.empty() || line[0] == '#') continue;
        if (auto c = deserialize(line)) loaded.push_back(std::move(*c));
        else damaged = true;
    }
    // A single bad line rejects the whole file; cookies_ was already cleared, so the store starts
    // empty.
    if (damaged) {
        FileManager::setAside(filePath_, "not a cookie file");
        return;
    }
    cookies_ = std::move(loaded);
    purgeExpiredLocked();
}

void CookieStorage::setCookiesFromHeaders(const HttpHeaders& responseHeaders, const std::string& url) {
    auto lines = responseHeaders.values("Set-Cookie");
    if (lines.empty()) return;
    Date now = Clock::current().now();
    auto parts = net::UrlParts::parse(url);
    // A URL that does not parse counts as plain HTTP, the stricter case.
    const bool overPlainHttp = !parts || !parts->isSecure();
    std::lock_guard lock(mutex_);
    bool lasting = false;
    for (const auto& line : lines) {
        auto c = HttpCookie::parse(line, url, now);
        if (!c) continue;
        // A plain-HTTP reply can be forged by anyone on the path: it neither replaces, deletes
        // nor shadows a cookie that was set to travel over TLS only.
        if (overPlainHttp && std::any_of(cookies_.begin(), cookies_.end(),
                                         [&](const HttpCookie& old) { return old.isShadowedOverPlainHttpBy(*c); }))
            continue;
        lasting = true;  // a new session cookie may replace a lasting one on disk
        storeLocked(std::move(*c));
    }
    // One write for the whole batch of Set-Cookie fields, not one per cookie.
    if (lasting) saveLocked();
}

void CookieStorage::setCookie(const HttpCookie& cookie) {
    std::lock_guard lock(mutex_);
    // Unlike setCookiesFromHeaders, there is no plain-HTTP check here, and the file is rewritten
    // even when the cookie lasts only for the session.
    storeLocked(cookie);
    saveLocked();
}

void CookieStorage::storeLocked(HttpCookie cookie) {
    Date now = Clock::current().now();
    auto it =
        std::find_if(cookies_.begin(), cookies_.end(), [&](const HttpCookie& c) { return sameIdentity(c, cookie); });
    // An already expired cookie acts as a deletion of the stored cookie with the same identity,
    // and is not stored itself.
    if (cookie.isExpired(now)) {
        if (it != cookies_.end()) cookies_.erase(it);
        return;
    }
    if (it != cookies_.end()) {
        // Keeps the first creation time, so a cookie that is only updated keeps its place among
        // older cookies in cookieHeaderForUrl. It also keeps its slot in the vector.
        cookie.created = it->created;
        *it = std::move(cookie);
    } else {
        cookies_.push_back(std::move(cookie));
    }
}

void CookieStorage::purgeExpiredLocked() {
    Date now = Clock::current().now();
    // Removes from memory only; the file is not rewritten, and expired lines left in it are purged
    // again by the next reload.
    cookies_.erase(
        std::remove_if(cookies_.begin(), cookies_.end(), [&](const HttpCookie& c) { return c.isExpired(now); }),
        cookies_.end());
}

std::string CookieStorage::cookieHeaderForUrl(const std::string& url) {
    auto list = cookiesForUrl(url);
    // Longer paths first, then older cookies first, as browsers send them.
    std::stable_sort(list.begin(), list.end(), [](const HttpCookie& a, const HttpCookie& b) {
        // For example, a cookie with path "/a/b" (length 4) comes before one with path "/" (length
        // 1). Ties in both keys keep their stored order because the sort is stable.
        if (a.path.size() != b.path.size()) return a.path.size() > b.path.size();
        return a.created < b.created;
    });
    std::string header;
    for (const auto& c : list) {
        if (!header.empty()) header += "; ";
        // Names and values are joined as stored, with no escaping.
        header += c.name + "=" + c.value;
    }
    return header;
}

std::vector<HttpCookie> CookieStorage::cookiesForUrl(const std::string& url) {
    std::lock_guard lock(mutex_);
    purgeExpiredLocked();
    std::vector<HttpCookie> out;
    if (cookies_.empty()) return out;
    auto parts = net::UrlParts::parse(url);
    // A URL that does not parse matches no cookie.
    if (!parts) return out;
    for (const auto& c : cookies_)
        if (c.appliesTo(parts->host, parts->path, parts->isSecure())) out.push_back(c);
    return out;
}

std::vector<HttpCookie> CookieStorage::allCookies() {
    std::lock_guard lock(mutex_);
    purgeExpiredLocked();
    return cookies_;
}

void CookieStorage::deleteCookie(const HttpCookie& cookie) {
    std::lock_guard lock(mutex_);
    cookies_.erase(
        std::remove_if(cookies_.begin(), cookies_.end(), [&](const HttpCookie& c) { return sameIdentity(c, cookie); }),
        cookies_.end());
    // Rewrites the file even when no cookie matched.
    saveLocked();
}

void CookieStorage::deleteCookiesForUrl(const std::string& url) {
    auto parts = net::UrlParts::parse(url);
    if (!parts) return;
    std::lock_guard lock(mutex_);
    bool lastingRemoved = false;
    cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                                  [&](const HttpCookie& c) {
                                      // On a plain http URL, cookies that travel only over TLS do
                                      // not apply and are kept.
                                      const bool applies = c.appliesTo(parts->host, parts->path, parts->isSecure());
                                      lastingRemoved = lastingRemoved || (applies && !c.isSessionOnly());
                                      return applies;
                                  }),
                   cookies_.end());
    // The file holds only lasting cookies: a start that drops its session writes nothing.
    if (lastingRemoved) saveLocked();
}

size_t CookieStorage::deleteCookiesWithDomainContaining(const std::string& text) {
    if (text.empty()) return 0;
    std::lock_guard lock(mutex_);
    size_t before = cookies_.size();
    cookies_.erase(std::remove_if(cookies_.begin(), cookies_.end(),
                                  [&](const HttpCookie& c) { return c.domain.find(text) != std::string::npos; }),
                   cookies_.end());
    size_t removed = before - cookies_.size();
    if (removed) saveLocked();
    return removed;
}

void CookieStorage::deleteAll() {
    std::lock_guard lock(mutex_);
    cookies_.clear();
    // Leaves a file that holds only the header.
    saveLocked();
}

void CookieStorage::saveLocked() {
    if (filePath_.empty()) return;
    std::string text = std::string(kFileHeader) + "\n";
    for (const auto& c : cookies_)
        if (!c.isSessionOnly()) text += serialize(c);
    std::string folder =
        filePath_.substr(0, filePath_.find_last_of('/') == std::string::npos ? 0 : filePath_.find_last_of('/'));
    if (!folder.empty() && !FileManager::isDirectory(folder)) FileManager::createDirectory(folder);
    // Mode 0600: only the owner can read or write the file.
    FileManager::writeFile(filePath_, text, 0600);
}

}  // namespace pf
