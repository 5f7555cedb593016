/*
 * Implements the Crypto digests, AES ciphers, RSA certificate encryption and random bytes over
 * OpenSSL's EVP interfaces. Digests go through digest() and, for hex forms, toHex(). Both AES
 * modes go through runCipher, which checks lengths before OpenSSL sees the input and turns every
 * failure into nullopt; CBC first picks its IV with ivBytes. OpenSSL objects are held in
 * unique_ptrs with small deleter structs, so early returns still free them. The runtime_error
 * throws come from digest, hmacSha1 and randomBytes, and so also from their callers.
 */
#include "pf/foundation/Crypto.h"

#include <algorithm>
#include <climits>
#include <memory>
#include <stdexcept>

#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

namespace pf {
namespace {

// OpenSSL frees its global state from an exit handler. Threads of ours (the task engine, the
// dispatch pool, transfers) may still be using it while the process exits, and would crash in
// freed tables; the state lives until the process is gone instead. This runs when the library is
// loaded, before anything else in the process touches OpenSSL.
[[maybe_unused]] const bool kOpenSslKeptUntilExit = OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;

// Hex for digests only; the public hex and base64 helpers live with the text functions.
std::string toHex(const Data& data, bool upper) {
    // Each byte yields two digits, high nibble first: 0x3a gives "3a", or "3A" in upper case.
    const char* digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data.vector()) {
        out.push_back(digits[b >> 4]);
        out.push_back(digits[b & 0xf]);
    }
    return out;
}

Data digest(const EVP_MD* md, const void* bytes, size_t length) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outLength = 0;
    // EVP_MAX_MD_SIZE bounds every digest, so the stack buffer is large enough; outLength is the
    // real size, 16 for MD5 and 20 for SHA-1.
    if (!EVP_Digest(bytes, length, out, &outLength, md, nullptr)) throw std::runtime_error("digest failed");
    return Data(out, outLength);
}

// Deleter that frees the cipher context on each return path of runCipher.
struct CipherCtxFree {
    void operator()(EVP_CIPHER_CTX* c) const { EVP_CIPHER_CTX_free(c); }
};

// One-shot EVP cipher run with PKCS#7 padding; nullopt on any failure (wrong padding included).
std::optional<Data> runCipher(const EVP_CIPHER* cipher, bool encrypt, const Data& input, const Data& key,
                              const unsigned char* iv) {
    // EVP_CIPHER_get_key_length gives 16 for AES-128 and 32 for AES-256; a key of any other length
    // is refused before OpenSSL sees it.
    if (key.size() != size_t(EVP_CIPHER_get_key_length(cipher))) return std::nullopt;
    // Padded ciphertext is a nonzero multiple of the block size, so empty input or, say, 33 bytes
    // is rejected up front.
    if (!encrypt && (input.empty() || input.size() % Crypto::kAESBlockSize != 0)) return std::nullopt;
    // The length is handed to OpenSSL as an int, and the output gets one extra block. Input is
    // therefore kept below INT_MAX minus a block.
    if (input.size() > size_t(INT_MAX) - Crypto::kAESBlockSize) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, CipherCtxFree> ctx(EVP_CIPHER_CTX_new());
    if (!ctx) return std::nullopt;
    if (!EVP_CipherInit_ex(ctx.get(), cipher, nullptr, key.bytes(), iv, encrypt ? 1 : 0)) return std::nullopt;
    EVP_CIPHER_CTX_set_padding(ctx.get(), 1);
    Data out;
    // Padding adds at most one block: encrypting 16 bytes yields 32. Input plus one block is
    // therefore room enough in both directions.
    out.resize(input.size() + Crypto::kAESBlockSize);
    int written = 0;
    int finalWritten = 0;
    if (!EVP_CipherUpdate(ctx.get(), out.mutableBytes(), &written, input.bytes(), int(input.size())))
        return std::nullopt;
    // On encryption, Final writes the padding block. On decryption it checks the padding and
    // strips it, so a wrong key or corrupt data fails here.
    if (!EVP_CipherFinal_ex(ctx.get(), out.mutableBytes() + written, &finalWritten)) return std::nullopt;
    // Shrinks to what was produced: decrypting 32 bytes whose last block is all padding leaves 16.
    out.resize(size_t(written) + size_t(finalWritten));
    return out;
}

