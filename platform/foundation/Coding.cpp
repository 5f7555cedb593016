/*
 * Keeps one process-wide set of names registered as coding classes behind a reader-writer lock.
 * Registration takes the lock exclusively, and membership checks take it shared, so many checks
 * can run at once.
 */
#include "pf/foundation/Coding.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_set>

namespace pf {

namespace {
struct CodingClasses {
    std::shared_mutex mutex;
    std::unordered_set<std::string> names;
};
CodingClasses& codingClasses() {
    static CodingClasses* c = new CodingClasses;  // never destroyed: static registrations may outlive main
    return *c;
}
}  // namespace

void Coding::registerCodingClass(const std::string& name) {
    auto& c = codingClasses();
    std::unique_lock lock(c.mutex);
    // Registering a name twice leaves a single entry.
    c.names.insert(name);
}

bool Coding::isCodingClass(const std::string& name) {
    auto& c = codingClasses();
    std::shared_lock lock(c.mutex);
    return c.names.count(name) != 0;
}

}  // namespace pf
