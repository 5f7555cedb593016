#include <gtest/gtest.h>

#include "pf/foundation/Text.h"
#include "pf/foundation/Url.h"

using pf::Url;

TEST(Url, ComponentsOfAnAbsoluteUrl) {
    Url u("HTTPS://Bob:s%40cret@Example.COM:8443/a/b%20c/file.tar.gz/?x=1&y=%E4%B8%AD#Frag");
    ASSERT_TRUE(u.isValid());
    EXPECT_FALSE(u.isRelative());
    EXPECT_EQ(u.scheme(), "https");
    EXPECT_EQ(u.user(), "Bob");
    EXPECT_EQ(u.password(), "s%40cret");
    EXPECT_EQ(u.host(), "example.com");
    EXPECT_EQ(u.port(), 8443);
    EXPECT_EQ(u.percentEncodedPath(), "/a/b%20c/file.tar.gz/");
    EXPECT_EQ(u.path(), "/a/b c/file.tar.gz");
    EXPECT_EQ(u.lastPathComponent(), "file.tar.gz");
    EXPECT_EQ(u.pathExtension(), "gz");
    EXPECT_EQ(u.query(), "x=1&y=%E4%B8%AD");
    EXPECT_EQ(u.fragment(), "Frag");
    // Kept exactly as given, case and escapes included.
    EXPECT_EQ(u.absoluteString(), "HTTPS://Bob:s%40cret@Example.COM:8443/a/b%20c/file.tar.gz/?x=1&y=%E4%B8%AD#Frag");
}

TEST(Url, DefaultsWhenPartsAreMissing) {
    Url u("http://host");
    ASSERT_TRUE(u.isValid());
    EXPECT_EQ(u.port(), -1);
    EXPECT_EQ(u.path(), "");
    EXPECT_EQ(u.lastPathComponent(), "");
    EXPECT_FALSE(u.hasQuery());
    EXPECT_FALSE(u.hasFragment());
    EXPECT_TRUE(u.queryItems().empty());

    EXPECT_EQ(Url("http://h/").lastPathComponent(), "/");
    EXPECT_EQ(Url("http://h/.profile").pathExtension(), "");
    EXPECT_EQ(Url("http://h/a.b/c").pathExtension(), "");
    EXPECT_EQ(Url("http://[::1]:80/x").host(), "::1");
    EXPECT_EQ(Url("http://h:/x").port(), -1);
    EXPECT_EQ(Url("mailto:a@b.c").path(), "a@b.c");

    Url rel("../img/a.png?v=2");
    ASSERT_TRUE(rel.isValid());
    EXPECT_TRUE(rel.isRelative());
    EXPECT_EQ(rel.scheme(), "");
    EXPECT_EQ(rel.path(), "../img/a.png");
    EXPECT_EQ(rel.query(), "v=2");
}

TEST(Url, InvalidStrings) {
    for (const char* bad : {"", "http://a b.com/", "http://x.com/a b", "http://x.com/中", "http://x.com/%zz",
                            "http://x.com/?q=%4", "http://x.com:99999/", "http://x.com:8a/", "http://[::1/",
                            "1http://x", "http://x.com/#a#b", "http://x.com/<p>", "a\"b", "ht tp://x"}) {
        Url u(bad);
        EXPECT_FALSE(u.isValid()) << bad;
    }
    // The phone's own way of making a URL from raw text: escape first, then parse.
    Url escaped(pf::text::percentEncode("http://x.com/a b?q=中#top", pf::text::AllowedCharacters::legacyUrl()));
    ASSERT_TRUE(escaped.isValid());
    EXPECT_EQ(escaped.absoluteString(), "http://x.com/a%20b?q=%E4%B8%AD#top");
    EXPECT_EQ(escaped.queryValue("q"), "中");
}

TEST(Url, QueryItemsInOrderAndDecoded) {
    Url u("http://h/p?b=2&a=%E4%B8%AD%20x&flag&&c=a+b&d=&b=3&bin=%FF");
    ASSERT_TRUE(u.isValid());
    const std::vector<Url::QueryItem> expected = {
        {"b", "2"}, {"a", "中 x"}, {"flag", std::nullopt}, {"c", "a+b"},
        {"d", ""},  {"b", "3"},    {"bin", "%FF"},  // not UTF-8 once decoded: kept as written
    };
    EXPECT_EQ(u.queryItems(), expected);
    EXPECT_EQ(u.queryValue("b"), "2");
    EXPECT_EQ(u.queryValue("flag"), "");
    EXPECT_FALSE(u.queryValue("zzz"));
}

