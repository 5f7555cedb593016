/*
 * Checks and decodes what the statistics client sends. readUpload validates headers in order,
 * deciphers the body with the upload key, inflates the gzip text within kMaxInflatedBytes, and
 * parses it line by line. readActivation Base64-decodes, deciphers with the activation key and
 * expects exactly one record for this app key. Each step's failure returns a refusal carrying an
 * HTTP status and reason. Only a fully read body yields records.
 */
#include "portal/StatisticsReceiver.h"

#include <zlib.h>

#include <openssl/evp.h>

#include <cctype>

#include "pf/foundation/Text.h"
#include "portal/PortalCipher.h"

namespace portal {

namespace {

// A refusal carries just a status and reason, and its records stay empty.
StatisticsReceiver::Outcome refuse(int code, std::string why) {
    StatisticsReceiver::Outcome o;
    o.code = code;
    o.error = std::move(why);
    return o;
}

// Key bytes are the string's raw bytes, with no hex or Base64 decoding.
std::vector<uint8_t> keyBytes(const std::string& key) { return {key.begin(), key.end()}; }

// An empty value fails, so a blank or missing upload time is refused.
bool allDigits(const std::string& s) { return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos; }

// Standard Base64 with "=" padding; characters outside the alphabet are refused, not skipped.
std::optional<std::vector<uint8_t>> fromBase64(const std::string& text) {
    // Length must be a multiple of 4, so a 3-character text is refused before decoding.
    if (text.empty() || text.size() % 4 != 0) return std::nullopt;
    if (text.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/=") !=
        std::string::npos)
        return std::nullopt;
    // EVP_DecodeBlock writes 3 bytes for each 4 characters, padding included, so the padding bytes
    // are trimmed afterwards.
    std::vector<uint8_t> out(text.size() / 4 * 3);
    int n = EVP_DecodeBlock(out.data(), reinterpret_cast<const unsigned char*>(text.data()), int(text.size()));
    if (n < 0) return std::nullopt;
    // Trailing '=' count. An all-'=' text yields its full length here, at least 4, and is refused
    // by the next check.
    size_t padding = text.size() - text.find_last_not_of('=') - 1;
    if (padding > 2) return std::nullopt;
    // For example, 8 characters ending in "==" decode to 6 bytes, minus 2 padding, leaving 4 real
    // bytes.
    out.resize(size_t(n) - padding);
    return out;
}

// Reads one record as the client's writer forms it: fields in "key":value form without
// blanks, values null, integers, doubles, strings, and the one nested object "attributes".
// Strings are written raw except the escaped ones (the event id, the user id, the attributes),
// whose escapes are the writer's own table, \' and \v included (and \u with four hex digits,
// which the application's writer uses for other control characters). A raw string ends at the quote
// that closes its field: one followed by "," and a quote, or by "}".
class RecordReader {
public:
    // Holds a view only, so the line must outlive the reader.
    explicit RecordReader(std::string_view text) : t_(text) {}

    // The whole line must be consumed. Anything after the closing brace, even a blank, refuses the
    // record.
    std::optional<pf::Value> record() {
        auto v = object(false);
        if (!v || pos_ != t_.size()) return std::nullopt;
        return v;
    }

private:
    // Top-level keys are raw strings ended by ':'. Inside "attributes" (escaped is true), keys and
    // values are escaped strings. A repeated key refuses the record.
    std::optional<pf::Value> object(bool escaped) {
        if (!eat('{')) return std::nullopt;
        pf::Dictionary fields;
        if (eat('}')) return pf::Value(std::move(fields));
        for (;;) {
            auto key = escaped ? escapedString() : rawString(':');
            if (!key || !eat(':')) return std::nullopt;
            auto value = this->value(*key, escaped);
            if (!value || fields.has(*key)) return std::nullopt;
            fields.set(*key, std::move(*value));
            if (eat('}')) return pf::Value(std::move(fields));
            if (!eat(',')) return std::nullopt;
        }
    }

    // There is no true or false. Any other bare token goes to number() and fails there.
    std::optional<pf::Value> value(const std::string& key, bool inAttributes) {
        if (inAttributes) {
            auto s = escapedString();
            return s ? std::optional<pf::Value>(pf::Value(*s)) : std::nullopt;
        }
        if (peek() == '"') {
            auto s = key == "eventId" || key == "userId" ? escapedString() : rawString(',');
            return s ? std::optional<pf::Value>(pf::Value(*s)) : std::nullopt;
        }
        // Only the "attributes" field may be an object. Inside it, values are strings only, so it
        // cannot nest further.
        if (peek() == '{') return key == "attributes" ? object(true) : std::nullopt;
        if (t_.substr(pos_, 4) == "null") {
            pos_ += 4;
            return pf::Value();
        }
        return number();
    }

