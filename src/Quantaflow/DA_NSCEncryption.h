// The cipher helpers of the statistics library: AES-128 in ECB mode with PKCS#7 padding (the
// upload body and the campaign data), RSA with PKCS#1 v1.5 padding under the key of the
// bundled certificate "server.cert", hex text and random AES keys. Failures give nullopt.
#pragma once

#include <optional>
#include <string>

#include "pf/foundation/Data.h"

class DA_NSCEncryption {
public:
    static std::optional<pf::Data> encryptAES128Data(const pf::Data& data, const pf::Data& key);
    static std::optional<pf::Data> decryptAES128Data(const pf::Data& data, const pf::Data& key);
    // Chunks of (key block size - 11) bytes, each enciphered and the blocks joined.
    static std::optional<pf::Data> encryptRSAData(const pf::Data& data);
    // The bundled certificate "server.cert" (DER X.509), whose public key the RSA cipher uses.
    static std::optional<pf::Data> createPublicKey();
    static std::string toHexString(const pf::Data& data);
    static int getIntValueFormChar(char c);
    static pf::Data generateAES128Key();
};
