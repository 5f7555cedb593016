/*
 * Runs a tool page's scripts in a JavaScriptCore context against a small scripted document, and
 * connects that context to the scripted web view backend. Impl owns the context and two logs;
 * reset gives a fresh global object and runs kDocument first, so every later script finds
 * document, location and setTimeout. load sets the page URL, runs each script tag of index.html in
 * order, then fires DOMContentLoaded. takeNavigations runs queued timers and drains the location
 * assignments the scripts made. define hands the backend callbacks that hold the Impl only weakly,
 * so once the engine is gone they return empty results.
 */
#include "support/tools/ToolPageEngine.h"

#include <JavaScriptCore/JavaScript.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "pf/foundation/Json.h"
#include "pf/ui/ScriptedWebViewBackend.h"

namespace pftest {

namespace {

// The few parts of a browser the tool scripts use: elements by id, listeners of the document,
// the location (assigning it is a navigation), and timers run when the view asks for
// navigations.
const char* kDocument = R"js(
var __navigations = [], __timers = [], __elements = {}, __listeners = {}, __url = '';
function __element(id) {
  var e = { id: id, className: '', textContent: '', innerHTML: '', hidden: false, children: [],
            appendChild: function (c) { this.children.push(c); } };
  e.lastElementChild = { textContent: '' };
  return e;
}
var document = {
  addEventListener: function (type, f) { (__listeners[type] = __listeners[type] || []).push(f); },
  getElementById: function (id) { return __elements[id] || (__elements[id] = __element(id)); },
  createElement: function () {
    var e = __element('');
    e.children = [__element(''), __element(''), __element(''), __element('')];
    return e;
  }
};
var location = {};
Object.defineProperty(location, 'href', { get: function () { return __url; },
                                          set: function (u) { __navigations.push(String(u)); } });
Object.defineProperty(location, 'protocol', { get: function () { return __url.split(':')[0] + ':'; } });
Object.defineProperty(location, 'origin', { get: function () { var m = /^[a-z]+:\/\/[^\/]*/.exec(__url); return m ? m[0] : 'null'; } });
function setTimeout(f) { __timers.push(f); return __timers.length; }
function __fire(type) { (__listeners[type] || []).forEach(function (f) { f(); }); }
function __takeNavigations() {
  for (var n = 0; n < 1000 && __timers.length; n++) __timers.shift()();
  var out = __navigations;
  __navigations = [];
  return JSON.stringify(out);
}
)js";

// A file that cannot be opened yields an empty string, so a script tag naming a missing file runs
// as an empty script.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Any value is converted with the engine's own string conversion; if that conversion fails the
// result is an empty string.
std::string toText(JSContextRef context, JSValueRef value) {
    JSStringRef text = JSValueToStringCopy(context, value, nullptr);
    if (!text) return "";
    std::string out(JSStringGetMaximumUTF8CStringSize(text), '\0');
    // The copy returns the bytes written including the terminating NUL, hence the minus one: "ok"
    // writes 3 bytes and the string is cut to 2.
    out.resize(JSStringGetUTF8CString(text, out.data(), out.size()) - 1);
    JSStringRelease(text);
    return out;
}

}  // namespace

struct ToolPageEngine::Impl {
    std::string folder;
    JSGlobalContextRef context = nullptr;
    // errors holds the text of each exception run caught; signals holds each navigation URL taken,
    // and neither is cleared by reset or load.
    std::vector<std::string> errors, signals;

    Impl() { reset(); }
    // reset in the constructor makes sure context is never null here.
    ~Impl() { JSGlobalContextRelease(context); }

    // A new document: a fresh global object with an empty document in it.
    void reset() {
        // Dropping the old context discards everything earlier scripts defined, so each load
        // starts from an empty document.
        if (context) JSGlobalContextRelease(context);
        context = JSGlobalContextCreate(nullptr);
        run(kDocument);
    }

