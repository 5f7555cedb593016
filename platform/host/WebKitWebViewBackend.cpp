#include "pf/host/WebKitWebViewBackend.h"

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "pf/foundation/Error.h"
#include "pf/foundation/Text.h"
#include "pf/graphics/GraphicsContext.h"
#include "pf/host/GLibRunLoopSource.h"
#include "pf/net/HttpConfiguration.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/Window.h"

namespace pf {

struct WebKitWebViewBackend::Impl {
    WebView* owner = nullptr;  // the backend lives and dies with its web view
    WebKitWebView* view = nullptr;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
    bool failed = false;  // the load in flight already reported its failure
    bool loading = false;
    bool restarting = false;            // the load goes on after the portal's certificate was trusted
    std::set<std::string> preapproved;  // URLs the delegate allowed that we load ourselves
    double zoom = 0;

    // Who asks. WebKit tells the frame of a navigation only when its response arrives, so a
    // page's http(s) GET navigations go on to that point and are put to the delegate there,
    // with the real frame; the provisional load shows nothing until the delegate allowed it.
    // Everything else is asked at once, before anything is sent or the page is disturbed: a
    // bridge call ("k5bridge:") must leave the page as it is. For those the main frame is
    // certain only when the page has no frames; with frames it is reported as not the main
    // frame, the side a delegate trusts less.
    struct Awaiting {
        WebViewNavigationType type;
        std::string referrer;
    };
    std::map<std::string, Awaiting> awaiting;  // by URL
    std::set<std::string> byApplication;       // URLs the program asked to load
    bool applicationMove = false;              // the program asked for back, forward or reload
    bool approvedMainLoad = false;             // a main-frame load the delegate already allowed
    bool heldStart = false;                    // a main-frame start waiting for the delegate
    std::string committed;                     // the page shown

