// The HTTP client's process-wide settings a test may leave behind, watched in every test program
// that links the network module (pf_watch_process_state): the CA it trusts besides the system's
// (set only through pftest::TrustedCa) and its proxy.
#include "pf/net/HttpConfiguration.h"
#include "support/base/ProcessState.h"

namespace {

namespace state = pftest::ProcessState;

const bool watched = [] {
    state::watchValue(
        "the CA the HTTP client trusts (pftest::TrustedCa)",
        [] { return state::quoted(pf::HttpConfiguration::extraCaFile()); },
        reinterpret_cast<const void*>(&pf::HttpConfiguration::setExtraCaFile));
    state::watchValue(
        "the HTTP client's proxy", [] { return state::quoted(pf::HttpConfiguration::proxy()); },
        reinterpret_cast<const void*>(&pf::HttpConfiguration::setProxy));
    return true;
}();

}  // namespace
