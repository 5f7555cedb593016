// Keyed archives from disk (private messages, tool records, download sections, cached models),
// including the model objects they revive by class name. What reads must archive again and read
// back.
#include "FuzzSupport.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::home();
    // The model modules must be loaded, or no archived model could be revived.
    for (const char* name : {"JVUser", "JVTool", "PrivateMessage", "PrivateMessageLocal", "OPF_User", "InfoBanner"})
        FUZZ_CHECK(pf::ClassRegistry::isRegistered(name));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto value = pf::KeyedUnarchiver::unarchiveObject(fuzz::bytes(data, size));
    if (!value) return 0;
    pf::Error error;
    pf::Data again = pf::KeyedArchiver::archivedData(*value, &error);
    if (again.empty()) return 0;
    FUZZ_CHECK(pf::KeyedUnarchiver::unarchiveObject(again));
    return 0;
}
