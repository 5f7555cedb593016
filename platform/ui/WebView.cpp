/*
 * Passes each command on to the backend made when the view is created, and keeps only a little
 * state itself: whether a load is under way, the last committed request, and the opaque flag and
 * background colour last sent to the backend. The backend reports back through the backend* entry
 * points, which update that state and then call the delegate if one is still alive. Appearance
 * goes to the backend lazily, on drawing or on moving to a window, and only when it has changed.
 */
#include "pf/ui/WebView.h"

#include "pf/foundation/Text.h"

namespace pf {

// Every enumerator has its own case; the final return only answers a value outside the enum.
const char* webViewNavigationTypeName(WebViewNavigationType type) {
    switch (type) {
        case WebViewNavigationType::LinkClicked: return "LinkClicked";
        case WebViewNavigationType::FormSubmitted: return "FormSubmitted";
        case WebViewNavigationType::BackForward: return "BackForward";
        case WebViewNavigationType::Reload: return "Reload";
        case WebViewNavigationType::FormResubmitted: return "FormResubmitted";
        case WebViewNavigationType::Other: return "Other";
    }
    return "Other";
}

WebView::WebView() : WebView(Rect()) {}

WebView::WebView(const Rect& frame) : View(frame) {
    setBackgroundColor(Color::white());
    // Uses the installed factory, or the scripted backend when there is none or it yields nothing.
    backend_ = WebViewBackend::make(*this);
}

WebView::~WebView() = default;

void WebView::loadRequest(const HttpRequest& request) { backend_->loadRequest(request); }

void WebView::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    backend_->loadHTMLString(html, baseUrl);
}

void WebView::goBack() { backend_->goBack(); }
void WebView::goForward() { backend_->goForward(); }
void WebView::reload() { backend_->reload(); }

void WebView::stopLoading() {
    backend_->stopLoading();
    // Cleared at once, without waiting for a callback from the backend.
    loading_ = false;
}

bool WebView::canGoBack() const { return backend_->canGoBack(); }
bool WebView::canGoForward() const { return backend_->canGoForward(); }

void WebView::setScalesPageToFit(bool on) {
    scalesPageToFit_ = on;
    backend_->setScalesPageToFit(on);
}

std::string WebView::stringByEvaluatingJavaScriptFromString(const std::string& script) {
    // The backend may run the loop while it waits; keep this view alive through it.
    auto keep = self<WebView>();
    return backend_->evaluateJavaScript(script);
}

void WebView::syncAppearance() {
    const bool opaque = isOpaque();
    const Color bg = backgroundColor();
    // The first call always sends, because appearanceSent_ starts false. Afterwards, redraws with
    // the same opaque flag and colour (say opaque white) send nothing until one of them changes.
    if (appearanceSent_ && opaque == sentOpaque_ && bg == sentBackground_) return;
    appearanceSent_ = true;
    sentOpaque_ = opaque;
    sentBackground_ = bg;
    backend_->setAppearance(opaque, bg);
}

// Draws no page content itself; the view's background comes from View::render.
void WebView::drawRect(GraphicsContext& ctx, const Rect& rect) {
    syncAppearance();
    backend_->geometryChanged();
}

void WebView::didMoveToWindow() {
    syncAppearance();
    backend_->geometryChanged();
}

void WebView::layoutSubviews() { backend_->geometryChanged(); }

bool WebView::backendShouldStartLoad(const HttpRequest& request, const WebViewNavigation& navigation) {
    auto keep = self<WebView>();
    if (auto d = delegate()) return d->webViewShouldStartLoad(*this, request, navigation);
    if (navigation.byApplication) return true;
    const std::string url = text::toLower(request.url());
    return navigation.mainFrame && (url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0);
}

void WebView::backendDidStartLoad() {
    auto keep = self<WebView>();
    loading_ = true;
    if (auto d = delegate()) d->webViewDidStartLoad(*this);
}

// Updates only the shown request; loading_ stays set until finish or failure.
void WebView::backendDidCommit(const HttpRequest& request) { request_ = request; }

void WebView::backendDidFinishLoad() {
    auto keep = self<WebView>();
    loading_ = false;
    if (auto d = delegate()) d->webViewDidFinishLoad(*this);
}

void WebView::backendDidFailLoad(const Error& error) {
    auto keep = self<WebView>();
    loading_ = false;
    if (auto d = delegate()) d->webViewDidFailLoadWithError(*this, error);
}

std::string WebView::activeUrl() const {
    std::string url = backend_ ? backend_->activeUrl() : std::string();
    // An empty engine answer falls back to the request of the last commit.
    return url.empty() ? request_.url() : url;
}

}  // namespace pf
