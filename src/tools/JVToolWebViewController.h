// The single entry through which the application opens a tool, and the screen of every tool that
// is a web page. openTool dispatches a native tool (type 1) by its code to a built-in screen
// (through the router by class name, nativeScreenFor), and shows any other tool here: an
// installed package (type 2) from its folder's "index.html", or an online tool (type 3) from its
// address once "/tool/detail.json" says it is still in service. The page talks to the
// application through the bridge (JVNativeJsObject, JVToolCommandDelegate).
//
//   JVToolWebViewController::openTool(tool, nav);                          // the home grid
//   JVToolWebViewController::openTool(tool, "cards/list", {{"id", "7"}}, nav);   // a tool link
//
// The bridge listens only to its own documents: the main frame showing a file inside this
// tool's package folder, or an https page of the online tool's own origin; a non-https online
// tool runs with the bridge off. Who is signed in is told only to tools whose record asks for
// the user, on pages under the tool's own address (mayTellUser). A start page name must be a
// plain relative page name.
// Registered as "JVToolWebViewController" (route parameters "tool", "page", "params",
// "specificPath"). Hub: requestToolDetail. Main thread.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "api/RunInfo.h"
#include "model/JVTool.h"
#include "pf/ui/AlertView.h"
#include "pf/ui/GestureRecognizer.h"
#include "pf/ui/WebView.h"
#include "tools/bridge/JVNativeJsObject.h"
#include "tools/bridge/JVToolCommandDelegate.h"
#include "ui/JVLoadingView.h"
#include "ui/JVRouter.h"
#include "ui/JovaBaseViewController.h"

class ZVTaskFacade;
class ZVTaskResult;

class JVToolWebViewController : public JovaBaseViewController,
                                public pf::WebViewDelegate,
                                public pf::AlertViewDelegate,
                                public pf::GestureRecognizerDelegate,
                                public JVRoutable {
public:
    static constexpr int64_t kOfflineAlertTag = 10;
    static constexpr int64_t kFailAlertTag = 11;
    static constexpr double kLoadTimeout = 20;
    static constexpr size_t kMaxStartPageLength = 128;
    static constexpr const char* kBridgeScheme = "k5bridge";
    static constexpr const char* kNewsToolVersion = "1.4.0";

    // ---- Opening -------------------------------------------------------------------------------
    static void openTool(const pf::Ref<JVTool>& tool, const std::optional<std::string>& specificPath,
                         const std::optional<std::string>& page, const std::optional<pf::Dictionary>& params,
                         const pf::Ref<pf::NavigationController>& nav);
    static void openTool(const pf::Ref<JVTool>& tool, const pf::Ref<pf::NavigationController>& nav);
    static void openTool(const pf::Ref<JVTool>& tool, const std::string& page, const pf::Dictionary& params,
                         const pf::Ref<pf::NavigationController>& nav);

    // The built-in screen of a native tool code: a class the router makes and its parameters.
    // None when the code opens nothing (4, unknown codes, a news tool without a subject).
    struct NativeScreen {
        std::string className;
        pf::Dictionary parameters;
    };
    // `appVersion`: the application's own version (the bundle's when empty).
    static std::optional<NativeScreen> nativeScreenFor(const pf::Ref<JVTool>& tool, const std::string& appVersion = "");
    // A start page name a tool may be opened at: [A-Za-z0-9_-] names joined by "/", an optional
    // ".htm"/".html", at most 128 characters.
    static bool isSafeStartPage(const std::string& page);
    // Whether an online tool's address may be loaded: http or https with a host, never a file,
    // data or script address (the address comes from a tool record anyone may have written).
    static bool isWebStartAddress(const std::string& url);
    // Whether a document address is one of the tool's own (see the opening comment).
    static bool isOwnDocument(const JVTool& tool, const std::string& packageFolder, const std::string& url);
    // Whether the page at `url` may learn who is signed in ("getAuthInfo", the answer of
    // "startLogin"): the tool's record asks for the user (a loginType other than 0) and the page
    // lies under the tool's own address: a file of its package, or an https page below the folder
    // of its own address (other tools may be served from the same host).
    static bool mayTellUser(const JVTool& tool, const std::string& packageFolder, const std::string& url);

    JVToolWebViewController();
    ~JVToolWebViewController() override;

    void applyRouteParameters(const pf::Dictionary& parameters) override;

    // ---- Layout and lifecycle --------------------------------------------------------------------
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void backButtonPressed();

    // ---- Results ---------------------------------------------------------------------------------
    void detailReturn(pf::Ref<ZVTaskResult> result, pf::Value context);

    // ---- Web view --------------------------------------------------------------------------------
    bool webViewShouldStartLoad(pf::WebView& webView, const pf::HttpRequest& request,
                                const pf::WebViewNavigation& navigation) override;
    void webViewDidStartLoad(pf::WebView& webView) override {}
    void webViewDidFinishLoad(pf::WebView& webView) override;
    void webViewDidFailLoadWithError(pf::WebView& webView, const pf::Error& error) override;
    void fetchCommandsFromJs();
    void failOpen();

    void alertViewClickedButtonAtIndex(pf::AlertView& alert, int64_t index) override;
    bool gestureRecognizerShouldRecognizeSimultaneously(pf::GestureRecognizer&, pf::GestureRecognizer&) override {
        return true;
    }

    // ---- Properties ------------------------------------------------------------------------------
    const pf::Ref<JVTool>& tool() const { return tool_; }
    void setTool(const pf::Ref<JVTool>& tool) { tool_ = tool; }
    const std::optional<std::string>& specificPath() const { return specificPath_; }
    void setSpecificPath(std::optional<std::string> v) { specificPath_ = std::move(v); }
    const std::optional<std::string>& specificPage() const { return specificPage_; }
    void setSpecificPage(std::optional<std::string> v) { specificPage_ = std::move(v); }
    const std::optional<pf::Dictionary>& specificParams() const { return specificParams_; }
    void setSpecificParams(std::optional<pf::Dictionary> v) { specificParams_ = std::move(v); }
    const std::string& toolSetFilePath() const { return toolSetFilePath_; }
    const pf::Ref<ZVTaskFacade>& task() const { return task_; }
    const pf::Ref<pf::WebView>& webView() const { return webView_; }
    const pf::Ref<JVNativeJsObject>& bridgeObj() const { return bridgeObj_; }
    const pf::Ref<JVToolCommandDelegate>& commandDelegate() const { return commandDelegate_; }
    const pf::Ref<JVLoadingView>& loadingView() const { return loadingView_; }
    bool isShowingErrorAlert() const { return errorAlertShown_; }
    // The package folder the page comes from ("" for an online tool).
    const std::string& packageFolder() const { return packageFolder_; }

private:
    pf::Rect webViewFrame();
    void makeWebView(bool addToView);
    void load(const std::string& url);
    bool bridgeAllowed(const pf::WebView& webView, const pf::WebViewNavigation& navigation) const;
    void showAlert(const std::string& title, const std::string& message, int64_t tag);

    pf::Ref<JVTool> tool_;
    std::optional<std::string> specificPath_;
    std::optional<std::string> specificPage_;
    std::optional<pf::Dictionary> specificParams_;
    std::string toolSetFilePath_;
    std::string packageFolder_;
    pf::Ref<ZVTaskFacade> task_;
    pf::Ref<pf::WebView> webView_;
    pf::Ref<JVNativeJsObject> bridgeObj_;
    pf::Ref<JVToolCommandDelegate> commandDelegate_;
    pf::Ref<JVLoadingView> loadingView_;
    pf::Ref<pf::AlertView> alert_;
    bool errorAlertShown_ = false;
};
