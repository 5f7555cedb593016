#include "portal/PortalOrigins.h"

#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#include <httplib.h>

#include "pf/foundation/FileManager.h"
#include "portal/ImageService.h"
#include "portal/OAuthPeers.h"
#include "portal/SnsPeers.h"

namespace portal::PortalOrigins {

void installImageHost(httplib::Server& server, std::shared_ptr<ImageService> images, const std::string& seedFolder,
                      Console console, OriginFn origin) {
    // Shared reply step of both image routes. It records the raw target, path and query, before
    // answering, then logs method, path and status when a console is set.
    auto answer = [images, console](const httplib::Request& req, httplib::Response& res, const ImageAnswer& a) {
        images->record(req.target);
        res.status = a.status;
        res.set_content(a.body, a.contentType);
        if (console) console(req.method + " " + req.path + " -> " + std::to_string(res.status));
    };
    // [\s\S]* matches any byte, newlines included, so the control-character check below sees the
    // whole captured path.
    server.Get(R"(/static/([\s\S]*))", [images, answer](const httplib::Request& req, httplib::Response& res) {
        // A NUL or another control character never names a file of ours.
        const std::string& path = req.matches[1];
        if (std::any_of(path.begin(), path.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; })) {
            res.status = 400;
            return;
        }
        std::optional<std::string> resize;
        // resize stays empty when the parameter is missing, so "?resize=" with no value is told
        // apart from no parameter.
        if (req.has_param("resize")) resize = req.get_param_value("resize");
        answer(req, res, images->staticFile(req.matches[1], resize));
    });
    server.Get("/i/(.*)", [images, answer, origin](const httplib::Request& req, httplib::Response& res) {
        const std::string own = origin();
        answer(req, res, images->cdn(req.matches[1], own.substr(own.find("://") + 3)));
    });
}

void installSnsServices(httplib::Server& server, SnsPeers& sns, OAuthPeers& oauth, OriginFn origin) {
    // One handler for GET and POST. Query and form fields become params. picture is the byte size
    // of the upload named "pic", else of "file", and 0 when neither is present.
    auto handle = [&sns, origin](const httplib::Request& req, httplib::Response& res) {
        pf::Dictionary params;
        for (const auto& [name, value] : req.params) params.set(name, value);
        size_t picture = 0;
        if (req.has_file("pic")) picture = req.get_file_value("pic").content.size();
        else if (req.has_file("file")) picture = req.get_file_value("file").content.size();
        // Multipart parts without a filename are plain fields and are set into params after the
        // query fields.
        for (const auto& [name, file] : req.files)
            if (file.filename.empty()) params.set(name, file.content);
        // matches[1] is the service name (lower-case letters and digits), matches[2] the path
        // after it, starting with "/".
        auto a = sns.handle(req.matches[1], req.matches[2], params, picture, origin());
        res.status = a.status;
        // A Location header is set only when the answer names one.
        if (!a.location.empty()) res.set_header("Location", a.location);
        res.set_content(a.body, a.contentType);
    };
    server.Get(R"(/sns/([a-z0-9]+)(/[^?]*))", handle);
    server.Post(R"(/sns/([a-z0-9]+)(/[^?]*))", handle);
    // The SNS platforms' stand-ins, beside the API at the origin root.
    oauth.install(server, std::move(origin));
}

void installPassportPages(httplib::Server& server) {
    // The vector is a temporary of the loop, so each handler captures its title by value.
    for (const auto& page :
         std::vector<std::pair<std::string, std::string>>{{"/reg/reg_mob.jsp", "注册星港通行证"},
                                                          {"/getpasswd/RetakePassword.jsp", "找回密码"},
                                                          {"/agreement_wap.shtml", "星港通行证服务条款"}}) {
        const std::string& title = page.second;
        // The same small HTML page for every request, with the title as both the page title and
        // the heading.
        server.Get(page.first, [title](const httplib::Request&, httplib::Response& res) {
            // A page of its own colours, as the passport system's are: the web view over it is clear.
            res.set_content(
                "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><meta name=\"viewport\" "
                "content=\"width=device-width\"><title>" +
                    title +
                    "</title><style>html{background:#fff;color:#222}body{margin:16px;font-size:15px}"
                    "h1{font-size:20px}</style></head><body><h1>" +
                    title + "</h1><p>星港通行证</p></body></html>",
                "text/html; charset=utf-8");
        });
    }
}

}  // namespace portal::PortalOrigins