// Picks the CBC IV. An empty iv gives the caller's zeroed buffer; otherwise iv's own bytes are
// used. ok turns false for a non-empty IV that is not 16 bytes, and callers must check ok before
// they pass the pointer on.
const unsigned char* ivBytes(const Data& iv, unsigned char (&zero)[Crypto::kAESBlockSize], bool& ok) {
    ok = true;
    if (iv.empty()) return zero;
    if (iv.size() != Crypto::kAESBlockSize) ok = false;
    return iv.bytes();
}

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
struct PKeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct PKeyCtxFree {
    void operator()(EVP_PKEY_CTX* c) const { EVP_PKEY_CTX_free(c); }
};
struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};

// Reads the bytes as PEM when a BEGIN armour line appears anywhere in them, otherwise as DER. The
// INT_MAX limit keeps the size within the int and long lengths OpenSSL takes. Any parse failure
// gives null.
std::unique_ptr<X509, X509Free> readCertificate(const Data& bytes) {
    if (bytes.empty() || bytes.size() > size_t(INT_MAX)) return nullptr;
    if (bytes.view().find("-----BEGIN") != std::string_view::npos) {
        std::unique_ptr<BIO, BioFree> bio(BIO_new_mem_buf(bytes.bytes(), int(bytes.size())));
        if (!bio) return nullptr;
        return std::unique_ptr<X509, X509Free>(PEM_read_bio_X509(bio.get(), nullptr, nullptr, nullptr));
    }
    const unsigned char* p = bytes.bytes();
    // d2i_X509 advances p past what it read; p is a local copy, so the Data itself is untouched.
    return std::unique_ptr<X509, X509Free>(d2i_X509(nullptr, &p, long(bytes.size())));
}

}  // namespace

Data Crypto::md5(const Data& data) { return digest(EVP_md5(), data.bytes(), data.size()); }
Data Crypto::md5(std::string_view text) { return digest(EVP_md5(), text.data(), text.size()); }
std::string Crypto::md5Hex(const Data& data) { return toHex(md5(data), false); }
std::string Crypto::md5Hex(std::string_view text) { return toHex(md5(text), false); }
std::string Crypto::md5HexUpper(const Data& data) { return toHex(md5(data), true); }
std::string Crypto::md5HexUpper(std::string_view text) { return toHex(md5(text), true); }

Data Crypto::sha1(const Data& data) { return digest(EVP_sha1(), data.bytes(), data.size()); }
Data Crypto::sha1(std::string_view text) { return digest(EVP_sha1(), text.data(), text.size()); }
std::string Crypto::sha1Hex(const Data& data) { return toHex(sha1(data), false); }
std::string Crypto::sha1Hex(std::string_view text) { return toHex(sha1(text), false); }
std::string Crypto::sha1HexUpper(const Data& data) { return toHex(sha1(data), true); }
std::string Crypto::sha1HexUpper(std::string_view text) { return toHex(sha1(text), true); }

Data Crypto::hmacSha1(const Data& key, const Data& data) {
    unsigned char out[EVP_MAX_MD_SIZE];
    unsigned int outLength = 0;
    static const unsigned char kEmpty = 0;
    // HMAC rejects a null key pointer, and an empty Data has none.
    const unsigned char* keyBytes = key.empty() ? &kEmpty : key.bytes();
    if (!HMAC(EVP_sha1(), keyBytes, int(key.size()), data.bytes(), data.size(), out, &outLength))
        throw std::runtime_error("HMAC failed");
    return Data(out, outLength);
}

Data Crypto::paddedKey(std::string_view key, size_t keySize) {
    Data out;
    out.resize(keySize);
    // Copies at most keySize characters, and the bytes past the key stay zero from resize: ("abc",
    // 16) gives a, b, c and then 13 zero bytes.
    for (size_t i = 0; i < keySize && i < key.size(); ++i) out.mutableBytes()[i] = uint8_t(key[i]);
    return out;
}

