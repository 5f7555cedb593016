/*
 * Opens a tool either as a native screen or as a web screen, and hosts that web screen. Type 1
 * tools are routed to a native screen picked from nativeToolCode. Type 2 tools load index.html
 * from their unpacked package folder. Type 3 tools first request the tool detail and then load
 * their http(s) start address. Bridge-scheme signals from the page are accepted only from the main
 * frame of the tool's own document, and the bridge's page and user guards recheck this against the
 * web view's active URL whenever they are asked.
 */
#include "tools/JVToolWebViewController.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "ZVKits/ZVFoundation/ZVVersionUtil.h"
#include "ZVKits/ZVTask/ZVTaskFacade.h"
#include "ZVKits/ZVTask/ZVTaskResult.h"
#include "api/DataEngine.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/Regex.h"
#include "pf/foundation/Text.h"
#include "pf/foundation/Url.h"
#include "pf/ui/Application.h"
#include "Quantaflow/JovaStatManager.h"
#include "tools/JVToolManager.h"
#include "ui/UINavigationItemJV.h"

namespace {

// Resolves symlinks and dot segments of the part of the path that exists; any filesystem error
// answers empty, which isOwnDocument treats as not owned.
std::string canonical(const std::string& path) {
    std::error_code ec;
    auto p = std::filesystem::weakly_canonical(std::filesystem::path(path), ec);
    return ec ? std::string() : p.lexically_normal().string();
}

int effectivePort(const pf::Url& url) {
    if (url.port() >= 0) return url.port();
    return url.scheme() == "https" ? 443 : url.scheme() == "http" ? 80 : -1;
}

}  // namespace

// ---- Opening ------------------------------------------------------------------------------------

bool JVToolWebViewController::isSafeStartPage(const std::string& page) {
    // Allows slash-separated names of letters, digits, '_' and '-', with an optional .htm or .html
    // ending, up to kMaxStartPageLength: "list/detail.html" passes, while "../x", "a//b", "a.b"
    // and "/a" fail.
    static const pf::Regex pattern = *pf::Regex::compile("^[A-Za-z0-9_-]+(/[A-Za-z0-9_-]+)*(\\.html?)?$");
    return !page.empty() && page.size() <= kMaxStartPageLength && pattern.firstMatch(page).has_value();
}

bool JVToolWebViewController::isWebStartAddress(const std::string& url) {
    pf::Url address(url);
    if (!address.isValid() || address.host().empty()) return false;
    const std::string scheme = pf::text::toLower(address.scheme());
    return scheme == "https" || scheme == "http";
}

std::optional<JVToolWebViewController::NativeScreen> JVToolWebViewController::nativeScreenFor(
    const pf::Ref<JVTool>& tool, const std::string& appVersion) {
    const std::string& refId = tool->refId();
    switch (tool->nativeToolCode()) {
        case 1: return NativeScreen{"JVGameListViewController", {{"subjectId", refId}}};
        case 3:
            // An empty refId logs and opens nothing; otherwise a version below kNewsToolVersion
            // gets the older subject screen, judged by appVersion or, when that is empty, by the
            // bundle's own version.
            if (refId.empty()) {
                ZVLogEmergency("原生新闻工具没有指定主题ID！");
                return std::nullopt;
            }
            if (ZVVersionUtil::compare(appVersion.empty() ? pf::Bundle::main().bundleVersion() : appVersion,
                                       kNewsToolVersion) < 0)
                return NativeScreen{"JVSubjectViewController", {{"subjectId", refId}, {"navTitle", "新闻"}}};
            return NativeScreen{"JVToolInfoViewController", {{"toolCode", 3}, {"subjectId", refId}}};
        // Code 4 opens nothing and, unlike an unknown code, logs nothing.
        case 4: return std::nullopt;
        case 5:
            return NativeScreen{"K6ToolGuideColumnsViewController", {{"tool", pf::Value(pf::Ref<pf::Object>(tool))}}};
        case 6:
            return NativeScreen{"K6ToolVideoColumnsViewController", {{"tool", pf::Value(pf::Ref<pf::Object>(tool))}}};
        case 7: return NativeScreen{"K6ToolCalendarViewController", {}};
        case 8:
            // The album tool's columns are those of code 8.
            return NativeScreen{"JVToolAlbumViewController", {{"subjectId", refId}}};
        case 9: return NativeScreen{"K6ToolLotteryViewController", {}};
        default: ZVLogEmergency("native tool code 错误"); return std::nullopt;
    }
}

