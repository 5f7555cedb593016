// The stored private message's class for archives, with the model classes.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerPeopleClasses();
