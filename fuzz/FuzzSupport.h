// What every fuzz target shares: the input as text, a private application home made once per
// process (stores, themes and tools are unpacked there, never in the user's), and a check that
// stops the process loudly when a property the target asserts does not hold, so libFuzzer (or
// the corpus replay of the ordinary build) reports the input that broke it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "pf/foundation/Data.h"

namespace fuzz {

inline std::string_view text(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

inline pf::Data bytes(const uint8_t* data, size_t size) { return pf::Data(data, size); }

// The application home of this process: a fresh temporary folder, set as PF_APP_HOME.
const std::string& home();

// A fresh, empty folder below the home for one input; the previous one is removed.
std::string freshFolder(const std::string& name);

[[noreturn]] void fail(const char* what, const char* file, int line);

// Splits the input into a few leading choice bytes and the rest.
struct Input {
    const uint8_t* data;
    size_t size;
    uint8_t take() {
        if (!size) return 0;
        --size;
        return *data++;
    }
    std::string_view rest() const { return text(data, size); }
};

}  // namespace fuzz

#define FUZZ_CHECK(cond)                                      \
    do {                                                      \
        if (!(cond)) ::fuzz::fail(#cond, __FILE__, __LINE__); \
    } while (0)
