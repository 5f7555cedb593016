/*
 * Tests the rules that turn remote image addresses into the addresses actually fetched. Sized
 * addresses take a resize parameter on the object-storage host or on addresses already carrying
 * vlt, while other plain http addresses are rewritten onto the resizing CDN, https ones stay as
 * they are, and empty or non-web addresses give none. The loader helpers append k5_ effect
 * parameters; parameters are looked up by whole name across query and fragment, redirects carry
 * the effect query, and composed-picture cache keys are split. Each test walks a table of inputs
 * and expected strings, tagging failures with the input.
 */
#include <gtest/gtest.h>

#include "pf/graphics/GraphicsContext.h"
#include "ui/Escaped.h"
#include "ui/ImageServiceConfiguration.h"
#include "ui/WebImageDownloader.h"
#include "ui/WebImageManager.h"

namespace {
// The expected strings are built from the configured prefixes, so the cases hold whatever host the
// configuration names.
std::string vlt(const std::string& path) { return ObjectStorageImageHost() + path; }
std::string cdn(const std::string& rest) { return ResizingCdnPrefix() + rest; }
std::string text(const std::optional<pf::Url>& u) { return u ? u->absoluteString() : "<none>"; }
}  // namespace

TEST(ImageUrlRules, SizedUrls) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {vlt("a.jpg"), vlt("a.jpg?resize=100x100")},
        {vlt("a.jpg?v=2"), vlt("a.jpg?v=2&resize=100x100")},
        {"http://other.example/p.png?vlt=1", "http://other.example/p.png?vlt=1&resize=100x100"},
        {"http://other.example/p.png", cdn("other.example/p.png.100x100.auto.jpg")},
        {"https://other.example/p.png", "https://other.example/p.png"},
        {"HTTP://other.example/p.png", cdn("other.example/p.png.100x100.auto.jpg")},
        {"https://a.example/p.png?u=http://b/", "https://a.example/p.png?u=http://b/"},
        {"http://other.example/中.png", cdn("other.example/%E4%B8%AD.png.100x100.auto.jpg")},
        {"", "<none>"},
        {"file:///etc/passwd", "<none>"},
        {"javascript:alert(1)", "<none>"},
    };
    // A size of 50 x 50 points at scale 2 asks for 50 * 2 = 100 pixels a side, hence 100x100 in
    // every sized result.
    for (const auto& c : cases) EXPECT_EQ(text(Escaped::imageURLWithUnescapedString(c.in, {50, 50}, 2)), c.out) << c.in;
}

TEST(ImageUrlRules, LoaderUrls) {
    // Circled addresses join the sides with "y" (100y100) and put k5_circle after resize; on an
    // http host the CDN gets 25 * 2 = 50x50 instead.
    EXPECT_EQ(text(RemoteImage::circledImageUrl(vlt("a.jpg"), {50, 50}, 2)), vlt("a.jpg?resize=100y100&k5_circle=1"));
    EXPECT_EQ(text(RemoteImage::circledImageUrl("http://o.example/a.jpg", {25, 25}, 2)),
              cdn("o.example/a.jpg.50x50.auto.jpg?k5_circle=1"));
    // The radius is scaled like the size (3 points at scale 2 give k5_radius=6), and the bool
    // chooses k5_crop=1 or k5_crop=0.
    EXPECT_EQ(text(RemoteImage::roundCornerImageUrl(vlt("a.jpg?x=1"), {30, 30}, 3, true, 2)),
              vlt("a.jpg?x=1&resize=60y60&k5_crop=1&k5_radius=6"));
    EXPECT_EQ(text(RemoteImage::roundCornerImageUrl(vlt("a.jpg"), {30, 30}, 3, false, 2)),
              vlt("a.jpg?resize=60y60&k5_crop=0&k5_radius=6"));
    EXPECT_FALSE(RemoteImage::sizeFixedUrl("", {1, 1}, 2));
    pf::Url base("http://o.example/a%20b.jpg");
    // The base's existing escapes stay as they are; an empty code name leaves the address
    // unchanged, as the next check shows.
    EXPECT_EQ(text(RemoteImage::qrImageUrl(base, "share_qr")), "http://o.example/a%20b.jpg?k5_qr=share_qr");
    EXPECT_EQ(text(RemoteImage::qrImageUrl(pf::Url("http://o.example/a.jpg?x=1"), "")), "http://o.example/a.jpg?x=1");
    // Surrounding whitespace, newline included, is trimmed, while inner spaces and non-ASCII
    // characters are percent-encoded; blank input gives no URL.
    EXPECT_EQ(text(Escaped::URLWithUnescapedString("  http://a.cn/有 空格 \n")),
              "http://a.cn/%E6%9C%89%20%E7%A9%BA%E6%A0%BC");
    EXPECT_FALSE(Escaped::URLWithUnescapedString(" \t"));
}

