#include "ZVKits/ZVFoundation/ZVLogRedaction.h"

#include <cctype>

namespace ZVLogRedaction {

namespace {

constexpr std::string_view kMask = "***";

bool isIdentStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool isIdentChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == '.'; }

std::string normalized(std::string_view key) {
    std::string k;
    for (char c : key)
        if (c != '_' && c != '-' && c != '.') k += char(std::tolower(static_cast<unsigned char>(c)));
    return k;
}

bool isSecretKey(std::string_view key) {
    // Names of every field that carries a key, a secret or a credential on the wire or in the
    // stores: the device key handshake ("initId", "encryptedKey" and its stored spelling
    // "EncrpytedKey"), the re-login header's "encrypt", OAuth and SNS tokens, secrets and
    // signatures, verification codes, app keys.
    static constexpr std::string_view contains[] = {
        "password", "passwd",        "pwd",        "token",      "cookie",   "session",    "secret",
        "deviceid", "devicekey",     "udid",       "imei",       "imsi",     "idfa",       "idfv",
        "macaddr",  "authorization", "anticsrf",   "csrf",       "sessid",   "initid",     "encrypt",
        "encrpyt",  "signature",     "verifycode", "mobilecode", "verifier", "credential",
    };
    static constexpr std::string_view equals[] = {"sid", "pw", "pass", "ticket", "auth", "key", "sign"};
    std::string k = normalized(key);
    for (auto c : contains)
        if (k.find(c) != std::string::npos) return true;
    for (auto e : equals)
        if (k == e) return true;
    // appKey, consumerKey, oauth_consumer_key, encryptedKey, Hashed-APPKEY...
    return k.size() > 3 && k.compare(k.size() - 3, 3, "key") == 0;
}

// Headers whose whole value (to the end of the line) is secret: credentials, and the client
// identification, which carries the device identifier.
bool isWholeLineKey(std::string_view key) {
    std::string k = normalized(key);
    return k == "cookie" || k == "setcookie" || k == "authorization" || k == "xanticsrf" || k == "k5authorization" ||
           k == "xuseragent";
}

bool endsUnquotedValue(char c) {
    return std::isspace(static_cast<unsigned char>(c)) || c == '&' || c == ';' || c == ',' || c == '"' || c == '\'' ||
           c == '}' || c == ']' || c == ')' || c == '<' || c == '>';
}

// Drops the query of every "/login/" URL: it carries the account and password.
std::string stripLoginQueries(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        size_t login = text.find("/login/", i);
        if (login == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        size_t j = login + 7;
        while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '?' &&
               text[j] != '"' && text[j] != '\'' && text[j] != '>')
            ++j;
        out.append(text.substr(i, j - i));
        if (j < text.size() && text[j] == '?') {
            out += '?';
            out += kMask;
            ++j;
            while (j < text.size() && !std::isspace(static_cast<unsigned char>(text[j])) && text[j] != '"' &&
                   text[j] != '\'' && text[j] != '>')
                ++j;
        }
        i = j;
    }
    return out;
}

}  // namespace

std::string redact(std::string_view input) {
    std::string text = stripLoginQueries(input);
    std::string out;
    out.reserve(text.size());
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        char c = text[i];
        if (!isIdentStart(c) || (i > 0 && isIdentChar(text[i - 1]))) {
            out += c;
            ++i;
            continue;
        }
        size_t keyEnd = i;
        while (keyEnd < n && isIdentChar(text[keyEnd])) ++keyEnd;
        std::string_view key(text.data() + i, keyEnd - i);
        out.append(key);
        size_t j = keyEnd;
        if (!isSecretKey(key) && !isWholeLineKey(key)) {
            i = j;
            continue;
        }
        // Separator: optional closing quote of a JSON key, blanks, then "=" or ":".
        size_t k = j;
        if (k < n && (text[k] == '"' || text[k] == '\'')) ++k;
        while (k < n && (text[k] == ' ' || text[k] == '\t')) ++k;
        if (k >= n || (text[k] != '=' && text[k] != ':')) {
            i = j;
            continue;
        }
        char sep = text[k++];
        while (k < n && (text[k] == ' ' || text[k] == '\t')) ++k;
        out.append(text, j, k - j);
        size_t v = k;
        if (sep == ':' && isWholeLineKey(key)) {
            while (v < n && text[v] != '\r' && text[v] != '\n') ++v;
            if (v > k) out += kMask;
        } else if (v < n && (text[v] == '"' || text[v] == '\'')) {
            char q = text[v++];
            size_t start = v;
            while (v < n && text[v] != q) v += (text[v] == '\\' && v + 1 < n) ? 2 : 1;
            out += q;
            if (v > start) out += kMask;
            if (v < n) out += q, ++v;
        } else {
            while (v < n && !endsUnquotedValue(text[v])) ++v;
            if (v > k) out += kMask;
        }
        i = v;
    }
    return out;
}

}  // namespace ZVLogRedaction
