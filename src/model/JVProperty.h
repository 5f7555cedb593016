// A model property: the getter name(), the setter setName(v) and the member name_, as the
// phone's declared properties gave them. Models are changed on the main thread only.
#pragma once

#include <utility>

#define JV_PROPERTY(Type, name, setter)                              \
public:                                                              \
    const Type& name() const { return name##_; }                     \
    void setter(Type value) { name##_ = std::move(value); }          \
                                                                     \
private:                                                             \
    Type name##_{};
