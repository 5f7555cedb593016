// The scripts the bridge hands a page, run in a real script engine (JavaScriptCore) against a
// stub of the page's bridge that records its arguments: every value arrives exactly as sent.
#include <JavaScriptCore/JavaScript.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

#include "pf/foundation/Json.h"
#include "tools/bridge/JVNativeJsObject.h"

namespace {

class ScriptEngine {
public:
    ScriptEngine() : context_(JSGlobalContextCreate(nullptr)) {
        run("var calls = [];"
            "var k5bridge = {require: function(name) { return {nativeCallback: function(id, code, msg, keep) {"
            "  calls.push([name, id, code, msg, keep]); return ''; }}; }};"
            "var k5client = {navigate: function(page, params) { calls.push(['navigate', page, params]); }};");
    }
    ~ScriptEngine() { JSGlobalContextRelease(context_); }

    // The script's result as text; "" with `threw` set when it raised.
    std::string run(const std::string& script, bool* threw = nullptr) {
        JSStringRef source = JSStringCreateWithUTF8CString(script.c_str());
        JSValueRef exception = nullptr;
        JSValueRef value = JSEvaluateScript(context_, source, nullptr, nullptr, 1, &exception);
        JSStringRelease(source);
        if (threw) *threw = exception != nullptr;
        if (exception || !value) return "";
        JSStringRef text = JSValueToStringCopy(context_, value, nullptr);
        std::string out(JSStringGetMaximumUTF8CStringSize(text), '\0');
        out.resize(JSStringGetUTF8CString(text, out.data(), out.size()) - 1);
        JSStringRelease(text);
        return out;
    }
    pf::Value calls() { return pf::Json::parse(run("JSON.stringify(calls)")).value_or(pf::Value()); }

private:
    JSGlobalContextRef context_;
};

// JavaScriptCore, first used on a thread, gives that thread a run loop of its own for good; on the
// main thread, WebKit's (the web view tests of this program) would then never be turned. So the
// engines run on a thread of their own and leave the main thread as they found it.
void onEngineThread(const std::function<void()>& body) { std::thread(body).join(); }

const char* const kMessages[] = {
    "plain",
    "it's",
    "back\\slash",
    R"({"cookie":"a=1;b=2","nickname":"云中漫步"})",
    "line\nbreak\r\n",
    "sep\xE2\x80\xA8"
    "and\xE2\x80\xA9",
    "</script><script>alert(1)</script>",
    "中文，「引号」",
    "'); alert(1); ('",
    "",
};

TEST(BridgeScriptEngine, AnswersArriveUnchanged) {
    onEngineThread([] {
        for (const char* message : kMessages) {
            ScriptEngine engine;
            JVCommandResult result;
            result.setCallbackId(std::string("cb'") + message);
            result.setCode(1);
            result.setMessage(message);
            bool threw = true;
            engine.run(JVNativeJsObject::callbackScript(result), &threw);
            ASSERT_FALSE(threw) << message;
            pf::Value call = engine.calls()[0];
            EXPECT_EQ(call[0].stringValue(), "k5bridge/exec");
            EXPECT_EQ(call[1].stringValue(), std::string("cb'") + message);
            EXPECT_EQ(call[2].stringValue(), "1");
            EXPECT_EQ(call[3].stringValue(), message);
            EXPECT_EQ(call[4].stringValue(), "NO");
        }
    });
}

TEST(BridgeScriptEngine, StartPageAndParametersArriveUnchanged) {
    onEngineThread([] {
        for (const char* value : kMessages) {
            ScriptEngine engine;
            bool threw = true;
            engine.run(JVNativeJsObject::navigateScript("cards/list.html", pf::Dictionary{{"q", value}, {value, "k"}}),
                       &threw);
            ASSERT_FALSE(threw) << value;
            pf::Value call = engine.calls()[0];
            EXPECT_EQ(call[1].stringValue(), "cards/list.html");
            EXPECT_EQ(call[2]["q"].stringValue(), value);
            EXPECT_EQ(call[2][value].stringValue(), "k");
        }
        ScriptEngine engine;
        engine.run(JVNativeJsObject::navigateScript("index", std::nullopt));
        EXPECT_TRUE(engine.calls()[0][2].isNull());
    });
}

}  // namespace
