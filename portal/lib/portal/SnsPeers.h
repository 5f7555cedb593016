// Stand-ins for the SNS services the share library talks to, served under "/sns/<service>/" so
// that scripts/run and the end-to-end tests share without the network: the authorisation page
// (it sends the browser straight back to the callback address with a token and the echoed
// "state"), the profile, and the posts, which are kept for a test to read.
//
//   Tencent Weibo ("/sns/tencent"): /cgi-bin/oauth2/authorize, /api/user/info, /api/t/add, /api/t/add_pic
//   The maker's note service ("/sns/mojian"): /oauth/request_token, /oauth/authorize,
//     /oauth/access_token, /oauth/time, /yws/open/user/get.json, /yws/open/notebook/all.json,
//     /yws/open/notebook/list.json, /yws/open/resource/upload.json, /yws/open/note/create.json
//   The note service ("/sns/evernote", its session host "<origin host>/sns/evernote"): /oauth (request
//     and access token), /OAuth.action, and the stores' calls at /edam/user and /edam/note/s1
//
// A post whose text contains "#重复#" is refused as a repeated post. Thread-safe.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "pf/foundation/Value.h"

namespace portal {

struct SnsPost {
    std::string service;
    std::string path;
    pf::Dictionary params;
    size_t pictureBytes = 0;  // the size of an uploaded picture or file part
};

class SnsPeers {
public:
    struct Answer {
        int status = 404;
        std::string body;
        std::string contentType = "application/json; charset=utf-8";
        std::string location;  // a redirect's target
    };
    // `origin` is the portal's own address, for the profile picture.
    Answer handle(const std::string& service, const std::string& path, const pf::Dictionary& params,
                  size_t pictureBytes, const std::string& origin);
    std::vector<SnsPost> posts() const;

private:
    Answer tencent(const std::string& path, const pf::Dictionary& params, size_t pictureBytes,
                   const std::string& origin);
    Answer mojian(const std::string& path, const pf::Dictionary& params, size_t fileBytes, const std::string& origin);
    Answer evernote(const std::string& path, const pf::Dictionary& params, const std::string& origin);
    void record(const std::string& service, const std::string& path, const pf::Dictionary& params, size_t bytes);

    mutable std::mutex mutex_;
    std::vector<SnsPost> posts_;
    std::string evernoteCallback_;  // named by the request-token call, followed by the page
};

}  // namespace portal