void JVToolWebViewController::openTool(const pf::Ref<JVTool>& tool, const std::optional<std::string>& specificPath,
                                       const std::optional<std::string>& page,
                                       const std::optional<pf::Dictionary>& params,
                                       const pf::Ref<pf::NavigationController>& nav) {
    PF_CHECK_MAIN_THREAD();
    // A missing tool or an empty id logs and returns before the open is counted.
    if (!tool || tool->toolId().empty()) {
        ZVLogError("tool id 为空");
        return;
    }
    // Each open that gets here is counted, native ones included, even when no native screen
    // results.
    JovaStatManager::sharedInstance().logToolOpen(tool->toolId(), tool->name());
    if (tool->type() == 1) {
        // Native tools never get a web screen; without a matching screen or a navigation
        // controller nothing opens.
        if (auto screen = nativeScreenFor(tool); screen && nav)
            JVRouter::shared()->openScreen(screen->className, screen->parameters, nav, JVRouter::Presentation::Push);
        return;
    }
    auto screen = pf::make<JVToolWebViewController>();
    screen->setHideAudioBar(true);
    // A page name comes from posts anyone can write.
    if (page && !page->empty() && !isSafeStartPage(*page)) {
        ZVLogWarning("tool %s: start page dropped, not a plain page name", tool->toolId().c_str());
        // An unsafe page is dropped rather than altered, so the tool opens at its own start page;
        // an absent or empty page leaves the screen's page as it was.
        screen->setSpecificPage(std::nullopt);
    } else if (page && !page->empty()) {
        screen->setSpecificPage(page);
    }
    // Params and path are set even when the page was dropped.
    screen->setSpecificParams(params);
    screen->setSpecificPath(specificPath);
    screen->setTool(tool);
    screen->setHidesBottomBarWhenPushed(true);
    // Without a navigation controller the screen is built and then discarded.
    if (nav) nav->pushViewController(screen, true);
}

void JVToolWebViewController::openTool(const pf::Ref<JVTool>& tool, const pf::Ref<pf::NavigationController>& nav) {
    openTool(tool, std::nullopt, std::nullopt, std::nullopt, nav);
}

void JVToolWebViewController::openTool(const pf::Ref<JVTool>& tool, const std::string& page,
                                       const pf::Dictionary& params, const pf::Ref<pf::NavigationController>& nav) {
    // An empty page string counts as no page.
    openTool(tool, std::nullopt, page.empty() ? std::nullopt : std::optional<std::string>(page), params, nav);
}

JVToolWebViewController::JVToolWebViewController() = default;

JVToolWebViewController::~JVToolWebViewController() {
    // Stops the load and clears the delegate, so no web view callback is left pointing at this
    // controller.
    if (webView_) {
        webView_->stopLoading();
        webView_->setDelegate({});
    }
}

// Route entry: the page must pass isSafeStartPage or it is ignored, params count only when they
// form a dictionary, and an object that is not a JVTool leaves the tool null, so viewDidLoad stops
// early.
void JVToolWebViewController::applyRouteParameters(const pf::Dictionary& parameters) {
    pf::Value p(parameters);
    setTool(std::dynamic_pointer_cast<JVTool>(p["tool"].asObject()));
    setHideAudioBar(true);
    if (p.has("page") && isSafeStartPage(p["page"].stringValue())) setSpecificPage(p["page"].stringValue());
    if (const pf::Dictionary* params = p["params"].asDictionary()) setSpecificParams(*params);
    if (p.has("specificPath")) setSpecificPath(p["specificPath"].stringValue());
}

// ---- Layout and lifecycle -----------------------------------------------------------------------

pf::Rect JVToolWebViewController::webViewFrame() {
    // The origin is reset to the view's own coordinates before 20 points are taken off the top: a
    // 320×480 view gives the frame (0, 20, 320, 460).
    pf::Rect frame = view()->frame();
    frame.origin = {0, 0};
    // The page begins below the status bar.
    frame.origin.y += 20;
    frame.size.height -= 20;
    return frame;
}

