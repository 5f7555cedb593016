/*
 * Implements the request framing checks twice over, on the same grammar. parseHead, refusal and
 * their helpers judge a head that has already been read whole. HeadScanner walks the same rules
 * one byte at a time, so it refuses at the first byte that parseHead would reject or name
 * malformed. Host values are checked against the pieces of RFC 3986: reg-name, IP literal and
 * port. Transfer-Encoding and Content-Length are checked with the comma lists they may carry.
 * ChunkedBody collects a chunked body across feed calls and stops at its end, and headWithLength
 * then writes the head again with a single Content-Length for the HTTP library.
 */
#include "portal/RequestFraming.h"

#include <arpa/inet.h>
#include <strings.h>

#include <algorithm>
#include <cctype>
#include <cstdint>

namespace portal {

namespace {

// Strips only spaces and tabs, the optional whitespace of RFC 9110, from both ends; an all-blank
// view becomes empty.
std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// The size test comes first because strncasecmp over a.size() bytes alone would take "Host" as
// equal to "Hostname".
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

bool isHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// unreserved / sub-delims of RFC 3986 (pct-encoded is checked by the caller).
bool isNameChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("-._~!$&'()*+,;=").find(c) != std::string_view::npos;
}

// Empty input passes, which is how an empty Host value is accepted. A '%' must be followed by two
// hex digits, which are then skipped: "a%4Fb" passes, and "a%4" fails because i + 2 reaches the
// size.
bool isRegName(std::string_view s) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%') {
            if (i + 2 >= s.size() || !isHexDigit(s[i + 1]) || !isHexDigit(s[i + 2])) return false;
            i += 2;
        } else if (!isNameChar(s[i])) {
            return false;
        }
    }
    return true;
}

// A leading v or V selects the IPvFuture form. dot < 2 demands at least one hex digit between v
// and the dot, and a dot at the end leaves the required tail empty: "v1.x" passes, "v.x" and "v1."
// fail. Anything else must parse as IPv6, and inet_pton needs a NUL-terminated copy.
bool isIpLiteral(std::string_view inner) {
    if (!inner.empty() && (inner[0] == 'v' || inner[0] == 'V')) {
        // IPvFuture: "v" 1*HEXDIG "." 1*( unreserved / sub-delims / ":" )
        size_t dot = inner.find('.');
        if (dot == std::string_view::npos || dot < 2 || dot + 1 == inner.size()) return false;
        if (!std::all_of(inner.begin() + 1, inner.begin() + dot, isHexDigit)) return false;
        return std::all_of(inner.begin() + dot + 1, inner.end(), [](char c) { return c == ':' || isNameChar(c); });
    }
    in6_addr address{};
    return inet_pton(AF_INET6, std::string(inner).c_str(), &address) == 1;
}

// tchar of RFC 9110: what a method or a field name is made of.
bool isTokenChar(char c) {
    if (std::isalnum(static_cast<unsigned char>(c))) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Neither a space nor a control character (bytes past ASCII are left for the routes to judge).
bool isTargetChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u > 0x20 && u != 0x7f;
}

bool isToken(std::string_view s) { return !s.empty() && std::all_of(s.begin(), s.end(), isTokenChar); }

// "HTTP/" DIGIT "." DIGIT
bool isVersion(std::string_view s) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    return s.size() == 8 && s.substr(0, 5) == "HTTP/" && digit(s[5]) && s[6] == '.' && digit(s[7]);
}