    // Delegate callbacks run as performs on the main run loop: in order with the policy
    // questions, and never inside a JavaScript evaluation's nested GLib loop.
    void later(std::function<void(WebView&)> fn) {
        std::weak_ptr<bool> weak = alive;
        WebView* o = owner;
        RunLoop::main().perform([weak, o, fn = std::move(fn)] {
            if (weak.lock()) fn(*o);
        });
    }
};

namespace {

std::vector<WebKitWebViewBackend::Impl*>& allViews() {
    static std::vector<WebKitWebViewBackend::Impl*> all;
    return all;
}

std::set<std::string>& schemes() {
    static std::set<std::string> s;
    return s;
}

void answerScheme(WebKitURISchemeRequest* request, gpointer) {
    // A navigation the delegate let through gets an empty page.
    GInputStream* empty = g_memory_input_stream_new();
    webkit_uri_scheme_request_finish(request, empty, 0, "text/plain");
    g_object_unref(empty);
}

// Made when a page, a scheme or a cookie first needs it: making it starts WebKit's own processes
// and their timers, which a program showing no page does without.
WebKitWebContext*& contextSlot() {
    static WebKitWebContext* context = nullptr;
    return context;
}

WebKitWebContext* sharedContext() {
    WebKitWebContext*& context = contextSlot();
    if (context) return context;
    context = [] {
        // Ephemeral: pages keep no cookies or caches on disk between runs.
        WebKitWebsiteDataManager* data = webkit_website_data_manager_new_ephemeral();
        webkit_website_data_manager_set_tls_errors_policy(data, WEBKIT_TLS_ERRORS_POLICY_FAIL);
        // As the HTTP client: no proxy from the environment, only the one the configuration names.
        const std::string proxy = HttpConfiguration::proxy();
        if (proxy.empty()) {
            webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_NO_PROXY, nullptr);
        } else {
            WebKitNetworkProxySettings* settings = webkit_network_proxy_settings_new(proxy.c_str(), nullptr);
            webkit_website_data_manager_set_network_proxy_settings(data, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, settings);
            webkit_network_proxy_settings_free(settings);
        }
        WebKitWebContext* c = webkit_web_context_new_with_website_data_manager(data);
        g_object_unref(data);
        webkit_web_context_set_cache_model(c, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
        return c;
    }();
    return context;
}

// Where web views live while no host window has placed them: an off-screen window that is
// shown, so pages count as visible and their timers run at full speed.
GtkWidget* offscreenLayer() {
    static GtkWidget* layer = [] {
        GtkWidget* window = gtk_offscreen_window_new();
        GtkWidget* fixed = gtk_fixed_new();
        gtk_container_add(GTK_CONTAINER(window), fixed);
        gtk_widget_show_all(window);
        return fixed;
    }();
    return layer;
}

WebViewNavigationType navigationType(WebKitNavigationType t) {
    switch (t) {
        case WEBKIT_NAVIGATION_TYPE_LINK_CLICKED: return WebViewNavigationType::LinkClicked;
        case WEBKIT_NAVIGATION_TYPE_FORM_SUBMITTED: return WebViewNavigationType::FormSubmitted;
        case WEBKIT_NAVIGATION_TYPE_BACK_FORWARD: return WebViewNavigationType::BackForward;
        case WEBKIT_NAVIGATION_TYPE_RELOAD: return WebViewNavigationType::Reload;
        case WEBKIT_NAVIGATION_TYPE_FORM_RESUBMITTED: return WebViewNavigationType::FormResubmitted;
        default: return WebViewNavigationType::Other;
    }
}

Error loadError(const GError* e, const std::string& uri) {
    int64_t code = WebView::kErrorUnknown;
    if (e->domain == WEBKIT_NETWORK_ERROR) {
        switch (e->code) {
            case WEBKIT_NETWORK_ERROR_CANCELLED: code = WebView::kErrorCancelled; break;
            case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: code = WebView::kErrorUnsupportedUrl; break;
            case WEBKIT_NETWORK_ERROR_TRANSPORT: code = WebView::kErrorCannotConnectToHost; break;
            default: break;
        }
    } else if (e->domain == WEBKIT_POLICY_ERROR && e->code == WEBKIT_POLICY_ERROR_CANNOT_SHOW_URI) {
        code = WebView::kErrorUnsupportedUrl;
    } else if (e->domain == G_TLS_ERROR) {
        code = WebView::kErrorServerCertificateUntrusted;
    } else if (e->domain == G_IO_ERROR || e->domain == G_RESOLVER_ERROR) {
        code = WebView::kErrorCannotConnectToHost;
    }
    Dictionary info;
    info.set(Error::kLocalizedDescriptionKey, std::string(e->message ? e->message : ""));
    info.set("NSErrorFailingURLStringKey", uri);
    return Error(WebView::kErrorDomain, code, std::move(info));
}

// A certificate WebKit could not verify is trusted only when its chain verifies, host name
// included, against the configured extra CA, and an unknown CA was the only complaint.
bool trustedByExtraCa(GTlsCertificate* certificate, GTlsCertificateFlags errors, const std::string& uri,
                      std::string* hostOut) {
    if (errors != G_TLS_CERTIFICATE_UNKNOWN_CA) return false;
    const std::string caFile = HttpConfiguration::extraCaFile();
    if (caFile.empty()) return false;
    GUri* parsed = g_uri_parse(uri.c_str(), G_URI_FLAGS_NONE, nullptr);
    if (!parsed) return false;
    const std::string host = g_uri_get_host(parsed) ? g_uri_get_host(parsed) : "";
    const int port = g_uri_get_port(parsed) > 0 ? g_uri_get_port(parsed) : 443;
    g_uri_unref(parsed);
    if (host.empty()) return false;
    GError* error = nullptr;
    GTlsDatabase* db = g_tls_file_database_new(caFile.c_str(), &error);
    if (!db) {
        g_clear_error(&error);
        return false;
    }
    GSocketConnectable* identity = g_network_address_new(host.c_str(), guint16(port));
    GTlsCertificateFlags flags =
        g_tls_database_verify_chain(db, certificate, G_TLS_DATABASE_PURPOSE_AUTHENTICATE_SERVER, identity, nullptr,
                                    G_TLS_DATABASE_VERIFY_NONE, nullptr, &error);
    const bool ok = !error && flags == 0;
    g_clear_error(&error);
    g_object_unref(identity);
    g_object_unref(db);
    *hostOut = host;
    return ok;
}

template <class Result>
struct Waiter {
    bool done = false;
    Result result{};
    GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
    ~Waiter() { g_main_loop_unref(loop); }
};

// Runs a nested GLib loop until the waiter is done or `seconds` pass.
template <class Result>
void waitFor(const std::shared_ptr<Waiter<Result>>& w, double seconds) {
    if (w->done) return;
    GLibRunLoopSource::Pause pause;
    auto* timeoutRef = new std::shared_ptr<Waiter<Result>>(w);
    guint timeout = g_timeout_add_full(
        G_PRIORITY_DEFAULT, guint(seconds * 1000),
        [](gpointer p) -> gboolean {
            g_main_loop_quit((*static_cast<std::shared_ptr<Waiter<Result>>*>(p))->loop);
            return G_SOURCE_REMOVE;
        },
        timeoutRef, [](gpointer p) { delete static_cast<std::shared_ptr<Waiter<Result>>*>(p); });
    g_main_loop_run(w->loop);
    g_source_remove(timeout);
}

std::string referrerOf(WebKitURIRequest* request) {
    SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(request);
    const char* referrer = headers ? soup_message_headers_get_one(headers, "Referer") : nullptr;
    return referrer ? referrer : "";
}

bool isWebUrl(const std::string& url) {
    const std::string scheme = text::toLower(url.substr(0, url.find(':')));
    return scheme == "http" || scheme == "https";
}

// Puts one navigation to the delegate on the main run loop and acts on the answer there.
// The isolated script world of the host's own questions to a page.
constexpr const char* kHostWorld = "k5-host";

// Whether the page shown holds frames, asked of its main frame (a frame cannot hide itself).
bool pageHasFrames(WebKitWebViewBackend::Impl* impl) {
    auto waiter = std::make_shared<Waiter<bool>>();
    waiter->result = true;  // no answer: assume frames
    auto* ref = new std::shared_ptr<Waiter<bool>>(waiter);
    // Asked in a script world of our own: the page's scripts share the document but not its
    // JavaScript objects, so nothing the page redefines ("frames", "length") answers here.
    const char* script = "window.frames.length > 0";
    webkit_web_view_evaluate_javascript(
        impl->view, script, -1, kHostWorld, nullptr, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer p) {
            std::unique_ptr<std::shared_ptr<Waiter<bool>>> w(static_cast<std::shared_ptr<Waiter<bool>>*>(p));
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, nullptr);
            if (value) {
                (*w)->result = jsc_value_to_boolean(value);
                g_object_unref(value);
            }
            (*w)->done = true;
            g_main_loop_quit((*w)->loop);
        },
        ref);
    waitFor(waiter, 5.0);
    return waiter->result;
}

