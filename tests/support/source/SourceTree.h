// The source tree as the tests that check it read it: its files, and where a class of the system
// is registered by name, for the failure messages of the tests that find a class nobody
// registered ("src/timeline/TimelineRegistration.cpp, registerTimelineClasses()"). The class's
// header is found under src/, the target that builds its source in the build's layer map
// (build/layers/targets.tsv), and the registration function among that target's sources. A class
// not declared yet gets the rule itself.
//
//   EXPECT_TRUE(isRegistered(name)) << name << " is not registered: register it in "
//                                   << pftest::registrationPlace(name);
#pragma once

#include <string>

namespace pftest {

// The root of the source tree ("/work/.../k5"), without a trailing slash.
std::string sourceTree();
// The text of a file of the source tree ("src/api/Endpoints.h"); "" when there is none.
std::string sourceFile(const std::string& relativePath);

// "<file>, <function>()" of the registration function the class belongs in.
std::string registrationPlace(const std::string& className);

// The place for a class whose subsystem is not known.
inline const char* kRegistrationRule =
    "its subsystem's src/<subsystem>/<Subsystem>Registration.cpp, register<Subsystem>Classes()";

}  // namespace pftest
