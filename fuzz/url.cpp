// URLs from replies, markup and web pages: parsing, the decoded parts, query items and relative
// resolution. A URL that parses writes out a text that parses again to the same URL.
#include <string>

#include "FuzzSupport.h"
#include "pf/foundation/Url.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view s = fuzz::text(data, size);
    pf::Url url(s);
    if (url.isValid()) {
        FUZZ_CHECK(pf::Url(url.absoluteString()) == url);
        url.path();
        url.lastPathComponent();
        url.pathExtension();
        for (const auto& item : url.queryItems()) url.queryValue(item.name);
        if (!url.isRelative()) {
            pf::Url again = url.resolve("../x/./y?q=1#f");
            if (again.isValid()) FUZZ_CHECK(!again.isRelative());
        }
    }
    // The input as a reference against fixed bases, as links in a page resolve.
    for (const char* base : {"https://k5.example.com/a/b/c?x=1", "k5app://tool/index.html"}) {
        pf::Url resolved = pf::Url(base).resolve(s);
        if (resolved.isValid()) FUZZ_CHECK(pf::Url(resolved.absoluteString()) == resolved);
    }
    return 0;
}