// A decision used only for what the page itself loads: `mayUse` false ignores it either way.
// With `checkFrames` the main frame is taken as the asker only when the page has no frames.
void ask(WebKitWebViewBackend::Impl* impl, WebKitPolicyDecision* decision, HttpRequest request,
         WebViewNavigation navigation, bool mayUse, bool checkFrames,
         std::function<void(bool allowed, bool mainFrame)> then) {
    g_object_ref(decision);
    std::weak_ptr<bool> weak = impl->alive;
    RunLoop::main().perform([weak, impl, decision, request = std::move(request), navigation = std::move(navigation),
                             mayUse, checkFrames, then = std::move(then)]() mutable {
        if (!weak.lock()) {
            webkit_policy_decision_ignore(decision);
            g_object_unref(decision);
            return;
        }
        if (checkFrames && !pageHasFrames(impl)) {
            navigation.mainFrame = true;
            navigation.initiatorUrl = impl->committed;
        }
        if (!weak.lock()) {
            webkit_policy_decision_ignore(decision);
            g_object_unref(decision);
            return;
        }
        const bool allowed = impl->owner->backendShouldStartLoad(request, navigation);
        if (allowed && mayUse) webkit_policy_decision_use(decision);
        else webkit_policy_decision_ignore(decision);
        if (weak.lock()) then(allowed, navigation.mainFrame);
        g_object_unref(decision);
    });
}

// The start of a main-frame load that waited for the delegate's answer.
void releaseStart(WebKitWebViewBackend::Impl* impl) {
    if (!impl->heldStart) return;
    impl->heldStart = false;
    const std::string uri = webkit_web_view_get_uri(impl->view) ? webkit_web_view_get_uri(impl->view) : "";
    impl->later([uri](WebView& w) {
        w.backendDidCommit(HttpRequest(uri));
        w.backendDidStartLoad();
    });
}

gboolean onResponsePolicy(WebKitWebViewBackend::Impl* impl, WebKitResponsePolicyDecision* decision) {
    WebKitURIRequest* wr = webkit_response_policy_decision_get_request(decision);
    const std::string url = webkit_uri_request_get_uri(wr) ? webkit_uri_request_get_uri(wr) : "";
    auto it = impl->awaiting.find(url);
    if (it == impl->awaiting.end()) return FALSE;  // asked already (or a sub-resource)
    WebViewNavigation navigation;
    navigation.type = it->second.type;
    navigation.mainFrame = webkit_response_policy_decision_is_main_frame_main_resource(decision);
    std::string referrer = it->second.referrer.empty() ? referrerOf(wr) : it->second.referrer;
    impl->awaiting.erase(it);
    // The page that started a main-frame navigation is the one shown; a frame is known by the
    // referrer WebKit sends for it (which a page can shorten or withhold, never forge).
    navigation.initiatorUrl = navigation.mainFrame && !impl->committed.empty() ? impl->committed : referrer;
    HttpRequest request(url);
    if (const char* method = webkit_uri_request_get_http_method(wr)) request.setMethod(method);
    const bool mainFrame = navigation.mainFrame;
    ask(impl, WEBKIT_POLICY_DECISION(decision), std::move(request), std::move(navigation), true, false,
        [impl, mainFrame](bool allowed, bool) {
            if (!mainFrame) return;
            if (allowed) releaseStart(impl);
            else impl->heldStart = false;  // the page stays; its load ends as refused, unreported
        });
    return TRUE;
}

