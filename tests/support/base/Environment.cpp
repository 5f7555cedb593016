// The test programs' setenv and unsetenv.
//
// Tests change the environment while background threads read it (libcurl's and OpenSSL's set-up
// on the task engine's thread, a portal's server). glibc's setenv reallocates the array that a
// concurrent getenv walks, and the reader then follows freed memory. These forms publish a new
// array and keep every earlier array and string: a reader sees the environment before or after
// the change, never freed memory.
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "support/base/Environment.h"

namespace {

struct Environments {
    std::mutex mutex;
    std::deque<std::string> entries;               // "name=value", never freed
    std::vector<std::unique_ptr<char*[]>> arrays;  // every array ever published
};

Environments& environments() {
    static auto* e = new Environments;
    return *e;
}

bool isEntryOf(const char* entry, const char* name, size_t length) {
    return std::strncmp(entry, name, length) == 0 && entry[length] == '=';
}

// Publishes `entry` in place of the variable `name` (nullptr: removes it). Called with the lock held.
void publish(const char* name, size_t length, const char* entry) {
    size_t count = 0;
    while (environ && environ[count]) ++count;
    auto array = std::make_unique<char*[]>(count + 2);
    size_t n = 0;
    bool replaced = false;
    for (size_t i = 0; i < count; ++i) {
        if (!isEntryOf(environ[i], name, length)) array[n++] = environ[i];
        else if (entry && !replaced) array[n++] = const_cast<char*>(entry), replaced = true;
    }
    if (entry && !replaced) array[n++] = const_cast<char*>(entry);
    array[n] = nullptr;
    __atomic_store_n(&environ, array.get(), __ATOMIC_RELEASE);
    environments().arrays.push_back(std::move(array));
}

bool validName(const char* name) { return name && *name && !std::strchr(name, '='); }

}  // namespace

namespace pftest {
void useThreadSafeEnvironment() {}

namespace {

// The variables of the services' addresses: a test points a service through pointServiceAt.
bool namesAServiceAddress(const std::string& name) {
    if (name == "PF_EXTRA_CA_FILE") return true;
    if (!name.starts_with("K5_") && !name.starts_with("QUANTAFLOW_")) return false;
    for (const char* end : {"URL", "URI", "HOST", "PREFIX", "BASE", "SITE", "ORIGIN"})
        if (name.ends_with(end)) return true;
    return false;
}

void put(const std::string& name, const std::optional<std::string>& value) {
    if (value) setenv(name.c_str(), value->c_str(), 1);
    else unsetenv(name.c_str());
    // The C library reads the time zone once; it is told of the change.
    if (name == "TZ") tzset();
}

}  // namespace

EnvironmentVariable::EnvironmentVariable(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    if (namesAServiceAddress(name_))
        throw std::invalid_argument(name_ + " is a service's address: point it with pftest::pointServiceAt");
    if (const char* found = std::getenv(name_.c_str())) found_ = found;
    put(name_, value);
}

EnvironmentVariable::~EnvironmentVariable() { put(name_, found_); }

}  // namespace pftest

extern "C" int setenv(const char* name, const char* value, int overwrite) {
    if (!validName(name)) {
        errno = EINVAL;
        return -1;
    }
    Environments& e = environments();
    std::lock_guard lock(e.mutex);
    const size_t length = std::strlen(name);
    if (!overwrite)
        for (char** p = environ; p && *p; ++p)
            if (isEntryOf(*p, name, length)) return 0;
    const std::string& entry = e.entries.emplace_back(std::string(name) + "=" + value);
    publish(name, length, entry.c_str());
    return 0;
}

extern "C" int unsetenv(const char* name) {
    if (!validName(name)) {
        errno = EINVAL;
        return -1;
    }
    std::lock_guard lock(environments().mutex);
    publish(name, std::strlen(name), nullptr);
    return 0;
}
