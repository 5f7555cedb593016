/*
 * Parses a URI reference into its parts and resolves references against a base. The constructor
 * hands the string to parse(), which strips the fragment, then the query, then the scheme and
 * authority, checking each part's characters with validChars; any failure leaves a default,
 * invalid Url that still keeps the string. The accessors decode or trim path_ and query_ only when
 * asked. resolve() reparses the reference, merges its parts with this URL's, removes dot segments
 * and reparses the recomposed string, so its result is always built by the constructor.
 */
#include "pf/foundation/Url.h"

#include <filesystem>

#include "pf/foundation/Text.h"

namespace pf {

namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool isUnreserved(char c) { return isAlpha(c) || isDigit(c) || c == '-' || c == '.' || c == '_' || c == '~'; }
bool isSubDelim(char c) {
    switch (c) {
        case '!':
        case '$':
        case '&':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '+':
        case ',':
        case ';':
        case '=': return true;
        default: return false;
    }
}

// True when every character of s is unreserved, a sub-delimiter, one of `extra`, or a
// well-formed "%XX" escape.
bool validChars(std::string_view s, std::string_view extra) {
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c == '%') {
            // A "%" needs two more characters after it: "%4" at the end of the string fails here,
            // while "%41" passes and skips its two hex digits.
            if (i + 2 >= s.size() || !isHex(s[i + 1]) || !isHex(s[i + 2])) return false;
            i += 2;
        } else if (!isUnreserved(c) && !isSubDelim(c) && extra.find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

// RFC 3986 section 5.2.4.
std::string removeDotSegments(std::string_view in) {
    // Segments move from input to output one at a time. For input "/b/c/../g", "/b" and "/c" are
    // copied, then "/../g" becomes "/g" and drops "/c" from the output, which gives "/b/g".
    std::string input(in), output;
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.erase(0, 3);
        } else if (input.starts_with("./")) {
            input.erase(0, 2);
        } else if (input.starts_with("/./")) {
            input.erase(0, 2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../") || input == "/..") {
            input = input == "/.." ? "/" : input.substr(3);
            size_t cut = output.rfind('/');
            // With no "/" left in the output the whole output is dropped, so a ".." never climbs
            // above the start.
            output.erase(cut == std::string::npos ? 0 : cut);
        } else if (input == "." || input == "..") {
            input.clear();
        } else {
            size_t next = input.find('/', input[0] == '/' ? 1 : 0);
            if (next == std::string::npos) next = input.size();
            output.append(input, 0, next);
            input.erase(0, next);
        }
    }
    return output;
}

}  // namespace

Url::Url(std::string_view string) {
    // An empty string is never a valid Url; resolve() handles the empty reference on its own
    // instead of constructing one.
    valid_ = !string.empty() && parse(string);
    if (valid_) {
        string_ = std::string(string);
    } else {
        *this = Url();
        // Resetting first clears any parts parse() set before it failed, so an invalid Url has no
        // scheme, host or path left over.
        string_ = std::string(string);  // kept for messages; the URL stays invalid
    }
}

bool Url::parse(std::string_view s) {
    // Fragment and query first: everything after the first "#", then after the first "?".
    if (size_t hash = s.find('#'); hash != std::string_view::npos) {
        hasFragment_ = true;
        fragment_ = std::string(s.substr(hash + 1));
        if (!validChars(fragment_, ":@/?")) return false;
        s = s.substr(0, hash);
    }
    if (size_t q = s.find('?'); q != std::string_view::npos) {
        hasQuery_ = true;
        query_ = std::string(s.substr(q + 1));
        if (!validChars(query_, ":@/?")) return false;
        s = s.substr(0, q);
    }
    // A scheme is a prefix ending in ":" before any "/"; a first segment with ":" that is not a
    // scheme is not a valid relative reference.
    size_t colon = s.find(':');
    // A colon after a "/" belongs to the path, as in "a/b:c". A colon before any "/" must end a
    // valid scheme, so "1x:y" fails on the scheme check below.
    if (colon != std::string_view::npos && s.substr(0, colon).find('/') == std::string_view::npos) {
        std::string_view scheme = s.substr(0, colon);
        if (scheme.empty() || !isAlpha(scheme[0])) return false;
        for (char c : scheme)
            if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return false;
        hasScheme_ = true;
        scheme_ = lower(scheme);
        s = s.substr(colon + 1);
    }
    if (s.starts_with("//")) {
        hasAuthority_ = true;
        s = s.substr(2);
        size_t end = s.find('/');
        std::string_view authority = s.substr(0, end);
        authority_ = std::string(authority);
        s = end == std::string_view::npos ? std::string_view() : s.substr(end);

        // The last "@" ends the user info; any earlier "@" then sits inside the user info and
        // fails its character check.
        if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
            std::string_view info = authority.substr(0, at);
            if (!validChars(info, ":")) return false;
            size_t c = info.find(':');
            user_ = std::string(info.substr(0, c));
            if (c != std::string_view::npos) password_ = std::string(info.substr(c + 1));
            authority = authority.substr(at + 1);
        }
        std::string_view portText;
        if (authority.starts_with("[")) {
            size_t close = authority.find(']');
            if (close == std::string_view::npos) return false;
            // The text between the brackets may hold only unreserved characters, sub-delimiters,
            // colons and escapes; the brackets themselves are not kept in host_.
            std::string_view literal = authority.substr(1, close - 1);
            if (literal.empty() || !validChars(literal, ":")) return false;
            host_ = lower(literal);
            std::string_view rest = authority.substr(close + 1);
            if (!rest.empty()) {
                if (rest[0] != ':') return false;
                portText = rest.substr(1);
            }
        } else {
            size_t c = authority.rfind(':');
            std::string_view host = authority.substr(0, c);
            if (c != std::string_view::npos) portText = authority.substr(c + 1);
            if (!validChars(host, "")) return false;
            host_ = lower(host);
        }
        if (!portText.empty()) {
            // Limiting the port to five digits keeps the sum within 99999, so the int cannot
            // overflow before the 65535 check.
            if (portText.size() > 5) return false;
            int port = 0;
            for (char c : portText) {
                if (!isDigit(c)) return false;
                port = port * 10 + (c - '0');
            }
            if (port > 65535) return false;
            port_ = port;
        }
    }
    if (!validChars(s, ":@/")) return false;
    path_ = std::string(s);
    return true;
}

