#include "tools/bridge/JVNativeJsObject.h"

#include "ZVKits/ZVFoundation/ZVLog.h"
#include "pf/foundation/Json.h"
#include "pf/runtime/RunLoop.h"
#include "pf/ui/WebView.h"
#include "tools/bridge/JVToolCommandDelegate.h"

namespace {

// After JSON quoting, the only characters a script still treats specially inside a string
// literal are the two line separators (not line breaks in JSON, but in older script engines) and
// "</", which ends a script element when the text is ever embedded in a page.
std::string harden(std::string json) {
    std::string out;
    out.reserve(json.size());
    for (size_t i = 0; i < json.size(); ++i) {
        if (json.compare(i, 3, "\xE2\x80\xA8") == 0) {
            out += "\\u2028";
            i += 2;
        } else if (json.compare(i, 3, "\xE2\x80\xA9") == 0) {
            out += "\\u2029";
            i += 2;
        } else if (json.compare(i, 2, "</") == 0) {
            out += "<\\/";
            i += 1;
        } else {
            out += json[i];
        }
    }
    return out;
}

}  // namespace

JVNativeJsObject::JVNativeJsObject() = default;

std::string JVNativeJsObject::jsStringLiteral(std::string_view text) {
    std::string quoted;
    pf::Json::appendQuoted(quoted, text);
    return harden(std::move(quoted));
}

std::string JVNativeJsObject::jsJson(const pf::Value& value) { return harden(pf::Json::write(value)); }

std::string JVNativeJsObject::callbackScript(const JVCommandResult& result) {
    return "k5bridge.require('k5bridge/exec').nativeCallback(" + jsStringLiteral(result.callbackId()) + "," +
           jsStringLiteral(std::to_string(result.code())) + "," + jsStringLiteral(result.message()) + "," +
           jsStringLiteral("NO") + ");";
}

std::string JVNativeJsObject::navigateScript(const std::string& page, const std::optional<pf::Dictionary>& params) {
    std::string args = params ? jsJson(pf::Value(*params)) : "null";
    return "k5client.navigate(" + jsStringLiteral(page) + "," + args + ")";
}

void JVNativeJsObject::executeCommand(const std::string& batch) {
    if (batch.empty()) return;
    queue_.push_back(batch);
    executePending();
}

void JVNativeJsObject::executePending() {
    if (executing_) return;  // the running pass reaches the new batch
    executing_ = true;
    struct Clear {
        JVNativeJsObject& bridge;
        ~Clear() {
            bridge.queue_.clear();
            bridge.executing_ = false;
        }
    } clear{*this};
    // The queue may grow during the pass (answers that chain further batches); read its size afresh.
    for (size_t i = 0; i < queue_.size(); ++i) {
        const std::string batch = queue_[i];
        pf::Error error;
        auto parsed = pf::Json::parse(batch, &error);
        if (!parsed) {
            ZVLogDebug("bridge: batch is not JSON (%s)", error.localizedDescription().c_str());
            continue;
        }
        const pf::Array* entries = parsed->asArray();
        if (!entries) continue;
        for (const pf::Value& entry : *entries) {
            auto command = JVCommand::commandFromJson(entry);
            if (command) command->setDocument(document_);
            if (!command || !execute(command)) {
                std::string text = pf::Json::write(entry);
                if (text.size() > kFailedEntryLogLimit) text = text.substr(0, kFailedEntryLogLimit) + "[...]";
                // The entry is what the page sent (names and arguments), not an answer.
                ZVLogDebug("FAILED pluginJSON = %s", text.c_str());
            }
        }
    }
}

bool JVNativeJsObject::execute(const pf::Ref<JVCommand>& command) {
    if (!command->methodName()) {
        ZVLogDebug("ERROR: Classname and/or methodName not found for command.");
        return false;
    }
    const std::string operation = *command->methodName() + ":";
    auto delegate = commandDelegate();
    if (delegate && JVToolCommandDelegate::isPageCommand(*command->methodName())) {
        delegate->perform(command);
        return true;
    }
    ZVLogDebug("ERROR: Method '%s' not defined in Plugin '%s'", operation.c_str(), command->className().c_str());
    return false;
}

void JVNativeJsObject::sendResult(const pf::Ref<JVCommandResult>& result) {
    if (!result) return;
    if (result->document() != document_) {
        ZVLogInfo("bridge: answer %s dropped, its page is gone", result->callbackId().c_str());
        return;
    }
    ZVLogDebug("bridge: answer %s code %d", result->callbackId().c_str(), result->code());
    evalJsHelper(callbackScript(*result), result->document());
}

void JVNativeJsObject::writeJs(const std::string& script) { evalJs(script, true); }

void JVNativeJsObject::evalJs(const std::string& script, bool scheduledOnRunLoop) {
    if (scheduledOnRunLoop) evalJsHelper(script, document_);
    else evalJsHelper2(script);
}

void JVNativeJsObject::evalJsHelper(const std::string& script, uint64_t document) {
    if (executing_) {
        evalJsHelper2(script);
        return;
    }
    // Outside a pass (after the login screen closed, after a server reply) the page is answered on
    // a later turn of the loop, and only while the bridge and the document are still there.
    pf::Weak<JVNativeJsObject> weak = self<JVNativeJsObject>();
    pf::RunLoop::main().perform([weak, script, document] {
        auto bridge = weak.lock();
        if (!bridge || bridge->document_ != document) return;
        bridge->evalJsHelper2(script);
    });
}

void JVNativeJsObject::evalJsHelper2(const std::string& script) {
    auto web = webView();
    if (!web) return;
    if (pageGuard_ && !pageGuard_()) {
        ZVLogWarning("bridge answer dropped: the page shown is not the tool's own");
        return;
    }
    const std::string chained = web->stringByEvaluatingJavaScriptFromString(script);
    if (!chained.empty()) {
        ZVLogDebug("Exec: Retrieved new exec messages by chaining.");
        executeCommand(chained);
    }
}