gboolean onDecidePolicy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type, gpointer data) {
    auto* impl = static_cast<WebKitWebViewBackend::Impl*>(data);
    if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE)
        return onResponsePolicy(impl, WEBKIT_RESPONSE_POLICY_DECISION(decision));
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION)
        return FALSE;
    auto* nav = WEBKIT_NAVIGATION_POLICY_DECISION(decision);
    WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(nav);
    WebKitURIRequest* wr = webkit_navigation_action_get_request(action);
    HttpRequest request(webkit_uri_request_get_uri(wr) ? webkit_uri_request_get_uri(wr) : "");
    if (const char* method = webkit_uri_request_get_http_method(wr)) request.setMethod(method);
    const auto kind = navigationType(webkit_navigation_action_get_navigation_type(action));
    const bool newWindow = type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION;

    if (!newWindow && impl->preapproved.erase(request.url())) {
        impl->approvedMainLoad = true;
        webkit_policy_decision_use(decision);
        return TRUE;
    }
    WebViewNavigation navigation;
    navigation.type = kind;
    bool checkFrames = false;
    const bool historyMove = kind == WebViewNavigationType::BackForward || kind == WebViewNavigationType::Reload;
    if (!newWindow && (impl->byApplication.erase(request.url()) || (historyMove && impl->applicationMove))) {
        impl->applicationMove = false;
        navigation.byApplication = true;
    } else {
        const std::string referrer = referrerOf(wr);
        if (!newWindow && !historyMove && request.method() == "GET" && isWebUrl(request.url())) {
            impl->awaiting[request.url()] = {kind, referrer};
            webkit_policy_decision_use(decision);
            return TRUE;
        }
        // A history move is the main frame's. A new window is never: any frame may open one
        // (an iframe's window.open after a click), and it must not pass for the page. Otherwise
        // the frames are looked at when the question is put (not inside WebKit's signal).
        navigation.mainFrame = !newWindow && historyMove;
        navigation.initiatorUrl = navigation.mainFrame ? impl->committed : referrer;
        checkFrames = !newWindow && !historyMove;
    }
    ask(impl, decision, request, navigation, !newWindow, checkFrames,
        [impl, request, newWindow](bool allowed, bool mainFrame) {
            if (!allowed) return;
            if (mainFrame && !newWindow) impl->approvedMainLoad = true;
            // The phone's web view has one page: a link aimed at a new window opens here.
            if (newWindow) {
                impl->preapproved.insert(request.url());
                webkit_web_view_load_uri(impl->view, request.url().c_str());
            }
        });
    return TRUE;
}

void onLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
    auto* impl = static_cast<WebKitWebViewBackend::Impl*>(data);
    const std::string uri = webkit_web_view_get_uri(view) ? webkit_web_view_get_uri(view) : "";
    switch (event) {
        case WEBKIT_LOAD_STARTED:
            impl->failed = false;
            impl->loading = true;
            if (impl->restarting) {
                // The same load, carried on after its certificate was trusted: already reported.
                impl->restarting = false;
                impl->approvedMainLoad = false;
                impl->later([uri](WebView& w) { w.backendDidCommit(HttpRequest(uri)); });
                break;
            }
            if (!impl->approvedMainLoad && !impl->awaiting.empty()) {
                // A page's navigation the delegate has not answered yet: nothing shows until it has.
                impl->heldStart = true;
                break;
            }
            impl->approvedMainLoad = false;
            impl->later([uri](WebView& w) {
                w.backendDidCommit(HttpRequest(uri));
                w.backendDidStartLoad();
            });
            break;
        case WEBKIT_LOAD_REDIRECTED:
            if (!impl->heldStart) impl->later([uri](WebView& w) { w.backendDidCommit(HttpRequest(uri)); });
            break;
        case WEBKIT_LOAD_COMMITTED:
            releaseStart(impl);
            impl->committed = uri;
            impl->later([uri](WebView& w) { w.backendDidCommit(HttpRequest(uri)); });
            break;
        case WEBKIT_LOAD_FINISHED:
            impl->loading = false;
            if (!impl->failed) impl->later([](WebView& w) { w.backendDidFinishLoad(); });
            break;
    }
}

