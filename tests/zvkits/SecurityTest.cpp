/*
 * Tests Security's string-keyed block cipher, its upper-case hex MD5, and the enciphered entries
 * it keeps in UserDefaults. Cipher output is the input rounded up to the next 16-byte block, with
 * a whole extra block when the input is already aligned. setObject archives a value, enciphers it
 * and stores it only under the MD5 of its name, and objectForKey reverses this. With no key string
 * nothing is enciphered; damaged, truncated, mistyped or wrongly keyed entries read back as Null.
 */
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "ZVKits/ZVFoundation/Security.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/UserDefaults.h"
#include "support/base/TempDir.h"

namespace {
const std::string kKey = "plmoknijb;";
}

TEST(Security, CipherLengthRoundsUpToWholeBlocks) {
    const struct {
        size_t in;
        size_t out;
    } cases[] = {{0, 16}, {15, 16}, {16, 32}, {32, 48}, {33, 48}};
    for (const auto& c : cases) {
        pf::Data plain(std::vector<uint8_t>(c.in, 0x41));
        auto enc = Security::encrypte(plain, kKey);
        ASSERT_TRUE(enc) << c.in;
        EXPECT_EQ(enc->length(), c.out) << c.in;
        auto dec = Security::decrypte(*enc, kKey);
        ASSERT_TRUE(dec);
        EXPECT_EQ(*dec, plain);
    }
    // No key string: no cipher at all.
    pf::Data d = pf::Data::fromString("abc");
    // With no key string, both directions return the input unchanged.
    EXPECT_EQ(*Security::encrypte(d, std::nullopt), d);
    EXPECT_EQ(*Security::decrypte(d, std::nullopt), d);
    // Not a whole number of blocks cannot decipher.
    EXPECT_FALSE(Security::decrypte(pf::Data::fromString("short"), kKey));
}

TEST(Security, HiddenNameIsUpperCaseMd5OfTheName) {
    std::string a = Security::md5("kKeyOfCurrentUser");
    EXPECT_EQ(a.size(), 32u);
    // Thirty-two characters, all upper-case hex digits.
    EXPECT_EQ(a.find_first_not_of("0123456789ABCDEF"), std::string::npos);
    EXPECT_EQ(Security::md5(""), "D41D8CD98F00B204E9800998ECF8427E");
    // The hash is case-sensitive, so names differing only in case are stored apart.
    EXPECT_NE(Security::md5("kKeyOfCurrentUser"), Security::md5("kkeyofcurrentuser"));
}

TEST(Security, EntriesRoundTripAndFailSoftly) {
    pftest::TempDir dir;
    pf::UserDefaults defaults(dir.file("prefs.plist"));
    // A nested dictionary holding a mixed array exercises the archive as well as the cipher.
    pf::Value object(pf::Dictionary{{"uid", "42"}, {"list", pf::Array{1, 2.5, "x"}}});
    Security::setObject(defaults, object, "kKeyOfUserList", kKey);
    EXPECT_EQ(Security::objectForKey(defaults, "kKeyOfUserList", kKey), object);
    // Only the hidden name is stored.
    EXPECT_TRUE(defaults.objectForKey("kKeyOfUserList").isNull());
    ASSERT_TRUE(defaults.dataForKey(Security::md5("kKeyOfUserList")));

    // Another key string: the padding fails to check or the plaintext is no archive.
    EXPECT_TRUE(Security::objectForKey(defaults, "kKeyOfUserList", "another key").isNull());

    // Tampered and truncated values read as Null.
    pf::Data stored = *defaults.dataForKey(Security::md5("kKeyOfUserList"));
    pf::Data tampered = stored;
    // Flipping one byte in the middle of the ciphertext must make the read fail to Null.
    tampered.mutableBytes()[tampered.length() / 2] ^= 0x5A;
    defaults.setObject(pf::Value(tampered), Security::md5("kKeyOfUserList"));
    EXPECT_TRUE(Security::objectForKey(defaults, "kKeyOfUserList", kKey).isNull());
    // Cuts to zero bytes, to one byte, to one block, and to all but the last block each read as
    // Null.
    for (size_t cut : {size_t(0), size_t(1), size_t(16), stored.length() - 16}) {
        defaults.setObject(pf::Value(stored.subdata(0, cut)), Security::md5("kKeyOfUserList"));
        EXPECT_TRUE(Security::objectForKey(defaults, "kKeyOfUserList", kKey).isNull()) << cut;
    }
    // A string stored where data is expected also reads as Null.
    defaults.setObject(pf::Value("not data"), Security::md5("kKeyOfUserList"));
    EXPECT_TRUE(Security::objectForKey(defaults, "kKeyOfUserList", kKey).isNull());

    // Null removes.
    Security::setObject(defaults, object, "kKeyOfPushToken", kKey);
    // Setting a Null value deletes the stored entry instead of storing an empty one.
    Security::setObject(defaults, pf::Value(), "kKeyOfPushToken", kKey);
    EXPECT_TRUE(defaults.objectForKey(Security::md5("kKeyOfPushToken")).isNull());
    EXPECT_TRUE(Security::objectForKey(defaults, "kKeyOfPushToken", kKey).isNull());

    // Without a key string the archive is stored as it is.
    Security::setObject(defaults, pf::Value("plain"), "kPlain", std::nullopt);
    // Without a key string, the stored bytes are exactly the keyed archive of the value.
    EXPECT_EQ(*defaults.dataForKey(Security::md5("kPlain")), pf::KeyedArchiver::archivedData(pf::Value("plain")));
    EXPECT_EQ(Security::objectForKey(defaults, "kPlain", std::nullopt), pf::Value("plain"));
}
