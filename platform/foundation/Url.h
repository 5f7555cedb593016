// A URL, parsed per RFC 3986: absolute ("https://user@host:8443/a/b?q=1#f") or a relative
// reference ("../c?x"). The string given is kept exactly as absoluteString(), never re-encoded;
// a string that is not a valid URI reference (a space, a non-ASCII character, a bad "%" escape)
// makes an invalid Url. Callers that start from raw text escape it first with
// text::percentEncode(..., AllowedCharacters::legacyUrl()).
//
//   pf::Url base("http://a/b/c/d;p?q");
//   base.resolve("../g").absoluteString();   // "http://a/b/g"
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class Url {
public:
    struct QueryItem {
        std::string name;
        std::optional<std::string> value;  // none for "name" without "="
        bool operator==(const QueryItem&) const = default;
    };

    Url() = default;  // invalid
    explicit Url(std::string_view string);
    // A file URL of a local path ("file:///tmp/a%20b.txt"); a relative path is taken from the
    // current directory.
    static Url fileUrl(std::string_view path);

    bool isValid() const { return valid_; }
    const std::string& absoluteString() const { return string_; }
    bool isRelative() const { return valid_ && !hasScheme_; }  // no scheme
    bool isFileUrl() const { return valid_ && scheme_ == "file"; }

    const std::string& scheme() const { return scheme_; }  // lower case; "" when none
    bool hasAuthority() const { return hasAuthority_; }
    const std::string& user() const { return user_; }  // as written (still escaped)
    const std::string& password() const { return password_; }
    const std::string& host() const { return host_; }  // lower case, without IPv6 brackets
    int port() const { return port_; }                 // -1 when none is given
    // The path percent-decoded, without a trailing "/" (except the root "/"), as the phone's
    // path property answered; percentEncodedPath() is the path exactly as written.
    std::string path() const;
    const std::string& percentEncodedPath() const { return path_; }
    const std::string& query() const { return query_; }        // without "?", still escaped
    const std::string& fragment() const { return fragment_; }  // without "#", still escaped
    bool hasQuery() const { return hasQuery_; }
    bool hasFragment() const { return hasFragment_; }

    // The last component of path(): "c.png" of "/a/c.png", "/" of "/", "" of no path.
    std::string lastPathComponent() const;
    // The part of lastPathComponent() after its last "." ("" when none, or for ".profile").
    std::string pathExtension() const;
    // The query split at "&" and each piece at its first "=", names and values decoded ("+"
    // stays "+"); empty pieces are skipped; a piece with a bad escape keeps its raw text.
    std::vector<QueryItem> queryItems() const;
    // The decoded value of the first query item of that name.
    std::optional<std::string> queryValue(std::string_view name) const;

    // The reference resolved against this URL as base (RFC 3986 section 5.2), dot segments
    // removed. Invalid when the reference is invalid or this URL is not absolute.
    Url resolve(std::string_view reference) const;

    bool operator==(const Url& other) const { return valid_ == other.valid_ && string_ == other.string_; }

private:
    bool parse(std::string_view s);

    std::string string_;
    std::string scheme_, user_, password_, host_, path_, query_, fragment_;
    std::string authority_;  // as written, for resolution
    int port_ = -1;
    bool valid_ = false;
    bool hasScheme_ = false, hasAuthority_ = false, hasQuery_ = false, hasFragment_ = false;
};

}  // namespace pf
