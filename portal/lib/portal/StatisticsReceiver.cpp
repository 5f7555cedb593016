#include "portal/StatisticsReceiver.h"

#include <zlib.h>

#include <openssl/evp.h>

#include "pf/foundation/Json.h"
#include "portal/PortalCipher.h"

namespace portal {

namespace {

StatisticsReceiver::Outcome refuse(int code, std::string why) {
    StatisticsReceiver::Outcome o;
    o.code = code;
    o.error = std::move(why);
    return o;
}

std::vector<uint8_t> keyBytes(const std::string& key) { return {key.begin(), key.end()}; }

bool allDigits(const std::string& s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

// Standard Base64 with "=" padding; characters outside the alphabet are refused, not skipped.
std::optional<std::vector<uint8_t>> fromBase64(const std::string& text) {
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
        std::string::npos)
        return std::nullopt;
    std::vector<uint8_t> out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0) return std::nullopt;
    size_t padding = text.size() - text.find_last_not_of('=') - 1;
    if (padding > 2) return std::nullopt;
    out.resize(size_t(n) - padding);
    return out;
}

}  // namespace

std::optional<std::string> StatisticsReceiver::gunzip(std::string_view stream) {
    z_stream z{};
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;   // gzip wrapper only
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(stream.data()));
    z.avail_in = uInt(stream.size());
    std::string out;
    char buffer[16384];
    int status;
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        status = inflate(&z, Z_NO_FLUSH);
        out.append(buffer, sizeof buffer - z.avail_out);
    } while (status == Z_OK);
    bool whole = status == Z_STREAM_END && z.avail_in == 0;   // nothing may follow the stream
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

std::optional<std::vector<pf::Value>> StatisticsReceiver::parseLines(std::string_view text) {
    std::vector<pf::Value> records;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) return std::nullopt;
        auto value = pf::Json::parse(text.substr(pos, end - pos));
        if (!value || !value->isDictionary()) return std::nullopt;
        records.push_back(std::move(*value));
        pos = end + 1;
    }
    return records;
}

StatisticsReceiver::Outcome StatisticsReceiver::readUpload(const HeaderLookup& header,
                                                           const std::string& contentEncoding,
                                                           const std::string& body, const Keys& keys) {
    if (header("Content-Type") != "application/x-gzip") return refuse(400, "Content-Type is not application/x-gzip");
    if (contentEncoding != "gzip") return refuse(400, "Content-Encoding is not gzip");
    if (header("Content-Length") != std::to_string(body.size())) return refuse(400, "Content-Length does not match");
    if (header("SDK-Ver") != "1.4") return refuse(400, "unknown SDK-Ver");
    if (!allDigits(header("x-upload-time"))) return refuse(400, "x-upload-time is not whole seconds");
    std::string hashed = header("Hashed-APPKEY");
    if (hashed.size() != 40 || hashed.find_first_not_of("0123456789abcdef") != std::string::npos)
        return refuse(400, "Hashed-APPKEY is not 40 lower-case hex digits");
    if (hashed != PortalCipher::sha1Hex(keys.appKey)) return refuse(403, "Hashed-APPKEY names another app");

    auto plain = PortalCipher::aesEcbDecrypt(keyBytes(keys.uploadKey), {body.begin(), body.end()});
    if (!plain) return refuse(400, "body does not decipher under the upload key");
    auto text = gunzip(*plain);
    if (!text) return refuse(400, "body is not a whole gzip stream");
    auto records = parseLines(*text);
    if (!records) return refuse(400, "a line is not a JSON object ended by a line feed");
    if (records->empty()) return refuse(400, "no records");
    Outcome o;
    o.records = std::move(*records);
    return o;
}

StatisticsReceiver::Outcome StatisticsReceiver::readActivation(const std::string& data, const Keys& keys) {
    auto cipher = fromBase64(data);
    if (!cipher) return refuse(400, "data is not Base64");
    auto plain = PortalCipher::aesEcbDecrypt(keyBytes(keys.activationKey), *cipher);
    if (!plain) return refuse(400, "data does not decipher under the activation key");
    auto records = parseLines(*plain);
    if (!records || records->size() != 1) return refuse(400, "data is not one JSON record ended by a line feed");
    if ((*records)[0]["appKey"].stringValue() != keys.appKey) return refuse(403, "activation for another app");
    Outcome o;
    o.records = std::move(*records);
    return o;
}

}  // namespace portal
