// The platform's shared objects a test puts others in place of: the URL cache every connection
// uses and the web views' cookie jar. The system's ScreenServices::Replacement puts these in
// place too, with the system's own; a test of the platform uses this one:
//
//   pf::PlatformServices::Replacement services({.urlCache = pf::make<pf::UrlCache>(1 << 20, 8 << 20, dir)});
//
// The program installs its own at start (UrlCache::setShared, WebViewCookieJar::setShared by the
// interactive host); tests never call those setters.
#pragma once

#include <memory>

#include "pf/foundation/Object.h"
#include "pf/runtime/ScopedReplacement.h"

namespace pf {

class UrlCache;
class WebViewCookieJar;

class PlatformServices {
public:
    // A null member keeps the one in place.
    struct Set {
        Ref<UrlCache> urlCache;
        std::shared_ptr<WebViewCookieJar> webViewCookieJar;
    };

    // Puts the given objects in place until destroyed (on the main thread; replacements nest and
    // end in reverse order).
    class [[nodiscard]] Replacement : ReplacementScope {
    public:
        [[nodiscard]] explicit Replacement(Set objects);

    private:
        ScopedInstall<Ref<UrlCache>> urlCache_;
        ScopedInstall<std::shared_ptr<WebViewCookieJar>> webViewCookieJar_;
    };
};

}  // namespace pf
