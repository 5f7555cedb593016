// Model classes that can be written into a keyed archive and read back implement Coding, as the
// phone's model classes adopted its coding protocol: encodeWithCoder() writes the fields by key,
// initWithCoder() reads them into a freshly created object (a missing key reads as zero).
//
// A coding class registers with Coding::add instead of ClassRegistry::add. The unarchiver only
// ever creates classes registered that way, so an archive cannot make it build an arbitrary
// registered object (a screen, a parser) by naming it.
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
//   pf::Coding::add<JVUser, pf::Object>();   // in the model's registration function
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

    // Registers `Cls` with the class registry (as ClassRegistry::add does) and as a class archives
    // may name.
    template <class Cls, class Parent>
    static void add() {
        addAs<Cls, Parent>(typeName<Cls>());
    }
    template <class Cls, class Parent>
    static void addAs(const std::string& name) {
        static_assert(std::is_base_of_v<Coding, Cls>, "a coding class implements pf::Coding");
        ClassRegistry::addAs<Cls, Parent>(name);
        registerCodingClass(name);
    }
};

}  // namespace pf
