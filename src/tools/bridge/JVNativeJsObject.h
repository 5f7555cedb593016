// The native half of a tool page's bridge. The page queues commands in its own script and
// signals by loading a "k5bridge:" URL; the tool screen then fetches the queued batch
// (fetchScript) and hands it to executeCommand, which runs every command on the command
// delegate and answers each through sendResult by evaluating the page's callback.
//
//   auto bridge = pf::make<JVNativeJsObject>();
//   bridge->setWebView(webView);
//   bridge->setCommandDelegate(commandDelegate);
//   bridge->executeCommand(webView->stringByEvaluatingJavaScriptFromString(JVNativeJsObject::kFetchScript));
//
// Every value put into a script is a JavaScript literal (strings JSON-quoted, with U+2028, U+2029
// and "</" escaped), so a page gets exactly what was sent. An answer reaches the page only while
// the document that sent its command is still shown: the tool screen counts documents
// (documentDidChange) and the bridge drops answers for older ones. Logs name callback ids and
// codes, never a message (which may hold cookies or the device id). Main thread.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"
#include "tools/bridge/JVCommand.h"

namespace pf {
class WebView;
}
class JVToolCommandDelegate;

class JVNativeJsObject : public pf::Object {
public:
    static constexpr const char* kFetchScript = "k5bridge.require('k5bridge/exec').nativeFetchMessages()";
    static constexpr size_t kFailedEntryLogLimit = 1024;

    JVNativeJsObject();

    // An empty batch is ignored; otherwise it joins the queue and the queue runs.
    void executeCommand(const std::string& batch);
    void executePending();
    bool execute(const pf::Ref<JVCommand>& command);
    void sendResult(const pf::Ref<JVCommandResult>& result);
    void writeJs(const std::string& script);
    void evalJs(const std::string& script, bool scheduledOnRunLoop);

    // Scripts the page is given.
    static std::string callbackScript(const JVCommandResult& result);
    static std::string navigateScript(const std::string& page, const std::optional<pf::Dictionary>& params);
    // A JSON string literal that is also safe inside any script: U+2028, U+2029 and "</" escaped.
    static std::string jsStringLiteral(std::string_view text);
    // JSON text made safe the same way.
    static std::string jsJson(const pf::Value& value);

    // The page document shown now; a new one begins with every main-frame navigation.
    uint64_t currentDocument() const { return document_; }
    void documentDidChange() { ++document_; }
    bool isExecuting() const { return executing_; }

    pf::Ref<pf::WebView> webView() const { return webView_.lock(); }
    void setWebView(const pf::Ref<pf::WebView>& webView) { webView_ = webView; }
    pf::Ref<JVToolCommandDelegate> commandDelegate() const { return commandDelegate_.lock(); }
    void setCommandDelegate(const pf::Ref<JVToolCommandDelegate>& delegate) { commandDelegate_ = delegate; }
    // Asked right before any script goes into the page: false drops it. The tool screen answers
    // whether the document the engine shows this moment (after a redirect, say) is the tool's own,
    // which the count of documents alone cannot know when the engine moved on by itself.
    void setPageGuard(std::function<bool()> guard) { pageGuard_ = std::move(guard); }

private:
    void evalJsHelper(const std::string& script, uint64_t document);
    void evalJsHelper2(const std::string& script);

    pf::Weak<pf::WebView> webView_;
    pf::Weak<JVToolCommandDelegate> commandDelegate_;
    std::vector<std::string> queue_;
    bool executing_ = false;
    uint64_t document_ = 0;
    std::function<bool()> pageGuard_;
};
