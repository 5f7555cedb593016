#include "pf/ui/WebViewBackend.h"

#include "pf/ui/ScriptedWebViewBackend.h"

namespace pf {

namespace {
WebViewBackend::Factory& installedFactory() {
    static WebViewBackend::Factory factory;
    return factory;
}
}  // namespace

WebViewBackend::~WebViewBackend() = default;

void WebViewBackend::setFactory(Factory factory) {
    installedFactory() = std::move(factory);
}

std::unique_ptr<WebViewBackend> WebViewBackend::make(WebView& owner) {
    if (auto& factory = installedFactory()) {
        if (auto backend = factory(owner)) return backend;
    }
    return std::make_unique<ScriptedWebViewBackend>(owner);
}

}  // namespace pf
