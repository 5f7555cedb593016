#include "pf/graphics/LinkDetector.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string_view>
#include <unordered_set>

#include "pf/foundation/Text.h"

namespace pf {

namespace {

bool isAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
// Characters a URL can hold once it has started; anything else (space, non-ASCII text) ends it.
bool isUrlChar(char c) {
    // Control characters, space and DEL fall outside 0x21 to 0x7E, and so does every byte of a
    // multi-byte UTF-8 sequence, whether char is signed or not.
    if (!(c > 0x20 && c < 0x7F)) return false;
    return std::string_view("<>\"{}|\\^`").find(c) == std::string_view::npos;
}
bool isHostChar(char c) { return isAlnum(c) || c == '-' || c == '.'; }
bool isLocalChar(char c) { return isAlnum(c) || std::string_view("._%+-").find(c) != std::string_view::npos; }

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
// The prefix must be lowercase, since only the text's characters are folded; at must not exceed
// s.size(), or the unsigned subtraction wraps.
bool startsWithNoCase(std::string_view s, size_t at, std::string_view prefix) {
    if (s.size() - at < prefix.size()) return false;
    for (size_t k = 0; k < prefix.size(); ++k)
        if (std::tolower(static_cast<unsigned char>(s[at + k])) != prefix[k]) return false;
    return true;
}

const std::unordered_set<std::string>& topLevelDomains() {
    static const std::unordered_set<std::string> tlds = {
        "com", "net",  "org", "edu",  "gov",  "mil", "int",  "info", "biz", "name", "pro",  "mobi",   "asia",
        "io",  "me",   "cc",  "tv",   "co",   "cn",  "hk",   "tw",   "mo",  "jp",   "kr",   "uk",     "de",
        "fr",  "ru",   "us",  "ca",   "au",   "in",  "sg",   "nl",   "it",  "es",   "se",   "no",     "fi",
        "dk",  "ch",   "at",  "be",   "br",   "mx",  "nz",   "eu",   "top", "xyz",  "site", "online", "app",
        "dev", "club", "vip", "shop", "wang", "ltd", "work", "tech", "ly",  "gl",   "gd",   "la",     "fm"};
    return tlds;
}

// The end of a host at i: labels of letters, digits and '-', joined by single dots.
size_t scanHost(std::string_view t, size_t i) {
    size_t j = i;
    while (j < t.size() && isHostChar(t[j])) ++j;
    while (j > i && (t[j - 1] == '.' || t[j - 1] == '-')) --j;
    return j;
}

bool validHost(std::string_view host, bool anyTld) {
    if (host.empty() || host.find("..") != std::string_view::npos) return false;
    auto dot = host.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string tld = lower(host.substr(dot + 1));
    // The TLD is the text after the last dot and must be two or more letters: "v1.2" fails on "2",
    // and with anyTld false "notes.txt" fails because "txt" is not listed.
    if (tld.size() < 2 || !std::all_of(tld.begin(), tld.end(), isAlpha)) return false;
    return anyTld || topLevelDomains().count(tld) > 0;
}

// Port, path, query and fragment after a host.
size_t scanRest(std::string_view t, size_t j) {
    // A colon counts as a port only when a digit follows, so in "a.com: more" the link ends before
    // the colon.
    if (j < t.size() && t[j] == ':' && j + 1 < t.size() && isDigit(t[j + 1])) {
        ++j;
        while (j < t.size() && isDigit(t[j])) ++j;
    }
    // Once a path starts with '/', '?' or '#' it runs through any URL character; a trailing '.' or
    // ')' is left for trimEnd to judge.
    if (j < t.size() && (t[j] == '/' || t[j] == '?' || t[j] == '#'))
        while (j < t.size() && isUrlChar(t[j])) ++j;
    return j;
}

// Sentence punctuation after a link is not part of it; a closing bracket is kept only when the
// link opened it.
size_t trimEnd(std::string_view t, size_t start, size_t end) {
    while (end > start) {
        char c = t[end - 1];
        if (std::string_view(".,;:!?'\"*").find(c) != std::string_view::npos) {
            --end;
            continue;
        }
        if (c == ')' || c == ']') {
            char open = c == ')' ? '(' : '[';
            auto part = t.substr(start, end - start);
            // Example: "(see a.com/x)" starts the link at "a", whose text "a.com/x)" holds no '('
            // and one ')', so the ')' is cut; "en.wikipedia.org/wiki/A_(b)" holds one of each and
            // keeps it.
            if (std::count(part.begin(), part.end(), open) < std::count(part.begin(), part.end(), c)) {
                --end;
                continue;
            }
        }
        break;
    }
    return end;
}

struct Match {
    size_t end = 0;
    std::string url;
    DetectedLink::Kind kind = DetectedLink::Kind::Web;
};

bool matchEmail(std::string_view t, size_t i, Match& m) {
    size_t j = i;
    while (j < t.size() && isLocalChar(t[j])) ++j;
    // The local part must be non-empty and end right at an '@'.
    if (j == i || j >= t.size() || t[j] != '@') return false;
    size_t hostEnd = scanHost(t, j + 1);
    if (!validHost(t.substr(j + 1, hostEnd - j - 1), true)) return false;
    m.end = hostEnd;
    // The local part keeps its case; only the host is lowercased.
    m.url = "mailto:" + std::string(t.substr(i, j - i)) + "@" + lower(t.substr(j + 1, hostEnd - j - 1));
    m.kind = DetectedLink::Kind::Email;
    return true;
}

bool matchAt(std::string_view t, size_t i, Match& m) {
    // A failed match after a mailto: or tel: prefix rejects the word outright, without trying the
    // other forms.
    if (startsWithNoCase(t, i, "mailto:")) {
        if (!matchEmail(t, i + 7, m)) return false;
        return true;
    }
    if (startsWithNoCase(t, i, "tel:")) {
        size_t j = i + 4;
        std::string number;
        while (j < t.size() && (isDigit(t[j]) || std::string_view("+-().").find(t[j]) != std::string_view::npos)) {
            // Only digits and a leading '+' go into the number. For "tel:+1-555-0100." the loop
            // also consumes the separators and the final '.', the number is "+15550100", and the
            // loop below gives the '.' back.
            if (isDigit(t[j]) || (t[j] == '+' && number.empty())) number += t[j];
            ++j;
        }
        if (std::count_if(number.begin(), number.end(), isDigit) < 3) return false;
        while (j > i + 4 && !isDigit(t[j - 1])) --j;
        m.end = j;
        m.url = "tel:" + number;
        m.kind = DetectedLink::Kind::Phone;
        return true;
    }
    // scheme://host...
    size_t j = i;
    if (isAlpha(t[j])) {
        while (j < t.size() && (isAlnum(t[j]) || t[j] == '+' || t[j] == '-' || t[j] == '.')) ++j;
        // When the scheme characters are not followed by "://", the same word is tried next as an
        // e-mail address and then as a bare host.
        if (t.substr(j, 3) == "://") {
            size_t hostStart = j + 3;
            size_t k = hostStart;
            // user info, host or IP address
            while (k < t.size() && isUrlChar(t[k]) && t[k] != '/' && t[k] != '?' && t[k] != '#') ++k;
            if (k == hostStart) return false;
            size_t end = k;
            if (end < t.size() && (t[end] == '/' || t[end] == '?' || t[end] == '#'))
                while (end < t.size() && isUrlChar(t[end])) ++end;
            m.end = end;
            auto at = t.substr(hostStart, k - hostStart).rfind('@');
            size_t hostFrom = at == std::string_view::npos ? hostStart : hostStart + at + 1;
            m.url = lower(t.substr(i, j - i)) + "://" + std::string(t.substr(hostStart, hostFrom - hostStart)) +
                    lower(t.substr(hostFrom, k - hostFrom)) + std::string(t.substr(k, end - k));
            m.kind = DetectedLink::Kind::Web;
            return true;
        }
    }
    if (matchEmail(t, i, m)) return true;
    // www.host or host.tld, without a scheme
    size_t hostEnd = scanHost(t, i);
    auto host = t.substr(i, hostEnd - i);
    bool www = startsWithNoCase(t, i, "www.");
    if (!validHost(host, www)) return false;
    m.end = scanRest(t, hostEnd);
    m.url = "http://" + lower(host) + std::string(t.substr(hostEnd, m.end - hostEnd));
    m.kind = DetectedLink::Kind::Web;
    return true;
}

}  // namespace

std::vector<DetectedLink> LinkDetector::detect(const std::string& input) {
    std::vector<DetectedLink> out;
    std::string_view t(input);
    std::optional<text::Utf16Index> index;
    size_t i = 0;
    while (i < t.size()) {
        // Links start at the start of a word.
        if (!isAlnum(t[i]) || (i > 0 && (isAlnum(t[i - 1]) || t[i - 1] == '.' || t[i - 1] == '@'))) {
            ++i;
            continue;
        }
        Match m;
        if (matchAt(t, i, m)) {
            // Only web links are trimmed; e-mail and tel: ends already stop at a host or a digit.
            size_t end = m.kind == DetectedLink::Kind::Web ? trimEnd(t, i, m.end) : m.end;
            // The url ends with the matched text copied or lowercased byte for byte, so the
            // trimmed bytes are also its last bytes and cutting the same count keeps the two in
            // step.
            if (end < m.end) m.url.resize(m.url.size() - (m.end - end));
            // The UTF-16 index is built at the first link only, so text without links never pays
            // for it.
            if (!index) index.emplace(t);
            int64_t u0 = index->unitAtByte(i), u1 = index->unitAtByte(end);
            out.push_back({Range(u0, u1 - u0), m.url, m.kind});
            i = end;
            continue;
        }
        while (i < t.size() && isAlnum(t[i])) ++i;
    }
    return out;
}

}  // namespace pf
