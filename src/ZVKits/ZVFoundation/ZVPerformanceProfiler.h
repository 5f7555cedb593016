// An elapsed-time watch: made when an exchange starts, released when it ends; an exchange that
// took more than half a second leaves a warning banner on the console. Time comes from pf::Clock.
#pragma once

#include <string>

#include "pf/foundation/Object.h"

class ZVPerformanceProfiler : public pf::Object {
public:
    explicit ZVPerformanceProfiler(std::string desc);  // an empty description reads "unknown"
    ~ZVPerformanceProfiler() override;

    void restart();
    void snap(const std::string& label);  // a marker only
    void snapAndRestart(const std::string& label);

    double begin() const { return begin_; }
    const std::string& desc() const { return desc_; }

private:
    double begin_ = 0;
    std::string desc_;
};
