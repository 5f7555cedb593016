// Model classes that can be written into a keyed archive and read back implement Coding, as the
// phone's model classes adopted its coding protocol: encodeWithCoder() writes the fields by key,
// initWithCoder() reads them into a freshly created object (a missing key reads as zero).
//
// A coding class registers with PF_REGISTER_CODING_CLASS instead of PF_REGISTER_CLASS. The
// unarchiver only ever creates classes registered that way, so an archive cannot make it build
// an arbitrary registered object (a screen, a parser) by naming it.
//
//   class JVUser : public pf::Object, public pf::Coding {
//       void encodeWithCoder(pf::KeyedArchiver& coder) const override {
//           coder.encodeObject(name_, "name");
//           coder.encodeInt64(uid_, "uid");
//       }
//       void initWithCoder(const pf::KeyedUnarchiver& coder) override {
//           name_ = coder.decodeString("name");
//           uid_ = coder.decodeInt64("uid");
//       }
//   };
//   PF_REGISTER_CODING_CLASS(JVUser, pf::Object)   // in JVUser.cpp
#pragma once

#include <string>
#include <type_traits>

#include "pf/foundation/ClassRegistry.h"

namespace pf {

class KeyedArchiver;
class KeyedUnarchiver;

class Coding {
public:
    virtual ~Coding() = default;
    virtual void encodeWithCoder(KeyedArchiver& coder) const = 0;
    // Called on an object just made by its class's factory. Nested objects are already decoded.
    // Call coder.failWithError() to refuse the archive.
    virtual void initWithCoder(const KeyedUnarchiver& coder) = 0;

    static void registerCodingClass(const std::string& name);
    static bool isCodingClass(const std::string& name);
};

namespace detail {
struct CodingRegistrar {
    explicit CodingRegistrar(const char* name) { Coding::registerCodingClass(name); }
};
}  // namespace detail

}  // namespace pf

#define PF_REGISTER_CODING_CLASS(Cls, Parent)                                                    \
    static_assert(std::is_base_of_v<::pf::Coding, Cls>, #Cls " must implement pf::Coding");      \
    PF_REGISTER_CLASS(Cls, Parent);                                                               \
    static ::pf::detail::CodingRegistrar PF_REGISTRY_CAT(pf_coding_registrar_, __COUNTER__)(#Cls)
