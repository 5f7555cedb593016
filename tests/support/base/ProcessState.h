// What a test may leave behind in the process for the tests after it: the settings store's keys,
// the network's status, the configuration's overrides, the services put in place through
// pftest::Installed, and what each layer's support adds (the CA the HTTP client trusts, the log's
// level, the session...). The test main takes a snapshot of everything watched before each test
// and another after the test's own teardown; a difference fails that test, naming what changed
// with its value before and after. A watch reads values only (no file, no folder walked), so the
// check costs a comparison.
//
//   pftest::ProcessState::watchValue("the log's level", [] { return std::to_string(ZVLogLevel()); });
//   pftest::ProcessState::watch("the settings store's key", [] { return keysAndValues(); });
//
// A layer's support registers the watches of its layer's state from an object linked into every
// test program that links the layer (pf_watch_process_state, tests/support/CMakeLists.txt), so a
// watch is on in every program whose code can change what it watches. pftest::Installed watches
// each service it replaces from its first use in the process on.
#pragma once

#include <functional>
#include <map>
#include <source_location>
#include <string>
#include <typeinfo>
#include <vector>

namespace pftest::ProcessState {

// What one watch reads: one value under the part "", or one value per part (a settings key, a
// configuration key); a part missing on one side reads as absent.
using Values = std::map<std::string, std::string>;
using Read = std::function<Values()>;

// Watches `name` from now on; a name, or a setter, watched already keeps its first watch.
// `setter` (optional) is the function that changes the watched state, so that pftest::Installed
// does not watch it twice. With `readNow`, what it reads now is what a test running already found
// (a watch begun inside a test).
void watch(std::string name, Read read, const void* setter = nullptr, bool readNow = false);
void watchValue(std::string name, std::function<std::string()> read, const void* setter = nullptr,
                bool readNow = false);

struct Snapshot {
    std::map<std::string, Values> watches;
};
Snapshot take();
// One line per difference, "<name> [<part>]: before <value>, after <value>". A watch begun after
// `before` was taken compares with what it read when it began.
std::vector<std::string> differences(const Snapshot& before, const Snapshot& after);

// Words for values, shared by the watches.
std::string shortened(const std::string& text);        // cut short past 200 bytes
std::string quoted(const std::string& text);           // "text", shortened
std::string object(const void* address);               // "none" or "the object at 0x..."
std::string function(const void* address);             // "none" or the function's name where known
std::string callable(const std::type_info& target);    // the type of what a std::function holds
std::string place(const std::source_location& where);  // "tests/app/XTest.cpp:12"

// A scope that must not outlive its test (pftest::Installed's), counted by kind while it lives.
class [[nodiscard]] Alive {
public:
    Alive(const char* kind, std::source_location where);
    ~Alive();
    Alive(const Alive&) = delete;
    Alive& operator=(const Alive&) = delete;
};
// The scopes of `kind` alive now: "none", or how many and where each was made.
std::string aliveScopes(const std::string& kind);

// The watches of the platform's state, which every test program has: the test main's.
void watchPlatform();

}  // namespace pftest::ProcessState
