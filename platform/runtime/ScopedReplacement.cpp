#include "pf/runtime/ScopedReplacement.h"

#include <cstdio>
#include <cstdlib>

#include "pf/runtime/MainThread.h"

namespace pf {

namespace {

// Made and ended on the main thread only.
const ReplacementScope*& innermost() {
    static const ReplacementScope* scope = nullptr;
    return scope;
}

}  // namespace

ReplacementScope::ReplacementScope() : outer_(innermost()) {
    PF_CHECK_MAIN_THREAD();
    innermost() = this;
}

ReplacementScope::~ReplacementScope() {
    PF_CHECK_MAIN_THREAD();
    if (innermost() != this) {
        // Putting back what this one found would undo the inner one's objects only in part.
        std::fprintf(stderr, "a replacement of shared services ended while one made inside it was still in place\n");
        std::abort();
    }
    innermost() = outer_;
}

int ReplacementScope::inPlace() {
    PF_CHECK_MAIN_THREAD();
    int count = 0;
    for (const ReplacementScope* scope = innermost(); scope; scope = scope->outer_) ++count;
    return count;
}

}  // namespace pf