gboolean onLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
    auto* impl = static_cast<WebKitWebViewBackend::Impl*>(data);
    impl->failed = true;
    impl->loading = false;
    // A navigation the delegate refused is not a failure of the page.
    if (error->domain == WEBKIT_POLICY_ERROR &&
        error->code == WEBKIT_POLICY_ERROR_FRAME_LOAD_INTERRUPTED_BY_POLICY_CHANGE) {
        impl->heldStart = false;
        return TRUE;
    }
    releaseStart(impl);  // a load that failed before its answer came still started
    Error e = loadError(error, uri ? uri : "");
    impl->later([e](WebView& w) { w.backendDidFailLoad(e); });
    return TRUE;  // no WebKit error page
}

gboolean onTlsErrors(WebKitWebView* view, gchar* uri, GTlsCertificate* certificate, GTlsCertificateFlags errors,
                     gpointer data) {
    auto* impl = static_cast<WebKitWebViewBackend::Impl*>(data);
    const std::string url = uri ? uri : "";
    std::string host;
    if (trustedByExtraCa(certificate, errors, url, &host)) {
        G_GNUC_BEGIN_IGNORE_DEPRECATIONS
        webkit_web_context_allow_tls_certificate_for_host(sharedContext(), certificate, host.c_str());
        G_GNUC_END_IGNORE_DEPRECATIONS
        impl->preapproved.insert(url);
        impl->failed = true;  // the first attempt's end is not the page's
        impl->restarting = true;
        webkit_web_view_load_uri(view, url.c_str());
        return TRUE;
    }
    impl->failed = true;
    impl->loading = false;
    Dictionary info;
    info.set(Error::kLocalizedDescriptionKey, std::string("The certificate for this server is invalid."));
    info.set("NSErrorFailingURLStringKey", url);
    info.set("TLSErrorFlags", int64_t(errors));
    Error e(WebView::kErrorDomain, WebView::kErrorServerCertificateUntrusted, std::move(info));
    impl->later([e](WebView& w) { w.backendDidFailLoad(e); });
    return TRUE;
}

// Where the web view is on the screen, or null when it does not show.
Rect shownFrame(const WebView& view) {
    auto window = view.window();
    if (!window) return Rect::null();
    for (const View* v = &view; v; v = v->superview().get())
        if (v->isHidden() || v->alpha() <= 0.01f) return Rect::null();
    const Rect wf = window->frame();
    Rect r = view.convertRect(view.bounds(), nullptr)
                 .offsetBy(wf.origin.x - window->bounds().origin.x, wf.origin.y - window->bounds().origin.y);
    // The on-screen keyboard is drawn by the window: the page ends where it starts.
    if (window->keyboard().isVisible()) {
        const Rect k = window->keyboard().frame();
        if (k.intersects(r)) {
            if (k.minY() <= r.minY()) return Rect::null();
            r.size.height = k.minY() - r.origin.y;
        }
    }
    for (const auto& other : Window::windows())
        if (other->windowLevel() > window->windowLevel() && !other->isHidden() && other->alpha() > 0 &&
            other->frame().intersects(r))
            return Rect::null();
    return r;
}

}  // namespace

namespace {

// The pages' cookie jar is the shared context's cookie manager. Its calls are asynchronous; each
// operation here waits for its answer on a nested GLib loop, as JavaScript evaluation does.
class WebKitCookieJar : public WebViewCookieJar {
public:
    static constexpr double kWaitSeconds = 5;

    std::vector<HttpCookie> allCookies() override {
        std::vector<HttpCookie> out;
        GList* list = fetch();
        for (GList* l = list; l; l = l->next) out.push_back(fromSoup(static_cast<SoupCookie*>(l->data)));
        g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
        return out;
    }

