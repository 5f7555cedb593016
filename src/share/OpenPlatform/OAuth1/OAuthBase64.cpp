/*
 * Encodes bytes as base64 into a caller's buffer, with CR LF after every 72 output characters. The
 * length function and the encoder must agree on this layout, because the capacity check relies on
 * it.
 */
#include "share/OpenPlatform/OAuth1/OAuthBase64.h"

namespace {
const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr size_t kLineLength = 72;
}  // namespace

size_t OAuthBase64EncodedLength(size_t n) {
    size_t l = 4 * ((n + 2) / 3);
    // l is the padded character count, and each full 72-character line adds 74 with its CR LF.
    // Example: 54 bytes give l = 72, so 0 + 74 = 74. One byte gives 4.
    return (l % kLineLength) + (kLineLength + 2) * (l / kLineLength);
}

int OAuthBase64Encode(const uint8_t* in, size_t n, char* out, size_t* capacity) {
    if (!capacity || *capacity < OAuthBase64EncodedLength(n)) return 0;
    size_t o = 0, line = 0;
    auto put = [&](char c) {
        out[o++] = c;
        if (++line == kLineLength) {
            out[o++] = '\r';
            out[o++] = '\n';
            line = 0;
        }
    };
    size_t i = 0;
    for (; i + 3 <= n; i += 3) {
        uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8) | in[i + 2];
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put(kAlphabet[v & 63]);
    }
    // A tail of one or two bytes is padded with two or one '='. Empty input writes nothing and
    // reports 0 characters.
    if (n - i == 1) {
        uint32_t v = uint32_t(in[i]) << 16;
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put('=');
        put('=');
    } else if (n - i == 2) {
        uint32_t v = (uint32_t(in[i]) << 16) | (uint32_t(in[i + 1]) << 8);
        put(kAlphabet[(v >> 18) & 63]);
        put(kAlphabet[(v >> 12) & 63]);
        put(kAlphabet[(v >> 6) & 63]);
        put('=');
    }
    *capacity = o;
    return 1;
}