Url Url::fileUrl(std::string_view path) {
    std::string absolute(path);
    // A relative path is appended to the working directory. The error_code overload of
    // current_path() reports a failure through ec rather than throwing.
    if (!absolute.starts_with("/")) {
        std::error_code ec;
        absolute = (std::filesystem::current_path(ec) / absolute).string();
    }
    return Url("file://" + text::percentEncode(absolute, text::AllowedCharacters::urlPath()));
}

std::string Url::path() const {
    // A path whose escapes do not decode to valid UTF-8 is returned as written. A trailing "/" is
    // dropped only when more than the root is left, so "/a/" gives "/a" and "/" stays "/".
    std::string p = text::percentDecode(path_).value_or(path_);
    if (p.size() > 1 && p.back() == '/') p.pop_back();
    return p;
}

std::string Url::lastPathComponent() const {
    std::string p = path();
    if (p.empty() || p == "/") return p;
    size_t slash = p.rfind('/');
    // A path with no "/", such as the relative "a.txt", is its own last component.
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

std::string Url::pathExtension() const {
    std::string name = lastPathComponent();
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return {};
    return name.substr(dot + 1);
}

std::vector<Url::QueryItem> Url::queryItems() const {
    std::vector<QueryItem> items;
    if (!hasQuery_) return items;
    for (const std::string& piece : text::componentsSeparatedBy(query_, "&")) {
        if (piece.empty()) continue;
        QueryItem item;
        size_t eq = piece.find('=');
        // Without "=" the whole piece is the name and value stays empty; queryValue() then answers
        // "" for that name rather than nullopt.
        std::string name = piece.substr(0, eq);
        item.name = text::percentDecode(name).value_or(name);
        if (eq != std::string::npos) {
            std::string value = piece.substr(eq + 1);
            item.value = text::percentDecode(value).value_or(value);
        }
        items.push_back(std::move(item));
    }
    return items;
}

std::optional<std::string> Url::queryValue(std::string_view name) const {
    for (auto& item : queryItems())
        if (item.name == name) return item.value.value_or("");
    return std::nullopt;
}

Url Url::resolve(std::string_view reference) const {
    if (!valid_ || !hasScheme_) return Url();
    Url r;
    if (!reference.empty()) {
        r = Url(reference);
        if (!r.isValid()) return Url();
    } else {
        // A default Url with only valid_ set has no parts, so the branches below take the base's
        // path and query and no fragment.
        r.valid_ = true;  // the empty reference: this document
    }

    // RFC 3986 section 5.2.2, strict: a reference with a scheme is taken as it is.
    std::string scheme, authority, path, query;
    bool hasAuthority = false, hasQuery = false;
    if (r.hasScheme_) {
        scheme = r.scheme_;
        hasAuthority = r.hasAuthority_;
        authority = r.authority_;
        path = removeDotSegments(r.path_);
        hasQuery = r.hasQuery_;
        query = r.query_;
    } else {
        scheme = scheme_;
        if (r.hasAuthority_) {
            hasAuthority = true;
            authority = r.authority_;
            path = removeDotSegments(r.path_);
            hasQuery = r.hasQuery_;
            query = r.query_;
        } else {
            hasAuthority = hasAuthority_;
            authority = authority_;
            if (r.path_.empty()) {
                path = path_;
                // A reference that is only a query or a fragment keeps the base path; it keeps the
                // base query unless it carries its own.
                hasQuery = r.hasQuery_ || hasQuery_;
                query = r.hasQuery_ ? r.query_ : query_;
            } else {
                if (r.path_.starts_with("/")) {
                    path = removeDotSegments(r.path_);
                } else {
                    // Merge (section 5.2.3).
                    std::string merged;
                    if (hasAuthority_ && path_.empty()) {
                        merged = "/" + r.path_;
                    } else {
                        size_t slash = path_.rfind('/');
                        // Everything after the base's last "/" is replaced: base path "/b/c/d;p"
                        // with "../g" merges to "/b/c/../g", which removeDotSegments turns into
                        // "/b/g".
                        merged = (slash == std::string::npos ? std::string() : path_.substr(0, slash + 1)) + r.path_;
                    }
                    path = removeDotSegments(merged);
                }
                hasQuery = r.hasQuery_;
                query = r.query_;
            }
        }
    }

    // Recomposition (section 5.3).
    std::string out = scheme + ":";
    if (hasAuthority) out += "//" + authority;
    out += path;
    if (hasQuery) out += "?" + query;
    // The fragment always comes from the reference, never from the base.
    if (r.hasFragment_) out += "#" + r.fragment_;
    // The recomposed string is parsed again, so a combination that is not a valid URL yields an
    // invalid Url instead of one with unchecked parts.
    return Url(out);
}

}  // namespace pf
