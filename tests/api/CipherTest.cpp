/*
 * Checks the hex-keyed AES encryption and the login bodies built on it. The tests cover how key
 * text is read into sixteen bytes, padding, hex output, a published AES vector, the refusal of key
 * text with any non-hex character, upper-case MD5, and each login type's body with its escaping.
 */
#include <gtest/gtest.h>

#include "api/Encryption.h"
#include "api/JVUtil.h"
#include "api/LoginBody.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/Text.h"

namespace {
// Dereferences without a check, so every argument must be a well-formed hex literal.
pf::Data hex(std::string_view text) { return *pf::text::hexDecode(text); }
}  // namespace

TEST(Encryption, KeyTextIsReadInPairsUpToSixteenBytes) {
    pf::Data body = pf::Data::fromString("type=5");
    // 20 digits: the last six key bytes are zero.
    auto shortKey = Encryption::AESEncrpyWithKey(body, "00112233445566778899");
    auto padded = pf::Crypto::aes128EcbEncrypt(body, hex("00112233445566778899000000000000"));
    EXPECT_EQ(*shortKey, *padded);
    // 40 digits: only the first 32 count.
    EXPECT_EQ(*Encryption::AESEncrpyWithKey(body, "000102030405060708090A0B0C0D0E0FFFFFFFFF"),
              *Encryption::AESEncrpyWithKey(body, "000102030405060708090a0b0c0d0e0f"));
}

TEST(Encryption, PaddingAndHex) {
    const std::string key = "000102030405060708090A0B0C0D0E0F";
    // A 16-byte body becomes 32 bytes, because a full block of padding is added when the body
    // already fills a block; 15 bytes pad to a single 16-byte block.
    EXPECT_EQ(Encryption::AESEncrpyWithKey(pf::Data::fromString(std::string(16, 'a')), key)->size(), 32u);
    EXPECT_EQ(Encryption::AESEncrpyWithKey(pf::Data::fromString(std::string(15, 'a')), key)->size(), 16u);
    EXPECT_EQ(Encryption::toHex(hex("0AFF")), "0AFF");
    EXPECT_EQ(Encryption::toHex(pf::Data()), "");
    // FIPS-197 example: AES-128 of 00112233...ff under 000102...0f, first block.
    auto cipher = Encryption::AESEncrpyWithKey(hex("00112233445566778899aabbccddeeff"), key);
    EXPECT_EQ(Encryption::toHex(*cipher).substr(0, 32), "69C4E0D86A7B0430D8CDB78070B4C55A");
    // Three digits are an odd count, so no data comes out.
    EXPECT_FALSE(Encryption::dataWithString("ABC"));
    EXPECT_EQ(*Encryption::dataWithString("0aff"), hex("0AFF"));
}

TEST(Encryption, TextWithAStrayCharacterIsRefusedNotReadAsZero) {
    const pf::Data body = pf::Data::fromString("type=5");
    const std::string keys[] = {
        "000102030405060708090A0B0C0D0E0G",          // the last digit
        "g00102030405060708090a0b0c0d0e0f",          // the first
        "0001020304050607 8090a0b0c0d0e0f",          // a space
        "000102030405060708090a0b0c0d0e0f\n",        // a line end
        "0x0102030405060708090a0b0c0d0e0f",          // a prefix
        "000102030405060708090A0B0C0D0E0FFFFFFFZZ",  // past the 32 digits that make the key
        std::string("0001\0"
                    "0203",
                    9),              // a NUL
        "\xef\xbc\x90\xef\xbc\x91",  // full-width digits
    };
    for (const auto& key : keys) {
        pf::Error error;
        // Each bad key must fail with the not-hexadecimal error rather than read the stray
        // character as zero; LoginBody turns the same failure into an empty body.
        EXPECT_FALSE(Encryption::AESEncrpyWithKey(body, key, &error)) << key;
        EXPECT_EQ(error.domain(), Encryption::kErrorDomain) << key;
        EXPECT_EQ(error.code(), Encryption::kNotHexadecimal) << key;
        EXPECT_EQ(LoginBody::encryptedBody("type=5", key), "") << key;
        pf::Error dataError;
        EXPECT_FALSE(Encryption::dataWithString(key, &dataError)) << key;
        EXPECT_EQ(dataError.code(), Encryption::kNotHexadecimal) << key;
    }
    // The same key in either case of letters is one key.
    EXPECT_EQ(*Encryption::AESEncrpyWithKey(body, "0A0B0C0D0E0F"), *Encryption::AESEncrpyWithKey(body, "0a0b0c0d0e0f"));
}

TEST(JVUtil, UpperCaseMd5) { EXPECT_EQ(JVUtil::md5OfString("abc"), "900150983CD24FB0D6963F7D28E17F72"); }

TEST(LoginBody, BodiesByLoginType) {
    const struct {
        int type;
        const char* user;
        const char* password;
        std::string body;
    } cases[] = {
        {5, "ignored", "ignored", "type=5"},
        {0, "alice", "abc", "type=0&username=alice&password=9098b617171e5464c43a69093fed6963"},
        {4, "13800000000", "abc", "type=4&username=13800000000&password=9098b617171e5464c43a69093fed6963"},
        {2, "uid1", "tok/en=", "type=2&username=uid1&password=tok%2Fen%3D"},
        // A "&" or "=" in a name cannot add fields.
        {0, "a&type=5&x=", "abc", "type=0&username=a%26type%3D5%26x%3D&password=9098b617171e5464c43a69093fed6963"},
    };
    // Type 5 ignores the user and password. Types 0 and 4 send the password's lower-case MD5, and
    // type 2 sends the password as is, percent-escaped, e.g. tok/en= becomes tok%2Fen%3D.
    for (const auto& c : cases) EXPECT_EQ(LoginBody::bodyWithType(c.type, c.user, c.password), c.body) << c.type;
}
