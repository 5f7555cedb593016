// The people and messages screens for the router, and the rows and badge made by name.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerPeopleScreenClasses();
