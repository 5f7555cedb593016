// The account screens' input rules and the SNS helpers, as tables: phone numbers, passwords,
// nicknames, passport user names and their completion list, addresses and parameters of the
// OAuth requests, the multipart body, and the three numberings of SNS accounts.
#include <gtest/gtest.h>

#include "account/AccountInput.h"
#include "account/AccountTypes.h"
#include "account/JVLoginViewController.h"
#include "account/JVPGVLoginViewController.h"
#include "account/sns/JVAuthorizeViewController.h"
#include "account/sns/ZVOAuthRequest.h"
#include "account/sns/ZVOpenLoginPlatforms.h"
#include "pf/net/NetworkInterfaces.h"

// Input is trimmed before the check, so surrounding spaces pass; only the count of 11 characters
// decides, letters included.
TEST(AccountInput, PhoneNumbersAreElevenCharactersAfterTrimming) {
    const struct {
        const char* typed;
        bool ok;
    } cases[] = {
        {"13800138000", true}, {"  13800138000 ", true}, {"1380013800", false}, {"138001380001", false},
        {"abcdefghijk", true},  // only the length is the client's to judge
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountInput::phoneNumberProblem(AccountInput::trimmed(c.typed)).empty(), c.ok) << c.typed;
    // A short number gets the length message; an empty result means no problem.
    EXPECT_EQ(AccountInput::phoneNumberProblem("123"), "手机号应为11位");
}

