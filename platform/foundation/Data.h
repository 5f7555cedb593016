// A byte buffer: reply bodies, files, cipher input and output, archived objects.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace pf {

class Data {
public:
    Data() = default;
    // Copies length bytes starting at bytes; with length 0 nothing is read.
    Data(const void* bytes, size_t length)
        : bytes_(static_cast<const uint8_t*>(bytes), static_cast<const uint8_t*>(bytes) + length) {}
    explicit Data(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    static Data fromString(std::string_view s) { return Data(s.data(), s.size()); }

    // Points into the owned vector. It becomes invalid after any append, resize or clear, and may
    // be null when the buffer is empty.
    const uint8_t* bytes() const { return bytes_.data(); }
    uint8_t* mutableBytes() { return bytes_.data(); }
    size_t length() const { return bytes_.size(); }
    size_t size() const { return bytes_.size(); }
    bool empty() const { return bytes_.empty(); }

    void append(const void* bytes, size_t length) {
        auto p = static_cast<const uint8_t*>(bytes);
        bytes_.insert(bytes_.end(), p, p + length);
    }
    void append(const Data& other) { append(other.bytes(), other.length()); }
    void append(std::string_view s) { append(s.data(), s.size()); }
    void resize(size_t n) { bytes_.resize(n); }
    void clear() { bytes_.clear(); }
    // Clamps rather than failing. A location at or past the end gives empty Data, and a length
    // that runs past the end is cut: subdata(8, 100) of 10 bytes gives the last 2.
    Data subdata(size_t location, size_t length) const {
        if (location >= bytes_.size()) return {};
        if (length > bytes_.size() - location) length = bytes_.size() - location;
        return Data(bytes_.data() + location, length);
    }

    // Reinterprets the raw bytes as chars with no encoding check; the view holds only while this
    // Data is unchanged.
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    std::string toString() const { return std::string(view()); }
    const std::vector<uint8_t>& vector() const { return bytes_; }
    std::vector<uint8_t>& vector() { return bytes_; }

    bool operator==(const Data& other) const = default;

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace pf
