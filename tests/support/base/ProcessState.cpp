/*
 * Keeps one process-wide registry, under a mutex, of named watches and of the Alive scopes living
 * now, grouped by kind. watch and watchValue add a watch; take reads every watch into a Snapshot;
 * differences compares two snapshots part by part, using a watch's own first reading when the
 * watch began after the first snapshot. Reads run on a copied list outside the lock, so a watch
 * being read may register another. The text helpers turn values, addresses and source places into
 * the words of the difference lines.
 */
#include "support/base/ProcessState.h"

#include <cxxabi.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <utility>

namespace pftest::ProcessState {

namespace {

// A watch is known by its name: take and differences key their maps by it, which is why watch
// refuses a second watch of one name.
struct Watch {
    std::string name;
    Read read;
    const void* setter = nullptr;
    std::optional<Values> found;  // what it read when it began, for a watch begun inside a test
};

struct Registry {
    std::mutex mutex;
    std::vector<std::shared_ptr<Watch>> watches;
    // The live scopes by kind, each with where it was made.
    std::map<std::string, std::map<const Alive*, std::string>> alive;
};

// Made on first use and never destroyed, so the registry is still there for calls made while other
// static objects are torn down.
Registry& registry() {
    static auto* r = new Registry;
    return *r;
}

// __cxa_demangle returns a malloc'd buffer, which std::free releases; on failure the mangled name
// comes back as given.
std::string demangled(const char* name) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return status == 0 && plain ? plain.get() : name;
}

// "tests/app/XTest.cpp" out of an absolute path, or the last three parts of it.
const char* afterSlash(const char* path, int slashes) {
    // The first "/tests/" wins: "/src/repo/tests/app/XTest.cpp" gives "tests/app/XTest.cpp".
    if (const char* tests = std::strstr(path, "/tests/")) return tests + 1;
    // Otherwise it walks back counting slashes: with 3, "/a/b/c/d.cpp" stops at "b/c/d.cpp"; a
    // path with fewer slashes comes back whole.
    const char* p = path + std::char_traits<char>::length(path);
    while (p > path) {
        if (p[-1] == '/' && --slashes == 0) break;
        --p;
    }
    return p;
}

}  // namespace

void watch(std::string name, Read read, const void* setter, bool readNow) {
    auto entry = std::make_shared<Watch>(Watch{std::move(name), std::move(read), setter, std::nullopt});
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        // The check and the push share one lock, so two threads registering one name keep one
        // watch; the later call returns without reading anything.
        for (const auto& w : r.watches)
            if (w->name == entry->name || (setter && w->setter == setter)) return;
        r.watches.push_back(entry);
    }
    // Read outside the lock: a watch may reach a service that begins a watch of its own.
    if (readNow) entry->found = entry->read();
}

void watchValue(std::string name, std::function<std::string()> read, const void* setter, bool readNow) {
    // One value is stored under the part "", which differences prints with no part after the name.
    Read values = [read = std::move(read)] { return Values{{"", read()}}; };
    watch(std::move(name), std::move(values), setter, readNow);
}

// Copying the shared pointers under the lock lets every read run unlocked; a watch added meanwhile
// is left out of this snapshot.
Snapshot take() {
    std::vector<std::shared_ptr<Watch>> watches;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        watches = r.watches;
    }
    Snapshot snapshot;
    for (const auto& w : watches) snapshot.watches[w->name] = w->read();
    return snapshot;
}

std::vector<std::string> differences(const Snapshot& before, const Snapshot& after) {
    std::map<std::string, Values> found;
    {
        Registry& r = registry();
        std::lock_guard lock(r.mutex);
        // Only watches begun with readNow have a first reading to fall back on.
        for (const auto& w : r.watches)
            if (w->found) found[w->name] = *w->found;
    }
    std::vector<std::string> lines;
    for (const auto& [name, now] : after.watches) {
        const Values* then = nullptr;
        if (auto it = before.watches.find(name); it != before.watches.end()) then = &it->second;
        else if (auto began = found.find(name); began != found.end()) then = &began->second;
        // A watch begun after `before` without readNow has nothing to compare with and is skipped.
        if (!then) continue;
        Values parts = now;
        // The parts are the union of both sides, so a key removed shows too: before {"a":"1"},
        // after {"b":"2"} gives "a: before 1, after (absent)" and "b: before (absent), after 2".
        for (const auto& [part, value] : *then) parts.try_emplace(part);
        for (const auto& [part, unused] : parts) {
            const auto a = then->find(part);
            const auto b = now.find(part);
            const std::string was = a == then->end() ? "(absent)" : a->second;
            const std::string is = b == now.end() ? "(absent)" : b->second;
            if (was == is) continue;
            lines.push_back(name + (part.empty() ? "" : " " + part) + ": before " + was + ", after " + is);
        }
    }
    return lines;
}

std::string shortened(const std::string& text) {
    constexpr size_t kLongest = 200;
    if (text.size() <= kLongest) return text;
    size_t cut = kLongest;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole characters
    return text.substr(0, cut) + "... (" + std::to_string(text.size()) + " bytes)";
}

// The quotes are added before shortening, so a long text loses its closing quote.
std::string quoted(const std::string& text) { return shortened("\"" + text + "\""); }

std::string object(const void* address) {
    if (!address) return "none";
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return std::string("the object at ") + text;
}

std::string function(const void* address) {
    if (!address) return "none";
    Dl_info info{};
    // A name is given only when dladdr finds a symbol starting exactly at the address; an address
    // inside a function prints as a raw pointer.
    if (dladdr(address, &info) && info.dli_sname && info.dli_saddr == address) {
        std::string name = demangled(info.dli_sname);
        // Drops the parameter list: "ns::f(int)" becomes "ns::f".
        return name.substr(0, name.find('('));
    }
    char text[32];
    std::snprintf(text, sizeof text, "%p", address);
    return std::string("the function at ") + text;
}

std::string callable(const std::type_info& target) { return "a function (" + demangled(target.name()) + ")"; }

std::string place(const std::source_location& where) {
    return std::string(afterSlash(where.file_name(), 3)) + ":" + std::to_string(where.line());
}

// Keyed by `this`, so each scope is its own entry even when several are made at one place.
Alive::Alive(const char* kind, std::source_location where) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.alive[kind][this] = place(where);
}

Alive::~Alive() {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // The destructor does not keep its kind, so it erases from every kind; a kind left empty reads
    // as "none".
    for (auto& [kind, scopes] : r.alive) scopes.erase(this);
}

std::string aliveScopes(const std::string& kind) {
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto scopes = r.alive.find(kind);
    if (scopes == r.alive.end() || scopes->second.empty()) return "none";
    // A multiset keeps duplicates and sorts the places: two scopes from one line read "2, made at
    // tests/a/X.cpp:10 tests/a/X.cpp:10".
    std::multiset<std::string> places;
    for (const auto& [scope, where] : scopes->second) places.insert(where);
    std::string text = std::to_string(places.size()) + ", made at";
    for (const auto& where : places) text += " " + where;
    return text;
}

}  // namespace pftest::ProcessState