// Empty input gets its own message ahead of the length checks, and 6 and 32 are inclusive bounds.
TEST(AccountInput, PasswordLengthsSixToThirtyTwo) {
    const struct {
        size_t length;
        const char* problem;
    } cases[] = {
        {0, "密码不能为空"}, {5, "密码不能少于6位"}, {6, ""}, {32, ""}, {33, "密码不能多于32位"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AccountInput::passwordProblem(std::string(c.length, 'a')), c.problem) << c.length;
}

// Length counts an ideograph as 2 and an ASCII character as 1, in a range of 2 to 16: one
// ideograph is 2 and passes, nine are 18 and fail. Spaces, dots and emoji get the character
// message, while underscore and hyphen are allowed.
TEST(AccountInput, NicknameRules) {
    const std::string bad = "昵称只能使用汉字、英文、数字、_、-", length = "只可输入2-16个字符";
    const struct {
        std::string name;
        std::string problem;
    } cases[] = {
        {"", length},
        {"星", ""},                      // one ideograph counts 2
        {"星港星港星港星港", ""},        // 8 ideographs: 16
        {"星港星港星港星港星", length},  // 9: 18
        {std::string(16, 'a'), ""},
        {std::string(17, 'a'), length},
        {"ab cd", bad},
        {"ab.cd", bad},
        {"ab😀", bad},
        {"a_b-c", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(AccountInput::nicknameProblem(c.name), c.problem) << c.name;
    // trimmed strips newlines as well as spaces.
    EXPECT_EQ(AccountInput::trimmed("  小星 \n"), "小星");
}

// Accepts a plain ASCII name or a single e-mail address, surrounding spaces included. It rejects
// inner spaces or commas, doubled dots, an empty part on either side of @ or a dot, a trailing
// dot, a domain without a dot, a second @, and non-ASCII characters.
TEST(PassportLogin, UserNameRule) {
    const struct {
        const char* name;
        bool legal;
    } cases[] = {
        {"yunzhong", true}, {"a@b.com", true}, {" a@b.com ", true},  {"", false},           {"a b", false},
        {"a,b", false},     {"a..b", false},   {"a@.com", false},    {"@b.com", false},     {"ab.", false},
        {"a@", false},      {"a@bcom", false}, {"a@b@c.com", false}, {"云中@b.com", false},
    };
    for (const auto& c : cases) EXPECT_EQ(JVPGVLoginViewController::isUsernameLegal(c.name), c.legal) << c.name;
}

// With no @, every suffix is offered; after @, only the suffixes that start with what was typed,
// in the list's order. A complete suffix, a missing name before @ and empty input offer none.
TEST(PassportLogin, CompletionListNarrowsAsTheDomainIsTyped) {
    const std::vector<std::string> suffixes = {"@xg.com", "@xg.cn", "@qq.com", "@163.com"};
    using Tips = std::vector<std::string>;
    const struct {
        const char* typed;
        Tips tips;
    } cases[] = {
        {"abc", {"abc@xg.com", "abc@xg.cn", "abc@qq.com", "abc@163.com"}},
        {"abc@", {"abc@xg.com", "abc@xg.cn", "abc@qq.com", "abc@163.com"}},
        {"abc@x", {"abc@xg.com", "abc@xg.cn"}},
        {"abc@xg.c", {"abc@xg.com", "abc@xg.cn"}},
        {"abc@xg.com", {}},  // a fully typed suffix offers nothing more
        {"@xg", {}},
        {"", {}},
    };
    for (const auto& c : cases) EXPECT_EQ(JVPGVLoginViewController::tipsForText(c.typed, suffixes), c.tips) << c.typed;
}

TEST(OAuthRequest, SerializeURL) {
    // A ? is appended even with no parameters, and a URL that already has a query gets & instead.
    EXPECT_EQ(ZVOAuthRequest::serializeURL("https://a.example/p", {}, "GET"), "https://a.example/p?");
    EXPECT_EQ(ZVOAuthRequest::serializeURL("https://a.example/p?x=1", {{"y", "a b"}}, "GET"),
              "https://a.example/p?x=1&y=a%20b");
    // Values are percent-encoded, colon and slash included, and Data values are left out of a GET
    // address.
    EXPECT_EQ(ZVOAuthRequest::serializeURL("https://a.example/p",
                                           {{"u", "http://r/x"}, {"f", pf::Data::fromString("z")}}, "GET"),
              "https://a.example/p?u=http%3A%2F%2Fr%2Fx")
        << "raw bytes stay out of the address";
}

// The value is found in the query or the fragment and percent-decoded, and the name must match a
// whole key, so zipcode is not code. The name may carry its own =. In the error_code case the
// first hit lies inside error_code, and the lookup does not go on to code=9.
TEST(OAuthRequest, ParameterValues) {
    const struct {
        const char* text;
        const char* name;
        std::optional<std::string> value;
    } cases[] = {
        {"https://r.example/cb?code=abc&state=1", "code", "abc"},
        {"https://r.example/cb#code=abc", "code", "abc"},
        {"https://r.example/cb?zipcode=1", "code", std::nullopt},
        {"https://r.example/cb?error_code=21330&code=9", "code", std::nullopt},  // only the first occurrence counts
        {"code=a%20b", "code", "a b"},
        {"client_id=1&openid=XYZ", "openid=", "XYZ"},
        {"", "code", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ZVOAuthRequest::getParamValueFromUrl(c.text, c.name), c.value) << c.text;
}

TEST(OAuthRequest, MultipartBody) {
    const std::string B = ZVOAuthRequest::kBoundary;
    bool raw = true;
    // With string parameters only, the raw flag comes back false and the body ends with an
    // ordinary boundary line, not the closing one ending in --.
    auto strings = ZVOAuthRequest::requestWithURL("https://a.example", "POST", {{"a", "1"}}, {});
    auto body = strings->postBodyHasRawData(raw);
    EXPECT_FALSE(raw);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.bytes()), body.length()),
              "--" + B + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + B + "\r\n");

    // Any Data value turns the flag true. Each Data part is named file, typed content/unknown and
    // sent as binary after the string parts, and the body ends with the closing boundary.
    auto files = ZVOAuthRequest::requestWithURL(
        "https://a.example", "POST", {{"a", "1"}, {"f", pf::Data::fromString("XY")}, {"g", pf::Data::fromString("Z")}},
        {});
    body = files->postBodyHasRawData(raw);
    EXPECT_TRUE(raw);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(body.bytes()), body.length()),
              "--" + B + "\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--" + B + "\r\n" +
                  "Content-Disposition: form-data; name=\"f\"; filename=\"file\"\r\n"
                  "Content-Type: content/unknown\r\nContent-Transfer-Encoding: binary\r\n\r\nXY" +
                  "\r\n--" + B + "\r\n" +
                  "Content-Disposition: form-data; name=\"g\"; filename=\"file\"\r\n"
                  "Content-Type: content/unknown\r\nContent-Transfer-Encoding: binary\r\n\r\nZ" +
                  "\r\n--" + B + "--\r\n");
}

