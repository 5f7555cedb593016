// A process-wide service a test puts in place for as long as a scope lives: one of the seams the
// composition root fills through a static setter (the account-change services, the send task's
// image preparer, the private-message sender, the text measurer of the models, the recorder's
// input...) or a hook of the same classes. The setter installs the test's own when the scope
// begins; when it ends, the one the getter answered before goes back, however the test ended
// (a failed ASSERT returns early) and whatever an earlier test of the process left there.
// Tests install these only through this; the layer check refuses the bare setters in tests/
// outside tests/support/.
//
//   const pftest::Installed services(&JovaActionOnLoginManager::setServices, &JovaActionOnLoginManager::services,
//                                    std::make_shared<RecordingAccountServices>());
//
//   std::optional<pftest::Installed> measurer_;                                   // a fixture's member,
//   measurer_.emplace(&InfoTextMeasurer::install, &InfoTextMeasurer::current, measurer);   // made in SetUp
//
// Made with no value, it only puts back: for a service the code under test installs itself (the
// tool manager installs the tools' services when it is made).
//
//   const pftest::Installed toolServices_{&JVToolServices::install, &JVToolServices::current};
//
// The test main's check (ProcessState.h) counts the scopes alive, each with where it was made,
// and watches each service replaced from its first replacement in the process on: a scope that
// outlives its test, or a service the code put in place after the scope ended, fails that test.
#pragma once

#include <functional>
#include <source_location>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "support/base/ProcessState.h"

namespace pftest {

class [[nodiscard]] Installed {
public:
    template <class Setter, class Getter, class Value>
    [[nodiscard]] Installed(Setter set, Getter get, Value&& value,
                            std::source_location where = std::source_location::current())
        : Installed(PutBack{}, set, get, where) {
        set(std::forward<Value>(value));
    }
    template <class Setter, class Getter>
    [[nodiscard]] Installed(Setter set, Getter get, std::source_location where = std::source_location::current())
        : Installed(PutBack{}, set, get, where) {}
    ~Installed() {
        if (putBack_) putBack_();
    }
    Installed(const Installed&) = delete;
    Installed& operator=(const Installed&) = delete;

    // What a getter answered, in words: for the check that a test leaves each service it
    // replaced as it found it (support/base/ProcessState.h).
    template <class T>
    static std::string describe(const T& value) {
        namespace state = ProcessState;
        using U = std::decay_t<T>;
        if constexpr (std::is_same_v<U, std::string>) return state::quoted(value);
        else if constexpr (std::is_same_v<U, bool>) return value ? "true" : "false";
        else if constexpr (std::is_enum_v<U>) return std::to_string(static_cast<long long>(value));
        else if constexpr (std::is_arithmetic_v<U>) return std::to_string(value);
        else if constexpr (std::is_pointer_v<U> && std::is_function_v<std::remove_pointer_t<U>>)
            return state::function(reinterpret_cast<const void*>(value));
        else if constexpr (std::is_pointer_v<U>) return state::object(static_cast<const void*>(value));
        else if constexpr (requires { value.use_count(); }) return state::object(value.get());
        else if constexpr (requires { value.target_type(); })
            return value ? state::callable(value.target_type()) : "none";
        else return "(not compared)";
    }

private:
    struct PutBack {};
    template <class Setter, class Getter>
    Installed(PutBack, Setter set, Getter get, std::source_location where)
        : putBack_([set, before = get()]() mutable { set(std::move(before)); }), alive_("pftest::Installed", where) {
        watchService(set, get, where);
    }

    // The service behind `set` is watched from its first replacement in the process on, under
    // the setter's name where the program knows it.
    template <class Setter, class Getter>
    static void watchService(const Setter& set, const Getter& get, std::source_location where) {
        const void* key = &typeid(Setter);
        std::string name;
        if constexpr (std::is_pointer_v<Setter> && std::is_function_v<std::remove_pointer_t<Setter>>) {
            key = reinterpret_cast<const void*>(set);
            name = ProcessState::function(key);
        }
        if (name.empty() || name.starts_with("the function at"))
            name = "the service a pftest::Installed first replaced at " + ProcessState::place(where);
        else name = "the service " + name + " sets";
        ProcessState::watchValue(
            std::move(name), [get] { return describe(get()); }, key, /*readNow*/ true);
    }

    std::function<void()> putBack_;
    ProcessState::Alive alive_;
};

}  // namespace pftest
