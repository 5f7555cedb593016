// A model property: the getter name(), the setter setName(v) and the member name_, as the
// phone's declared properties gave them. Models are changed on the main thread only.
#pragma once

#include <utility>

#define JV_PROPERTY(Type, name, setter)                     \
public:                                                     \
    const Type& name() const { return name##_; }            \
    void setter(Type value) { name##_ = std::move(value); } \
                                                            \
private:                                                    \
    Type name##_{};

// A "description" field overrides the object's own description(), as the phone's property did.
#define JV_DESCRIPTION_PROPERTY                                                 \
public:                                                                         \
    std::string description() const override { return description_; }           \
    void setDescription(std::string value) { description_ = std::move(value); } \
                                                                                \
private:                                                                        \
    std::string description_{};
