/*
 * Tests the string helpers the platforms use for requests and replies. These are form encoding
 * with sorted keys, percent encoding of every byte outside the unreserved set, and reading one
 * field out of a form, query or fragment. They also cover deciding whether an address is the
 * registered callback, an MD5 hex digest and the layout of a log line.
 */
#include <gtest/gtest.h>

#include "share/OpenPlatform/OpenPlatformLog.h"
#include "share/OpenPlatform/OpenPlatformUtils.h"

namespace {

TEST(OpenPlatformUtils, FormEncodingSortsKeysWithoutRegardToCase) {
    // The space in "1 2" becomes %20 rather than '+'. An empty map yields no string at all, not an
    // empty one.
    EXPECT_EQ(OpenPlatformUtils::genParametersString({{"b", "2"}, {"A", "1 2"}}), "A=1%202&b=2");
    EXPECT_FALSE(OpenPlatformUtils::genParametersString({}).has_value());
}

TEST(OpenPlatformUtils, PercentEncodingLeavesOnlyUnreservedCharacters) {
    EXPECT_EQ(OpenPlatformUtils::stringUrlEncoded("aZ09-._~ !*'();:@&=+$,/?%#[]"),
              "aZ09-._~%20%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D");
    // Each UTF-8 byte is escaped on its own, so two characters of three bytes each give six
    // escapes.
    EXPECT_EQ(OpenPlatformUtils::stringUrlEncoded("分享"), "%E5%88%86%E4%BA%AB");
}

TEST(OpenPlatformUtils, FieldValueOfFormReplies) {
    EXPECT_EQ(OpenPlatformUtils::getFieldValue("a=1&b=2", "b"), "2");
    EXPECT_EQ(OpenPlatformUtils::getFieldValue("a=1&b=2&c=3", "a"), "1");
    EXPECT_FALSE(OpenPlatformUtils::getFieldValue("a=1&b=2", "c").has_value());
    // A name with no '=' counts as present with an empty value, unlike a name that is missing.
    EXPECT_EQ(OpenPlatformUtils::getFieldValue("a=1&b", "b"), "");
    // A name matches only as a whole name.
    EXPECT_FALSE(OpenPlatformUtils::getFieldValue("cb?error_code=21330", "code").has_value());
    EXPECT_EQ(OpenPlatformUtils::getFieldValue("cb?error_code=1&code=C", "code"), "C");
    // Fields are also found after '?' or '#', so a whole redirect address can be searched as it
    // arrives.
    EXPECT_EQ(OpenPlatformUtils::getFieldValue("cb#access_token=T&x=1", "access_token"), "T");
}

TEST(OpenPlatformUtils, ACallbackIsTheWholeRegisteredAddress) {
    const struct {
        const char* url;
        const char* registered;
        bool callback;
    } cases[] = {
        {"app://sohu-callback", "app://sohu-callback", true},
        {"app://sohu-callback?oauth_token=RT&oauth_verifier=V", "app://sohu-callback", true},
        {"https://cb.example/two#access_token=t", "https://cb.example/two", true},
        {"https://cb.example/two?code=1", "https://cb.example/two", true},
        {"https://cb.example/two?x=1&code=1", "https://cb.example/two?x=1", true},
        {"https://cb.example/two?x=12", "https://cb.example/two?x=1", false},
        {"app://sohu-callback.evil.example/?oauth_token=RT", "app://sohu-callback", false},
        {"app://sohu-callbackx?oauth_token=RT", "app://sohu-callback", false},
        {"https://cb.example/two/more?code=1", "https://cb.example/two", false},
        {"https://cb.example/twofold", "https://cb.example/two", false},
        {"https://cb.example.evil/two", "https://cb.example", false},
        {"https://evil.example/?https://cb.example/two", "https://cb.example/two", false},
        {"https://www.site.test/#access_token=t", "https://www.site.test", true},
        {"https://www.site.test/", "https://www.site.test", true},
        {"https://www.site.test/page#access_token=t", "https://www.site.test", false},
        {"https://www.site.test.evil/#access_token=t", "https://www.site.test", false},
        {"app://sohu-callback", "", false},
        {"", "app://sohu-callback", false},
    };
    // An address matches only when it equals the registered one or continues it with '?' or '#'.
    // It may also continue with '&' once the registered address has a query, or after a single '/'
    // when it is a bare host. A longer name, path or host is refused, and an empty address on
    // either side never matches.
    for (const auto& c : cases)
        EXPECT_EQ(OpenPlatformUtils::isCallbackAddress(c.url, c.registered), c.callback)
            << c.url << " of " << c.registered;
}

TEST(OpenPlatformUtils, Md5StopsAtTheFirstNul) {
    EXPECT_EQ(OpenPlatformUtils::md5HexDigest("abc"), "900150983cd24fb0d6963f7d28e17f72");
    // Seven bytes with a NUL at index 3 give the digest of "abc", so bytes after a NUL never reach
    // the hash.
    EXPECT_EQ(OpenPlatformUtils::md5HexDigest(std::string("abc\0def", 7)), "900150983cd24fb0d6963f7d28e17f72");
}

TEST(OpenPlatformLog, LineNamesTheThreadByItsFirstFourCharacters) {
    // A longer thread name is cut to four characters and a name of exactly four stays whole. An
    // empty name prints as null, and every line ends in CR LF.
    EXPECT_NE(OpenPlatformLogging::lineFor("m", "main-thread").find("[main]: m\r\n"), std::string::npos);
    EXPECT_NE(OpenPlatformLogging::lineFor("m", "ZVTE").find("[ZVTE]: m\r\n"), std::string::npos);
    EXPECT_NE(OpenPlatformLogging::lineFor("m", "").find("[null]: m\r\n"), std::string::npos);
}

}  // namespace
