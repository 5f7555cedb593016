// A web view: shows a page loaded from a request or from an HTML string with a base URL, keeps
// its back-forward history, and asks its delegate before every navigation of the page or of its
// frames, which is how pages talk to the application ("k5bridge:" navigations the delegate
// refuses and answers by evaluating JavaScript). Loads are asynchronous: the delegate hears
// did-start and then did-finish or did-fail on the main run loop. Evaluating JavaScript waits
// for the page's answer, as the phone's web view did.
//
//   auto web = pf::make<pf::WebView>(pf::Rect(0, 64, 320, 504));
//   web->setDelegate(self<ToolScreen>());   // weak
//   web->loadRequest(pf::HttpRequest(toolUrl));
//   std::string title = web->stringByEvaluatingJavaScriptFromString("document.title");
//
// The page itself is drawn by the backend (a real browser widget placed over the view by the
// interactive host, nothing in headless renders); the view draws its background colour.
#pragma once

#include <memory>
#include <string>

#include "pf/foundation/Error.h"
#include "pf/net/HttpRequest.h"
#include "pf/ui/View.h"
#include "pf/ui/WebViewBackend.h"

namespace pf {

class WebView;

enum class WebViewNavigationType { LinkClicked, FormSubmitted, BackForward, Reload, FormResubmitted, Other };

const char* webViewNavigationTypeName(WebViewNavigationType type);

// Who asks for a navigation: the frame it loads and the page that started it, so that a
// delegate answers a bridge call only for the page it trusts, never for a frame inside it.
struct WebViewNavigation {
    WebViewNavigationType type = WebViewNavigationType::Other;
    bool mainFrame = true;       // false: a sub-frame (iframe) load, which never replaces the page
    bool byApplication = false;  // loadRequest, loadHTMLString, reload, back or forward of the program
    std::string initiatorUrl;    // the page (or frame) that started it; "" when byApplication
};

class WebViewDelegate {
public:
    virtual ~WebViewDelegate() = default;
    // Every navigation of the main frame and of sub-frames, custom schemes included; false
    // refuses it (the page stays as it is, no further callbacks for that navigation). The
    // default answers through the phone's three-argument form below.
    virtual bool webViewShouldStartLoad(WebView& webView, const HttpRequest& request,
                                        const WebViewNavigation& navigation) {
        return webViewShouldStartLoadWithRequest(webView, request, navigation.type);
    }
    virtual bool webViewShouldStartLoadWithRequest(WebView& webView, const HttpRequest& request,
                                                   WebViewNavigationType type) {
        return true;
    }
    virtual void webViewDidStartLoad(WebView& webView) {}
    virtual void webViewDidFinishLoad(WebView& webView) {}
    virtual void webViewDidFailLoadWithError(WebView& webView, const Error& error) {}
};

class WebView : public View {
public:
    // Errors of loads the engine gave up (certificate, network, cancelled); the codes follow the
    // phone's URL loading errors.
    static constexpr const char* kErrorDomain = "NSURLErrorDomain";
    static constexpr int64_t kErrorCancelled = -999;
    static constexpr int64_t kErrorBadUrl = -1000;
    static constexpr int64_t kErrorUnsupportedUrl = -1002;
    static constexpr int64_t kErrorCannotConnectToHost = -1004;
    static constexpr int64_t kErrorNotConnectedToInternet = -1009;
    static constexpr int64_t kErrorServerCertificateUntrusted = -1202;
    static constexpr int64_t kErrorUnknown = -1;

    WebView();
    explicit WebView(const Rect& frame);
    ~WebView() override;

    void loadRequest(const HttpRequest& request);
    void loadHTMLString(const std::string& html, const std::string& baseUrl);
    void goBack();
    void goForward();
    void reload();
    void stopLoading();
    bool canGoBack() const;
    bool canGoForward() const;

    // The request of the page shown (or being loaded).
    const HttpRequest& request() const { return request_; }
    // The address of the document a script would run in now: the engine's own, redirects and
    // loads under way included; the committed request's when the engine does not tell.
    std::string activeUrl() const;
    bool isLoading() const { return loading_; }

    bool scalesPageToFit() const { return scalesPageToFit_; }
    void setScalesPageToFit(bool on);

    // Runs the script in the page and returns its result as a string ("" for none).
    std::string stringByEvaluatingJavaScriptFromString(const std::string& script);

    void setDelegate(const Weak<WebViewDelegate>& delegate) { delegate_ = delegate; }
    Ref<WebViewDelegate> delegate() const { return delegate_.lock(); }

    WebViewBackend& backend() { return *backend_; }

    // The opaque flag and background colour reach the page too.
    void drawRect(GraphicsContext& ctx, const Rect& rect) override;
    void didMoveToWindow() override;
    void layoutSubviews() override;

    // ---- For backends ------------------------------------------------------------------------
    // Asks the delegate. Without one, what the program loaded proceeds, and of what pages start
    // only http and https navigations of the main frame.
    bool backendShouldStartLoad(const HttpRequest& request, const WebViewNavigation& navigation);
    void backendDidStartLoad();
    void backendDidCommit(const HttpRequest& request);  // the page shown is now this one
    void backendDidFinishLoad();
    void backendDidFailLoad(const Error& error);

private:
    void syncAppearance();

    std::unique_ptr<WebViewBackend> backend_;
    Weak<WebViewDelegate> delegate_;
    HttpRequest request_;
    bool loading_ = false;
    bool scalesPageToFit_ = false;
    bool appearanceSent_ = false;
    bool sentOpaque_ = true;
    Color sentBackground_;
};

}  // namespace pf
