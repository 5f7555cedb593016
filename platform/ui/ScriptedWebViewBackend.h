// The web view backend of tests and headless runs: no browser, pages described by the test.
// A page says which navigations it makes once loaded and when a script is evaluated (a bridge
// call is a "k5bridge:" navigation the delegate refuses), what expressions evaluate to, and
// whether its load fails. Pages are found by URL (the request's, or the base URL of an HTML
// string); an undescribed page loads as an empty one.
//
//   pf::ScriptedPage page;
//   page.navigationsOnLoad = {{"k5bridge://ready"}};
//   page.evaluations["document.title"] = "工具";
//   pf::ScriptedWebViewBackend::definePage("https://tools.example/a.html", page);
//
// A page may also be driven by a script engine of the test (didLoad, takeNavigations).
//
// A page's navigations reach the delegate with the page's URL as their initiator (or the frame's,
// for one a frame of it starts); the program's own loads as made by the application.
//
// Each step of a load (should-start, did-start, did-finish or did-fail, then the page's own
// navigations) runs as a separate perform on the main run loop, so a test turns the loop (or
// advances the manual clock) to let a load progress, and a screen can stop or replace a load
// between steps as it could on the phone.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pf/foundation/Error.h"
#include "pf/ui/WebView.h"
#include "pf/ui/WebViewBackend.h"

namespace pf {

struct ScriptedNavigation {
    std::string url;
    WebViewNavigationType type = WebViewNavigationType::Other;
    bool mainFrame = true;  // false: an iframe's load, which never replaces the page
    std::string fromFrame;  // the frame that starts it; "" for the page itself
};

struct ScriptedPage {
    std::vector<ScriptedNavigation> navigationsOnLoad;
    // Script text -> navigations it makes (reported after the evaluation returns).
    std::map<std::string, std::vector<ScriptedNavigation>> navigationsOnEvaluate;
    // Script text -> its result; scripts not listed give "" unless `evaluate` answers them.
    std::map<std::string, std::string> evaluations;
    std::function<std::string(const std::string& script)> evaluate;
    std::optional<Error> failure;  // the load fails with this error after did-start
    // Cookies the page sets as it finishes loading; they go into WebViewCookieJar::shared().
    std::vector<HttpCookie> cookiesOnLoad;
    // A page run by a script engine: told when its document has loaded (after did-finish), and
    // asked for the navigations it started on its own since, after that and after every
    // evaluation.
    std::function<void(const std::string& url)> didLoad;
    std::function<std::vector<ScriptedNavigation>()> takeNavigations;
};

class ScriptedWebViewBackend : public WebViewBackend {
public:
    // Process-wide page descriptions, by URL; clearPages() between tests.
    static void definePage(const std::string& url, ScriptedPage page);
    static void clearPages();

    explicit ScriptedWebViewBackend(WebView& owner);
    ~ScriptedWebViewBackend() override;

    void loadRequest(const HttpRequest& request) override;
    void loadHTMLString(const std::string& html, const std::string& baseUrl) override;
    void goBack() override;
    void goForward() override;
    void reload() override;
    void stopLoading() override;
    bool canGoBack() const override { return index_ > 0; }
    bool canGoForward() const override { return index_ + 1 < int(history_.size()); }
    std::string evaluateJavaScript(const std::string& script) override;

    // What the view was last given, for assertions.
    const std::string& loadedHTML() const { return html_; }
    // Every script evaluated, in order.
    const std::vector<std::string>& evaluatedScripts() const { return scripts_; }

private:
    enum class HistoryMove { Push, Replace, To };
    void navigate(HttpRequest request, WebViewNavigation navigation, HistoryMove move, int targetIndex,
                  std::string html);
    void navigateFromPage(const ScriptedNavigation& navigation);
    void takeNavigations(const ScriptedPage& page);
    void later(std::function<void()> step);
    const ScriptedPage* currentPage() const;

    WebView& owner_;
    std::vector<HttpRequest> history_;
    int index_ = -1;
    std::string currentUrl_;
    std::string html_;
    std::vector<std::string> scripts_;
    uint64_t generation_ = 0;  // a newer load or a stop makes a load's pending steps moot
    uint64_t stops_ = 0;       // a stop drops the navigations asked for before it
    std::shared_ptr<bool> alive_;
};

}  // namespace pf
