#include "support/base/ServiceAddress.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

namespace pftest {

namespace {

struct Originals {
    std::mutex mutex;
    std::map<std::string, std::optional<std::string>> values;
};

Originals& originals() {
    static auto* o = new Originals;
    return *o;
}

}  // namespace

void pointServiceAt(const std::string& variable, const std::string& address) {
    Originals& o = originals();
    std::lock_guard lock(o.mutex);
    if (!o.values.contains(variable)) {
        const char* before = std::getenv(variable.c_str());
        o.values[variable] = before ? std::optional<std::string>(before) : std::nullopt;
    }
    setenv(variable.c_str(), address.c_str(), 1);
}

void restoreServiceAddress(const std::string& variable) {
    Originals& o = originals();
    std::lock_guard lock(o.mutex);
    auto found = o.values.find(variable);
    if (found == o.values.end()) return;
    if (found->second) setenv(variable.c_str(), found->second->c_str(), 1);
    else unsetenv(variable.c_str());
}

}  // namespace pftest
