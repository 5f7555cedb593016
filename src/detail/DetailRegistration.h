// The info screen for the router, its praise row and the info-block cells, each for its block type.
// The application registers every module at start; tests call the function of the module they
// test. Calling it again does nothing.
#pragma once

void registerDetailClasses();
