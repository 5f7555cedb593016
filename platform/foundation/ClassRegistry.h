// Classes that must be found by name (response parsers named in a request, model classes named
// by the server reply, screens named by the router) register a factory and their parent's name.
// ClassRegistry then creates an object from a name and answers "is this object of that class or
// a subclass of it", as the phone's runtime did.
//
// Registration is explicit: each module has one function that registers its classes, and the
// program calls every one at start (nothing registers itself while a library loads).
//
//   pf::ClassRegistry::add<JVUser, pf::Object>();   // in the model's registration function
//   auto obj = pf::ClassRegistry::create("JVUser");
#pragma once

#include <functional>
#include <type_traits>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "pf/foundation/Object.h"

namespace pf {

// The demangled C++ name of a type ("JVUser", "pf::View").
std::string demangledName(std::type_index type);

namespace detail {
// T's name as the compiler spells it, known while compiling: demangledName(typeid(T)) without
// demangling at run time (a start registers some six hundred classes). Empty where the two
// spellings can differ (templates, anonymous namespaces, local classes).
template <class T>
constexpr std::string_view compiledTypeName() {
    constexpr std::string_view signature = __PRETTY_FUNCTION__;  // "... [with T = pf::View; ...]"
    constexpr std::string_view marker = "[with T = ";
    constexpr size_t from = signature.find(marker);
    if constexpr (from == std::string_view::npos) {
        return {};
    } else {
        constexpr std::string_view rest = signature.substr(from + marker.size());
        constexpr std::string_view name = rest.substr(0, rest.find_first_of(";]"));
        if constexpr (name.empty() || name.find_first_of("<>(){} ") != std::string_view::npos) return {};
        else return name;
    }
}
}  // namespace detail

// The name a class registers under by default: its demangled C++ name.
template <class T>
std::string typeName() {
    constexpr std::string_view compiled = detail::compiledTypeName<T>();
    if constexpr (compiled.empty()) return demangledName(typeid(T));
    else return std::string(compiled);
}

class ClassRegistry {
public:
    using Factory = std::function<Ref<Object>()>;

    // Registers `name` for the C++ type `type`, whose parent class is the C++ type `parent`
    // (none for a direct subclass of pf::Object; the parent may register itself later). A null
    // factory registers a class that cannot be created by name (an abstract base).
    static void registerClass(const std::string& name, std::optional<std::type_index> parent, std::type_index type,
                              Factory factory);
    // Registers the class `Cls` under its own C++ name with parent `Parent` (a registered class,
    // or pf::Object for a root), made by its default constructor, or by `factory` when given (a
    // class whose constructor takes arguments). An abstract class, or one without a default
    // constructor and no factory, is registered but cannot be created by name.
    template <class Cls, class Parent>
    static void add(Factory factory = nullptr) {
        addAs<Cls, Parent>(typeName<Cls>(), std::move(factory));
    }
    // The same under another name (a test's stand-in for a class of a module it does not link).
    template <class Cls, class Parent>
    static void addAs(const std::string& name, Factory factory = nullptr);

    // Takes `name` off the registry again: a stand-in a test registered goes with the test.
    static void unregisterClass(const std::string& name);

    static bool isRegistered(const std::string& name);
    // Every registered name, sorted (tools that try each class of a kind, such as the fuzzers).
    static std::vector<std::string> allNames();
    static Ref<Object> create(const std::string& name);  // null when unknown or abstract
    static std::optional<std::string> nameOf(std::type_index type);
    static std::string parentOf(const std::string& name);  // "" for a root
    // True when `cls` is `ancestor` or derives from it through registered parents.
    static bool isSubclass(const std::string& cls, const std::string& ancestor);
    // The object's own class (its dynamic type) is `name` or a subclass of it.
    static bool isKindOf(const Object& object, const std::string& name);
    static bool isMemberOf(const Object& object, const std::string& name);
};

namespace detail {
template <class P>
std::optional<std::type_index> parentType() {
    if constexpr (std::is_same_v<P, ::pf::Object>) {
        return std::nullopt;
    } else {
        return std::type_index(typeid(P));
    }
}

template <class T>
Ref<Object> createAs() {
    if constexpr (std::is_default_constructible_v<T> && !std::is_abstract_v<T>) {
        return std::make_shared<T>();
    } else {
        return nullptr;
    }
}
}  // namespace detail

template <class Cls, class Parent>
void ClassRegistry::addAs(const std::string& name, Factory factory) {
    static_assert(std::is_base_of_v<Object, Cls>, "a registered class is a pf::Object");
    static_assert(std::is_base_of_v<Parent, Cls>, "the parent must be a base of the class");
    registerClass(name, detail::parentType<Parent>(), typeid(Cls),
                  factory ? std::move(factory) : Factory(&detail::createAs<Cls>));
}

}  // namespace pf
