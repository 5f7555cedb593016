// The model classes by name: the classes a request names for its reply, the info summaries and
// blocks made by type, and the classes archives may hold (for the unarchiver).
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerModelClasses();
