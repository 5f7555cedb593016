// The statistics receiver's reading of what the client's statistics library sends: an upload is
// a POST whose body is the gzip stream of the batches' text, enciphered with AES-128-ECB under
// the upload key, one JSON record a line; the campaign activation is a GET whose "data" parameter
// is the Base64 of one record enciphered under the activation key. Deciphering and inflating are
// the portal's own (OpenSSL, zlib), apart from the client's code.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pf/foundation/Value.h"

namespace portal {

class StatisticsReceiver {
public:
    // Where a statistics request's "Content-Encoding" waits for its handler: the body is gzip
    // under AES, which the server would try (and fail) to inflate if it saw the header.
    static constexpr const char* kMovedContentEncoding = "X-Portal-Content-Encoding";
    // Moves a request's "Content-Encoding" fields to kMovedContentEncoding, before its body is read.
    template <class Headers>
    static void moveContentEncoding(Headers& headers) {
        auto range = headers.equal_range("Content-Encoding");
        std::vector<std::string> values;
        for (auto it = range.first; it != range.second; ++it) values.push_back(it->second);
        headers.erase(range.first, range.second);
        for (auto& v : values) headers.emplace(kMovedContentEncoding, std::move(v));
    }
    struct Keys {
        std::string appKey;         // the one app the receiver takes uploads for
        std::string uploadKey;      // 16 characters
        std::string activationKey;  // 16 characters
    };
    struct Outcome {
        int code = 200;     // 200, 400 for a bad request, 403 for another app's key
        std::string error;  // "" when the request was good
        std::vector<pf::Value> records;
    };
    using HeaderLookup = std::function<std::string(const std::string& name)>;

    // Checks the upload headers and reads the body. contentEncoding is the header's original value
    // (the server moves it aside so that it does not inflate the enciphered bytes itself).
    static Outcome readUpload(const HeaderLookup& header, const std::string& contentEncoding, const std::string& body,
                              const Keys& keys);
    // Reads the "data" parameter of an activation (already URL-decoded).
    static Outcome readActivation(const std::string& data, const Keys& keys);

    // What a body may inflate to; an upload past it is refused.
    static constexpr size_t kMaxInflatedBytes = size_t(16) << 20;

    // The steps on their own: inflate a gzip stream, and split a text into records, one a line,
    // every line ended by a line feed. A record is read as the client's writer forms it (the
    // field form and the escape table of the record formats), not as general JSON.
    static std::optional<std::string> gunzip(std::string_view stream);
    static std::optional<std::vector<pf::Value>> parseLines(std::string_view text);
    static std::optional<pf::Value> parseRecord(std::string_view line);
};

}  // namespace portal
