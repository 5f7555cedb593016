#include "portal/PortalCipher.h"

#include <memory>
#include <stdexcept>

#include <openssl/evp.h>
#include <openssl/rand.h>

namespace portal::PortalCipher {

namespace {

// Value 0 to 15 of one hex digit of either case; -1 for anything else, which fromHex takes as a
// refusal.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<std::vector<uint8_t>> fromHex(std::string_view hex) {
    if (hex.size() % 2 != 0) return std::nullopt;
    std::vector<uint8_t> out;
    out.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = hexDigit(hex[i]), lo = hexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        // High digit first: "a7" gives 0xa7, that is 167.
        out.push_back(uint8_t(hi << 4 | lo));
    }
    return out;
}

std::string toHex(const uint8_t* bytes, size_t length, bool upperCase) {
    const char* digits = upperCase ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // Upper nibble, then lower: the byte 0x3c gives '3' then 'c'.
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 0x0f]);
    }
    return out;
}

std::optional<std::string> aesEcbDecrypt(const std::vector<uint8_t>& key, const std::vector<uint8_t>& cipherText) {
    // Checked before OpenSSL is touched, so an empty text or a partial block is refused here.
    if (key.size() != 16 || cipherText.empty() || cipherText.size() % 16 != 0) return std::nullopt;
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(), EVP_CIPHER_CTX_free);
    // ECB takes no IV, hence the null pointer.
    if (!ctx || EVP_DecryptInit_ex(ctx.get(), EVP_aes_128_ecb(), nullptr, key.data(), nullptr) != 1)
        return std::nullopt;
    // One block more than the input, since the update call may write up to a block past its input
    // length. Padding is on by default, so the final call checks and strips PKCS#7: 32 enciphered
    // bytes whose last block ends in five 0x05 bytes become 27.
    std::string plain(cipherText.size() + 16, '\0');
    int written = 0, finalWritten = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    if (EVP_DecryptUpdate(ctx.get(), out, &written, cipherText.data(), int(cipherText.size())) != 1)
        return std::nullopt;
    // Fails when the last block's padding does not check out.
    if (EVP_DecryptFinal_ex(ctx.get(), out + written, &finalWritten) != 1) return std::nullopt;
    plain.resize(size_t(written + finalWritten));
    return plain;
}

std::string md5Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // EVP_Digest writes the digest's length: 16 bytes for MD5, which toHex turns into 32 digits.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 digest failed");
    return toHex(digest, length, false);
}

std::string sha1Hex(std::string_view text) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    // SHA-1 gives 20 bytes, so 40 digits.
    if (EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha1(), nullptr) != 1)
        throw std::runtime_error("SHA-1 digest failed");
    return toHex(digest, length, false);
}

std::string randomHex(size_t byteCount, bool upperCase) {
    std::vector<uint8_t> bytes(byteCount);
    // A failure throws rather than returning a token.
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) throw std::runtime_error("no random bytes");
    return toHex(bytes.data(), bytes.size(), upperCase);
}

}  // namespace portal::PortalCipher