    // Grammar: optional '-', 1 to 18 digits, then optional '.' with at least one digit, and no
    // exponent. For example, "7" becomes an integer, "-12.5" a double, and "1." is refused.
    std::optional<pf::Value> number() {
        size_t start = pos_;
        if (peek() == '-') ++pos_;
        size_t digits = pos_;
        while (pos_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[pos_]))) ++pos_;
        // Eighteen digits stay below the int64 limit, so stoll cannot throw out_of_range.
        if (pos_ == digits || pos_ - digits > 18) return std::nullopt;
        if (peek() != '.') return pf::Value(int64_t(std::stoll(std::string(t_.substr(start, pos_ - start)))));
        size_t fraction = ++pos_;
        while (pos_ < t_.size() && std::isdigit(static_cast<unsigned char>(t_[pos_]))) ++pos_;
        if (pos_ == fraction) return std::nullopt;
        return pf::Value(std::stod(std::string(t_.substr(start, pos_ - start))));
    }

    std::optional<std::string> escapedString() {
        if (!eat('"')) return std::nullopt;
        std::string out;
        while (pos_ < t_.size()) {
            char c = t_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= t_.size()) return std::nullopt;
            switch (t_[pos_++]) {
                case '\\': out += '\\'; break;
                case '"': out += '"'; break;
                case '\'': out += '\''; break;
                case 'n': out += '\n'; break;
                case 't': out += '\t'; break;
                case 'b': out += '\b'; break;
                case 'r': out += '\r'; break;
                case 'f': out += '\f'; break;
                case 'v': out += '\v'; break;
                case 'u': {  // what the application's writer uses for the other control characters
                    if (pos_ + 4 > t_.size()) return std::nullopt;
                    unsigned cp = 0;
                    for (int i = 0; i < 4; ++i) {
                        char h = t_[pos_++];
                        int d = std::isdigit(static_cast<unsigned char>(h)) ? h - '0'
                                : (h >= 'a' && h <= 'f')                    ? h - 'a' + 10
                                : (h >= 'A' && h <= 'F')                    ? h - 'A' + 10
                                                                            : -1;
                        if (d < 0) return std::nullopt;
                        cp = cp * 16 + unsigned(d);
                    }
                    // Surrogate halves are refused because a lone one has no UTF-8 form and pairs
                    // are not combined here.
                    if (cp >= 0xD800 && cp <= 0xDFFF) return std::nullopt;
                    if (cp < 0x80) {
                        out += char(cp);
                    } else if (cp < 0x800) {
                        out += char(0xC0 | (cp >> 6));
                        out += char(0x80 | (cp & 0x3F));
                    } else {
                        out += char(0xE0 | (cp >> 12));
                        out += char(0x80 | ((cp >> 6) & 0x3F));
                        out += char(0x80 | (cp & 0x3F));
                    }
                    break;
                }
                default: return std::nullopt;  // not in the writer's table
            }
        }
        // The text ended before a closing quote.
        return std::nullopt;
    }

    // A string written as it is; `next` is what follows it (":" after a key, "," or "}" after a
    // value).
    std::optional<std::string> rawString(char next) {
        if (!eat('"')) return std::nullopt;
        // Tries each later quote as the closing one, keeping it as text unless the delimiter
        // follows. For example, in "say "hi", ok","x" the quote after hi is followed by ", " and
        // stays in the value.
        for (size_t end = t_.find('"', pos_); end != std::string_view::npos; end = t_.find('"', end + 1)) {
            std::string_view after = t_.substr(end + 1);
            bool closes =
                next == ':' ? after.substr(0, 1) == ":" : after.substr(0, 2) == ",\"" || after.substr(0, 1) == "}";
            if (!closes) continue;
            std::string out(t_.substr(pos_, end - pos_));
            pos_ = end + 1;
            return out;
        }
        return std::nullopt;
    }

    // Returns '\0' at the end of text, so eat and the checks fail there instead of reading past
    // it.
    char peek() const { return pos_ < t_.size() ? t_[pos_] : '\0'; }
    bool eat(char c) {
        if (peek() != c) return false;
        ++pos_;
        return true;
    }

    std::string_view t_;
    size_t pos_ = 0;
};

}  // namespace

std::optional<pf::Value> StatisticsReceiver::parseRecord(std::string_view line) {
    // The writer writes UTF-8 only; other bytes would reach the store and every reader of it.
    if (!pf::text::isValidUtf8(line)) return std::nullopt;
    return RecordReader(line).record();
}

