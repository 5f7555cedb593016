// The web view backend of the interactive host: a real WebKitGTK page. Every navigation the page
// or one of its frames makes (links, forms, scripts setting location, iframes loading custom
// schemes such as "k5bridge:") is put to the web view's delegate, which may refuse it. Loads with
// certificate errors fail; a page is trusted beyond the system's CAs only when its chain verifies
// against the extra CA of pf::HttpConfiguration (the local portal's). JavaScript evaluation waits
// for the page's answer on a nested GLib loop.
//
// The page is a GTK widget: the host puts it in a layer over the phone screen and moves it with
// its view every frame (placeAll); without a host window it lives in an off-screen window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pf/ui/WebView.h"
#include "pf/ui/WebViewBackend.h"

namespace pf {

class GraphicsContext;

class WebKitWebViewBackend : public WebViewBackend {
public:
    // Makes WebKit the backend of every web view created from now on; GTK must be initialised.
    static void install();
    // Pages may navigate to this scheme (in the main frame or an iframe) and the delegate hears it;
    // a navigation it allows gets an empty answer.
    static void registerScheme(const std::string& scheme);
    // Puts every web view's widget over its view inside `layer` (a GtkFixed), `pixelsPerPoint`
    // device pixels to a screen point. A page shows while its view does and no visible window of
    // a higher level (an alert) overlaps it: a widget cannot sit under the screen's drawing.
    static void placeAll(void* layer, float pixelsPerPoint);
    // Paints what the shown pages show into a context in screen points (screenshots).
    static void drawPages(GraphicsContext& ctx);
    static bool anyLoading();

    explicit WebKitWebViewBackend(WebView& owner);
    ~WebKitWebViewBackend() override;

    void loadRequest(const HttpRequest& request) override;
    void loadHTMLString(const std::string& html, const std::string& baseUrl) override;
    void goBack() override;
    void goForward() override;
    void reload() override;
    void stopLoading() override;
    bool canGoBack() const override;
    bool canGoForward() const override;
    std::string evaluateJavaScript(const std::string& script) override;
    std::string activeUrl() const override;
    void setScalesPageToFit(bool on) override;
    void setAppearance(bool opaque, const Color& background) override;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace pf
