// How the portal reads the frame of one HTTP/1.1 request before the HTTP library parses it, as
// RFC 9112 gives it: the head is read whole first (at most kMaxHead bytes), looked at as it comes
// so that bytes that can never begin a request are refused at once, then its request line and
// field lines parsed, its Host field checked (exactly one, and a valid host with an optional
// port; an HTTP/1.1 request without one is refused) and its body's framing (chunked, one length,
// or none), and a chunked body is read with its trailer section. Every request is handed on as
// it was parsed: its head written again with CRLF line ends and one Content-Length, the length
// of the body read (0 without one), so the library never reads a byte the framing did not.
//
//   RequestFraming::HeadScanner scanner;
//   scanner.feed(more);                                   // Refused: answer 400 (414, 431), close
//   auto head = RequestFraming::parseHead(buffer.substr(0, scanner.length()));  // once Whole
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
    // field line must be a token, a colon and a value without CR or NUL; one that is not (a value
    // folded onto the next line among them) is named in `malformed` and left out.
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
    // The head again, every line ending in CRLF, with the body's length in place of its framing
    // fields (Transfer-Encoding, Content-Length) and without "Expect" (already answered): what
    // the library is handed, with or without a body.
    static std::string headWithLength(const Head& head, size_t contentLength);

    // The head of a request looked at as it arrives, each byte once: where it ends (as
    // headLength), and, as soon as it shows, what makes it a head parseHead would not take or
    // whose field lines it would name malformed (the request line or a field line gone wrong),
    // so that garbage is refused at its first bad byte instead of at a deadline.
    class HeadScanner {
    public:
        enum class State { Reading, Whole, Refused };
        // Looks at the bytes that follow those already seen; stops at the head's end or its first
        // fault (what comes after is not looked at).
        void feed(std::string_view bytes);
        State state() const { return state_; }
        // Bytes looked at: the head's length once Whole.
        size_t length() const { return length_; }
        // Why it is Refused.
        const char* fault() const { return fault_; }
        // The request line has not ended yet (a head too large with it is a target too long).
        bool inRequestLine() const;

    private:
        enum class At { Method, Target, Version, RequestLineEnd, LineStart, EmptyLineEnd, Name, Value, ValueEnd };
        void step(char c);
        void refuse(const char* why);

        State state_ = State::Reading;
        At at_ = At::Method;
        size_t length_ = 0;
        size_t part_ = 0;  // bytes of the method, target or version so far
        const char* fault_ = "";
    };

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
