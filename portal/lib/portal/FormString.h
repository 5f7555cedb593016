// The "name=value&name=value" texts the client enciphers into login and registration bodies and
// sends in the "K5-Authorization" header. Values may or may not be percent-encoded (the client's
// first login sends them raw, its silent re-login encoded), so only well-formed %XX sequences are
// decoded and a '+' stays a '+'.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace portal {

class FormString {
public:
    static FormString parse(std::string_view text);
    static std::string percentDecode(std::string_view text);

    bool has(std::string_view name) const;
    // The first value under the name, or "" when absent.
    std::string value(std::string_view name) const;
    const std::vector<std::pair<std::string, std::string>>& fields() const { return fields_; }

private:
    std::vector<std::pair<std::string, std::string>> fields_;
};

}  // namespace portal
