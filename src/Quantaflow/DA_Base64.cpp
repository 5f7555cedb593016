/*
 * Converts between bytes and Base64 text: encoding packs each three bytes into four alphabet
 * characters with "=" padding and optional CR LF wrapping, and decoding streams six-bit values
 * through an accumulator.
 */
#include "Quantaflow/DA_Base64.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int decodeChar(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

std::optional<std::string> DA_Base64::base64EncodedString(const pf::Data& data, size_t wrapWidth) {
    if (data.empty()) return std::nullopt;
    const auto& b = data.vector();
    std::string text;
    text.reserve((b.size() + 2) / 3 * 4);
    for (size_t i = 0; i < b.size(); i += 3) {
        // Three bytes form one 24-bit group read out as four six-bit indices, and a missing byte
        // adds "=", so the single byte 0x4D gives n = 0x4D0000 and the text "TQ==".
        uint32_t n = uint32_t(b[i]) << 16;
        if (i + 1 < b.size()) n |= uint32_t(b[i + 1]) << 8;
        if (i + 2 < b.size()) n |= uint32_t(b[i + 2]);
        text += kAlphabet[(n >> 18) & 63];
        text += kAlphabet[(n >> 12) & 63];
        text += i + 1 < b.size() ? kAlphabet[(n >> 6) & 63] : '=';
        text += i + 2 < b.size() ? kAlphabet[n & 63] : '=';
    }
    if (wrapWidth <= 3) return text;
    // Width 76 stays 76 and 10 becomes 8, so each line holds whole four-character groups; widths 0
    // to 3 return unwrapped above.
    size_t width = wrapWidth / 4 * 4;
    std::string wrapped;
    for (size_t i = 0; i < text.size(); i += width) {
        if (i) wrapped += "\r\n";
        wrapped += text.substr(i, width);
    }
    return wrapped;
}

std::optional<pf::Data> DA_Base64::dataWithBase64EncodedString(const std::string& text) {
    pf::Data out;
    uint32_t accumulator = 0;
    int bits = 0;
    for (unsigned char c : text) {
        int v = decodeChar(c);
        // Padding, CR LF and other foreign characters are skipped; "TQ==" gives 19 then 16, twelve
        // bits pending, one byte 0x4D, and the four leftover bits are dropped.
        if (v < 0) continue;
        accumulator = (accumulator << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            uint8_t byte = uint8_t((accumulator >> bits) & 0xFF);
            out.append(&byte, 1);
        }
    }
    if (out.empty()) return std::nullopt;
    return out;
}
