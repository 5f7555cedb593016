// A row in a section of a table.
#pragma once

#include <cstdint>
#include <functional>

namespace pf {

struct IndexPath {
    int32_t section = 0;
    int32_t row = 0;

    constexpr IndexPath() = default;
    constexpr IndexPath(int32_t sectionIndex, int32_t rowIndex) : section(sectionIndex), row(rowIndex) {}
    // Takes the row first, the reverse of the constructor: forRow(2, 1) is section 1, row 2.
    static constexpr IndexPath forRow(int32_t row, int32_t section) { return {section, row}; }

    // Compares section first and row second, so every row of section 0 sorts before section 1.
    constexpr auto operator<=>(const IndexPath&) const = default;
};

}  // namespace pf

template <>
struct std::hash<pf::IndexPath> {
    size_t operator()(const pf::IndexPath& p) const noexcept {
        // The section fills the high 32 bits; the row is cast to unsigned so a negative row cannot
        // spread into them: (1, 2) hashes 0x100000002.
        return std::hash<int64_t>()((int64_t(p.section) << 32) ^ uint32_t(p.row));
    }
};