void JVToolWebViewController::viewDidLoad() {
    JovaBaseViewController::viewDidLoad();
    if (auto nav = navigationController()) nav->view()->setBackgroundColor(pf::Color::black());
    JV::setBackButtonWithTarget(
        *navigationItem(), pf::Action(self<JVToolWebViewController>(), &JVToolWebViewController::backButtonPressed));
    if (panGR()) panGR()->setDelegate(self<JVToolWebViewController>());
    // Without a tool only the back button and the gesture setup above take effect.
    if (!tool_) return;
    if (tool_->type() == 2) {
        // A given specificPath overrides the package folder. Otherwise the folder comes from the
        // manager; when it finds no valid folder name the folder is empty and isOwnDocument then
        // rejects every document.
        if (specificPath_) packageFolder_ = *specificPath_;
        else packageFolder_ = JVToolManager::instance()->fullPathOfUrl(tool_->actUrl(), tool_->toolId()).value_or("");
        // Type 2 adds its web view at once; type 3 builds it only after the detail returns and
        // adds it on the first finished load, so the loading view shows until then.
        makeWebView(true);
        toolSetFilePath_ = packageFolder_ + "/index.html";
        load(pf::Url::fileUrl(toolSetFilePath_).absoluteString());
    } else if (tool_->type() == 3) {
        view()->setBackgroundColor(pf::Color::black());
        if (!loadingView_) {
            // Below the status bar, as the page will be, so the bar's light text stays on black.
            loadingView_ = JVLoadingView::loadingHardBgView(webViewFrame(), pf::Action());
            loadingView_->startLoading();
            view()->addSubview(loadingView_);
        }
        // A detail request still running is cancelled before the new one starts; the task is also
        // tied to the screen's lifetime.
        if (task_) dataEngine().cancelTask(task_);
        task_ = dataEngine().requestToolDetail(
            tool_->toolId(), pf::Action(self<JVToolWebViewController>(), &JVToolWebViewController::detailReturn), {});
        lifetime().add(task_);
    } else if (tool_->type() == 1) {
        ZVLogDebug("open tool with error VC");
    }
}

void JVToolWebViewController::viewWillAppear(bool animated) {
    JovaBaseViewController::viewWillAppear(animated);
    // The navigation bar is hidden while this screen shows and restored in viewWillDisappear.
    if (auto nav = navigationController()) nav->setNavigationBarHidden(true, animated);
}

void JVToolWebViewController::viewWillDisappear(bool animated) {
    JovaBaseViewController::viewWillDisappear(animated);
    if (auto nav = navigationController()) nav->setNavigationBarHidden(false, animated);
}

void JVToolWebViewController::backButtonPressed() {
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}

void JVToolWebViewController::makeWebView(bool addToView) {
    if (auto nav = navigationController()) nav->view()->setBackgroundColor(pf::Color::black());
    // Each call makes a new web view, bridge and command delegate. The guards hold the screen
    // weakly, so they answer false once it is gone and judge the active URL at the moment they are
    // asked.
    webView_ = pf::make<pf::WebView>(webViewFrame());
    webView_->setAutoresizingMask(pf::View::FlexibleWidth | pf::View::FlexibleHeight);
    bridgeObj_ = pf::make<JVNativeJsObject>();
    commandDelegate_ = pf::make<JVToolCommandDelegate>();
    bridgeObj_->setWebView(webView_);
    bridgeObj_->setCommandDelegate(commandDelegate_);
    pf::Weak<JVToolWebViewController> weak = self<JVToolWebViewController>();
    bridgeObj_->setPageGuard([weak] {
        auto screen = weak.lock();
        return screen && screen->tool_ && screen->webView_ &&
               isOwnDocument(*screen->tool_, screen->packageFolder_, screen->webView_->activeUrl());
    });
    // The user guard is stricter than the page guard: mayTellUser also needs a non-zero loginType
    // and, for type 3, a page inside the start page's folder.
    commandDelegate_->setUserGuard([weak] {
        auto screen = weak.lock();
        return screen && screen->tool_ && screen->webView_ &&
               mayTellUser(*screen->tool_, screen->packageFolder_, screen->webView_->activeUrl());
    });
    commandDelegate_->setNavC(navigationController());
    commandDelegate_->setBridgeObj(bridgeObj_);
    if (addToView) view()->addSubview(webView_);
}

void JVToolWebViewController::load(const std::string& url) {
    pf::HttpRequest request(url, kLoadTimeout);
    // The delegate is set before each request, so this screen receives the load callbacks.
    webView_->setDelegate(self<JVToolWebViewController>());
    webView_->loadRequest(request);
}

// ---- Results ------------------------------------------------------------------------------------

