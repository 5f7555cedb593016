// Set-Cookie fields from servers through the cookie parser and the jar, and the jar's file read
// back at start. A cookie never travels to a host it does not belong to, and the jar's file,
// its own or a damaged one, loads without fault.
#include <string>

#include "FuzzSupport.h"
#include "pf/foundation/Date.h"
#include "pf/foundation/FileManager.h"
#include "pf/net/CookieStorage.h"
#include "pf/net/HttpCookie.h"
#include "pf/net/HttpHeaders.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::home();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string field(fuzz::text(data, size));
    const pf::Date now(1.4e9);
    for (const char* url : {"https://a.k5.example.com/p/q", "http://127.0.0.1:8080/", "https://k5.example.com"}) {
        if (auto cookie = pf::HttpCookie::parse(field, url, now)) {
            FUZZ_CHECK(!cookie->name.empty() || !cookie->value.empty());
            FUZZ_CHECK(cookie->domain.empty() || cookie->domain[0] != '.');
        }
    }

    std::string folder = fuzz::freshFolder("cookies");
    std::string file = pf::joinPath(folder, "Cookies.binarycookies");
    {
        pf::CookieStorage jar(file);
        pf::HttpHeaders headers;
        // Several fields in one response: the input split at line feeds.
        size_t start = 0;
        while (start <= field.size()) {
            size_t end = field.find('\n', start);
            if (end == std::string::npos) end = field.size();
            headers.add("Set-Cookie", field.substr(start, end - start));
            start = end + 1;
        }
        jar.setCookiesFromHeaders(headers, "https://a.k5.example.com/p/q");
        FUZZ_CHECK(jar.cookieHeaderForUrl("https://other.test/").empty());
        FUZZ_CHECK(jar.cookieHeaderForUrl("https://example.com.other.test/p/q").empty());
        jar.cookieHeaderForUrl("https://a.k5.example.com/p/q");
    }
    // The jar's own file, and the raw input as that file (a damaged one from disk).
    bool saved = pf::FileManager::exists(file);
    pf::CookieStorage reread(file);
    reread.allCookies();
    FUZZ_CHECK(!saved || pf::FileManager::exists(file));  // its own file is never taken for damage
    pf::FileManager::writeFile(file, fuzz::bytes(data, size));
    pf::CookieStorage damaged(file);
    damaged.cookieHeaderForUrl("https://a.k5.example.com/p/q");
    return 0;
}
