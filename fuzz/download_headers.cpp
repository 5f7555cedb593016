// The reply headers a download reads: Content-Range (which section offset the body belongs
// at), Content-Length, Content-Type and Content-Disposition (the suggested file name). The input
// is one header field a line, "Name: value"; the response URL comes first.
#include <string>

#include "FuzzSupport.h"
#include "ZVKits/ZVHTTPEngine/ZVHTTPDownload.h"
#include "pf/net/HttpHeaders.h"
#include "pf/net/HttpResponse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view s = fuzz::text(data, size);
    std::string url;
    pf::HttpHeaders headers;
    size_t start = 0;
    bool first = true;
    while (start <= s.size()) {
        size_t end = s.find('\n', start);
        if (end == std::string_view::npos) end = s.size();
        std::string_view line = s.substr(start, end - start);
        if (first) {
            url = std::string(line);
            first = false;
        } else if (size_t colon = line.find(':'); colon != std::string_view::npos) {
            std::string_view value = line.substr(colon + 1);
            while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
            headers.add(std::string(line.substr(0, colon)), std::string(value));
        }
        start = end + 1;
    }
    pf::HttpResponse response(206, headers, url);

    int64_t length = response.expectedContentLength();
    FUZZ_CHECK(length >= -1);
    response.mimeType();
    response.textEncodingName();
    std::string name = response.suggestedFilename();
    FUZZ_CHECK(!name.empty());
    FUZZ_CHECK(name.find('/') == std::string::npos && name.find('\0') == std::string::npos);
    FUZZ_CHECK(name != "." && name != "..");

    for (const auto& value : headers.values("Content-Range")) {
        if (auto range = ZVHTTPDownload::parseContentRange(value)) {
            FUZZ_CHECK(range->start >= 0 && range->end >= range->start);
            FUZZ_CHECK(range->total >= -1);
        }
    }
    return 0;
}
