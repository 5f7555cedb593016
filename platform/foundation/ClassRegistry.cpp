/*
 * Keeps a process-wide table from class names to factories and parent types, and a reverse table
 * from type to name, both behind one shared mutex. Registration and removal lock it exclusively,
 * while lookups share it. Parents are stored as types and turned into names on demand, through the
 * reverse table or, for an unregistered parent type, its demangled name. isSubclass climbs these
 * names upward.
 */
#include "pf/foundation/ClassRegistry.h"

#include <cxxabi.h>

#include <algorithm>
#include <cstdlib>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>

namespace pf {

namespace {

struct Entry {
    std::optional<std::type_index> parent;
    ClassRegistry::Factory factory;
};

struct Registry {
    std::shared_mutex mutex;
    std::unordered_map<std::string, Entry> byName;
    std::unordered_map<std::type_index, std::string> byType;
};

Registry& registry() {
    static Registry* r = new Registry;  // never destroyed: static registrations may outlive main
    return *r;
}

}  // namespace

std::string demangledName(std::type_index type) {
    int status = 0;
    // __cxa_demangle allocates its result with malloc, hence the free; on failure the raw mangled
    // name is returned.
    char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : type.name();
    std::free(d);
    return out;
}

void ClassRegistry::registerClass(const std::string& name, std::optional<std::type_index> parent, std::type_index type,
                                  Factory factory) {
    auto& r = registry();
    std::unique_lock lock(r.mutex);
    // Registering a name again replaces its factory and parent. A type registered under a second
    // name maps to the second from then on, while the first name's entry stays.
    r.byName[name] = Entry{parent, std::move(factory)};
    r.byType.insert_or_assign(type, name);
}

void ClassRegistry::unregisterClass(const std::string& name) {
    auto& r = registry();
    std::unique_lock lock(r.mutex);
    r.byName.erase(name);
    // Removes every type mapped to this name, so nameOf no longer finds it and parent lookups fall
    // back to the demangled name.
    std::erase_if(r.byType, [&name](const auto& entry) { return entry.second == name; });
}

bool ClassRegistry::isRegistered(const std::string& name) {
    auto& r = registry();
    std::shared_lock lock(r.mutex);
    return r.byName.count(name) != 0;
}

std::vector<std::string> ClassRegistry::allNames() {
    std::vector<std::string> names;
    {
        auto& r = registry();
        std::shared_lock lock(r.mutex);
        names.reserve(r.byName.size());
        for (const auto& [name, entry] : r.byName) names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

Ref<Object> ClassRegistry::create(const std::string& name) {
    Factory f;
    {
        auto& r = registry();
        std::shared_lock lock(r.mutex);
        auto it = r.byName.find(name);
        if (it == r.byName.end()) return nullptr;
        // The factory is copied out and called after the lock is released, so a factory may itself
        // register or create classes without deadlocking on the non-recursive mutex.
        f = it->second.factory;
    }
    return f ? f() : nullptr;
}

std::optional<std::string> ClassRegistry::nameOf(std::type_index type) {
    auto& r = registry();
    std::shared_lock lock(r.mutex);
    auto it = r.byType.find(type);
    if (it == r.byType.end()) return std::nullopt;
    return it->second;
}

namespace {
// Caller holds the lock.
std::string parentName(const Registry& r, const std::string& name) {
    auto it = r.byName.find(name);
    if (it == r.byName.end() || !it->second.parent) return {};
    auto p = r.byType.find(*it->second.parent);
    return p == r.byType.end() ? demangledName(*it->second.parent) : p->second;
}
}  // namespace

std::string ClassRegistry::parentOf(const std::string& name) {
    auto& r = registry();
    std::shared_lock lock(r.mutex);
    return parentName(r, name);
}

bool ClassRegistry::isSubclass(const std::string& cls, const std::string& ancestor) {
    if (ancestor.empty()) return false;
    // These root names answer true for any class, registered or not.
    if (ancestor == "Object" || ancestor == "pf::Object" || ancestor == "NSObject") return true;
    auto& r = registry();
    std::shared_lock lock(r.mutex);
    std::string cur = cls;
    // The cap of 64 steps ends the walk even if parent links form a loop.
    for (int depth = 0; depth < 64 && !cur.empty(); ++depth) {
        if (cur == ancestor) return true;
        cur = parentName(r, cur);
    }
    return false;
}

bool ClassRegistry::isKindOf(const Object& object, const std::string& name) {
    return isSubclass(object.className(), name);
}

bool ClassRegistry::isMemberOf(const Object& object, const std::string& name) { return object.className() == name; }

}  // namespace pf