    std::string run(const std::string& script) {
        JSStringRef source = JSStringCreateWithUTF8CString(script.c_str());
        JSValueRef exception = nullptr;
        JSValueRef value = JSEvaluateScript(context, source, nullptr, nullptr, 1, &exception);
        JSStringRelease(source);
        // A failing script returns an empty string like a script with no value, so only errors()
        // tells the two apart.
        if (exception) {
            errors.push_back(toText(context, exception));
            return "";
        }
        // Undefined and null come back as an empty string rather than as the words the engine
        // would print.
        if (!value || JSValueIsUndefined(context, value) || JSValueIsNull(context, value)) return "";
        return toText(context, value);
    }

    // The scripts of index.html in document order: files of the folder, and inline ones.
    void load(const std::string& url) {
        reset();
        run("__url = " + pf::Json::write(pf::Value(url)) + ";");
        // Only a bare tag or one with a double-quoted src matches; a tag with any other attribute
        // is skipped. The lazy body makes each match end at the first closing tag.
        static const std::regex script(R"re(<script(?:\s+src="([^"]+)")?\s*>([\s\S]*?)</script>)re");
        const std::string page = readFile(folder + "/index.html");
        for (std::sregex_iterator it(page.begin(), page.end(), script), end; it != end; ++it) {
            const std::string src = (*it)[1];
            // With a src the tag's body is ignored and the file is read relative to the folder.
            run(src.empty() ? std::string((*it)[2]) : readFile(folder + "/" + src));
        }
        // Fired once after all scripts ran, so listeners a script registered see everything the
        // later scripts defined.
        run("__fire('DOMContentLoaded')");
    }

    std::vector<pf::ScriptedNavigation> takeNavigations() {
        std::vector<pf::ScriptedNavigation> out;
        // The script side runs at most 1000 queued timers, including ones queued meanwhile, then
        // returns a JSON array; unparseable or non-array output gives no navigations.
        auto list = pf::Json::parse(run("__takeNavigations()")).value_or(pf::Value());
        if (const pf::Array* urls = list.asArray())
            for (const auto& u : *urls) {
                // Each URL also goes into signals, which therefore grows over every load the page
                // goes through.
                signals.push_back(u.stringValue());
                out.push_back({.url = u.stringValue()});
            }
        return out;
    }
};

// Shared ownership is needed so define can hand out weak pointers to the same Impl.
ToolPageEngine::ToolPageEngine(std::string folder) : impl_(std::make_shared<Impl>()) {
    impl_->folder = std::move(folder);
}

ToolPageEngine::~ToolPageEngine() = default;

void ToolPageEngine::define(const std::string& url) {
    // Weak capture keeps the backend's page from holding the Impl alive; after the engine is
    // destroyed each callback does nothing.
    std::weak_ptr<Impl> weak = impl_;
    pf::ScriptedPage page;
    // Every load the view reports rebuilds the whole document and reruns the page's scripts with
    // the loaded URL.
    page.didLoad = [weak](const std::string& loaded) {
        if (auto impl = weak.lock()) impl->load(loaded);
    };
    page.evaluate = [weak](const std::string& script) {
        auto impl = weak.lock();
        return impl ? impl->run(script) : std::string();
    };
    page.takeNavigations = [weak] {
        auto impl = weak.lock();
        return impl ? impl->takeNavigations() : std::vector<pf::ScriptedNavigation>{};
    };
    pf::ScriptedWebViewBackend::definePage(url, std::move(page));
}

std::string ToolPageEngine::run(const std::string& script) { return impl_->run(script); }

// getElementById creates unknown ids on demand, so an id nothing wrote gives an empty string, not
// an exception; lastElementChild is an object of its own, not the last of children.
std::string ToolPageEngine::answerText(const std::string& id) {
    return impl_->run("document.getElementById(" + pf::Json::write(pf::Value(id)) + ").lastElementChild.textContent");
}

std::string ToolPageEngine::text(const std::string& id) {
    return impl_->run("document.getElementById(" + pf::Json::write(pf::Value(id)) + ").textContent");
}

std::string ToolPageEngine::className(const std::string& id) {
    return impl_->run("document.getElementById(" + pf::Json::write(pf::Value(id)) + ").className");
}

const std::vector<std::string>& ToolPageEngine::errors() const { return impl_->errors; }
const std::vector<std::string>& ToolPageEngine::signals() const { return impl_->signals; }

}  // namespace pftest