std::optional<std::string> StatisticsReceiver::gunzip(std::string_view stream) {
    z_stream z{};
    // 16 + MAX_WBITS makes zlib expect a gzip header and trailer, so raw or zlib-wrapped deflate
    // data is refused.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK) return std::nullopt;  // gzip wrapper only
    // zlib's input pointer is not const, but inflate only reads the input.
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
        // Checked after each 16 KiB pass, so the text may exceed the limit by less than one buffer
        // before being refused.
        if (out.size() > kMaxInflatedBytes) {  // a small body must not inflate without bound
            inflateEnd(&z);
            return std::nullopt;
        }
    } while (status == Z_OK);
    // Leftover input after the gzip trailer, such as a second concatenated member, is refused.
    bool whole = status == Z_STREAM_END && z.avail_in == 0;  // nothing may follow the stream
    inflateEnd(&z);
    if (!whole) return std::nullopt;
    return out;
}

std::optional<std::vector<pf::Value>> StatisticsReceiver::parseLines(std::string_view text) {
    std::vector<pf::Value> records;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t end = text.find('\n', pos);
        // Every record, including the last, must end with '\n'. "a\nb" is refused, and a blank
        // line fails as an empty record.
        if (end == std::string_view::npos) return std::nullopt;
        auto value = parseRecord(text.substr(pos, end - pos));
        if (!value || !value->isDictionary()) return std::nullopt;
        records.push_back(std::move(*value));
        pos = end + 1;
    }
    return records;
}

StatisticsReceiver::Outcome StatisticsReceiver::readUpload(const HeaderLookup& header,
                                                           const std::string& contentEncoding, const std::string& body,
                                                           const Keys& keys) {
    // Header checks run first, before any deciphering, in this order, and the first failure is
    // reported.
    if (header("Content-Type") != "application/x-gzip") return refuse(400, "Content-Type is not application/x-gzip");
    if (contentEncoding != "gzip") return refuse(400, "Content-Encoding is not gzip");
    // The header must equal the exact decimal size. A 4096-byte body needs "4096", so "04096" is
    // refused.
    if (header("Content-Length") != std::to_string(body.size())) return refuse(400, "Content-Length does not match");
    if (header("SDK-Ver") != "1.4") return refuse(400, "unknown SDK-Ver");
    if (!allDigits(header("x-upload-time"))) return refuse(400, "x-upload-time is not whole seconds");
    std::string hashed = header("Hashed-APPKEY");
    // Forty lower-case hex digits is the SHA-1 hex length. A malformed value is answered 400, and
    // a well-formed value for another key is answered 403.
    if (hashed.size() != 40 || hashed.find_first_not_of("0123456789abcdef") != std::string::npos)
        return refuse(400, "Hashed-APPKEY is not 40 lower-case hex digits");
    if (hashed != PortalCipher::sha1Hex(keys.appKey)) return refuse(403, "Hashed-APPKEY names another app");

    auto plain = PortalCipher::aesEcbDecrypt(keyBytes(keys.uploadKey), {body.begin(), body.end()});
    if (!plain) return refuse(400, "body does not decipher under the upload key");
    auto text = gunzip(*plain);
    if (!text) return refuse(400, "body is not a whole gzip stream, or inflates past its limit");
    auto records = parseLines(*text);
    if (!records) return refuse(400, "a line is not a record ended by a line feed");
    // A body that inflates to empty text parses to no records and is refused here.
    if (records->empty()) return refuse(400, "no records");
    Outcome o;
    o.records = std::move(*records);
    return o;
}

StatisticsReceiver::Outcome StatisticsReceiver::readActivation(const std::string& data, const Keys& keys) {
    // Activation data is not gzipped. It is Base64 text deciphered straight into the record line.
    auto cipher = fromBase64(data);
    if (!cipher) return refuse(400, "data is not Base64");
    auto plain = PortalCipher::aesEcbDecrypt(keyBytes(keys.activationKey), *cipher);
    if (!plain) return refuse(400, "data does not decipher under the activation key");
    auto records = parseLines(*plain);
    // Exactly one line. Two records, or none, are refused alike.
    if (!records || records->size() != 1) return refuse(400, "data is not one JSON record ended by a line feed");
    // The record's own appKey must equal this app's key exactly, not its hash.
    if ((*records)[0]["appKey"].stringValue() != keys.appKey) return refuse(403, "activation for another app");
    Outcome o;
    o.records = std::move(*records);
    return o;
}

}  // namespace portal
