/*
 * Splits form texts on '&' into ordered name and value pairs, percent-decoding each side. Lookups
 * scan those pairs, and the first pair with a matching name wins.
 */
#include "portal/FormString.h"

namespace portal {

namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string FormString::percentDecode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A '%' is decoded only when both following characters exist and are hex digits; "%4" at
        // the end or "%zz" is copied as it stands.
        if (text[i] == '%' && i + 2 < text.size()) {
            int hi = hexValue(text[i + 1]), lo = hexValue(text[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(char(hi << 4 | lo));
                i += 2;
                continue;
            }
        }
        out.push_back(text[i]);
    }
    return out;
}

FormString FormString::parse(std::string_view text) {
    FormString form;
    size_t start = 0;
    // The loop runs while start <= size, so the field after the last '&' is still read.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view field = text.substr(start, end - start);
        // Empty fields, as in "a=1&&b=2" or after a trailing '&', are skipped; a field without '='
        // gives that name with an empty value.
        if (!field.empty()) {
            size_t eq = field.find('=');
            std::string_view name = eq == std::string_view::npos ? field : field.substr(0, eq);
            std::string_view value = eq == std::string_view::npos ? std::string_view() : field.substr(eq + 1);
            form.fields_.emplace_back(percentDecode(name), percentDecode(value));
        }
        start = end + 1;
    }
    return form;
}

bool FormString::has(std::string_view name) const {
    for (const auto& [n, v] : fields_)
        if (n == name) return true;
    return false;
}

std::string FormString::value(std::string_view name) const {
    for (const auto& [n, v] : fields_)
        if (n == name) return v;
    return {};
}

}  // namespace portal
