// The reply parsers by name, as the request table names them, with the model classes they build.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerApiClasses();
