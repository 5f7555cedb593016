// The portal's sound and video files (seed "static/media/", a live stream's folder in it), served
// as the players fetch them: in ranges as RFC 9110 gives them (ByteRanges), with their validators
// (ETag, Last-Modified) and types.
//
//   MediaFiles::serve(seedFolder + "/static/media/", "live/live.m3u8", req, res);
#pragma once

#include <string>

namespace httplib {
struct Request;
struct Response;
}  // namespace httplib

namespace portal {

struct MediaFiles {
    // One file under `folder` by its relative path (a file, or one in a subfolder); 404 for a
    // path that is not one.
    static void serve(const std::string& folder, const std::string& relative, const httplib::Request& req,
                      httplib::Response& res);
    // The file a "/static/media/..." request names, its ranges answered by us: the library's own
    // reading of the Range field is dropped so that it applies none of its own.
    static void serveRequest(const std::string& folder, const httplib::Request& req, httplib::Response& res);
};

}  // namespace portal