TEST(ImageUrlRules, ParameterLookup) {
    const struct {
        const char* url;
        const char* name;
        const char* value;  // nullptr: none
    } cases[] = {
        {"http://a/p?id=5", "id", "5"},
        {"http://a/p?uid=1&id=2", "id", "2"},  // "id=" inside "uid=" is not the parameter
        {"http://a/p?uid=1", "id", nullptr},
        {"http://a/p?xk5_crop=1#k5_crop=0", "k5_crop", "0"},
        {"http://a/p?a=1&k5_qr=%E4%B8%AD&b=2", "k5_qr", "中"},
        {"http://a/p#k5_circle=1", "k5_circle=", "1"},
        {"k5_crop=0", "k5_crop", "0"},
        {"http://a/p?x=1", "k5_crop", nullptr},
        {"http://a/p?k5_radius=", "k5_radius", ""},
    };
    // A null expected value means the parameter must be absent, while an empty string means
    // present with no value; names match only whole, so "uid" never answers "id" and "xk5_crop"
    // never answers "k5_crop", letting the fragment's value win.
    for (const auto& c : cases) {
        auto v = Escaped::paramValueFromUrl(c.url, c.name);
        if (c.value) {
            EXPECT_EQ(v, std::string(c.value)) << c.url;
        } else {
            EXPECT_FALSE(v) << c.url;
        }
    }
    EXPECT_EQ(Escaped::paramterWithName(pf::Url("http://a/p?id=7"), "id"), "7");
    EXPECT_EQ(Escaped::paramterWithName(pf::Url("https://k5.example/open?type=1&uid=9&id=7&name=x"), "id"), "7");
}

// A target without a query takes the source's query, and a target's own query is kept instead. A
// second "?" ends the source query there. Another origin, compared by scheme, host and port with
// 443 as https's default, gets only the resize and k5_ parameters.
TEST(ImageUrlRules, RedirectsKeepTheEffectQuery) {
    const struct {
        const char *from, *target, *followed;
    } cases[] = {
        {"http://a/p?k5_circle=1&resize=2x2", "http://b/q", "http://b/q?k5_circle=1&resize=2x2"},
        {"http://a/p?x=1", "http://b/q?own=1", "http://b/q?own=1"},
        {"http://a/p", "http://b/q", "http://b/q"},
        {"http://a/p?x=1?y", "http://a/q", "http://a/q?x=1"},
        // Another origin gets only the image parameters; the same origin the whole query.
        {"https://a/p?sid=7&resize=2y2&k5_radius=6", "https://b/q", "https://b/q?resize=2y2&k5_radius=6"},
        {"https://a/p?sid=7&resize=2y2", "https://a:443/q", "https://a:443/q?sid=7&resize=2y2"},
        {"https://a/p?sid=7", "http://a/q", "http://a/q"},
        {"https://a/p?sid=7", "https://a:8443/q", "https://a:8443/q"},
    };
    for (const auto& c : cases) EXPECT_EQ(WebImageDownloader::redirectedUrl(c.from, c.target), c.followed) << c.from;
}

// The key drops k5_qr to give the base picture's key and keeps its value as the code name; a size
// after a space stays on the base key.
TEST(ImageUrlRules, ComposedPictureCacheKey) {
    auto k = WebImageCache::composedKey("http://a/p.jpg?w=1&k5_qr=share_qr&h=2");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->baseKey, "http://a/p.jpg?w=1&h=2");
    EXPECT_EQ(k->qrImageName, "share_qr");
    // A fitted picture's base is the one fitted to the same size (the code last, as the loader asks).
    k = WebImageCache::composedKey("http://a/p.jpg?h=2&k5_qr=share_qr 640x1136");
    ASSERT_TRUE(k);
    EXPECT_EQ(k->baseKey, "http://a/p.jpg?h=2 640x1136");
    EXPECT_EQ(k->qrImageName, "share_qr");
    EXPECT_FALSE(WebImageCache::composedKey("http://a/p.jpg?w=1"));
    EXPECT_FALSE(WebImageCache::composedKey("k5_qr=x"));
}

TEST(ImageUrlRules, ContentUrlsOpenOnlyWithAllowedSchemes) {
    const struct {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://a.cn/x", true},        {"https://a.cn/x?y=1", true},  {"k5community://info/12", true},
        {"javascript:alert(1)", false}, {"file:///etc/passwd", false}, {"data:text/html,hi", false},
        {"HTTP://A.CN/", true},         {"http:///nohost", false},     {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(Escaped::isAllowedContentURL(c.url), c.allowed) << c.url;
    // The size is used as given (50x40) with no scale, and https addresses again skip the CDN.
    EXPECT_EQ(WebImageManager::urlStringForDownload("http://o.example/a.jpg", {50, 40}),
              ResizingCdnPrefix() + "o.example/a.jpg.50x40.auto.jpg");
    EXPECT_EQ(WebImageManager::urlStringForDownload("https://o.example/a.jpg", {50, 40}), "https://o.example/a.jpg");
    EXPECT_EQ(ResizingCdnPrefix().rfind("https://", 0), 0u) << "the image endpoints default to https";
}
