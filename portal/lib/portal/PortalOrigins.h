// The origins the portal serves beside its API and the statistics receiver, each put on the
// server by one function: the image host and the resizing CDN (the seed's pictures, sound and
// video), the SNS services' stand-ins the share library and the SNS logins talk to, and the
// passport system's own pages.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace httplib {
class Server;
}

namespace portal {

class ImageService;
class OAuthPeers;
class SnsPeers;

namespace PortalOrigins {

using OriginFn = std::function<std::string()>;
using Console = std::function<void(const std::string&)>;

// "/static/..." (pictures resized on request; sound and video in ranges from "/static/media/")
// and "/i/..." (the resizing CDN), every picture request recorded by the service.
void installImageHost(httplib::Server& server, std::shared_ptr<ImageService> images, const std::string& seedFolder,
                      Console console, OriginFn origin);
// "/sns/<service>/..." and the OAuth platforms at the origin root.
void installSnsServices(httplib::Server& server, SnsPeers& sns, OAuthPeers& oauth, OriginFn origin);
// Registration, password recovery and the terms, as plain pages.
void installPassportPages(httplib::Server& server);

}  // namespace PortalOrigins

}  // namespace portal
