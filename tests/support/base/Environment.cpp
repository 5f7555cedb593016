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
