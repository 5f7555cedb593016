/*
 * Derives facts from a response's headers and URL: Content-Length as a number, media type and
 * charset from Content-Type, and a file name to save under. parameter scans the ";name=value"
 * pairs of a header value. safeName replaces '/', '\' and NUL with '_' and empties "." and "..",
 * so any name it returns is a single path component.
 */
#include "pf/net/HttpResponse.h"

#include "pf/foundation/Text.h"
#include "pf/net/internal/HeaderText.h"

#include <cctype>
#include <cstdlib>

namespace pf {
namespace {

// The parameters of a header value like `attachment; filename="a b.txt"; filename*=UTF-8''a%20b.txt`.
std::string parameter(std::string_view value, std::string_view wanted) {
    // Scanning starts after the first ';', so the leading token (the disposition type or media
    // type) is never taken as a parameter name.
    size_t pos = value.find(';');
    while (pos != std::string_view::npos) {
        ++pos;
        size_t eq = value.find('=', pos);
        if (eq == std::string_view::npos) break;
        std::string name = net_internal::asciiLower(net_internal::trimBlanks(value.substr(pos, eq - pos)));
        size_t i = eq + 1;
        while (i < value.size() && value[i] == ' ') ++i;
        std::string v;
        if (i < value.size() && value[i] == '"') {
            ++i;
            while (i < value.size() && value[i] != '"') {
                // A backslash takes the next byte literally, so "a\"b" yields a"b; an unclosed
                // quote takes the rest of the value.
                if (value[i] == '\\' && i + 1 < value.size()) ++i;
                v.push_back(value[i++]);
            }
            pos = value.find(';', i);
        } else {
            size_t end = value.find(';', i);
            v = net_internal::trimBlanks(
                value.substr(i, end == std::string_view::npos ? std::string_view::npos : end - i));
            pos = end;
        }
        // Names are lowercased before comparing, so "Charset" matches "charset", and the first
        // match wins. Example: `attachment; filename="a b.txt"` asked for "filename" gives "a
        // b.txt".
        if (name == wanted) return v;
    }
    return {};
}

std::string safeName(std::string name) {
    for (auto& c : name)
        if (c == '/' || c == '\\' || c == '\0') c = '_';
    if (name == "." || name == "..") name.clear();
    return name;
}

}  // namespace

int64_t HttpResponse::expectedContentLength() const {
    auto v = headers_.find("Content-Length");
    if (!v || v->empty()) return -1;
    char* end = nullptr;
    long long n = std::strtoll(v->c_str(), &end, 10);
    // strtoll stops at the first non-digit, so "12abc" gives 12, while text with no leading digits
    // or a negative number gives -1.
    if (end == v->c_str() || n < 0) return -1;
    return n;
}

std::string HttpResponse::mimeType() const {
    std::string type = headers_.value("Content-Type");
    return net_internal::asciiLower(net_internal::trimBlanks(type.substr(0, type.find(';'))));
}

std::string HttpResponse::textEncodingName() const {
    std::string v = parameter(headers_.value("Content-Type"), "charset");
    return net_internal::asciiLower(v);
}

std::string HttpResponse::suggestedFilename() const {
    std::string disposition = headers_.value("Content-Disposition");
    if (!disposition.empty()) {
        std::string extended = parameter(disposition, "filename*");
        // The extended form is charset'language'value: only the text after the two quotes is
        // percent-decoded, and the charset is not used. If decoding fails or the name comes out
        // empty, the plain filename is tried.
        if (auto q = extended.find("''"); q != std::string::npos) {
            std::string name = safeName(text::percentDecode(extended.substr(q + 2)).value_or(""));
            if (!name.empty()) return name;
        }
        std::string plain = safeName(parameter(disposition, "filename"));
        if (!plain.empty()) return plain;
    }
    std::string path = url_;
    if (auto scheme = path.find("://"); scheme != std::string::npos) {
        size_t slash = path.find('/', scheme + 3);
        path = slash == std::string::npos ? std::string() : path.substr(slash);
    }
    path = path.substr(0, path.find_first_of("?#"));
    std::string last = path.substr(path.find_last_of('/') == std::string::npos ? 0 : path.find_last_of('/') + 1);
    // If percent-decoding fails, the raw component is kept instead.
    std::string name = safeName(text::percentDecode(last).value_or(last));
    return name.empty() ? "Unknown" : name;
}

}  // namespace pf
