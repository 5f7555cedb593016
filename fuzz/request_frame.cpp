// The head of a request and its chunked body as the portal reads them before the HTTP library
// does. The head is looked at as it arrives, in whatever pieces: the scanner refuses exactly the
// heads that parsing would refuse for their lines, and ends a head where it ends. A head let
// through has a framing the body reader knows, with one length however its Content-Length
// fields are read, and what is handed on for it, with a body or without, is the head as parsed:
// CRLF line ends only, the same request line and fields, one Content-Length, let through and
// scanned whole again. The first byte picks where the input is cut in two, as the network may
// cut it: both pieces read the same as the whole, what is taken never passes the input, and a
// body never passes its limit.
#include <strings.h>

#include <cstdlib>

#include "FuzzSupport.h"
#include "portal/RequestFraming.h"

namespace {

using portal::RequestFraming;

struct Read {
    RequestFraming::ChunkedBody::State state;
    std::string body;
    size_t used;
};

Read readBody(std::string_view wire, size_t cut, size_t limit) {
    RequestFraming::ChunkedBody body(limit);
    size_t used = body.feed(wire.substr(0, cut));
    if (used == cut && cut < wire.size()) used += body.feed(wire.substr(cut));
    return {body.state(), body.body(), used};
}

RequestFraming::HeadScanner scan(std::string_view wire, size_t cut) {
    RequestFraming::HeadScanner scanner;
    scanner.feed(wire.substr(0, cut));
    scanner.feed(wire.substr(scanner.length()));
    return scanner;
}

bool sameName(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// What the library is handed for a head let through, with a body of `length` bytes.
void checkHandedOn(const RequestFraming::Head& head, size_t length) {
    const std::string out = RequestFraming::headWithLength(head, length);
    for (size_t i = out.find('\n'); i != std::string::npos; i = out.find('\n', i + 1))
        FUZZ_CHECK(i > 0 && out[i - 1] == '\r');
    FUZZ_CHECK(out.size() >= 4 && out.compare(out.size() - 4, 4, "\r\n\r\n") == 0);
    FUZZ_CHECK(RequestFraming::headLength(out) == out.size());
    const auto scanner = scan(out, out.size());
    FUZZ_CHECK(scanner.state() == RequestFraming::HeadScanner::State::Whole && scanner.length() == out.size());
    const auto again = RequestFraming::parseHead(out);
    FUZZ_CHECK(again && again->malformed.empty() && RequestFraming::refusal(*again).empty());
    FUZZ_CHECK(again->method == head.method && again->target == head.target && again->version == head.version);
    // Its fields, but for the framing, in order, then its one length.
    size_t next = 0;
    for (const auto& field : head.fields) {
        if (sameName(field.first, "Transfer-Encoding") || sameName(field.first, "Content-Length") ||
            sameName(field.first, "Expect"))
            continue;
        FUZZ_CHECK(next < again->fields.size() && again->fields[next] == field);
        ++next;
    }
    FUZZ_CHECK(next + 1 == again->fields.size());
    FUZZ_CHECK(again->values("Content-Length") == std::vector<std::string>{std::to_string(length)});
    FUZZ_CHECK(RequestFraming::contentLength(*again) == length && !RequestFraming::isChunked(*again));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in{data, size};
    const size_t cutChoice = in.take();
    const std::string_view wire = fuzz::text(in.data, in.size);
    const auto scanner = scan(wire, wire.empty() ? 0 : cutChoice % (wire.size() + 1));
    const auto whole = scan(wire, wire.size());
    FUZZ_CHECK(scanner.state() == whole.state() && scanner.length() == whole.length());
    FUZZ_CHECK(whole.length() <= wire.size());
    const auto end = RequestFraming::headLength(wire);
    if (whole.state() == RequestFraming::HeadScanner::State::Whole) FUZZ_CHECK(end == whole.length());
    std::string_view body = wire;
    if (end) {
        FUZZ_CHECK(*end <= wire.size());
        const auto head = RequestFraming::parseHead(wire.substr(0, *end));
        // The scanner lets a head through exactly when its lines parse.
        FUZZ_CHECK((head && head->malformed.empty()) == (whole.state() == RequestFraming::HeadScanner::State::Whole));
        if (head) {
            const std::string why = RequestFraming::refusal(*head);
            for (const auto& host : head->values("Host")) RequestFraming::isValidHost(host);
            if (RequestFraming::isChunked(*head)) FUZZ_CHECK(!head->values("Transfer-Encoding").empty());
            // A head let through has a framing the body reader knows.
            else if (why.empty()) FUZZ_CHECK(head->values("Transfer-Encoding").empty());
            // Whichever of its lengths the HTTP library reads, as a number, it reads the one the
            // body is read by.
            if (why.empty())
                for (const auto& length : head->values("Content-Length"))
                    FUZZ_CHECK(std::strtoull(length.c_str(), nullptr, 10) == RequestFraming::contentLength(*head));
            if (why.empty()) {
                checkHandedOn(*head, 0);
                checkHandedOn(*head, cutChoice);
            }
        }
        body = wire.substr(*end);
    }
    constexpr size_t kLimit = 4096;
    const Read all = readBody(body, body.size(), kLimit);
    const Read pieces = readBody(body, body.empty() ? 0 : cutChoice % (body.size() + 1), kLimit);
    FUZZ_CHECK(all.used <= body.size());
    FUZZ_CHECK(all.body.size() <= kLimit);
    FUZZ_CHECK(all.state == pieces.state && all.body == pieces.body && all.used == pieces.used);
    return 0;
}