    void setCookie(const HttpCookie& cookie) override {
        SoupCookie* soup =
            soup_cookie_new(cookie.name.c_str(), cookie.value.c_str(),
                            (cookie.hostOnly ? cookie.domain : "." + cookie.domain).c_str(), cookie.path.c_str(), -1);
        if (cookie.expires) {
            GDateTime* when = g_date_time_new_from_unix_utc(int64_t(cookie.expires->timeIntervalSince1970()));
            soup_cookie_set_expires(soup, when);
            g_date_time_unref(when);
        }
        soup_cookie_set_secure(soup, cookie.secure);
        soup_cookie_set_http_only(soup, cookie.httpOnly);
        auto w = std::make_shared<Waiter<bool>>();
        auto* ref = new std::shared_ptr<Waiter<bool>>(w);
        webkit_cookie_manager_add_cookie(manager(), soup, nullptr, &finished<webkit_cookie_manager_add_cookie_finish>,
                                         ref);
        waitFor(w, kWaitSeconds);
        soup_cookie_free(soup);
    }

    size_t deleteCookiesWithDomainContaining(const std::string& text) override {
        if (text.empty()) return 0;
        return deleteWhere(
            [&](SoupCookie* c) { return std::string(soup_cookie_get_domain(c)).find(text) != std::string::npos; });
    }

    void deleteAll() override {
        deleteWhere([](SoupCookie*) { return true; });
    }

private:
    static WebKitCookieManager* manager() {
        return webkit_website_data_manager_get_cookie_manager(
            webkit_web_context_get_website_data_manager(sharedContext()));
    }

    template <gboolean (*Finish)(WebKitCookieManager*, GAsyncResult*, GError**)>
    static void finished(GObject* source, GAsyncResult* result, gpointer data) {
        std::unique_ptr<std::shared_ptr<Waiter<bool>>> ref(static_cast<std::shared_ptr<Waiter<bool>>*>(data));
        GError* error = nullptr;
        (*ref)->result = Finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
        g_clear_error(&error);
        (*ref)->done = true;
        g_main_loop_quit((*ref)->loop);
    }

    static GList* fetch() {
        // The jar is ephemeral: before the context exists nothing can have been put in it.
        if (!contextSlot()) return nullptr;
        auto w = std::make_shared<Waiter<GList*>>();
        auto* ref = new std::shared_ptr<Waiter<GList*>>(w);
        webkit_cookie_manager_get_all_cookies(
            manager(), nullptr,
            [](GObject* source, GAsyncResult* result, gpointer data) {
                std::unique_ptr<std::shared_ptr<Waiter<GList*>>> ref(
                    static_cast<std::shared_ptr<Waiter<GList*>>*>(data));
                GError* error = nullptr;
                (*ref)->result =
                    webkit_cookie_manager_get_all_cookies_finish(WEBKIT_COOKIE_MANAGER(source), result, &error);
                g_clear_error(&error);
                (*ref)->done = true;
                g_main_loop_quit((*ref)->loop);
            },
            ref);
        waitFor(w, kWaitSeconds);
        GList* list = w->result;
        w->result = nullptr;
        return list;
    }

    template <class Pred>
    size_t deleteWhere(Pred pred) {
        size_t removed = 0;
        GList* list = fetch();
        for (GList* l = list; l; l = l->next) {
            auto* cookie = static_cast<SoupCookie*>(l->data);
            if (!pred(cookie)) continue;
            auto w = std::make_shared<Waiter<bool>>();
            auto* ref = new std::shared_ptr<Waiter<bool>>(w);
            webkit_cookie_manager_delete_cookie(manager(), cookie, nullptr,
                                                &finished<webkit_cookie_manager_delete_cookie_finish>, ref);
            waitFor(w, kWaitSeconds);
            if (w->result) ++removed;
        }
        g_list_free_full(list, reinterpret_cast<GDestroyNotify>(soup_cookie_free));
        return removed;
    }

    static HttpCookie fromSoup(SoupCookie* c) {
        HttpCookie cookie;
        cookie.name = soup_cookie_get_name(c);
        cookie.value = soup_cookie_get_value(c);
        std::string domain = soup_cookie_get_domain(c);
        cookie.hostOnly = domain.empty() || domain.front() != '.';
        if (!cookie.hostOnly) domain.erase(0, 1);
        cookie.domain = domain;
        cookie.path = soup_cookie_get_path(c) ? soup_cookie_get_path(c) : "/";
        if (GDateTime* when = soup_cookie_get_expires(c)) cookie.expires = Date(double(g_date_time_to_unix(when)));
        cookie.secure = soup_cookie_get_secure(c);
        cookie.httpOnly = soup_cookie_get_http_only(c);
        return cookie;
    }
};

}  // namespace

void WebKitWebViewBackend::install() {
    WebViewBackend::setFactory([](WebView& owner) { return std::make_unique<WebKitWebViewBackend>(owner); });
    WebViewCookieJar::setShared(std::make_shared<WebKitCookieJar>());
}

