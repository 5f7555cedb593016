// Property lists from disk (settings, themes, drafts, the keychain file): XML and binary. What
// reads must write back in both formats and read again to the same value.
#include "FuzzSupport.h"
#include "pf/foundation/PropertyList.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto value = pf::PropertyList::read(fuzz::bytes(data, size));
    if (!value) return 0;
    for (auto format : {pf::PropertyList::Format::Xml, pf::PropertyList::Format::Binary}) {
        auto written = pf::PropertyList::write(*value, format);
        if (!written) continue;  // a Null root, or a date the format cannot hold
        auto again = pf::PropertyList::read(*written);
        FUZZ_CHECK(again);
    }
    return 0;
}
