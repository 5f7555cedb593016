// The guessing calls' reply parsers by name, with the API layer's.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerBettingParserClasses();
