/*
 * Checks pf::Crypto against known answers and round trips. It covers MD5 and SHA-1 digests in raw,
 * hex and upper-case hex forms; HMAC-SHA1; AES-128-ECB and AES-256-CBC with PKCS#7 padding and the
 * nullopt each failure gives; paddedKey's fill and cut; and RSA encryption with a certificate's
 * public key. The RSA output is checked by decrypting it through OpenSSL with the private key of a
 * certificate made on the spot. Random bytes and version-4 UUIDs are checked for length, form and
 * uniqueness.
 */
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <set>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "pf/foundation/Crypto.h"

using pf::Crypto;
using pf::Data;

namespace {

// Reads two hex digits per byte. A trailing odd digit is dropped, and a non-hex pair makes
// std::stoi throw.
Data hex(std::string_view h) {
    Data out;
    for (size_t i = 0; i + 1 < h.size(); i += 2) {
        uint8_t b = uint8_t(std::stoi(std::string(h.substr(i, 2)), nullptr, 16));
        out.append(&b, 1);
    }
    return out;
}

Data repeated(uint8_t byte, size_t n) { return Data(std::vector<uint8_t>(n, byte)); }

}  // namespace

TEST(Crypto, DigestKnownAnswers) {
    const struct {
        const char* text;
        const char* md5;
        const char* sha1;
    } cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0", "c12252ceda8be8994d5fa0290a47231c1d16aae3"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
    };
    // Each text goes through every entry point: string and Data inputs, with hex and raw outputs.
    for (const auto& c : cases) {
        EXPECT_EQ(Crypto::md5Hex(c.text), c.md5) << c.text;
        EXPECT_EQ(Crypto::sha1Hex(Data::fromString(c.text)), c.sha1) << c.text;
        EXPECT_EQ(Crypto::md5(Data::fromString(c.text)), hex(c.md5)) << c.text;
        EXPECT_EQ(Crypto::sha1(c.text), hex(c.sha1)) << c.text;
    }
    EXPECT_EQ(Crypto::md5HexUpper("abc"), "900150983CD24FB0D6963F7D28E17F72");
    EXPECT_EQ(Crypto::sha1HexUpper(Data::fromString("abc")), "A9993E364706816ABA3E25717850C26C9CD0D89D");
}

TEST(Crypto, HmacSha1Rfc2202) {
    EXPECT_EQ(Crypto::hmacSha1(repeated(0x0b, 20), Data::fromString("Hi There")),
              hex("b617318655057264e28bc0b6fb378c8ef146be00"));
    EXPECT_EQ(Crypto::hmacSha1(Data::fromString("Jefe"), Data::fromString("what do ya want for nothing?")),
              hex("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"));
    // A key longer than the block is hashed first.
    EXPECT_EQ(Crypto::hmacSha1(repeated(0xaa, 80),
                               Data::fromString("Test Using Larger Than Block-Size Key - Hash Key First")),
              hex("aa4ae5e15272d00e95705637ce8a3b55ed402112"));
    // An empty key and message still give a full 20-byte SHA-1 MAC.
    EXPECT_EQ(Crypto::hmacSha1(Data(), Data()).size(), 20u);
}

