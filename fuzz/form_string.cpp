// The "name=value&..." texts the portal reads from login and registration bodies and from the
// "K5-Authorization" header. Every field comes back by its name, and decoding never grows a text.
#include "FuzzSupport.h"
#include "portal/FormString.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view s = fuzz::text(data, size);
    auto form = portal::FormString::parse(s);
    for (const auto& [name, value] : form.fields()) {
        FUZZ_CHECK(form.has(name));
        form.value(name);
    }
    FUZZ_CHECK(portal::FormString::percentDecode(s).size() <= s.size());
    return 0;
}
