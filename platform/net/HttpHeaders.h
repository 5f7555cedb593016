// HTTP header fields in the order they were given or received. Names compare without regard to
// case; a name may appear more than once (Set-Cookie).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pf {

class HttpHeaders {
public:
    using Field = std::pair<std::string, std::string>;

    HttpHeaders() = default;
    HttpHeaders(std::initializer_list<Field> fields) : fields_(fields) {}

    // The first value for `name`, or nullopt.
    std::optional<std::string> find(std::string_view name) const;
    std::string value(std::string_view name) const { return find(name).value_or(std::string()); }
    std::vector<std::string> values(std::string_view name) const;
    bool has(std::string_view name) const { return find(name).has_value(); }

    void set(std::string name, std::string value);  // replaces every field of that name
    void add(std::string name, std::string value);  // appends another field
    void remove(std::string_view name);
    // Appends text to the value of the last field (an obsolete folded header line continues it).
    void appendToLast(std::string_view text);

    const std::vector<Field>& fields() const { return fields_; }
    std::vector<Field>::const_iterator begin() const { return fields_.begin(); }
    std::vector<Field>::const_iterator end() const { return fields_.end(); }
    size_t size() const { return fields_.size(); }
    bool empty() const { return fields_.empty(); }

    static bool sameName(std::string_view a, std::string_view b);

private:
    std::vector<Field> fields_;
};

}  // namespace pf
