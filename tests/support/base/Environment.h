// The test programs replace setenv and unsetenv with forms that background threads' getenv can
// run beside (Environment.cpp). The test main calls this so that every test program links them.
//
// A variable of the environment a test sets for as long as a scope lives (an application key,
// the time zone); the value it found comes back when the scope ends, however the test ended. A
// service's address is pointed through pftest::pointServiceAt instead (ServiceAddress.h), and
// is refused here.
//
//   const pftest::EnvironmentVariable appKey("K5_SNS_1_APPKEY", "sina-key");
//   const pftest::EnvironmentVariable utc("TZ", "UTC");          // the C library follows it
#pragma once

#include <optional>
#include <string>

namespace pftest {
void useThreadSafeEnvironment();

class [[nodiscard]] EnvironmentVariable {
public:
    // nullopt unsets it.
    EnvironmentVariable(std::string name, std::optional<std::string> value);
    ~EnvironmentVariable();
    EnvironmentVariable(const EnvironmentVariable&) = delete;
    EnvironmentVariable& operator=(const EnvironmentVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> found_;
};

}  // namespace pftest
