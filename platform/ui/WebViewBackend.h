// What shows a web view's page: a browser engine (WebKitGTK in the interactive host) or the
// scripted stand-in tests use. A WebView makes its backend through the installed factory when it
// is created; the host installs its own at start-up, and without one every web view is scripted.
//
// A backend reports back through its WebView's backend entry points (backendShouldStartLoad,
// backendDidStartLoad, ...), always on the main run loop.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pf/graphics/Color.h"
#include "pf/net/HttpCookie.h"
#include "pf/net/HttpRequest.h"

namespace pf {

class WebView;

class WebViewBackend {
public:
    using Factory = std::function<std::unique_ptr<WebViewBackend>(WebView& owner)>;

    // The factory of new web views; nullptr restores the scripted default.
    static void setFactory(Factory factory);
    static const Factory& factory();  // empty: the scripted default
    static std::unique_ptr<WebViewBackend> make(WebView& owner);

    virtual ~WebViewBackend();

    virtual void loadRequest(const HttpRequest& request) = 0;
    virtual void loadHTMLString(const std::string& html, const std::string& baseUrl) = 0;
    virtual void goBack() = 0;
    virtual void goForward() = 0;
    virtual void reload() = 0;
    virtual void stopLoading() = 0;
    virtual bool canGoBack() const = 0;
    virtual bool canGoForward() const = 0;
    // Runs the script in the page's main frame and waits for it: its result as a string, "" when
    // it threw or gave undefined or null.
    virtual std::string evaluateJavaScript(const std::string& script) = 0;
    // The address of the document the engine shows or is loading now, redirects included, as
    // the engine knows it this moment; "" when it cannot tell (then the last committed request
    // counts). What a script evaluated now would run in.
    virtual std::string activeUrl() const { return {}; }

    virtual void setScalesPageToFit(bool on) {}
    virtual void setAppearance(bool opaque, const Color& background) {}
    // The web view's place, visibility or window may have changed (a host moves its widget).
    virtual void geometryChanged() {}
};

// The web views' own cookie jar. Pages keep their sessions there (an SNS sign-in page, say),
// apart from the HTTP client's pf::CookieStorage, so signing out of a site clears both. The
// backend family installs its jar with its factory (WebKit's cookie manager in the interactive
// host); the default is the scripted backend's in-memory jar, which tests read and fill.
class WebViewCookieJar {
public:
    static WebViewCookieJar& shared();
    // Puts another jar in place (null: a fresh scripted one); answers the one it replaced. Tests
    // replace it through pf::PlatformServices.
    static std::shared_ptr<WebViewCookieJar> setShared(std::shared_ptr<WebViewCookieJar> jar);

    virtual ~WebViewCookieJar();
    virtual std::vector<HttpCookie> allCookies() = 0;
    virtual void setCookie(const HttpCookie& cookie) = 0;
    // Deletes every cookie whose domain contains `text` (an empty text deletes nothing); answers
    // how many went.
    virtual size_t deleteCookiesWithDomainContaining(const std::string& text) = 0;
    virtual void deleteAll() = 0;
};

}  // namespace pf