// RFC 3986 section 5.4: every normal and abnormal example.
TEST(Url, ResolvesTheRfc3986Examples) {
    const Url base("http://a/b/c/d;p?q");
    const struct {
        const char* ref;
        const char* result;
    } cases[] = {
        {"g:h", "g:h"},
        {"g", "http://a/b/c/g"},
        {"./g", "http://a/b/c/g"},
        {"g/", "http://a/b/c/g/"},
        {"/g", "http://a/g"},
        {"//g", "http://g"},
        {"?y", "http://a/b/c/d;p?y"},
        {"g?y", "http://a/b/c/g?y"},
        {"#s", "http://a/b/c/d;p?q#s"},
        {"g#s", "http://a/b/c/g#s"},
        {"g?y#s", "http://a/b/c/g?y#s"},
        {";x", "http://a/b/c/;x"},
        {"g;x", "http://a/b/c/g;x"},
        {"g;x?y#s", "http://a/b/c/g;x?y#s"},
        {"", "http://a/b/c/d;p?q"},
        {".", "http://a/b/c/"},
        {"./", "http://a/b/c/"},
        {"..", "http://a/b/"},
        {"../", "http://a/b/"},
        {"../g", "http://a/b/g"},
        {"../..", "http://a/"},
        {"../../", "http://a/"},
        {"../../g", "http://a/g"},
        // Abnormal examples.
        {"../../../g", "http://a/g"},
        {"../../../../g", "http://a/g"},
        {"/./g", "http://a/g"},
        {"/../g", "http://a/g"},
        {"g.", "http://a/b/c/g."},
        {".g", "http://a/b/c/.g"},
        {"g..", "http://a/b/c/g.."},
        {"..g", "http://a/b/c/..g"},
        {"./../g", "http://a/b/g"},
        {"./g/.", "http://a/b/c/g/"},
        {"g/./h", "http://a/b/c/g/h"},
        {"g/../h", "http://a/b/c/h"},
        {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
        {"g;x=1/../y", "http://a/b/c/y"},
        {"g?y/./x", "http://a/b/c/g?y/./x"},
        {"g?y/../x", "http://a/b/c/g?y/../x"},
        {"g#s/./x", "http://a/b/c/g#s/./x"},
        {"g#s/../x", "http://a/b/c/g#s/../x"},
        {"http:g", "http:g"},
    };
    for (const auto& c : cases) {
        Url r = base.resolve(c.ref);
        EXPECT_TRUE(r.isValid()) << c.ref;
        EXPECT_EQ(r.absoluteString(), c.result) << c.ref;
    }
}

TEST(Url, ResolutionEdges) {
    EXPECT_EQ(Url("http://a").resolve("g").absoluteString(), "http://a/g");  // empty base path
    EXPECT_FALSE(Url("http://a/").resolve("a b").isValid());
    EXPECT_FALSE(Url("../x").resolve("y").isValid());  // base not absolute
    Url r = Url("https://h.com:81/x/y?z").resolve("../p%20q?r=1");
    EXPECT_EQ(r.absoluteString(), "https://h.com:81/p%20q?r=1");
    EXPECT_EQ(r.port(), 81);
    EXPECT_EQ(r.path(), "/p q");
}

TEST(Url, FileUrls) {
    Url f = Url::fileUrl("/tmp/a b/图.png");
    ASSERT_TRUE(f.isValid());
    EXPECT_TRUE(f.isFileUrl());
    EXPECT_EQ(f.absoluteString(), "file:///tmp/a%20b/%E5%9B%BE.png");
    EXPECT_EQ(f.path(), "/tmp/a b/图.png");
    EXPECT_EQ(f.pathExtension(), "png");
    EXPECT_EQ(f.host(), "");
    Url relative = Url::fileUrl("x.txt");
    EXPECT_TRUE(relative.path().starts_with("/"));
    EXPECT_EQ(relative.lastPathComponent(), "x.txt");
}
