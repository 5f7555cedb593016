/*
 * Simulates a web view's loading for tests. Each load runs as two queued steps on the main run
 * loop, looks up a process-wide map of page descriptions by URL, and keeps a back/forward history
 * with a current index, reporting each stage to the owning WebView. Application loads, back,
 * forward, reload and a page's own navigations all go through navigate, and they differ only in
 * how the history moves. Two counters cancel work in flight: stops_ drops navigations whose first
 * step has not run, and generation_ drops a started load's second step once a newer load or a stop
 * comes.
 */
#include "pf/ui/ScriptedWebViewBackend.h"

#include "pf/runtime/RunLoop.h"

namespace pf {

namespace {
std::map<std::string, ScriptedPage>& pages() {
    static std::map<std::string, ScriptedPage> all;
    return all;
}
}  // namespace

void ScriptedWebViewBackend::definePage(const std::string& url, ScriptedPage page) { pages()[url] = std::move(page); }

void ScriptedWebViewBackend::clearPages() { pages().clear(); }

// alive_ is the only strong owner of its flag, so the flag expires when the backend is destroyed.
ScriptedWebViewBackend::ScriptedWebViewBackend(WebView& owner) : owner_(owner), alive_(std::make_shared<bool>(true)) {}

ScriptedWebViewBackend::~ScriptedWebViewBackend() = default;

void ScriptedWebViewBackend::later(std::function<void()> step) {
    std::weak_ptr<bool> alive = alive_;
    RunLoop::main().perform([alive, step = std::move(step)] {
        // A step queued before the backend was destroyed finds the flag gone and does nothing.
        if (alive.lock()) step();
    });
}

const ScriptedPage* ScriptedWebViewBackend::currentPage() const {
    auto it = pages().find(currentUrl_);
    return it == pages().end() ? nullptr : &it->second;
}

namespace {
WebViewNavigation byApplication(WebViewNavigationType type) {
    WebViewNavigation n;
    n.type = type;
    n.byApplication = true;
    return n;
}
}  // namespace

void ScriptedWebViewBackend::loadRequest(const HttpRequest& request) {
    // An application load pushes after the current entry, dropping any forward entries.
    navigate(request, byApplication(WebViewNavigationType::Other), HistoryMove::Push, -1, "");
}

void ScriptedWebViewBackend::loadHTMLString(const std::string& html, const std::string& baseUrl) {
    // An HTML string with no base URL is filed under about:blank. It replaces the current history
    // entry rather than pushing one.
    navigate(HttpRequest(baseUrl.empty() ? "about:blank" : baseUrl), byApplication(WebViewNavigationType::Other),
             HistoryMove::Replace, -1, html);
}

void ScriptedWebViewBackend::goBack() {
    // Moves to the neighbouring entry with To, which changes only the index and keeps every
    // history entry.
    if (canGoBack())
        navigate(history_[index_ - 1], byApplication(WebViewNavigationType::BackForward), HistoryMove::To, index_ - 1,
                 "");
}

void ScriptedWebViewBackend::goForward() {
    if (canGoForward())
        navigate(history_[index_ + 1], byApplication(WebViewNavigationType::BackForward), HistoryMove::To, index_ + 1,
                 "");
}

void ScriptedWebViewBackend::reload() {
    // Reloads the current entry with the HTML last given, so a reloaded HTML string shows again.
    // Before the first load nothing happens.
    if (index_ >= 0)
        navigate(history_[index_], byApplication(WebViewNavigationType::Reload), HistoryMove::To, index_, html_);
}

void ScriptedWebViewBackend::navigateFromPage(const ScriptedNavigation& nav) {
    WebViewNavigation n;
    n.type = nav.type;
    n.mainFrame = nav.mainFrame;
    // The initiator is the page's current URL unless the navigation names the frame that started
    // it.
    n.initiatorUrl = nav.fromFrame.empty() ? currentUrl_ : nav.fromFrame;
    navigate(HttpRequest(nav.url), std::move(n), HistoryMove::Push, -1, "");
}

void ScriptedWebViewBackend::stopLoading() {
    // stops_ drops navigations still waiting for their first step, and generation_ drops loads
    // already waiting for their second. The owner hears the cancellation only while it reports a
    // load in progress.
    ++stops_;
    ++generation_;
    if (owner_.isLoading())
        owner_.backendDidFailLoad(Error::withDescription(WebView::kErrorDomain, WebView::kErrorCancelled, "cancelled"));
}

void ScriptedWebViewBackend::navigate(HttpRequest request, WebViewNavigation navigation, HistoryMove move,
                                      int targetIndex, std::string html) {
    // Captured now and compared when the first step runs.
    const uint64_t queuedAt = stops_;
    later([this, request = std::move(request), navigation = std::move(navigation), move, targetIndex,
           html = std::move(html), queuedAt] {
        // A stop since this navigation was asked for drops it.
        if (stops_ != queuedAt) return;
        if (!owner_.backendShouldStartLoad(request, navigation)) return;
        if (!navigation.mainFrame) return;  // a frame's load leaves the page and the history as they are
        // Each main-frame load that gets this far takes a new generation, so the previous load's
        // pending second step returns early.
        const uint64_t load = ++generation_;
        owner_.backendDidCommit(request);
        owner_.backendDidStartLoad();
        later([this, request, move, targetIndex, html, load] {
            if (generation_ != load) return;
            // The page is looked up when the second step runs, so a page defined between the two
            // steps is the one used.
            auto it = pages().find(request.url());
            const ScriptedPage* page = it == pages().end() ? nullptr : &it->second;
            // A failing page fails after did-start and leaves the history, the current URL and the
            // HTML as they were.
            if (page && page->failure) {
                owner_.backendDidFailLoad(*page->failure);
                return;
            }
            switch (move) {
                case HistoryMove::Push:
                    // With index_ 1 in a history of 4, the history is cut to 2 entries and the
                    // request appended, leaving index_ at 2.
                    history_.resize(size_t(index_ + 1));
                    history_.push_back(request);
                    index_ = int(history_.size()) - 1;
                    break;
                case HistoryMove::Replace:
                    // On an empty history Replace starts one; otherwise it cuts the forward
                    // entries and overwrites the current one.
                    if (index_ < 0) {
                        history_ = {request};
                        index_ = 0;
                    } else {
                        history_.resize(size_t(index_ + 1));
                        history_.back() = request;
                    }
                    break;
                // Only the index moves; the request was read from the history when the navigation
                // was asked for.
                case HistoryMove::To: index_ = targetIndex; break;
            }
            currentUrl_ = request.url();
            html_ = html;
            if (page)
                for (const auto& cookie : page->cookiesOnLoad) WebViewCookieJar::shared().setCookie(cookie);
            owner_.backendDidFinishLoad();
            // The owner's did-finish may have started another load or a stop, which changes the
            // generation; this page's own navigations are then skipped. An undescribed page has
            // none.
            if (generation_ != load || !page) return;
            // Each of these is queued through navigate, so they run after this step returns, in
            // order.
            for (const auto& nav : page->navigationsOnLoad) navigateFromPage(nav);
            if (page->didLoad) page->didLoad(request.url());
            takeNavigations(*page);
        });
    });
}

std::string ScriptedWebViewBackend::evaluateJavaScript(const std::string& script) {
    // Every script is recorded, even with no page loaded; with no page the result is empty.
    scripts_.push_back(script);
    const ScriptedPage* page = currentPage();
    if (!page) return "";
    // Navigations listed for this exact script text are queued before the result returns, so the
    // owner sees them only on a later turn of the run loop.
    for (const auto& nav : [&] {
             auto it = page->navigationsOnEvaluate.find(script);
             return it == page->navigationsOnEvaluate.end() ? std::vector<ScriptedNavigation>{} : it->second;
         }())
        navigateFromPage(nav);
    // A listed result wins over the evaluate function, and takeNavigations is not asked in that
    // case.
    if (auto it = page->evaluations.find(script); it != page->evaluations.end()) return it->second;
    std::string result = page->evaluate ? page->evaluate(script) : "";
    takeNavigations(*page);
    return result;
}

void ScriptedWebViewBackend::takeNavigations(const ScriptedPage& page) {
    // Asks a script-driven page for the navigations it has started since it was last asked, and
    // queues each one.
    if (!page.takeNavigations) return;
    for (const auto& nav : page.takeNavigations()) navigateFromPage(nav);
}

}  // namespace pf
