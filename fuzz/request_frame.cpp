// The head of a request and its chunked body as the portal reads them before the HTTP library
// does: a head it lets through has a request line that reads the same once handed on, is let
// through again once handed on, and has a framing the body reader knows, with one length however
// its Content-Length fields are read. The first byte picks where the body is cut in two, as the
// network may cut it: both pieces read the same as the whole, what is taken never passes the
// input, and a body never passes its limit.
#include <cstdlib>

#include "FuzzSupport.h"
#include "portal/RequestFraming.h"

namespace {

struct Read {
    portal::RequestFraming::ChunkedBody::State state;
    std::string body;
    size_t used;
};

Read readBody(std::string_view wire, size_t cut, size_t limit) {
    portal::RequestFraming::ChunkedBody body(limit);
    size_t used = body.feed(wire.substr(0, cut));
    if (used == cut && cut < wire.size()) used += body.feed(wire.substr(cut));
    return {body.state(), body.body(), used};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Input in{data, size};
    const size_t cutChoice = in.take();
    const std::string_view wire = fuzz::text(in.data, in.size);
    std::string_view body = wire;
    if (auto end = portal::RequestFraming::headLength(wire)) {
        FUZZ_CHECK(*end <= wire.size());
        if (auto head = portal::RequestFraming::parseHead(wire.substr(0, *end))) {
            const std::string why = portal::RequestFraming::refusal(*head);
            for (const auto& host : head->values("Host")) portal::RequestFraming::isValidHost(host);
            if (portal::RequestFraming::isChunked(*head)) FUZZ_CHECK(!head->values("Transfer-Encoding").empty());
            // A head let through has a framing the body reader knows.
            else if (why.empty()) FUZZ_CHECK(head->values("Transfer-Encoding").empty());
            // Whichever of its lengths the HTTP library reads, as a number, it reads the one the
            // body is read by.
            if (why.empty())
                for (const auto& length : head->values("Content-Length"))
                    FUZZ_CHECK(std::strtoull(length.c_str(), nullptr, 10) ==
                               portal::RequestFraming::contentLength(*head));
            const std::string again = portal::RequestFraming::headWithLength(*head, 7);
            FUZZ_CHECK(portal::RequestFraming::headLength(again) == again.size());
            // The request line handed on reads as it was read.
            const auto reread = portal::RequestFraming::parseHead(again);
            FUZZ_CHECK(reread && reread->method == head->method && reread->target == head->target &&
                       reread->version == head->version);
            if (why.empty()) FUZZ_CHECK(portal::RequestFraming::refusal(*reread).empty());
        }
        body = wire.substr(*end);
    }
    constexpr size_t kLimit = 4096;
    const Read whole = readBody(body, body.size(), kLimit);
    const Read pieces = readBody(body, body.empty() ? 0 : cutChoice % (body.size() + 1), kLimit);
    FUZZ_CHECK(whole.used <= body.size());
    FUZZ_CHECK(whole.body.size() <= kLimit);
    FUZZ_CHECK(whole.state == pieces.state && whole.body == pieces.body && whole.used == pieces.used);
    return 0;
}