bool isDigits(std::string_view s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The number a run of digits starts with, the largest size_t past it.
size_t leadingNumber(std::string_view s) {
    // The test before each multiply-add catches overflow: n*10 + d exceeds SIZE_MAX exactly when n
    // > (SIZE_MAX - d) / 10, so a 30-digit length saturates instead of wrapping. Reading stops at
    // the first non-digit, so "12, 12" gives 12.
    size_t n = 0;
    for (const char c : s) {
        if (c < '0' || c > '9') break;
        if (n > (SIZE_MAX - size_t(c - '0')) / 10) return SIZE_MAX;
        n = n * 10 + size_t(c - '0');
    }
    return n;
}

// RFC 9110 has a recipient refuse these rather than pass them on, where they may end a line.
constexpr const char* kValueFault = "a field value with a CR or NUL";

// An empty port passes (all_of over nothing), as RFC 3986 allows an empty port after the colon:
// "example.com:" is a valid host.
bool isPort(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

}  // namespace

std::vector<std::string> RequestFraming::Head::values(std::string_view name) const {
    std::vector<std::string> found;
    for (const auto& [field, value] : fields)
        if (sameName(field, name)) found.push_back(value);
    return found;
}

// Looks for a line feed followed by either another line feed or CR LF, so mixed line ends count
// too. For "GET / HTTP/1.1\r\n\r\n" the first '\n' is at 15 and bytes 16 and 17 are "\r\n", so the
// answer is 18, the whole buffer.
std::optional<size_t> RequestFraming::headLength(std::string_view buffer) {
    for (size_t i = buffer.find('\n'); i != std::string_view::npos; i = buffer.find('\n', i + 1)) {
        if (i + 1 < buffer.size() && buffer[i + 1] == '\n') return i + 2;
        if (i + 2 < buffer.size() && buffer[i + 1] == '\r' && buffer[i + 2] == '\n') return i + 3;
    }
    return std::nullopt;
}

// Lines are cut at '\n' and one trailing '\r' is dropped, so both CRLF and bare LF are accepted.
// The method is what comes before the first space, the target what lies between the first two, and
// the version everything after the second. A doubled space therefore empties the target or lands
// in the version, and either is rejected. Reading stops at the first empty line.
std::optional<RequestFraming::Head> RequestFraming::parseHead(std::string_view text) {
    Head head;
    bool first = true;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) {
            first = false;
            const size_t a = line.find(' '), b = a == std::string_view::npos ? a : line.find(' ', a + 1);
            if (b == std::string_view::npos) return std::nullopt;
            const std::string_view method = line.substr(0, a), target = line.substr(a + 1, b - a - 1),
                                   version = line.substr(b + 1);
            if (!isToken(method)) return std::nullopt;
            if (target.empty() || !std::all_of(target.begin(), target.end(), isTargetChar)) return std::nullopt;
            if (!isVersion(version)) return std::nullopt;
            head.method = method;
            head.target = target;
            head.version = version;
            continue;
        }
        if (line.empty()) break;
        // A line that is no field may be read as one, or as part of another, by the library or a
        // peer on the way: the head is refused.
        const size_t colon = line.find(':');
        // Without a colon, substr(0, npos) takes the whole line as the name; the fault chain tests
        // the colon before any value is taken.
        const std::string_view name = line.substr(0, colon);
        // Tested in order, so a line gets the first fault that applies: a leading blank (a fold),
        // then no colon, then a name that is not a token (empty, or with a space before the colon
        // as in "Host :"), then CR or NUL after the colon. The line's own trailing CR is already
        // gone, so only an inner one counts.
        const char* fault = line.front() == ' ' || line.front() == '\t' ? "a field value folded onto another line"
                            : colon == std::string_view::npos           ? "a field line without a colon"
                            : !isToken(name)                            ? "a field name that is no token"
                            : line.find_first_of(std::string_view("\r\0", 2), colon) != std::string_view::npos
                                ? kValueFault
                                : nullptr;
        // A good field keeps its name as written and its value trimmed. A bad line is dropped, and
        // only the first fault is kept for refusal() to report.
        if (!fault) head.fields.emplace_back(name, trimmed(line.substr(colon + 1)));
        else if (head.malformed.empty()) head.malformed = fault;
    }
    // first is still set only when the text was empty, so no request line was ever read.
    if (first) return std::nullopt;
    return head;
}

