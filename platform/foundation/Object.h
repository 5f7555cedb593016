// The base of every object of the platform and of the system. Objects live in shared pointers:
// Ref<T> is a retained reference, Weak<T> one that does not keep the object alive (delegates,
// observers, a superview). self<T>() gives an object its own Ref from inside a member function.
#pragma once

#include <memory>
#include <string>

namespace pf {

template <class T>
using Ref = std::shared_ptr<T>;
template <class T>
using Weak = std::weak_ptr<T>;

class Object : public std::enable_shared_from_this<Object> {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    // The name the class is registered under in ClassRegistry, or its demangled C++ name.
    std::string className() const;
    virtual std::string description() const;

    // A Ref to this object; the object must already be owned by a Ref.
    template <class T = Object>
    Ref<T> self() {
        return std::static_pointer_cast<T>(shared_from_this());
    }
    template <class T = Object>
    Ref<const T> self() const {
        return std::static_pointer_cast<const T>(shared_from_this());
    }
    template <class T = Object>
    Weak<T> weakSelf() {
        return self<T>();
    }
};

// Makes an object owned by a Ref from the start.
template <class T, class... Args>
Ref<T> make(Args&&... args) {
    return std::make_shared<T>(std::forward<Args>(args)...);
}

template <class T, class U>
Ref<T> cast(const Ref<U>& r) {
    return std::dynamic_pointer_cast<T>(r);
}

}  // namespace pf