// Platform numbers 1 to 4 map through explicit tables to a login class, to a login type (6, 2, 1
// and 3, not the platform number) and to a share platform.
TEST(SnsNumbering, ThreeEnumsWithExplicitMappings) {
    const struct {
        int32_t platform;
        const char* cls;
        int32_t loginType;
        SharePlatformId share;
    } cases[] = {
        {1, "ZVQQLogin", 6, SharePlatformId::QQConnect},
        {2, "ZVSinaWeiboLogin", 2, SharePlatformId::SinaWeibo},
        {3, "ZVTencentWeiboLogin", 1, SharePlatformId::TencentWeibo},
        {4, "ZVRerenLogin", 3, SharePlatformId::Renren},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ZVOpenLogin::classWithPlatform(c.platform), c.cls);
        EXPECT_EQ(int32_t(*AccountTypes::loginTypeForPlatformNumber(c.platform)), c.loginType);
        EXPECT_EQ(JVAuthorizeViewController::loginTypeWithPlatform(c.platform), c.loginType);
        EXPECT_EQ(AccountTypes::sharePlatformForPlatform(*AccountTypes::openLoginPlatform(c.platform)), c.share);
        auto login = ZVOpenLogin::loginWithPlatform(c.platform);
        ASSERT_TRUE(login);
        EXPECT_EQ(login->platform(), c.platform);
    }
    // 0 and 5 are outside the tables, so they give no class name and no login object, while
    // loginTypeWithPlatform falls back to 2, the same as platform 2.
    for (int32_t none : {0, 5}) {
        EXPECT_EQ(ZVOpenLogin::classWithPlatform(none), "");
        EXPECT_FALSE(ZVOpenLogin::loginWithPlatform(none));
        EXPECT_EQ(JVAuthorizeViewController::loginTypeWithPlatform(none), 2);
    }
    // The Weibo client's application id maps to platform 2, and an unknown id maps to 0.
    EXPECT_EQ(ZVOpenLogin::platformWithSourceApplication("com.sina.weibo"), 2);
    EXPECT_EQ(ZVOpenLogin::platformWithSourceApplication("com.example.other"), 0);
}

TEST(SnsNumbering, TencentClientAddress) {
    auto iface = [](const char* name, bool loopback, std::vector<std::string> ipv4) {
        pf::NetworkInterface i;
        i.name = name;
        i.up = true;
        i.loopback = loopback;
        i.ipv4 = std::move(ipv4);
        return i;
    };
    const struct {
        std::vector<pf::NetworkInterface> list;
        const char* ip;
    } cases[] = {
        {{iface("lo", true, {"127.0.0.1"}), iface("eth0", false, {"192.168.1.5"})}, "192.168.1.5"},
        {{iface("eth0", false, {"10.0.0.2"})}, "10.0.0.2"},
        {{iface("lo", true, {"127.0.0.1"})}, ""},
        {{}, ""},
    };
    for (const auto& c : cases) {
        auto list = c.list;
        // The list is copied into the provider, so each case sees only its own interfaces.
        pf::NetworkInterfaces::setProvider([list] { return list; });
        // The first non-loopback IPv4 address is returned; loopback only, or no interfaces, gives
        // an empty string.
        EXPECT_EQ(ZVTencentWeiboLogin::clientIP(), c.ip);
    }
    // Clears the provider set here, so later tests do not see the last case's list.
    pf::NetworkInterfaces::setProvider(nullptr);
}

TEST(AccountRules, OnlyTencentAndSinaAccountsAskForTheirProfileAfterANeedForAnAccount) {
    const struct {
        LoginType type;
        bool asks;
    } cases[] = {
        {LoginType::Passport, false}, {LoginType::TencentWeibo, true}, {LoginType::SinaWeibo, true},
        {LoginType::Renren, false},   {LoginType::PhoneNumber, false}, {LoginType::Guest, false},
        {LoginType::QQ, false},
    };
    // Only TencentWeibo and SinaWeibo ask, and the type is passed as its int32_t value.
    for (const auto& c : cases)
        EXPECT_EQ(JVLoginViewController::asksProfileWhenNeedsAccount(int32_t(c.type)), c.asks) << int(c.type);
}
