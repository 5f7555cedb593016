// What a server answered, before the body: status, every header in order, the final URL after
// redirects. The body arrives separately (HttpConnection's delegate, or HttpResult).
#pragma once

#include <cstdint>
#include <string>

#include "pf/net/HttpHeaders.h"

namespace pf {

class HttpResponse {
public:
    HttpResponse() = default;
    HttpResponse(int status, HttpHeaders headers, std::string url)
        : status_(status), headers_(std::move(headers)), url_(std::move(url)) {}

    int statusCode() const { return status_; }
    const HttpHeaders& headers() const { return headers_; }
    std::string header(std::string_view name) const { return headers_.value(name); }
    const std::string& url() const { return url_; }  // the URL that answered

    // Content-Length, or -1 when the server did not announce one.
    int64_t expectedContentLength() const;
    // The media type of Content-Type without parameters ("text/html"), lower case; "" when absent.
    std::string mimeType() const;
    // The charset parameter of Content-Type, "" when absent.
    std::string textEncodingName() const;
    // A file name for saving the body: Content-Disposition's filename* or filename, otherwise the
    // last component of the URL's path, otherwise "Unknown". Never contains a path separator.
    std::string suggestedFilename() const;

    void setStatusCode(int s) { status_ = s; }
    void setHeaders(HttpHeaders h) { headers_ = std::move(h); }
    void setUrl(std::string u) { url_ = std::move(u); }

private:
    int status_ = 0;
    HttpHeaders headers_;
    std::string url_;
};

}  // namespace pf
