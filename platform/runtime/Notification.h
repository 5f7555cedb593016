// A notification: a name, the object it is about (a Value; often a Ref<Object>), and a
// dictionary of details. Observers receive it as Ref<Notification> (or const Notification&).
#pragma once

#include <string>

#include "pf/foundation/Object.h"
#include "pf/foundation/Value.h"

namespace pf {

class Notification : public Object {
public:
    explicit Notification(std::string name, Value object = {}, Dictionary userInfo = {})
        : name_(std::move(name)), object_(std::move(object)), userInfo_(std::move(userInfo)) {}

    const std::string& name() const { return name_; }
    const Value& object() const { return object_; }
    const Dictionary& userInfo() const { return userInfo_; }

private:
    std::string name_;
    Value object_;
    Dictionary userInfo_;
};

}  // namespace pf
