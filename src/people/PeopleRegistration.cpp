/*
 * Runs the API module's registration, then, once per process, registers PrivateMessageLocal with
 * PrivateMessage in the archive coding registry.
 */
#include "people/PeopleRegistration.h"

#include <mutex>

#include "api/ApiRegistration.h"
#include "people/PrivateMessageLocal.h"
#include "pf/foundation/Coding.h"

void registerPeopleClasses() {
    registerApiClasses();
    static std::once_flag once;
    std::call_once(once, [] { pf::Coding::add<PrivateMessageLocal, PrivateMessage>(); });
}
