// The timeline's rows made by info type, the subscribe row and its screens (@ me, hot topic) for
// the router.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerTimelineClasses();