TEST(Crypto, Aes128EcbKnownAnswersAndPadding) {
    const struct {
        const char* key;
        const char* plain;
        const char* cipher;
    } cases[] = {
        // FIPS-197 appendix C.1, then NIST SP 800-38A F.1.1.
        {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
        {"2b7e151628aed2a6abf7158809cf4f3c", "6bc1bee22e409f96e93d7e117393172a", "3ad77bb40d7a3660a89ecaf32466ef97"},
    };
    for (const auto& c : cases) {
        auto out = Crypto::aes128EcbEncrypt(hex(c.plain), hex(c.key));
        ASSERT_TRUE(out);
        // A whole block of plain text gets a whole block of PKCS#7 padding.
        ASSERT_EQ(out->size(), 32u);
        EXPECT_EQ(out->subdata(0, 16), hex(c.cipher));
        // ECB enciphers each block alone, so the padding block of a whole-block input equals the
        // encryption of empty plain text under the same key.
        EXPECT_EQ(out->subdata(16, 16), *Crypto::aes128EcbEncrypt(Data(), hex(c.key)));
        EXPECT_EQ(Crypto::aes128EcbDecrypt(*out, hex(c.key)), hex(c.plain));
    }
    Data key = Crypto::paddedKey("secret", 16);
    for (size_t n : {0u, 1u, 15u, 16u, 17u, 100u}) {
        Data plain = repeated('x', n);
        auto cipher = Crypto::aes128EcbEncrypt(plain, key);
        ASSERT_TRUE(cipher);
        // The padded size is (n / 16 + 1) * 16: 0 and 15 give 16, 16 and 17 give 32, and 100 gives
        // 112.
        EXPECT_EQ(cipher->size(), (n / 16 + 1) * 16) << n;
        EXPECT_EQ(Crypto::aes128EcbDecrypt(*cipher, key), plain) << n;
    }
}

TEST(Crypto, Aes256CbcKnownAnswerAndIv) {
    // NIST SP 800-38A F.2.5, first two blocks.
    Data key = hex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    Data iv = hex("000102030405060708090a0b0c0d0e0f");
    Data plain = hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51");
    auto cipher = Crypto::aes256CbcEncrypt(plain, key, iv);
    ASSERT_TRUE(cipher);
    // Two 16-byte blocks of plain text gain a whole padding block, so the result is 48 bytes. Only
    // the first 32 bytes are compared with the known answer.
    ASSERT_EQ(cipher->size(), 48u);
    EXPECT_EQ(cipher->subdata(0, 32), hex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"));
    EXPECT_EQ(Crypto::aes256CbcDecrypt(*cipher, key, iv), plain);

    // No IV means a zero IV.
    auto zeroIv = Crypto::aes256CbcEncrypt(plain, key);
    ASSERT_TRUE(zeroIv);
    EXPECT_EQ(zeroIv, Crypto::aes256CbcEncrypt(plain, key, repeated(0, 16)));
    EXPECT_NE(zeroIv, cipher);
    EXPECT_EQ(Crypto::aes256CbcDecrypt(*zeroIv, key), plain);
}

// Every failure, whether wrong key, wrong key or IV length, partial block, empty input or broken
// padding, answers nullopt rather than throwing.
TEST(Crypto, CipherFailuresAreNullopt) {
    Data key16 = Crypto::paddedKey("k", 16);
    Data key32 = Crypto::paddedKey("k", 32);
    Data plain = Data::fromString("a settings record worth protecting");
    Data ecb = *Crypto::aes128EcbEncrypt(plain, key16);
    Data cbc = *Crypto::aes256CbcEncrypt(plain, key32);

    EXPECT_FALSE(Crypto::aes128EcbDecrypt(ecb, Crypto::paddedKey("other", 16))) << "wrong key";
    EXPECT_FALSE(Crypto::aes256CbcDecrypt(cbc, Crypto::paddedKey("other", 32))) << "wrong key";
    EXPECT_FALSE(Crypto::aes128EcbEncrypt(plain, key32)) << "key length";
    EXPECT_FALSE(Crypto::aes128EcbDecrypt(ecb, Data::fromString("short"))) << "key length";
    EXPECT_FALSE(Crypto::aes256CbcEncrypt(plain, key16)) << "key length";
    EXPECT_FALSE(Crypto::aes256CbcEncrypt(plain, key32, repeated(0, 8))) << "IV length";
    EXPECT_FALSE(Crypto::aes256CbcDecrypt(cbc, key32, repeated(0, 17))) << "IV length";
    // Dropping the last byte leaves a length that is not a multiple of 16.
    EXPECT_FALSE(Crypto::aes128EcbDecrypt(ecb.subdata(0, ecb.size() - 1), key16)) << "not whole blocks";
    EXPECT_FALSE(Crypto::aes256CbcDecrypt(Data(), key32)) << "empty";
    Data tampered = cbc;
    // In CBC, flipping a bit in the last cipher block garbles that whole block's plain text, so
    // its padding no longer checks out.
    tampered.mutableBytes()[tampered.size() - 1] ^= 0x5a;
    EXPECT_FALSE(Crypto::aes256CbcDecrypt(tampered, key32)) << "broken padding";
}

TEST(Crypto, PaddedKeyZeroFillsAndCuts) {
    // Shorter text is filled with zero bytes up to the length: "ab" to 4 gives 61 62 00 00. Longer
    // text is cut.
    EXPECT_EQ(Crypto::paddedKey("ab", 4), hex("61620000"));
    EXPECT_EQ(Crypto::paddedKey("abcdef", 4), Data::fromString("abcd"));
}

namespace {

// Deleters that let unique_ptr release the OpenSSL objects with their own free functions.
struct PKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};

// A self-signed certificate over a fresh RSA key, as a server's certificate would be.
struct TestCertificate {
    std::unique_ptr<EVP_PKEY, PKeyFree> key;
    Data der;
    Data pem;

    // A 1024-bit key makes every RSA output 128 bytes. The certificate is valid from now for 3600
    // seconds, and it is self-signed: the issuer is the subject name and the certificate is signed
    // with its own key. Version value 2 means an X.509 v3 certificate.
    TestCertificate() {
        key.reset(EVP_RSA_gen(1024));
        std::unique_ptr<X509, X509Free> cert(X509_new());
        X509_set_version(cert.get(), 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert.get()), 0);
        X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
        X509_NAME* name = X509_get_subject_name(cert.get());
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("test"), -1, -1, 0);
        X509_set_issuer_name(cert.get(), name);
        X509_set_pubkey(cert.get(), key.get());
        X509_sign(cert.get(), key.get(), EVP_sha256());

        // i2d_X509 allocates the buffer when given a null pointer, so it is copied into Data and
        // freed with OPENSSL_free. The PEM form goes through a memory BIO, whose data is copied
        // before the BIO is freed.
        unsigned char* buf = nullptr;
        int len = i2d_X509(cert.get(), &buf);
        der = Data(buf, size_t(len));
        OPENSSL_free(buf);
        BIO* bio = BIO_new(BIO_s_mem());
        PEM_write_bio_X509(bio, cert.get());
        char* p = nullptr;
        long n = BIO_get_mem_data(bio, &p);
        pem = Data(p, size_t(n));
        BIO_free(bio);
    }

    // Decrypts with the private key and PKCS#1 v1.5 padding in two calls. The first asks for the
    // largest output size; the second decrypts, and the buffer is cut to the real length. Any
    // failing step answers nullopt, and the context is freed on every path.
    std::optional<Data> decrypt(const Data& cipher) const {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new(key.get(), nullptr);
        std::optional<Data> result;
        size_t n = 0;
        if (EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0 &&
            EVP_PKEY_decrypt(ctx, nullptr, &n, cipher.bytes(), cipher.size()) > 0) {
            Data out;
            out.resize(n);
            if (EVP_PKEY_decrypt(ctx, out.mutableBytes(), &n, cipher.bytes(), cipher.size()) > 0) {
                out.resize(n);
                result = out;
            }
        }
        EVP_PKEY_CTX_free(ctx);
        return result;
    }
};

}  // namespace

