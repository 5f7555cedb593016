/*
 * Names each object by its registered class name, falling back to the demangled C++ name, and
 * describes it as <name>.
 */
#include "pf/foundation/Object.h"

#include <typeinfo>

#include "pf/foundation/ClassRegistry.h"

namespace pf {

Object::~Object() = default;

std::string Object::className() const {
    // typeid on *this gives the most derived type, so a subclass reports its own name.
    std::type_index t(typeid(*this));
    if (auto name = ClassRegistry::nameOf(t)) return *name;
    return demangledName(t);
}

std::string Object::description() const { return "<" + className() + ">"; }

}  // namespace pf