void WebKitWebViewBackend::registerScheme(const std::string& scheme) {
    if (!schemes().insert(scheme).second) return;
    webkit_web_context_register_uri_scheme(sharedContext(), scheme.c_str(), answerScheme, nullptr, nullptr);
}

WebKitWebViewBackend::WebKitWebViewBackend(WebView& owner) : impl_(std::make_unique<Impl>()) {
    impl_->owner = &owner;
    impl_->view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", sharedContext(), nullptr));
    g_object_ref_sink(impl_->view);
    WebKitSettings* settings = webkit_web_view_get_settings(impl_->view);
    webkit_settings_set_enable_javascript(settings, TRUE);
    webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
    g_signal_connect(impl_->view, "decide-policy", G_CALLBACK(onDecidePolicy), impl_.get());
    g_signal_connect(impl_->view, "load-changed", G_CALLBACK(onLoadChanged), impl_.get());
    g_signal_connect(impl_->view, "load-failed", G_CALLBACK(onLoadFailed), impl_.get());
    g_signal_connect(impl_->view, "load-failed-with-tls-errors", G_CALLBACK(onTlsErrors), impl_.get());
    const Rect f = owner.frame();
    gtk_widget_set_size_request(GTK_WIDGET(impl_->view), std::max(1, int(f.size.width)),
                                std::max(1, int(f.size.height)));
    gtk_fixed_put(GTK_FIXED(offscreenLayer()), GTK_WIDGET(impl_->view), 0, 0);
    gtk_widget_show(GTK_WIDGET(impl_->view));
    allViews().push_back(impl_.get());
}

WebKitWebViewBackend::~WebKitWebViewBackend() {
    auto& all = allViews();
    all.erase(std::remove(all.begin(), all.end(), impl_.get()), all.end());
    // The host window's teardown may have destroyed the widget (and its handlers) already.
    g_signal_handlers_disconnect_by_data(impl_->view, impl_.get());
    webkit_web_view_stop_loading(impl_->view);
    if (GtkWidget* parent = gtk_widget_get_parent(GTK_WIDGET(impl_->view)))
        gtk_container_remove(GTK_CONTAINER(parent), GTK_WIDGET(impl_->view));
    g_object_unref(impl_->view);
}

void WebKitWebViewBackend::loadRequest(const HttpRequest& request) {
    impl_->byApplication.insert(request.url());
    WebKitURIRequest* r = webkit_uri_request_new(request.url().c_str());
    if (SoupMessageHeaders* headers = webkit_uri_request_get_http_headers(r))
        for (const auto& [name, value] : request.headers())
            soup_message_headers_append(headers, name.c_str(), value.c_str());
    webkit_web_view_load_request(impl_->view, r);
    g_object_unref(r);
}

void WebKitWebViewBackend::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    impl_->byApplication.insert(baseUrl.empty() ? "about:blank" : baseUrl);
    webkit_web_view_load_html(impl_->view, html.c_str(), baseUrl.empty() ? nullptr : baseUrl.c_str());
}

void WebKitWebViewBackend::goBack() {
    impl_->applicationMove = true;
    webkit_web_view_go_back(impl_->view);
}
void WebKitWebViewBackend::goForward() {
    impl_->applicationMove = true;
    webkit_web_view_go_forward(impl_->view);
}
void WebKitWebViewBackend::reload() {
    impl_->applicationMove = true;
    webkit_web_view_reload(impl_->view);
}
void WebKitWebViewBackend::stopLoading() { webkit_web_view_stop_loading(impl_->view); }
bool WebKitWebViewBackend::canGoBack() const { return webkit_web_view_can_go_back(impl_->view); }
bool WebKitWebViewBackend::canGoForward() const { return webkit_web_view_can_go_forward(impl_->view); }

std::string WebKitWebViewBackend::activeUrl() const {
    // WebKit's active URI follows a load from its start and through its redirects.
    const char* uri = impl_->view ? webkit_web_view_get_uri(impl_->view) : nullptr;
    return uri ? uri : "";
}

std::string WebKitWebViewBackend::evaluateJavaScript(const std::string& script) {
    auto waiter = std::make_shared<Waiter<std::string>>();
    auto* ref = new std::shared_ptr<Waiter<std::string>>(waiter);
    webkit_web_view_evaluate_javascript(
        impl_->view, script.data(), gssize(script.size()), nullptr, nullptr, nullptr,
        [](GObject* source, GAsyncResult* res, gpointer p) {
            std::unique_ptr<std::shared_ptr<Waiter<std::string>>> w(
                static_cast<std::shared_ptr<Waiter<std::string>>*>(p));
            GError* error = nullptr;
            JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), res, &error);
            if (value) {
                if (!jsc_value_is_undefined(value) && !jsc_value_is_null(value)) {
                    char* s = jsc_value_to_string(value);
                    (*w)->result = s ? s : "";
                    g_free(s);
                }
                g_object_unref(value);
            }
            g_clear_error(&error);
            (*w)->done = true;
            g_main_loop_quit((*w)->loop);
        },
        ref);
    waitFor(waiter, 10.0);
    return waiter->result;
}

