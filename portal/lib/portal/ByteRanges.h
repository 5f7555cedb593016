// How the portal answers a ranged GET of one of its files, as RFC 9110 gives it: one satisfiable
// byte range is served as 206 with its Content-Range (a last position past the end clipped to
// the last byte); a range starting past the end, or a suffix of nothing, is 416 with
// "bytes */<size>"; a Range of another unit, a broken one, several ranges, or an If-Range that
// does not name the file as it is now get the whole file (200).
//
//   auto a = ByteRanges::answer(req.get_header_value("Range"), req.get_header_value("If-Range"), size, etag, modified);
//   if (a.status == 206) res.set_header("Content-Range", a.contentRange);
#pragma once

#include <cstdint>
#include <string>

namespace portal {

struct ByteRanges {
    struct Answer {
        int status = 200;
        uint64_t offset = 0, length = 0;  // the bytes sent (200: the whole file; 416: none)
        std::string contentRange;         // 206 and 416 only
    };

    // `range` and `ifRange` as the request carries them ("" when absent); `etag` is the file's
    // strong entity tag (quotes included) and `lastModified` its HTTP date.
    static Answer answer(const std::string& range, const std::string& ifRange, uint64_t size, const std::string& etag,
                         const std::string& lastModified);
    // An HTTP date (IMF-fixdate) of seconds since 1970: "Sun, 06 Nov 1994 08:49:37 GMT".
    static std::string httpDate(int64_t seconds);
};

}  // namespace portal
