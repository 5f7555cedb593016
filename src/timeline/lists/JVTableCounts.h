// What the owner of a list hears when a notification added rows to its list or took rows away,
// so that a counter it shows stays in step: -1 for one row more, 1 for one row fewer. Every
// operation is optional; an owner that shows no counter does not adopt it.
#pragma once

#include <cstdint>

class JVTableCounts {
public:
    virtual ~JVTableCounts() = default;
    virtual void praiseCountMinus(int32_t) {}
    virtual void myDiscussCountMinus(int32_t) {}
    virtual void liveCountMinus(int32_t) {}
    virtual void commentCountMinus(int32_t) {}
    virtual void subscribeCountMinus(int32_t) {}
};