TEST(Crypto, RsaEncryptsWithCertificateKey) {
    TestCertificate cert;
    ASSERT_TRUE(cert.key);
    Data plain = Data::fromString("password=s3cret&time=1700000000");
    // The certificate is accepted both as DER bytes and as PEM text.
    for (const Data* form : {&cert.der, &cert.pem}) {
        auto cipher = Crypto::rsaEncryptWithCertificate(plain, *form);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), 128u);
        EXPECT_EQ(cert.decrypt(*cipher), plain);
    }
    // PKCS#1 v1.5 pads with random bytes: the same text never encrypts the same way twice.
    EXPECT_NE(Crypto::rsaEncryptWithCertificate(plain, cert.der), Crypto::rsaEncryptWithCertificate(plain, cert.der));
    // PKCS#1 v1.5 takes 11 bytes of a 128-byte block, so 117 bytes is the most one block can carry
    // and 118 is refused.
    EXPECT_TRUE(Crypto::rsaEncryptWithCertificate(repeated('x', 117), cert.der)) << "largest block";
    EXPECT_FALSE(Crypto::rsaEncryptWithCertificate(repeated('x', 118), cert.der)) << "too long";
}

TEST(Crypto, RsaRejectsBadCertificates) {
    TestCertificate cert;
    Data pemGarbage = Data::fromString("-----BEGIN CERTIFICATE-----\nnot base64 at all\n-----END CERTIFICATE-----\n");
    // Each of these is refused: empty data, plain text, DER or PEM cut in half, and PEM armour
    // around text that is not base64.
    const Data bad[] = {Data(), Data::fromString("garbage"), cert.der.subdata(0, cert.der.size() / 2),
                        cert.pem.subdata(0, cert.pem.size() / 2), pemGarbage};
    for (const Data& b : bad) EXPECT_FALSE(Crypto::rsaEncryptWithCertificate(Data::fromString("x"), b));
}

TEST(Crypto, RandomBytesAndUuids) {
    EXPECT_EQ(Crypto::randomBytes(0).size(), 0u);
    EXPECT_EQ(Crypto::randomBytes(33).size(), 33u);
    EXPECT_NE(Crypto::randomBytes(16), Crypto::randomBytes(16));

    // 8-4-4-4-12 upper-case hex digits, version 4, RFC 4122 variant.
    auto wellFormed = [](const std::string& u) {
        if (u.size() != 36) return false;
        for (size_t i = 0; i < u.size(); ++i) {
            bool dash = i == 8 || i == 13 || i == 18 || i == 23;
            if (dash ? u[i] != '-' : !std::isxdigit(uint8_t(u[i])) || std::islower(uint8_t(u[i]))) return false;
        }
        return u[14] == '4' && std::string_view("89AB").find(u[19]) != std::string_view::npos;
    };
    std::set<std::string> seen;
    for (int i = 0; i < 64; ++i) {
        std::string u = Crypto::uuidString();
        EXPECT_TRUE(wellFormed(u)) << u;
        seen.insert(u);
    }
    // All 64 UUIDs drawn must differ.
    EXPECT_EQ(seen.size(), 64u);
}