void JVToolWebViewController::detailReturn(pf::Ref<ZVTaskResult> result, pf::Value) {
    if (task_) dataEngine().cancelTask(task_);
    task_ = nullptr;
    // A failed result, or data that is not a JVTool, counts as no detail.
    auto detail = result && result->isSuccess() ? result->data().as<JVTool>() : nullptr;
    // An online tool whose start address is not http(s) with a host is refused before any web view
    // is made.
    if (detail && !detail->offline() && !isWebStartAddress(tool_->actUrl())) {
        ZVLogWarning("tool %s: start address refused, not an http(s) address", tool_->toolId().c_str());
        if (loadingView_) loadingView_->removeFromSuperview();
        failOpen();
        return;
    }
    if (detail && !detail->offline()) {
        makeWebView(false);
        // The page is the one this screen was opened with, not the one the detail names.
        load(tool_->actUrl());
        return;
    }
    // An offline tool gets its own alert tag instead of failOpen, so errorAlertShown_ is neither
    // checked nor set.
    if (detail) {
        if (loadingView_) loadingView_->removeFromSuperview();
        showAlert("该工具已暂停服务", "", kOfflineAlertTag);
        return;
    }
    // With no detail at all, the loading view shows the failure without a retry button, and then
    // the fail alert follows.
    if (loadingView_) {
        loadingView_->failLoading(std::nullopt, "加载");
        loadingView_->hideRetryButton();
    }
    ZVLogInfo("获取工具详情失败");
    failOpen();
}

// ---- Web view -----------------------------------------------------------------------------------

bool JVToolWebViewController::isOwnDocument(const JVTool& tool, const std::string& packageFolder,
                                            const std::string& url) {
    pf::Url document(url);
    if (!document.isValid()) return false;
    // For type 2, both paths are canonicalised and the document must lie strictly inside the
    // folder: "/a/pkg" accepts "/a/pkg/index.html" but not "/a/pkg" itself, "/a/pkgX/x" or
    // "/a/pkg/../y". The '/' check is what tells pkg apart from pkgX.
    if (tool.type() == 2) {
        if (!document.isFileUrl() || packageFolder.empty()) return false;
        const std::string folder = canonical(packageFolder);
        const std::string file = canonical(document.path());
        return !folder.empty() && file.size() > folder.size() + 1 && file.compare(0, folder.size(), folder) == 0 &&
               file[folder.size()] == '/';
    }
    // For type 3, the start address and the document must both be https, with the same host and
    // effective port; the path is not compared here, and an http start address owns no document.
    if (tool.type() == 3) {
        pf::Url own(tool.actUrl());
        return own.isValid() && own.scheme() == "https" && document.scheme() == "https" && !own.host().empty() &&
               document.host() == own.host() && effectivePort(document) == effectivePort(own);
    }
    // Tools of any other type own no document.
    return false;
}

bool JVToolWebViewController::mayTellUser(const JVTool& tool, const std::string& packageFolder,
                                          const std::string& url) {
    if (tool.loginType() == 0 || !isOwnDocument(tool, packageFolder, url)) return false;
    // A type 2 tool needs only its own document.
    if (tool.type() != 3) return true;
    const pf::Url page(url);
    // The folder is the start address's encoded path up to and including its last '/':
    // "/tools/a/index.html" gives "/tools/a/", and the page's encoded path must begin with it. A
    // path with no '/' gives an empty folder, which refuses.
    const std::string own = pf::Url(tool.actUrl()).percentEncodedPath();
    const std::string folder = own.substr(0, own.rfind('/') + 1);
    if (folder.empty() || page.percentEncodedPath().compare(0, folder.size(), folder) != 0) return false;
    // Dot segments (also escaped ones) would climb out of the folder.
    const std::string path = page.path();
    // Walks the decoded path segment by segment, the empty last one included, until start passes
    // the end: "/tools/a/%2e%2e/x" matches the encoded prefix but decodes to a ".." segment and is
    // refused.
    for (size_t start = 0; start <= path.size();) {
        const size_t end = std::min(path.find('/', start), path.size());
        const std::string segment = path.substr(start, end - start);
        if (segment == "." || segment == "..") return false;
        start = end + 1;
    }
    return true;
}