void WebKitWebViewBackend::setScalesPageToFit(bool on) {
    // WebKitGTK lays pages out at the widget's width already; the zoom follows the host's scale.
}

void WebKitWebViewBackend::setAppearance(bool opaque, const Color& background) {
    GdkRGBA rgba{background.red, background.green, background.blue, opaque ? 1.0 : background.alpha};
    webkit_web_view_set_background_color(impl_->view, &rgba);
}

void WebKitWebViewBackend::placeAll(void* layerPtr, float pixelsPerPoint) {
    GtkWidget* layer = static_cast<GtkWidget*>(layerPtr);
    for (Impl* impl : allViews()) {
        GtkWidget* widget = GTK_WIDGET(impl->view);
        const Rect r = shownFrame(*impl->owner);
        const bool shown = !r.isNull();
        if (shown && gtk_widget_get_parent(widget) != layer) {
            g_object_ref(widget);
            gtk_container_remove(GTK_CONTAINER(gtk_widget_get_parent(widget)), widget);
            gtk_fixed_put(GTK_FIXED(layer), widget, 0, 0);
            g_object_unref(widget);
        }
        if (!shown) {
            if (gtk_widget_get_parent(widget) == layer) gtk_widget_hide(widget);
            continue;
        }
        const int x = int(std::lround(r.origin.x * pixelsPerPoint)), y = int(std::lround(r.origin.y * pixelsPerPoint));
        const int w = std::max(1, int(std::lround(r.size.width * pixelsPerPoint)));
        const int h = std::max(1, int(std::lround(r.size.height * pixelsPerPoint)));
        gtk_fixed_move(GTK_FIXED(layer), widget, x, y);
        gtk_widget_set_size_request(widget, w, h);
        if (impl->zoom != pixelsPerPoint) {
            // CSS pixels are points, as on the phone.
            impl->zoom = pixelsPerPoint;
            webkit_web_view_set_zoom_level(impl->view, pixelsPerPoint);
        }
        gtk_widget_show(widget);
    }
}

void WebKitWebViewBackend::drawPages(GraphicsContext& ctx) {
    for (Impl* impl : allViews()) {
        const Rect r = shownFrame(*impl->owner);
        if (r.isNull()) continue;
        auto waiter = std::make_shared<Waiter<cairo_surface_t*>>();
        auto* ref = new std::shared_ptr<Waiter<cairo_surface_t*>>(waiter);
        webkit_web_view_get_snapshot(
            impl->view, WEBKIT_SNAPSHOT_REGION_VISIBLE, WEBKIT_SNAPSHOT_OPTIONS_NONE, nullptr,
            [](GObject* source, GAsyncResult* res, gpointer p) {
                std::unique_ptr<std::shared_ptr<Waiter<cairo_surface_t*>>> w(
                    static_cast<std::shared_ptr<Waiter<cairo_surface_t*>>*>(p));
                (*w)->result = webkit_web_view_get_snapshot_finish(WEBKIT_WEB_VIEW(source), res, nullptr);
                (*w)->done = true;
                g_main_loop_quit((*w)->loop);
            },
            ref);
        waitFor(waiter, 5.0);
        cairo_surface_t* surface = waiter->result;
        if (!surface) continue;
        const int sw = cairo_image_surface_get_width(surface), sh = cairo_image_surface_get_height(surface);
        if (sw > 0 && sh > 0) {
            auto* cr = static_cast<cairo_t*>(ctx.cairoContext());
            cairo_save(cr);
            cairo_rectangle(cr, r.origin.x, r.origin.y, r.size.width, r.size.height);
            cairo_clip(cr);
            cairo_translate(cr, r.origin.x, r.origin.y);
            cairo_scale(cr, r.size.width / sw, r.size.height / sh);
            cairo_set_source_surface(cr, surface, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
        }
        cairo_surface_destroy(surface);
    }
}

bool WebKitWebViewBackend::anyLoading() {
    for (Impl* impl : allViews())
        if (impl->loading || webkit_web_view_is_loading(impl->view)) return true;
    return false;
}

}  // namespace pf
