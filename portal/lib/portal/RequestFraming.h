// How the portal reads the frame of one HTTP/1.1 request before the HTTP library parses it, as
// RFC 9112 gives it: the head is read whole first (at most kMaxHead bytes), its request line and
// field lines parsed, its Host field checked (exactly one, and a valid host with an optional
// port; an HTTP/1.1 request without one is refused) and its body's framing (chunked, one length,
// or none), and a chunked body is read with its trailer section and handed on with a
// Content-Length, since the library stops at a trailer.
//
//   auto end = RequestFraming::headLength(buffer);        // none: the head has not all come
//   auto head = RequestFraming::parseHead(buffer.substr(0, *end));   // none: answer 400, close
//   if (auto why = RequestFraming::refusal(*head)) ...    // answer 400, close
//   RequestFraming::ChunkedBody body(maxBody);
//   buffer.erase(0, body.feed(rest));                     // until body.state() is Done
//   RequestFraming::headWithLength(*head, body.body().size()) + body.body() + what follows
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace portal {

struct RequestFraming {
    static constexpr size_t kMaxHead = 64 * 1024;     // request line and fields; 431 past it
    static constexpr size_t kMaxChunkLine = 4096;     // a chunk-size line with its extensions
    static constexpr size_t kMaxTrailer = 64 * 1024;  // the trailer section

    struct Head {
        std::string method, target, version;
        std::vector<std::pair<std::string, std::string>> fields;  // in order, values trimmed
        std::string malformed;  // what is wrong with a field line that does not parse; "" when none
        // The values of every field line of that name (case-insensitive), in order.
        std::vector<std::string> values(std::string_view name) const;
    };

    // The length of the head at the start of `buffer`, its empty line included ("\r\n\r\n", or
    // bare line feeds); none while the empty line has not come.
    static std::optional<size_t> headLength(std::string_view buffer);
    // The request line and field lines of a head; none when it has no request line of the form
    // "method SP target SP HTTP/d.d" (a token, then neither spaces nor control characters). A
    // field line must be a token, a colon and the value; one that is not (a value folded onto
    // the next line among them) is named in `malformed` and left out.
    static std::optional<Head> parseHead(std::string_view head);
    // Why the head must be refused with 400 ("" when it need not): a field line that does not
    // parse; a Host field missing from an HTTP/1.1 request, more than one, or one whose value is
    // no host; a Transfer-Encoding field whose codings are not chunked alone; a Content-Length
    // that is not a number, or lengths that differ (in one field's list or across fields).
    static std::string refusal(const Head& head);
    // uri-host [":" port] of RFC 3986: a registered name or IPv4 address, or an IP literal in
    // brackets; the empty value is allowed.
    static bool isValidHost(std::string_view value);
    // The request's transfer codings are exactly "chunked".
    static bool isChunked(const Head& head);
    // The body's length by the Content-Length fields of a head refusal() let through; 0 without
    // one, the largest size_t past it.
    static size_t contentLength(const Head& head);
    // The head again with the body's length in place of its framing fields (Transfer-Encoding,
    // Content-Length) and without "Expect" (already answered).
    static std::string headWithLength(const Head& head, size_t contentLength);

    // A chunked body read as it arrives: chunk sizes with their extensions, the data, the last
    // chunk and the trailer section (its fields are dropped, as RFC 9112 allows).
    class ChunkedBody {
    public:
        enum class State { Reading, Done, Malformed, TooLarge };

        explicit ChunkedBody(size_t maxBody) : maxBody_(maxBody) {}
        // Takes bytes from the front of `input` and answers how many it used; takes none once
        // done or failed.
        size_t feed(std::string_view input);
        State state() const { return state_; }
        const std::string& body() const { return body_; }

    private:
        enum class Part { Size, Data, DataEnd, Trailer };
        void line(std::string_view text);

        size_t maxBody_;
        State state_ = State::Reading;
        Part part_ = Part::Size;
        std::string line_;
        size_t remaining_ = 0;  // of the chunk being read
        size_t trailer_ = 0;    // bytes of the trailer section so far
        std::string body_;
    };
};

}  // namespace portal