bool JVToolWebViewController::bridgeAllowed(const pf::WebView& webView, const pf::WebViewNavigation& navigation) const {
    // Only main-frame navigations pass; the current document must be the tool's own, and so must
    // the initiator when one is named.
    if (!tool_ || !navigation.mainFrame) return false;
    if (!isOwnDocument(*tool_, packageFolder_, webView.request().url())) return false;
    return navigation.initiatorUrl.empty() || isOwnDocument(*tool_, packageFolder_, navigation.initiatorUrl);
}

bool JVToolWebViewController::webViewShouldStartLoad(pf::WebView& webView, const pf::HttpRequest& request,
                                                     const pf::WebViewNavigation& navigation) {
    pf::Url url(request.url());
    // Bridge-scheme requests are signals, never loads: every branch answers false.
    if (url.scheme() == kBridgeScheme) {
        if (!bridgeAllowed(webView, navigation)) {
            ZVLogWarning("k5bridge signal dropped: not from the tool's own page (%s frame)",
                         navigation.mainFrame ? "main" : "sub");
            return false;
        }
        // "onDOMLoaded" anywhere in the URL sends the page to the requested start page with its
        // params, if there is one; any other signal pulls the queued commands.
        if (request.url().find("onDOMLoaded") != std::string::npos) {
            if (specificPage_) bridgeObj_->writeJs(JVNativeJsObject::navigateScript(*specificPage_, specificParams_));
        } else {
            fetchCommandsFromJs();
        }
        return false;
    }
    // about:blank is never loaded.
    if (request.url() == "about:blank") return false;
    // A new document replaces the page: answers for the old one are dropped.
    if (navigation.mainFrame && bridgeObj_) bridgeObj_->documentDidChange();
    return true;
}

void JVToolWebViewController::fetchCommandsFromJs() {
    if (!webView_ || !bridgeObj_) return;
    // The batch the fetch script answers goes to executeCommand even when it is empty.
    const std::string batch = webView_->stringByEvaluatingJavaScriptFromString(JVNativeJsObject::kFetchScript);
    ZVLogDebug("fetched command json (%zu bytes)", batch.size());
    bridgeObj_->executeCommand(batch);
    if (!batch.empty()) ZVLogDebug("Exec: Retrieved new exec messages by request.");
}

void JVToolWebViewController::webViewDidFinishLoad(pf::WebView& webView) {
    // This is where a type 3 web view first joins the view; the loading view is removed on every
    // finished load.
    if (webView_ && !webView_->superview()) view()->addSubview(webView_);
    if (loadingView_ && loadingView_->superview()) loadingView_->removeFromSuperview();
    pf::Application::sharedApplication().setNetworkActivityIndicatorVisible(false);
}

void JVToolWebViewController::webViewDidFailLoadWithError(pf::WebView& webView, const pf::Error& error) {
    ZVLogError("Failed to load webpage with error: %s", error.localizedDescription().c_str());
    // A cancelled load is not treated as a failure.
    if (error.code() == pf::WebView::kErrorCancelled) return;
    if (!tool_) return;
    // For type 3, only a failure while there is no document yet, or while the document is the
    // start address (compared case-insensitively), fails the open; failures on later pages leave
    // the screen as it is.
    if (tool_->type() == 3) {
        const std::string current = webView.request().url();
        if (current.empty() || pf::text::toLower(current) == pf::text::toLower(tool_->actUrl())) {
            webView.stopLoading();
            failOpen();
        }
    } else if (tool_->type() == 2) {
        // For type 2, only a failing URL equal to the package's index.html file URL fails the
        // open; failures of other resources are only logged.
        const std::string failing = pf::Value(error.userInfo())["NSErrorFailingURLStringKey"].stringValue();
        if (failing == pf::Url::fileUrl(toolSetFilePath_).absoluteString()) failOpen();
    }
}

void JVToolWebViewController::failOpen() {
    // At most one fail alert shows until one is dismissed.
    if (errorAlertShown_) return;
    errorAlertShown_ = true;
    showAlert("", "工具打开失败", kFailAlertTag);
}

void JVToolWebViewController::showAlert(const std::string& title, const std::string& message, int64_t tag) {
    alert_ = pf::make<pf::AlertView>(title, message, self<JVToolWebViewController>(), std::string("确定"));
    alert_->setTag(tag);
    alert_->show();
}

void JVToolWebViewController::alertViewClickedButtonAtIndex(pf::AlertView&, int64_t) {
    // Any button of either alert clears the flag and pops the screen.
    errorAlertShown_ = false;
    if (auto nav = navigationController()) nav->popViewControllerAnimated(true);
}
