/*
 * Installs the given URL cache and cookie jar through their shared setters for as long as the
 * replacement lives.
 */
#include "pf/ui/PlatformServices.h"

#include "pf/net/UrlCache.h"
#include "pf/ui/WebViewBackend.h"

namespace pf {

PlatformServices::Replacement::Replacement(Set objects)
    : urlCache_(std::move(objects.urlCache), &UrlCache::setShared),
      webViewCookieJar_(std::move(objects.webViewCookieJar), &WebViewCookieJar::setShared) {}

}  // namespace pf
