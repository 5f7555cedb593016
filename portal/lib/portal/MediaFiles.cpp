/*
 * Serves one media file from disk. serve splits the relative path, checks each part, reads the
 * whole file and picks a type from the extension. It derives the validators from the size and
 * modification time and hands the Range and If-Range fields to ByteRanges::answer. That answer's
 * status, offset and length decide the headers and the slice that is sent. serveRequest strips the
 * URL prefix and clears the library's parsed ranges, then calls serve.
 */
#include "portal/MediaFiles.h"

#include <chrono>
#include <filesystem>
#include <map>
#include <vector>

#include <httplib.h>

#include "pf/foundation/FileManager.h"
#include "portal/ByteRanges.h"

namespace portal {

void MediaFiles::serve(const std::string& folder, const std::string& relative, const httplib::Request& req,
                       httplib::Response& res) {
    std::vector<std::string> parts;
    // Empty parts are kept: "a//b" gives "a", "", "b", and "live/live.m3u8" gives two parts.
    for (size_t at = 0;;) {
        const size_t slash = relative.find('/', at);
        parts.push_back(relative.substr(at, slash == std::string::npos ? std::string::npos : slash - at));
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    std::string path = folder;
    // At most two parts are allowed, each passing pf::isSafePathComponent; the loop stops at the
    // first one that fails. Parts are appended to folder with no separator before the first, so
    // folder must end in "/".
    bool safe = parts.size() <= 2;
    for (size_t i = 0; safe && i < parts.size(); ++i) {
        safe = pf::isSafePathComponent(parts[i]);
        path += (i ? "/" : "") + parts[i];
    }
    // The whole file is read into memory. An unsafe path, a missing file or a non-file gets a bare
    // 404.
    auto bytes = safe && pf::FileManager::isFile(path) ? pf::FileManager::readFile(path) : std::nullopt;
    if (!bytes) {
        res.status = 404;
        return;
    }
    static const std::map<std::string, std::string> types = {{"mp3", "audio/mpeg"},
                                                             {"amr", "audio/amr"},
                                                             {"m4a", "audio/mp4"},
                                                             {"wav", "audio/wav"},
                                                             {"3gp", "video/3gpp"},
                                                             {"mp4", "video/mp4"},
                                                             {"m3u8", "application/vnd.apple.mpegurl"},
                                                             {"ts", "video/mp2t"}};
    const std::string& name = parts.back();
    const auto dot = name.rfind('.');
    // The extension after the last dot is looked up case-sensitively, so "A.MP3" or a name without
    // a dot is sent as octet-stream.
    const auto type = dot == std::string::npos ? types.end() : types.find(name.substr(dot + 1));
    const std::string contentType = type == types.end() ? "application/octet-stream" : type->second;
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(path, ec);
    // If the time cannot be read, 0 is used for both the ETag and Last-Modified.
    const int64_t modified = ec ? 0
                                : int64_t(std::chrono::duration_cast<std::chrono::seconds>(
                                              std::chrono::file_clock::to_sys(written).time_since_epoch())
                                              .count());
    // For example, 1024 bytes with a modification time of 5000 seconds gives "1024-5000" in
    // quotes. A change to either value changes the tag.
    const std::string etag = "\"" + std::to_string(bytes->length()) + "-" + std::to_string(modified) + "\"";
    const std::string lastModified = ByteRanges::httpDate(modified);
    const auto a = ByteRanges::answer(req.get_header_value("Range"), req.get_header_value("If-Range"), bytes->length(),
                                      etag, lastModified);
    res.status = a.status;
    res.set_header("Accept-Ranges", "bytes");
    res.set_header("ETag", etag);
    res.set_header("Last-Modified", lastModified);
    if (!a.contentRange.empty()) res.set_header("Content-Range", a.contentRange);
    // A 416 answer sends an empty body. Any other answer sends a.length bytes starting at
    // a.offset.
    if (a.status == 416) {
        res.set_content("", "text/plain");
        return;
    }
    res.set_content(std::string(reinterpret_cast<const char*>(bytes->bytes()) + a.offset, size_t(a.length)),
                    contentType);
}

void MediaFiles::serveRequest(const std::string& folder, const httplib::Request& req, httplib::Response& res) {
    const_cast<httplib::Request&>(req).ranges.clear();
    // Only the prefix's length is skipped and the prefix itself is not checked, so req.path must
    // begin with "/static/media/".
    serve(folder, req.path.substr(std::string_view("/static/media/").size()), req, res);
}

}  // namespace portal
