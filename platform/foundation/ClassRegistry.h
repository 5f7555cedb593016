// Classes that must be found by name (response parsers named in a request, model classes named
// by the server reply, screens named by the router) register a factory and their parent's name.
// ClassRegistry then creates an object from a name and answers "is this object of that class or
// a subclass of it", as the phone's runtime did.
//
//   PF_REGISTER_CLASS(JVUser, pf::Object)          // in JVUser.cpp, at namespace scope
//   auto obj = pf::ClassRegistry::create("JVUser");
#pragma once

#include <functional>
#include <type_traits>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "pf/foundation/Object.h"

namespace pf {

class ClassRegistry {
public:
    using Factory = std::function<Ref<Object>()>;

    // Registers `name` for the C++ type `type`, whose parent class is the C++ type `parent`
    // (none for a direct subclass of pf::Object; the parent may register itself later). A null
    // factory registers a class that cannot be created by name (an abstract base).
    static void registerClass(const std::string& name, std::optional<std::type_index> parent,
                              std::type_index type, Factory factory);

    static bool isRegistered(const std::string& name);
    // Every registered name, sorted (tools that try each class of a kind, such as the fuzzers).
    static std::vector<std::string> allNames();
    static Ref<Object> create(const std::string& name);     // null when unknown or abstract
    static std::optional<std::string> nameOf(std::type_index type);
    static std::string parentOf(const std::string& name);   // "" for a root
    // True when `cls` is `ancestor` or derives from it through registered parents.
    static bool isSubclass(const std::string& cls, const std::string& ancestor);
    // The object's own class (its dynamic type) is `name` or a subclass of it.
    static bool isKindOf(const Object& object, const std::string& name);
    static bool isMemberOf(const Object& object, const std::string& name);
};

// The demangled C++ name of a type ("JVUser", "pf::View").
std::string demangledName(std::type_index type);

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
struct ClassRegistrar {
    ClassRegistrar(const char* name, std::optional<std::type_index> parent, std::type_index type,
                   ClassRegistry::Factory f) {
        ClassRegistry::registerClass(name, parent, type, std::move(f));
    }
};
}  // namespace detail

}  // namespace pf

#define PF_REGISTRY_CAT2(a, b) a##b
#define PF_REGISTRY_CAT(a, b) PF_REGISTRY_CAT2(a, b)
// Registers class `Cls` under its own name with parent `Parent` (a C++ class already declared,
// registered itself under its own name, or pf::Object). The registrar is named by a counter, not
// a line, so that sources compiled together as one unit never give two the same name.
#define PF_REGISTER_CLASS(Cls, Parent)                                                          \
    static ::pf::detail::ClassRegistrar PF_REGISTRY_CAT(pf_registrar_, __COUNTER__)(                \
        #Cls, ::pf::detail::parentType<Parent>(), typeid(Cls), &::pf::detail::createAs<Cls>)

