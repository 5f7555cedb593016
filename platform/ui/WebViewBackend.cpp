/*
 * Supplies the process-wide hooks for web views: a replaceable factory that makes each view's
 * backend, falling back to the scripted backend, and a replaceable shared cookie jar that defaults
 * to an in-memory one. The jar swap is serialised by one mutex, and the in-memory jar guards its
 * own list with its own mutex.
 */
#include "pf/ui/WebViewBackend.h"

#include <mutex>
#include <utility>

#include "pf/ui/ScriptedWebViewBackend.h"

namespace pf {

namespace {

// The scripted jar: cookies in memory, set by tests or by scripted pages as they load.
class MemoryCookieJar : public WebViewCookieJar {
public:
    std::vector<HttpCookie> allCookies() override {
        std::lock_guard lock(mutex_);
        // Returns a copy taken under the lock, so callers iterate without holding it.
        return cookies_;
    }
    void setCookie(const HttpCookie& cookie) override {
        std::lock_guard lock(mutex_);
        // Name, domain and path together identify a cookie: a match is overwritten in place and
        // keeps its position; otherwise the cookie is appended.
        for (auto& c : cookies_)
            if (c.name == cookie.name && c.domain == cookie.domain && c.path == cookie.path) {
                c = cookie;
                return;
            }
        cookies_.push_back(cookie);
    }
    size_t deleteCookiesWithDomainContaining(const std::string& text) override {
        if (text.empty()) return 0;
        std::lock_guard lock(mutex_);
        size_t before = cookies_.size();
        std::erase_if(cookies_, [&](const HttpCookie& c) { return c.domain.find(text) != std::string::npos; });
        return before - cookies_.size();
    }
    void deleteAll() override {
        std::lock_guard lock(mutex_);
        cookies_.clear();
    }

private:
    std::mutex mutex_;
    std::vector<HttpCookie> cookies_;
};

std::mutex jarMutex;
std::shared_ptr<WebViewCookieJar>& installedJar() {
    static std::shared_ptr<WebViewCookieJar> jar = std::make_shared<MemoryCookieJar>();
    return jar;
}

WebViewBackend::Factory& installedFactory() {
    static WebViewBackend::Factory factory;
    return factory;
}
}  // namespace

WebViewBackend::~WebViewBackend() = default;

void WebViewBackend::setFactory(Factory factory) { installedFactory() = std::move(factory); }

const WebViewBackend::Factory& WebViewBackend::factory() { return installedFactory(); }

std::unique_ptr<WebViewBackend> WebViewBackend::make(WebView& owner) {
    // A factory that returns null also falls back to the scripted backend.
    if (auto& factory = installedFactory()) {
        if (auto backend = factory(owner)) return backend;
    }
    return std::make_unique<ScriptedWebViewBackend>(owner);
}

WebViewCookieJar::~WebViewCookieJar() = default;

WebViewCookieJar& WebViewCookieJar::shared() {
    std::lock_guard lock(jarMutex);
    return *installedJar();
}

std::shared_ptr<WebViewCookieJar> WebViewCookieJar::setShared(std::shared_ptr<WebViewCookieJar> jar) {
    std::lock_guard lock(jarMutex);
    // A null argument installs a fresh in-memory jar; the previous jar is handed back to the
    // caller.
    return std::exchange(installedJar(), jar ? std::move(jar) : std::make_shared<MemoryCookieJar>());
}

}  // namespace pf