// The first reason found is returned, in a fixed order: field faults, then Host, then
// Transfer-Encoding, then Content-Length. An HTTP/1.0 request may omit Host. A chunked request
// that also has a Content-Length passes here, and headWithLength drops both fields later.
std::string RequestFraming::refusal(const Head& head) {
    if (!head.malformed.empty()) return head.malformed;
    const auto hosts = head.values("Host");
    if (hosts.size() > 1) return "more than one Host field";
    if (hosts.size() == 1 && !isValidHost(hosts[0])) return "a Host field that names no host";
    if (hosts.empty() && head.version == "HTTP/1.1") return "no Host field";
    // The body's length could not be told: a coding this server does not know, or chunked not
    // alone.
    if (!head.values("Transfer-Encoding").empty() && !isChunked(head)) return "a transfer coding other than chunked";
    // Or two lengths a peer and the library could each take differently: the same length
    // repeated is one length.
    std::optional<size_t> length;
    // Every comma item of every Content-Length field must be digits and hold the same value. "5,
    // 05" or two fields of "5" pass as length 5. "5, 6", "5," (an empty item) and "-1" are
    // refused. With no such field, nothing is checked.
    for (const auto& value : head.values("Content-Length")) {
        std::string_view rest = value;
        while (true) {
            const size_t comma = rest.find(',');
            const std::string_view item = trimmed(rest.substr(0, comma));
            if (!isDigits(item)) return "a Content-Length that is no length";
            const size_t n = leadingNumber(item);
            if (length && *length != n) return "Content-Lengths that differ";
            length = n;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return "";
}

// The bracket form needs a closing ']' around a valid IP literal, then either nothing or ':' and a
// port. Otherwise the text up to the first colon must be a reg-name (dotted IPv4 fits that
// grammar), and the rest is the port. So "[::1]:8080" and "host:80" pass, while "a:b:c" fails on
// its port "b:c".
bool RequestFraming::isValidHost(std::string_view value) {
    std::string_view port;
    if (!value.empty() && value.front() == '[') {
        const size_t close = value.find(']');
        if (close == std::string_view::npos || !isIpLiteral(value.substr(1, close - 1))) return false;
        std::string_view rest = value.substr(close + 1);
        if (!rest.empty() && rest.front() != ':') return false;
        if (!rest.empty()) port = rest.substr(1);
    } else {
        const size_t colon = value.find(':');
        if (!isRegName(value.substr(0, colon))) return false;
        if (colon != std::string_view::npos) port = value.substr(colon + 1);
    }
    return isPort(port);
}

// Codings are gathered across every Transfer-Encoding field and list item, skipping empty items.
// "chunked" and ", chunked" pass; "gzip, chunked", "chunked, chunked" and an empty value (no
// coding at all) do not.
bool RequestFraming::isChunked(const Head& head) {
    std::vector<std::string> codings;
    for (const auto& value : head.values("Transfer-Encoding")) {
        std::string_view rest = value;
        while (true) {
            const size_t comma = rest.find(',');
            std::string_view coding = trimmed(rest.substr(0, comma));
            if (!coding.empty()) codings.emplace_back(coding);
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return codings.size() == 1 && sameName(codings[0], "chunked");
}

// Reads only the leading digits of the first field. refusal() has already required every item to
// hold the same number, so "5, 5" gives 5.
size_t RequestFraming::contentLength(const Head& head) {
    const auto values = head.values("Content-Length");
    return values.empty() ? 0 : leadingNumber(values[0]);
}

// Fields keep their order and spelling and are written back as "name: value" with the trimmed
// value. The new Content-Length is always written, 0 included, followed by the empty line that
// closes the head.
std::string RequestFraming::headWithLength(const Head& head, size_t contentLength) {
    std::string out = head.method + " " + head.target + " " + head.version + "\r\n";
    for (const auto& [name, value] : head.fields) {
        if (sameName(name, "Transfer-Encoding") || sameName(name, "Content-Length") || sameName(name, "Expect"))
            continue;
        out += name + ": " + value + "\r\n";
    }
    return out + "Content-Length: " + std::to_string(contentLength) + "\r\n\r\n";
}

// ---- Heads as they arrive ----------------------------------------------------------------------

void RequestFraming::HeadScanner::feed(std::string_view bytes) {
    // length_ is counted before step, so it includes the byte that ends or refuses the head. For
    // "GET / HTTP/1.1\r\n\r\n" it is 18 once Whole, the same as headLength.
    for (size_t i = 0; i < bytes.size() && state_ == State::Reading; ++i) {
        ++length_;
        step(bytes[i]);
    }
}

bool RequestFraming::HeadScanner::inRequestLine() const {
    return at_ == At::Method || at_ == At::Target || at_ == At::Version || at_ == At::RequestLineEnd;
}

void RequestFraming::HeadScanner::refuse(const char* why) {
    state_ = State::Refused;
    fault_ = why;
}

// One byte further: the request line as parseHead reads it ("method SP target SP HTTP/d.d",
// one CR before its line feed), then field lines ("name:value", the value without CR or NUL but
// the one before the line feed), until an empty line.
void RequestFraming::HeadScanner::step(char c) {
    switch (at_) {
        case At::Method:
            // part_ counts the bytes of the current part. Requiring it to be above zero means a
            // leading or doubled space is refused instead of leaving an empty method or target.
            if (c == ' ' && part_ > 0) at_ = At::Target, part_ = 0;
            else if (isTokenChar(c)) ++part_;
            else refuse("a method that is no token");
            return;
        case At::Target:
            if (c == ' ' && part_ > 0) at_ = At::Version, part_ = 0;
            else if (isTargetChar(c)) ++part_;
            else refuse("a request target with a space or control character");
            return;
        case At::Version: {
            constexpr std::string_view kForm = "HTTP/9.9";  // 9: any digit
            // part_ is the position in the form: bytes match "HTTP/1.1" one by one, with any digit
            // where kForm has 9. After all 8 bytes only CR or LF may come, so "HTTP/1.10" or a
            // trailing space is refused.
            const bool fits = part_ < kForm.size() && (kForm[part_] == '9' ? c >= '0' && c <= '9' : c == kForm[part_]);
            if (fits) ++part_;
            else if (part_ == kForm.size() && c == '\r') at_ = At::RequestLineEnd;
            else if (part_ == kForm.size() && c == '\n') at_ = At::LineStart;
            else refuse("a version that is no version");
            return;
        }
        // Only one CR may come before the line feed, since parseHead strips only one.
        case At::RequestLineEnd:
            if (c == '\n') at_ = At::LineStart;
            else refuse("a version that is no version");
            return;
        // The first byte of a line decides its kind: LF or CR LF ends the head, a blank is a fold,
        // and a tchar starts a name. Anything else, such as ':' for an empty name, is refused as
        // parseHead would refuse it.
        case At::LineStart:
            if (c == '\n') state_ = State::Whole;
            else if (c == '\r') at_ = At::EmptyLineEnd;
            else if (c == ' ' || c == '\t') refuse("a field value folded onto another line");
            else if (isTokenChar(c)) at_ = At::Name;
            else refuse("a field name that is no token");
            return;
        // A CR followed by anything but LF would leave parseHead a line that starts with CR, which
        // is a name that is not a token.
        case At::EmptyLineEnd:
            if (c == '\n') state_ = State::Whole;
            else refuse("a field name that is no token");
            return;
        // The name's first byte was checked at LineStart; the bytes here extend it up to the
        // colon.
        case At::Name:
            if (c == ':') at_ = At::Value;
            else if (c == '\n' || c == '\r') refuse("a field line without a colon");
            else if (!isTokenChar(c)) refuse("a field name that is no token");
            return;
        // Any other byte, bytes past ASCII included, joins the value. A CR is allowed only as the
        // line's last byte, which ValueEnd enforces.
        case At::Value:
            if (c == '\n') at_ = At::LineStart;
            else if (c == '\r') at_ = At::ValueEnd;
            else if (c == '\0') refuse(kValueFault);
            return;
        case At::ValueEnd:
            if (c == '\n') at_ = At::LineStart;
            else refuse(kValueFault);
            return;
    }
}

// ---- Chunked bodies -----------------------------------------------------------------------------

size_t RequestFraming::ChunkedBody::feed(std::string_view input) {
    size_t used = 0;
    while (used < input.size() && state_ == State::Reading) {
        // Data is copied in bulk, up to what the chunk still owes. Once it is paid off, the next
        // line must be the empty one that follows the data.
        if (part_ == Part::Data) {
            const size_t n = std::min(remaining_, input.size() - used);
            body_.append(input.substr(used, n));
            used += n;
            remaining_ -= n;
            if (remaining_ == 0) part_ = Part::DataEnd;
            continue;
        }
        // Outside data, bytes gather in line_ until a line feed. A single line longer than its
        // limit ends reading at that byte: TooLarge in the trailer, Malformed for a size or
        // data-end line.
        const char c = input[used++];
        if (c != '\n') {
            line_ += c;
            const size_t limit = part_ == Part::Trailer ? kMaxTrailer : kMaxChunkLine;
            if (line_.size() > limit) state_ = part_ == Part::Trailer ? State::TooLarge : State::Malformed;
            continue;
        }
        // One trailing CR is removed, so CRLF and bare LF both end a line.
        std::string_view text = line_;
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        line(text);
        line_.clear();
    }
    // Once Done, the loop stops right after the trailer's empty line, so used leaves any pipelined
    // bytes of the next request to the caller.
    return used;
}

void RequestFraming::ChunkedBody::line(std::string_view text) {
    switch (part_) {
        // A size line is hex digits, then optional blanks and a ';' extension, which is ignored:
        // "1a;x=y" gives 26, and "1a x" is Malformed. More than 15 digits is TooLarge before
        // stoull runs, which keeps the value below 2^60. Leading zeros count as digits.
        case Part::Size: {
            size_t digits = 0;
            while (digits < text.size() && isHexDigit(text[digits])) ++digits;
            const std::string_view rest = trimmed(text.substr(digits));
            if (digits == 0 || (!rest.empty() && rest.front() != ';')) {
                state_ = State::Malformed;
                return;
            }
            if (digits > 15) {
                state_ = State::TooLarge;
                return;
            }
            const size_t size = std::stoull(std::string(text.substr(0, digits)), nullptr, 16);
            if (size == 0) {
                part_ = Part::Trailer;
            } else if (size > maxBody_ - body_.size()) {
                state_ = State::TooLarge;
            } else {
                remaining_ = size;
                part_ = Part::Data;
            }
            return;
        }
        // After a chunk's data, only an empty line (its CRLF) may come before the next size line.
        case Part::DataEnd:
            if (!text.empty()) state_ = State::Malformed;
            else part_ = Part::Size;
            return;
        // An empty line ends the body. Any other trailer line needs a non-empty name before a
        // colon, and its length counts toward the section's total before it is dropped.
        case Part::Trailer: {
            if (text.empty()) {
                state_ = State::Done;
                return;
            }
            const size_t colon = text.find(':');
            if (colon == 0 || colon == std::string_view::npos) state_ = State::Malformed;
            trailer_ += text.size();
            if (trailer_ > kMaxTrailer) state_ = State::TooLarge;
            return;
        }
        // Data bytes never reach line(), because feed copies them directly.
        case Part::Data: return;
    }
}

}  // namespace portal