std::optional<Data> Crypto::aes128EcbEncrypt(const Data& plain, const Data& key) {
    return runCipher(EVP_aes_128_ecb(), true, plain, key, nullptr);
}

std::optional<Data> Crypto::aes128EcbDecrypt(const Data& cipher, const Data& key) {
    return runCipher(EVP_aes_128_ecb(), false, cipher, key, nullptr);
}

std::optional<Data> Crypto::aes256CbcEncrypt(const Data& plain, const Data& key, const Data& iv) {
    unsigned char zero[kAESBlockSize] = {};
    bool ok;
    const unsigned char* ivp = ivBytes(iv, zero, ok);
    if (!ok) return std::nullopt;
    return runCipher(EVP_aes_256_cbc(), true, plain, key, ivp);
}

std::optional<Data> Crypto::aes256CbcDecrypt(const Data& cipher, const Data& key, const Data& iv) {
    unsigned char zero[kAESBlockSize] = {};
    bool ok;
    const unsigned char* ivp = ivBytes(iv, zero, ok);
    if (!ok) return std::nullopt;
    return runCipher(EVP_aes_256_cbc(), false, cipher, key, ivp);
}

std::optional<Data> Crypto::rsaEncryptWithCertificate(const Data& plain, const Data& certificate) {
    auto cert = readCertificate(certificate);
    if (!cert) return std::nullopt;
    std::unique_ptr<EVP_PKEY, PKeyFree> key(X509_get_pubkey(cert.get()));
    // Only RSA keys are accepted; a certificate carrying any other key type gives nullopt.
    if (!key || EVP_PKEY_get_base_id(key.get()) != EVP_PKEY_RSA) return std::nullopt;
    std::unique_ptr<EVP_PKEY_CTX, PKeyCtxFree> ctx(EVP_PKEY_CTX_new(key.get(), nullptr));
    if (!ctx || EVP_PKEY_encrypt_init(ctx.get()) <= 0) return std::nullopt;
    if (EVP_PKEY_CTX_set_rsa_padding(ctx.get(), RSA_PKCS1_PADDING) <= 0) return std::nullopt;
    static const unsigned char kEmpty = 0;
    // Empty plain text gets a pointer to a static byte with length zero, as in hmacSha1, because
    // an empty Data may have no pointer.
    const unsigned char* in = plain.empty() ? &kEmpty : plain.bytes();
    size_t outLength = 0;
    // The first call, with a null output, only reports the size the output needs. The second call
    // encrypts, and the buffer is then trimmed to the length actually written.
    if (EVP_PKEY_encrypt(ctx.get(), nullptr, &outLength, in, plain.size()) <= 0) return std::nullopt;
    Data out;
    out.resize(outLength);
    if (EVP_PKEY_encrypt(ctx.get(), out.mutableBytes(), &outLength, in, plain.size()) <= 0) return std::nullopt;
    out.resize(outLength);
    return out;
}

Data Crypto::randomBytes(size_t count) {
    Data out;
    out.resize(count);
    for (size_t done = 0; done < count;) {
        // Asks RAND_bytes for at most 1 MiB per call, since it takes an int count; 3 MiB takes
        // three calls.
        int chunk = int(std::min<size_t>(count - done, 1 << 20));
        // A failing system generator must not quietly hand out predictable bytes.
        if (RAND_bytes(out.mutableBytes() + done, chunk) != 1)
            throw std::runtime_error("secure random generator failed");
        done += size_t(chunk);
    }
    return out;
}

std::string Crypto::uuidString() {
    Data bytes = randomBytes(16);
    uint8_t* b = bytes.mutableBytes();
    // Forces the version nibble to 4 and the top two bits of byte 8 to 10. The 16 random bytes
    // thus form a valid version-4 UUID.
    b[6] = uint8_t((b[6] & 0x0f) | 0x40);  // version 4
    b[8] = uint8_t((b[8] & 0x3f) | 0x80);  // RFC 4122 variant
    // The 32 upper-case digits are split 8-4-4-4-12 with hyphens, 36 characters in all.
    std::string hex = toHex(bytes, true);
    return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) + "-" +
           hex.substr(20);
}

}  // namespace pf
