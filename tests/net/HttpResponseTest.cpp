/*
 * Checks how HttpResponse derives a suggested file name, a content length, a MIME type and a text
 * encoding from its headers and URL.
 */
#include <gtest/gtest.h>

#include "pf/net/HttpResponse.h"

using namespace pf;

// filename* in UTF-8 wins over filename, and path separators become underscores. Without the
// header, the last URL path segment is unescaped and its query dropped. With no segment at all,
// the name is "Unknown".
TEST(HttpResponse, SuggestedFilename) {
    const struct {
        const char* disposition;
        const char* url;
        const char* expected;
    } cases[] = {
        {"attachment; filename=\"report 1.pdf\"", "https://h/x", "report 1.pdf"},
        {"attachment; filename=plain.txt", "https://h/x", "plain.txt"},
        {"attachment; filename=\"a.txt\"; filename*=UTF-8''%E6%96%87%E4%BB%B6.txt", "https://h/x", "文件.txt"},
        {"attachment; filename=\"../../etc/passwd\"", "https://h/x", ".._.._etc_passwd"},
        {"", "https://h/dir/photo%20one.jpg?size=2", "photo one.jpg"},
        {"", "https://h/", "Unknown"},
    };
    for (const auto& c : cases) {
        HttpHeaders h;
        if (*c.disposition) h.add("Content-Disposition", c.disposition);
        EXPECT_EQ(HttpResponse(200, h, c.url).suggestedFilename(), c.expected) << c.disposition << " " << c.url;
    }
}

TEST(HttpResponse, LengthAndType) {
    // A lowercase header name still gives the length. Type and charset come back lowercased, with
    // parameters removed from the type. A missing Content-Length gives -1.
    HttpResponse r(200, HttpHeaders{{"content-length", "42"}, {"Content-Type", "Text/HTML; charset=UTF-8"}},
                   "https://h/");
    EXPECT_EQ(r.expectedContentLength(), 42);
    EXPECT_EQ(r.mimeType(), "text/html");
    EXPECT_EQ(r.textEncodingName(), "utf-8");
    EXPECT_EQ(HttpResponse(200, {}, "https://h/").expectedContentLength(), -1);
}
