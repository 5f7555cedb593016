// Keyed archives from disk (private messages, tool records, download sections, cached models),
// including the model objects they revive by class name. What reads must archive again and read
// back.
#include "FuzzSupport.h"
#include "model/ModelRegistration.h"
#include "people/PeopleRegistration.h"
#include "pf/foundation/ClassRegistry.h"
#include "pf/foundation/KeyedArchiver.h"
#include "pf/foundation/KeyedUnarchiver.h"
#include "share/ShareRegistration.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::home();
    // The archived classes of every module that writes archives, or no model could be revived.
    registerModelClasses();
    registerPeopleClasses();
    registerShareClasses();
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
