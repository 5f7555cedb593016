/*
 * Wraps the pf::Crypto primitives. The AES calls first reject keys of the wrong length. The RSA
 * call loads the bundled certificate and enciphers the data block by block. The hex helpers turn
 * bytes into lowercase digit pairs and single characters back into values.
 */
#include "Quantaflow/DA_NSCEncryption.h"

#include "Quantaflow/DAConsole.h"
#include "pf/foundation/Bundle.h"
#include "pf/foundation/Crypto.h"
#include "pf/foundation/FileManager.h"

namespace {

// Both AES directions use this check, so a bad key gives nullopt before any cipher work.
bool checkKey(const pf::Data& key) {
    if (key.size() == pf::Crypto::kAES128KeySize) return true;
    // The key itself stays out of the console.
    DA_LOG("invalid key length for AES128: " + std::to_string(key.size()) + " bytes");
    return false;
}

}  // namespace

std::optional<pf::Data> DA_NSCEncryption::encryptAES128Data(const pf::Data& data, const pf::Data& key) {
    if (!checkKey(key)) return std::nullopt;
    return pf::Crypto::aes128EcbEncrypt(data, key);
}

std::optional<pf::Data> DA_NSCEncryption::decryptAES128Data(const pf::Data& data, const pf::Data& key) {
    if (!checkKey(key)) return std::nullopt;
    return pf::Crypto::aes128EcbDecrypt(data, key);
}

std::optional<pf::Data> DA_NSCEncryption::createPublicKey() {
    auto path = pf::Bundle::main().pathForResource("server", "cert");
    if (!path) return std::nullopt;
    return pf::FileManager::readFile(*path);
}

std::optional<pf::Data> DA_NSCEncryption::encryptRSAData(const pf::Data& data) {
    auto certificate = createPublicKey();
    if (!certificate) return std::nullopt;
    // The block size of the key is the length of one cipher block.
    auto probe = pf::Crypto::rsaEncryptWithCertificate(pf::Data::fromString("x"), *certificate);
    if (!probe || probe->size() <= 11) return std::nullopt;
    // PKCS#1 v1.5 padding takes 11 bytes of each cipher block, so 128-byte blocks leave 117 data
    // bytes per chunk, and 300 input bytes become three blocks, 384 bytes in all.
    size_t chunk = probe->size() - 11;
    pf::Data out;
    for (size_t offset = 0; offset < data.size(); offset += chunk) {
        auto block = pf::Crypto::rsaEncryptWithCertificate(data.subdata(offset, chunk), *certificate);
        // One failed block fails the whole result instead of leaving a partial cipher text.
        if (!block) return std::nullopt;
        out.append(*block);
    }
    // Empty input, once the certificate loads, gives empty data rather than nullopt.
    return out;
}

std::string DA_NSCEncryption::toHexString(const pf::Data& data) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(data.size() * 2);
    for (uint8_t b : data.vector()) {
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

int DA_NSCEncryption::getIntValueFormChar(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    // Any character that is not a hex digit counts as 0.
    return 0;
}

pf::Data DA_NSCEncryption::generateAES128Key() { return pf::Crypto::randomBytes(pf::Crypto::kAES128KeySize); }
