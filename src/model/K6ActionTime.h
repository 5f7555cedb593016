// One time span of a calendar event, server milliseconds held as floating point.
#pragma once

#include <cstdint>
#include <string>

#include "model/JVProperty.h"
#include "model/JVResponseObject.h"

class K6ActionTime : public pf::Object, public JVResponseObject {
public:
    static pf::Ref<K6ActionTime> timeWithDictionary(const pf::Value& d) { return build<K6ActionTime>(d); }
    void initWithDictionary(const pf::Dictionary& dictionary) override;

    JV_PROPERTY(double, startTime, setStartTime)
    JV_PROPERTY(double, endTime, setEndTime)
};
